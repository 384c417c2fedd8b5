'use strict';
// Two service processes sharing matchmaking through Redis: visitors entering
// through either one land in the same room until it is full.
const test = require('node:test');
const assert = require('node:assert/strict');
const { spawn, spawnSync } = require('child_process');
const fs = require('fs');
const net = require('net');
const os = require('os');
const path = require('path');
const { startServer, Peer, expectRejected, withTimeout } = require('./harness');

const hasRedis = spawnSync('redis-server', ['--version']).status === 0;

function freePort() {
  return new Promise((resolve, reject) => {
    const s = net.createServer();
    s.once('error', reject);
    s.listen(0, '127.0.0.1', () => {
      const { port } = s.address();
      s.close(() => resolve(port));
    });
  });
}

async function startRedis() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'realtime-redis-'));
  const port = await freePort();
  const child = spawn('redis-server', ['--port', String(port), '--bind', '127.0.0.1', '--save', '', '--appendonly', 'no',
    '--dir', dir], { stdio: ['ignore', 'pipe', 'pipe'] });
  let out = '';
  await withTimeout(new Promise((resolve, reject) => {
    child.stdout.on('data', (d) => {
      out += d;
      if (out.includes('Ready to accept connections')) resolve();
    });
    child.once('exit', (code) => reject(new Error(`redis-server exited with ${code}: ${out}`)));
  }), 10000, 'redis-server did not get ready');
  const exited = new Promise((r) => child.once('exit', r));
  return {
    url: `redis://127.0.0.1:${port}`,
    async stop() {
      child.kill('SIGTERM');
      await withTimeout(exited, 10000, 'redis-server did not stop');
      fs.rmSync(dir, { recursive: true, force: true });
    },
  };
}

test('scale-out over Redis', { skip: hasRedis ? false : 'redis-server is not installed; scale-out not tested' }, async (t) => {
  const redis = await startRedis();
  const servers = [];
  const peers = [];
  t.after(async () => {
    for (const p of peers) await p.leave().catch(() => {});
    for (const s of servers) await s.stop().catch(() => {});
    await redis.stop();
  });
  servers.push(await startServer(['--redis', redis.url]));
  servers.push(await startServer(['--redis', redis.url]));
  const [a, b] = servers;
  const options = (i) => ({ gameVersion: '1.0', Scene: 'Exhibitor_Hall_02', nickName: `v${i}` });

  // The way the client enters: a random join, and a creation when none is open.
  const enter = async (i) => {
    const endpoint = servers[i % 2].endpoint;
    let peer;
    try {
      peer = await Peer.open(endpoint, 'join', 'zone', options(i));
    } catch (e) {
      assert.equal(e.code, 4211);
      peer = await Peer.open(endpoint, 'create', 'zone', { ...options(i), roomName: `Exhibitor_Hall_02${i}` });
    }
    peers.push(peer);
    return { peer, welcome: await peer.next('welcome') };
  };

  const first = await enter(0);
  first.peer.send('instantiate', { viewId: 1001, template: 'MaleAvatar', position: [0, 0, 0], rotation: [0, 0, 0, 1] });
  first.peer.send('rpc', { viewId: 1001, method: 'RPC_SendChatUserName', target: 2, args: ['v0//@-//1'] });
  await first.peer.next('rpc');
  const entered = [first];
  for (let i = 1; i < 13; i++) entered.push(await enter(i));

  const names = entered.map((e) => e.welcome.roomName);
  assert.deepEqual(new Set(names.slice(0, 12)), new Set(['Exhibitor_Hall_020']));
  assert.equal(names[12], 'Exhibitor_Hall_0212', 'the 13th visitor gets a new room');
  assert.deepEqual(entered.slice(0, 12).map((e) => e.welcome.actor), [...Array(12).keys()].map((i) => i + 1));
  // Visitors who entered through the other process hold their seat where the room lives.
  const socketPort = (p) => Number(new URL(p.room.connection.transport.ws.url).port);
  assert.ok(entered.slice(0, 12).every((e) => socketPort(e.peer) === a.port));
  assert.equal(socketPort(entered[12].peer), servers[12 % 2].port, 'a room is made where it was asked for');
  assert.deepEqual(entered[11].welcome.replay.map((i) => i.kind), ['object', 'rpc']);
  const joined = await first.peer.until(() => first.peer.of('playerJoined').length === 11 || undefined, 5000, '11 joins');
  assert.ok(joined);

  // A name in use in one process is in use for the other.
  const e = await expectRejected(Peer.open(b.endpoint, 'create', 'zone', { ...options(99), roomName: 'Exhibitor_Hall_020' }));
  assert.equal(e.code, 32766);
});
