'use strict';
// Per-connection bounds on what a client may send: a size cap per message and a
// token bucket per kind (voice frames have their own, so talking cannot starve
// remote calls). Over a bound the message is dropped and counted; the count is
// logged at most once per interval so a flooding client cannot flood the log too.

const DEFAULTS = Object.freeze({
  maxMessageBytes: 16 * 1024,
  maxVoiceFrameBytes: 1275,
  messagesPerSecond: 100,
  voiceFramesPerSecond: 60,
  logIntervalMs: 5000,
});

class TokenBucket {
  constructor(ratePerSecond, now) {
    this.rate = ratePerSecond;
    this.capacity = ratePerSecond; // one second of burst
    this.tokens = ratePerSecond;
    this.last = now;
  }

  take(now) {
    const elapsed = Math.max(0, now - this.last) / 1000;
    this.last = now;
    this.tokens = Math.min(this.capacity, this.tokens + elapsed * this.rate);
    if (this.tokens < 1) return false;
    this.tokens -= 1;
    return true;
  }
}

// Drops are summed per reason and reported through `report(text)` no more often
// than once per logIntervalMs.
class DropLog {
  constructor(label, report, intervalMs, now) {
    this.label = label;
    this.report = report;
    this.intervalMs = intervalMs;
    this.lastReport = now - intervalMs;
    this.pending = new Map();
    this.total = 0;
  }

  note(reason, now) {
    this.total += 1;
    this.pending.set(reason, (this.pending.get(reason) || 0) + 1);
    if (now - this.lastReport >= this.intervalMs) this.flush(now);
  }

  flush(now) {
    if (this.pending.size === 0) return;
    const parts = [...this.pending].map(([reason, n]) => `${n} ${reason}`);
    this.report(`${this.label}: dropped ${parts.join(', ')}`);
    this.pending.clear();
    this.lastReport = now;
  }
}

class ClientLimits {
  constructor(label, report, options = {}, now = Date.now()) {
    this.options = { ...DEFAULTS, ...options };
    this.messages = new TokenBucket(this.options.messagesPerSecond, now);
    this.voice = new TokenBucket(this.options.voiceFramesPerSecond, now);
    this.drops = new DropLog(label, report, this.options.logIntervalMs, now);
  }

  // True when a whole frame of `bytes` bytes may be handled. Voice frames are
  // counted against their own bucket; their payload is checked once decoded
  // (voicePayloadFits).
  admit(isVoice, bytes, now = Date.now()) {
    if (bytes > this.options.maxMessageBytes) return this.drop('oversized messages', now);
    const bucket = isVoice ? this.voice : this.messages;
    if (!bucket.take(now)) return this.drop(isVoice ? 'voice frames over the rate' : 'messages over the rate', now);
    return true;
  }

  voicePayloadFits(bytes, now = Date.now()) {
    if (bytes <= this.options.maxVoiceFrameBytes) return true;
    return this.drop('oversized voice frames', now);
  }

  drop(reason, now = Date.now()) {
    this.drops.note(reason, now);
    return false;
  }

  close(now = Date.now()) {
    this.drops.flush(now);
  }
}

module.exports = { DEFAULTS, TokenBucket, DropLog, ClientLimits };
