'use strict';
// The room chat driven over the network by the official client SDK.
const test = require('node:test');
const assert = require('node:assert/strict');
const { startServer, Peer, settle, expectRejected } = require('./harness');
const { ChatState, HISTORY } = require('../lib/chat_state');

const PUBLIC = 'Zelvo 2020';
const ann = 'Ann//@-//11';
const bob = 'Bob//@-//12';

test('chat room', async (t) => {
  const server = await startServer();
  let peers = [];
  const open = async (userName, gameVersion = '1.0') => {
    const p = await Peer.open(server.endpoint, 'joinOrCreate', 'chat', { gameVersion, userName });
    peers.push(p);
    return p;
  };
  // A failed case must not leave its names bound for the next one.
  t.afterEach(async () => {
    for (const p of peers) await p.leave().catch(() => {});
    peers = [];
    await settle(100);
  });
  t.after(() => server.stop());

  await t.test('public channel: bounded history on subscribe, messages to every subscriber with the bound sender', async () => {
    const a = await open(ann);
    a.send('subscribe', { channels: [PUBLIC], history: 10 });
    assert.deepEqual(await a.next('subscribed'), { channel: PUBLIC, messages: [] });
    // In two bursts: one second's worth is the most a connection may send at once.
    for (let i = 0; i < HISTORY + 5; i++) {
      if (i === 60) await settle(1000);
      a.send('publish', { channel: PUBLIC, message: `m${i}`, sender: bob });
    }
    await a.until(() => a.of('message').length === HISTORY + 5 || undefined, 5000, 'every message');
    assert.deepEqual(a.of('message')[0], { channel: PUBLIC, sender: ann, message: 'm0' });
    const b = await open(bob);
    b.send('subscribe', { channels: [PUBLIC], history: 3 });
    assert.deepEqual((await b.next('subscribed')).messages, [
      { sender: ann, message: 'm102' }, { sender: ann, message: 'm103' }, { sender: ann, message: 'm104' }]);
    b.send('subscribe', { channels: ['other'], history: -1 });
    b.send('subscribe', { channels: [PUBLIC], history: -1 });
    const all = await b.next('subscribed', (m) => m.channel === PUBLIC && m.messages.length > 3);
    assert.equal(all.messages.length, HISTORY, 'history is bounded');
    assert.equal(all.messages[0].message, 'm5');
    b.send('publish', { channel: PUBLIC, message: 'hello' });
    assert.deepEqual(await a.next('message', (m) => m.message === 'hello'), { channel: PUBLIC, sender: bob, message: 'hello' });
    b.send('unsubscribe', { channels: [PUBLIC, 'never'] });
    assert.deepEqual(await b.next('unsubscribed'), { channel: PUBLIC });
    a.send('publish', { channel: PUBLIC, message: 'after' });
    await a.next('message', (m) => m.message === 'after');
    await settle(100);
    assert.ok(!b.of('message').some((m) => m.message === 'after'));
    assert.equal(b.of('unsubscribed').length, 1, 'only subscribed channels are reported');
    await a.leave();
    await b.leave();
  });

  await t.test('private messages: to the addressee under the sender, echoed under the addressee, or privateFailed', async () => {
    const a = await open(ann);
    const b = await open(bob);
    a.send('private', { to: bob, message: ' ', sender: 'Eve//@-//66' });
    assert.deepEqual(await b.next('private'), { channel: ann, sender: ann, message: ' ' });
    assert.deepEqual(await a.next('private'), { channel: bob, sender: ann, message: ' ' });
    a.send('private', { to: 'Nobody//@-//1', message: 'hi' });
    assert.deepEqual(await a.next('privateFailed'), { to: 'Nobody//@-//1', message: 'hi' });
    // Another game version is another chat.
    const c = await open('Cyd//@-//13', '2.0');
    c.send('private', { to: ann, message: 'across' });
    await c.next('privateFailed');
    a.send('status', { status: 2, message: 'away', user: bob });
    assert.deepEqual(await b.next('status'), { user: ann, status: 2, message: 'away' });
    await settle(100);
    assert.equal(a.of('status').length, 0);
    assert.equal(c.of('status').length, 0);
    for (const p of [a, b, c]) await p.leave();
  });

  await t.test('a user name is bound to one live connection', async () => {
    const a = await open(ann);
    const e = await expectRejected(open(ann));
    assert.equal(e.code, 4215);
    assert.match(e.message, /already connected/);
    // The first connection is untouched by the refused one.
    const b = await open(bob);
    b.send('private', { to: ann, message: 'still there' });
    await a.next('private');
    await a.leave();
    await settle(200);
    const again = await open(ann);
    for (const bad of [{ gameVersion: '1.0' }, { gameVersion: '1.0', userName: '' }, { userName: ann }]) {
      const err = await expectRejected(Peer.open(server.endpoint, 'joinOrCreate', 'chat', bad));
      assert.equal(err.code, 4211, JSON.stringify(bad));
    }
    await again.leave();
    await b.leave();
  });
});

test('chat state bounds subscriptions and channels and checks message shapes', () => {
  const chat = new ChatState();
  const h = {};
  assert.ok(chat.connect(h, 'a'));
  assert.ok(!chat.connect({}, 'a'));
  const many = [...Array(20).keys()].map((i) => `c${i}`);
  const r = chat.subscribe(h, { channels: many, history: 0 });
  assert.equal(r.drop, 'subscriptions over the bound');
  assert.equal(r.out.length, 16);
  for (const [msg, reason] of [
    [{ channels: 'x' }, 'malformed subscribe messages'],
    [{ channels: [''] }, 'malformed subscribe messages'],
    [{ channels: ['x'], history: 'all' }, 'malformed subscribe messages'],
  ]) assert.equal(chat.subscribe(h, msg).drop, reason);
  assert.equal(chat.publish(h, { channel: 'c19', message: 'x' }).drop, 'publish to a channel not subscribed');
  assert.equal(chat.publish(h, { channel: 'c1', message: 'x'.repeat(5000) }).drop, 'malformed publish messages');
  assert.equal(chat.publish(h, { channel: 'c1', message: { a: 1 } }).drop, 'malformed publish messages');
  assert.equal(chat.private(h, { to: 'b' }).drop, 'malformed private messages');
  assert.equal(chat.status(h, { status: 'on' }).drop, 'malformed status messages');
  assert.equal(chat.publish({}, { channel: 'c1', message: 'x' }).drop, 'messages from a connection without a name');
  chat.disconnect(h);
  assert.equal(chat.channels.size, 0, 'channels without history or subscribers are forgotten');
  assert.ok(chat.connect({}, 'a'), 'the name is free again');
});
