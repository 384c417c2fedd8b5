'use strict';
// Plain log lines on standard error, with the level the other peers use.
// Everything here is informative; nothing a client sends is trusted to be short,
// so callers pass short summaries, never whole messages.

const LEVELS = { info: 0, warning: 1, error: 2, off: 3 };
let threshold = LEVELS.info;

function setLevel(name) {
  if (!(name in LEVELS)) throw new Error(`unknown log level "${name}"`);
  threshold = LEVELS[name];
}

function write(level, text) {
  if (LEVELS[level] >= threshold) process.stderr.write(`realtime ${level}: ${text}\n`);
}

module.exports = {
  setLevel,
  info: (text) => write('info', text),
  warning: (text) => write('warning', text),
  error: (text) => write('error', text),
};
