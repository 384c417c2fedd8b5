'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { ClientLimits } = require('../lib/limits');

test('token buckets allow one second of burst, refill with time, and keep voice apart', () => {
  const lines = [];
  const limits = new ClientLimits('c', (l) => lines.push(l), { messagesPerSecond: 10, voiceFramesPerSecond: 5 }, 0);
  let passed = 0;
  for (let i = 0; i < 15; i++) passed += limits.admit(false, 10, 0) ? 1 : 0;
  assert.equal(passed, 10);
  assert.ok(limits.admit(true, 10, 0), 'voice has its own bucket');
  assert.ok(!limits.admit(false, 10, 50));
  assert.ok(limits.admit(false, 10, 100), 'a tenth of a second refills one message');
  assert.ok(!limits.admit(false, 16 * 1024 + 1, 10000));
  assert.ok(limits.voicePayloadFits(1275) && !limits.voicePayloadFits(1276));
});

test('drops are logged at once, then summed at most once per interval, and flushed on close', () => {
  const lines = [];
  const limits = new ClientLimits('c', (l) => lines.push(l), { messagesPerSecond: 1, logIntervalMs: 1000 }, 0);
  limits.admit(false, 1, 0);
  for (let i = 0; i < 5; i++) limits.admit(false, 1, 10);
  assert.deepEqual(lines, ['c: dropped 1 messages over the rate']);
  limits.drop('unknown messages', 500);
  limits.admit(false, 1, 1200);
  limits.drop('unknown messages', 1200);
  assert.equal(lines[1], 'c: dropped 4 messages over the rate, 2 unknown messages');
  limits.drop('malformed messages', 1300);
  limits.close(1400);
  assert.equal(lines[2], 'c: dropped 1 malformed messages');
  assert.equal(lines.length, 3);
});
