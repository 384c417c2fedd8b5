'use strict';
// The zone room driven over the network by the official client SDK.
const test = require('node:test');
const assert = require('node:assert/strict');
const { spawn } = require('child_process');
const path = require('path');
const { startServer, Peer, settle, expectRejected } = require('./harness');

const SCENE = 'Exterior Scene';
const opts = (nickName, extra = {}) => ({ gameVersion: '1.0', Scene: SCENE, nickName, ...extra });
const at = [0, 1, 2];
const turn = [0, 0, 0, 1];

test('zone room', async (t) => {
  const server = await startServer();
  const open = (method, options) => Peer.open(server.endpoint, method, 'zone', options);
  const peers = [];
  const track = async (p) => { peers.push(await p); return peers[peers.length - 1]; };
  t.after(async () => {
    for (const p of peers) await p.leave().catch(() => {});
    await server.stop();
  });

  await t.test('random join fails with no open room; create then join numbers the players', async () => {
    const e = await expectRejected(open('join', opts('ann')));
    assert.equal(e.code, 4211);
    const a = await track(open('create', opts('ann', { roomName: 'Exterior Scene1', properties: { hall: 'east' } })));
    const aw = await a.next('welcome');
    assert.deepEqual(aw, { actor: 1, roomName: 'Exterior Scene1', properties: { hall: 'east', Scene: SCENE },
      players: [], replay: [] });
    const b = await track(open('join', opts('bob')));
    const bw = await b.next('welcome');
    assert.equal(bw.actor, 2);
    assert.deepEqual(bw.players, [{ actor: 1, nickName: 'ann', inactive: false }]);
    assert.deepEqual(await a.next('playerJoined'), { actor: 2, nickName: 'bob', inactive: false });
    assert.equal(b.messages[0].type, 'welcome', 'welcome comes first');
    for (const p of [a, b]) await p.leave();
  });

  await t.test('a name in use fails the creation with 32766 until its room is gone', async () => {
    const a = await track(open('create', opts('ann', { roomName: 'Exterior Scene7' })));
    const e = await expectRejected(open('create', opts('bob', { roomName: 'Exterior Scene7' })));
    assert.equal(e.code, 32766);
    // The same name under another game version is another room.
    const other = await track(open('create', { ...opts('cyd', { roomName: 'Exterior Scene7' }), gameVersion: '2.0' }));
    await other.leave();
    await a.leave();
    await settle(300);
    const again = await track(open('create', opts('dan', { roomName: 'Exterior Scene7' })));
    await again.leave();
  });

  await t.test('game versions and scenes never meet; options are checked', async () => {
    const a = await track(open('create', opts('ann', { roomName: 'v1' })));
    assert.equal((await expectRejected(open('join', { ...opts('bob'), gameVersion: '1.1' }))).code, 4211);
    assert.equal((await expectRejected(open('join', { ...opts('bob'), Scene: 'Exhibitor_Hall_01' }))).code, 4211);
    for (const bad of [{ Scene: SCENE }, { gameVersion: '1.0' }, { ...opts('x'), properties: { a: 1 } },
      { ...opts('x'), nickName: 5 }]) {
      const e = await expectRejected(open('join', bad));
      assert.equal(e.code, 4211, JSON.stringify(bad));
    }
    await a.leave();
  });

  await t.test('a full room is skipped: the 13th visitor finds no room and creates one', async () => {
    const room = [await track(open('create', opts('p1', { roomName: 'full', maxPlayers: 40 })))];
    for (let i = 2; i <= 12; i++) room.push(await track(open('join', opts(`p${i}`))));
    const actors = await Promise.all(room.map(async (p) => (await p.next('welcome')).actor));
    assert.deepEqual(actors, [...Array(12).keys()].map((i) => i + 1));
    assert.equal((await expectRejected(open('join', opts('p13')))).code, 4211);
    const second = await track(open('create', opts('p13', { roomName: 'full2' })));
    assert.equal((await second.next('welcome')).roomName, 'full2');
    // A room created for fewer players locks at that number.
    const small = await track(open('create', opts('s1', { roomName: 'small', maxPlayers: 2, Scene: 'Tovan Zone Scene' })));
    await track(open('join', opts('s2', { Scene: 'Tovan Zone Scene' })));
    assert.equal((await expectRejected(open('join', opts('s3', { Scene: 'Tovan Zone Scene' })))).code, 4211);
    for (const p of [...room, second, small, peers[peers.length - 1]]) await p.leave();
  });

  await t.test('late joiners replay buffered objects and calls in order; a leaver is cleaned up', async () => {
    const a = await track(open('create', opts('ann', { roomName: 'replay' })));
    const b = await track(open('join', opts('bob')));
    await b.next('welcome');
    a.send('instantiate', { viewId: 1001, template: 'MaleAvatar', position: at, rotation: turn });
    await b.next('object');
    a.send('rpc', { viewId: 1001, method: 'RPC_MaleAvatarAppearance', target: 2, args: [1, 2, 'ann', ''] });
    b.send('instantiate', { viewId: 2001, template: 'FemaleAvatar', position: [5, 0, 5], rotation: turn });
    await a.next('object');
    a.send('rpc', { viewId: 2001, method: 'RPCBlockUser', target: 2, args: ['bob', 'ann'] });
    a.send('rpc', { viewId: 1001, method: 'RPCShowMobile', target: 1, args: [1001] });
    b.send('rpc', { viewId: 2001, method: 'RPC_SendChatUserName', target: 2, args: ['bob//@-//2'] });
    b.send('rpc', { viewId: 2001, method: 'RpcAcceptRequest', target: 0, args: ['ann', 'bob'] });
    await a.next('rpc', (m) => m.method === 'RpcAcceptRequest');

    const c = await track(open('join', opts('cyd')));
    const { replay, players } = await c.next('welcome');
    assert.deepEqual(players.map((p) => p.actor), [1, 2]);
    assert.deepEqual(replay, [
      { kind: 'object', viewId: 1001, owner: 1, template: 'MaleAvatar', position: at, rotation: turn },
      { kind: 'rpc', viewId: 1001, method: 'RPC_MaleAvatarAppearance', args: [1, 2, 'ann', ''], sender: 1 },
      { kind: 'object', viewId: 2001, owner: 2, template: 'FemaleAvatar', position: [5, 0, 5], rotation: turn },
      { kind: 'rpc', viewId: 2001, method: 'RPCBlockUser', args: ['bob', 'ann'], sender: 1 },
      { kind: 'rpc', viewId: 2001, method: 'RPC_SendChatUserName', args: ['bob//@-//2'], sender: 2 },
    ]);
    // All reaches the sender too, Others does not.
    assert.ok(a.of('rpc').some((m) => m.method === 'RPCBlockUser'));
    assert.ok(!a.of('rpc').some((m) => m.method === 'RPCShowMobile'));
    assert.ok(b.of('rpc').some((m) => m.method === 'RPCShowMobile' && m.sender === 1));

    await a.leave();
    assert.deepEqual(await c.next('objectRemoved'), { viewId: 1001 });
    assert.deepEqual(await c.next('playerLeft'), { actor: 1 });
    const d = await track(open('join', opts('dan')));
    const late = await d.next('welcome');
    assert.equal(late.actor, 4, 'actor numbers are not reused');
    assert.deepEqual(late.replay.map((i) => [i.kind, i.viewId, i.method]), [
      ['object', 2001, undefined], ['rpc', 2001, 'RPC_SendChatUserName'],
    ]);
    for (const p of [b, c, d]) await p.leave();
  });

  await t.test('the sender and owner are stamped by the server, never taken from the message', async () => {
    const a = await track(open('create', opts('ann', { roomName: 'forged' })));
    const b = await track(open('join', opts('bob')));
    await b.next('welcome');
    a.send('instantiate', { viewId: 1001, template: 'MaleAvatar', position: at, rotation: turn, owner: 2, sender: 2 });
    assert.equal((await b.next('object')).owner, 1);
    a.send('rpc', { viewId: 1001, method: 'RpcAcceptRequest', target: 1, args: [], sender: 2, actor: 2 });
    assert.equal((await b.next('rpc')).sender, 1);
    // Another player's view ids, and destroying another player's object, are refused.
    b.send('instantiate', { viewId: 1002, template: 'MaleAvatar', position: at, rotation: turn });
    b.send('destroy', { viewId: 1001 });
    b.send('rpc', { viewId: 3005, method: 'x', target: 0, args: [] });
    b.send('rpc', { viewId: 2005, method: 'pre', target: 0, args: [] });
    assert.equal((await a.next('rpc', (m) => m.method === 'pre')).sender, 2);
    assert.equal(a.of('object').length, 0);
    assert.equal(a.of('objectRemoved').length + b.of('objectRemoved').length, 0);
    assert.equal(a.of('rpc').filter((m) => m.method === 'x').length, 0);
    a.send('destroy', { viewId: 1001 });
    assert.deepEqual(await b.next('objectRemoved'), { viewId: 1001 });
    for (const p of [a, b]) await p.leave();
  });

  await t.test('a killed client is reported left and its objects removed', async () => {
    const a = await track(open('create', opts('ann', { roomName: 'killed' })));
    await a.next('welcome');
    const child = spawn(process.execPath, [path.join(__dirname, 'fixtures', 'zone_client.js'), server.endpoint,
      JSON.stringify(opts('victim'))], { stdio: ['ignore', 'pipe', 'inherit'] });
    await a.next('object', (m) => m.owner === 2, 10000);
    child.kill('SIGKILL');
    assert.deepEqual(await a.next('objectRemoved'), { viewId: 2001 });
    assert.deepEqual(await a.next('playerLeft'), { actor: 2 });
    await a.leave();
  });

  await t.test('oversized, flooding, malformed and unknown messages are dropped and the connection stays', async () => {
    const a = await track(open('create', opts('ann', { roomName: 'limits' })));
    const b = await track(open('join', opts('bob')));
    await b.next('welcome');
    a.send('rpc', { viewId: 1001, method: 'big', target: 1, args: ['x'.repeat(20 * 1024)] });
    a.send('nonsense', { viewId: 1 });
    a.send('rpc', 'not a map');
    a.send('instantiate', { viewId: 1001, template: 'T', position: [0, 0], rotation: turn });
    a.room.connection.send(Buffer.from([13, 0xa3, 0x72, 0x70, 0x63, 0xc1, 0xc1, 0xc1])); // "rpc" + bad msgpack
    a.room.connection.send(Buffer.from([13, 0xa3, 0x72, 0x70])); // truncated type
    a.send('voice', new Uint8Array(1276));
    a.send('voice', 'not bytes');
    const frame = new Uint8Array([1, 2, 3, 250]);
    a.send('voice', frame);
    const v = await b.next('voice');
    assert.equal(v.sender, 1);
    assert.deepEqual([...v.frame], [...frame]);
    assert.equal(a.of('voice').length, 0, 'voice goes to the others only');
    await settle(200);
    assert.equal(b.of('rpc').length, 0);
    assert.equal(b.of('voice').length, 1);

    await settle(1100); // a full bucket
    for (let i = 0; i < 250; i++) a.send('rpc', { viewId: 1001, method: `m${i}`, target: 1, args: [] });
    await b.until(() => b.of('rpc').length >= 100 || undefined, 5000, 'one second\'s worth of calls');
    await settle(300);
    const got = b.of('rpc').length;
    assert.ok(got >= 100 && got < 160, `between one and one and a half seconds' worth delivered, got ${got}`);
    await settle(1100);
    a.send('rpc', { viewId: 1001, method: 'after', target: 1, args: [] });
    await b.next('rpc', (m) => m.method === 'after');
    assert.equal(a.left, null);
    for (const p of [a, b]) await p.leave();
    await settle(100);
    // The first drop is logged at once, the rest summed up when the sender leaves.
    const logged = server.stderr().split('\n').filter((l) => /actor 1: dropped/.test(l));
    for (const reason of ['oversized messages', 'messages over the rate', 'unknown messages', 'malformed messages',
      'malformed rpc messages', 'malformed instantiate messages', 'oversized voice frames', 'malformed voice frames']) {
      assert.ok(logged.some((l) => l.includes(reason)), `${reason} in ${logged.join('\n')}`);
    }
  });

  await t.test('stopping the service closes every connection', async () => {
    const a = await track(open('create', opts('ann', { roomName: 'stop' })));
    await a.next('welcome');
    assert.equal(await server.stop(), 0);
    await a.until(() => a.left !== null, 5000, 'a close');
    assert.equal(a.left, 1001, 'closed as going away, not as a leave the client asked for');
  });
});
