#!/usr/bin/env node
'use strict';
// Soak of the realtime service, run by hand (not in CI):
//
//   node bench/realtime_soak.js [--clients 200] [--minutes 5] [--scenes N]
//
// Starts the service on a free loopback port and lets the clients join zone rooms, create their
// avatar with two buffered calls, send a few unbuffered calls, stay a few seconds, leave and come
// back, until the time is up. Every joiner checks what the service gave it:
//   lost    a player it knew to be present (set up for over a second) whose object or buffered
//           calls never reached it, or an object that came after its calls;
//   leaked  a replayed object or buffered call of a player who is not in the room, or a leaver's
//           object that the others were not told was removed.
// Reports the server's resident memory at start, after warm-up and at the end; exits 1 when
// anything was lost or leaked.
const path = require('path');
const fs = require('fs');
const { spawn } = require('child_process');
const { createRequire } = require('module');

const realtimeDir = path.join(__dirname, '..', 'services', 'realtime');
const { Client } = createRequire(path.join(realtimeDir, 'package.json'))('colyseus.js');

function option(name, fallback) {
  const i = process.argv.indexOf(`--${name}`);
  return i > 0 ? Number(process.argv[i + 1]) : fallback;
}
const CLIENTS = Math.min(option('clients', 200), 1000);
const MINUTES = Math.min(option('minutes', 5), 60);
const SCENES = option('scenes', Math.max(1, Math.round(CLIENTS / 13))); // rooms fill up now and then
const SETTLED_MS = 1000;

const stats = { joins: 0, creates: 0, leaves: 0, replayItems: 0, checkedPlayers: 0, lost: 0, leaked: 0,
  sent: 0, received: 0, joinErrors: 0 };
const problems = [];
const note = (kind, text) => {
  stats[kind] += 1;
  if (problems.length < 20) problems.push(`${kind}: ${text}`);
};
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const rand = (lo, hi) => lo + Math.random() * (hi - lo);
const rssKiB = (pid) => Number(fs.readFileSync(`/proc/${pid}/status`, 'utf8').match(/VmRSS:\s+(\d+)/)[1]);

// When each (room, actor) finished sending its avatar and calls; who is still there.
const setups = new Map();
const key = (roomId, actor) => `${roomId}/${actor}`;

function startServer() {
  return new Promise((resolve, reject) => {
    const child = spawn(process.execPath, [path.join(realtimeDir, 'server.js'), '--port', '0', '--log-level', 'warning'],
      { stdio: ['ignore', 'pipe', 'inherit'] });
    let out = '';
    child.stdout.on('data', (d) => {
      out += d;
      const m = out.match(/realtime listening on (\S+)\n/);
      if (m) resolve({ child, endpoint: `ws://${m[1]}` });
    });
    child.once('exit', (code) => reject(new Error(`server exited with ${code}`)));
  });
}

async function enter(client, scene, nickName) {
  const options = { gameVersion: 'soak', Scene: scene, nickName };
  for (let attempt = 0; attempt < 5; attempt++) {
    try {
      return await client.join('zone', options);
    } catch (e) {
      if (e.code !== 4211) throw e;
    }
    try {
      const room = await client.create('zone', { ...options, roomName: `${scene}${Math.floor(Math.random() * 10000)}` });
      stats.creates += 1;
      return room;
    } catch (e) {
      if (e.code !== 32766) throw e;
    }
  }
  throw new Error('no room after five tries');
}

// One visit: join, set up, stay, check, leave.
async function visit(client, id, deadline) {
  const scene = `Scene${id % SCENES}`;
  const room = await enter(client, scene, `v${id}`);
  stats.joins += 1;
  const seen = { objects: new Map(), calls: new Map(), present: new Map(), removed: new Set() };
  let me;
  const welcomed = new Promise((resolve) => {
    room.onMessage('*', (type, m) => {
      stats.received += 1;
      if (type === 'welcome') {
        me = m.actor;
        const present = new Set(m.players.map((p) => p.actor));
        for (const p of m.players) seen.present.set(p.actor, Date.now());
        stats.replayItems += m.replay.length;
        for (const item of m.replay) {
          const who = item.kind === 'object' ? item.owner : item.sender;
          if (!present.has(who)) note('leaked', `replay in ${room.roomId} holds a ${item.kind} of actor ${who} who is not in the room`);
          if (item.kind === 'object') seen.objects.set(item.viewId, item.owner);
          else {
            if (!seen.objects.has(item.viewId)) note('lost', `replay in ${room.roomId}: a call on ${item.viewId} before its object`);
            seen.calls.set(`${item.sender}/${item.method}`, true);
          }
        }
        resolve();
      } else if (type === 'playerJoined') {
        seen.present.set(m.actor, Date.now());
      } else if (type === 'playerLeft') {
        seen.present.delete(m.actor);
        for (const [viewId, owner] of seen.objects) {
          if (owner === m.actor && !seen.removed.has(viewId)) note('leaked', `${room.roomId}: actor ${m.actor} left without objectRemoved for ${viewId}`);
        }
      } else if (type === 'object') {
        seen.objects.set(m.viewId, m.owner);
      } else if (type === 'objectRemoved') {
        seen.removed.add(m.viewId);
      } else if (type === 'rpc' && m.method.startsWith('Buffered')) {
        if (!seen.objects.has(m.viewId)) note('lost', `${room.roomId}: a call on ${m.viewId} before its object`);
        seen.calls.set(`${m.sender}/${m.method}`, true);
      }
    });
  });
  await Promise.race([welcomed, sleep(5000).then(() => { throw new Error('no welcome within 5 s'); })]);

  const viewId = me * 1000 + 1;
  seen.objects.set(viewId, me); // calls to All come back to their sender, the object does not
  const send = (type, body) => { room.send(type, body); stats.sent += 1; };
  send('instantiate', { viewId, template: 'Avatar', position: [rand(0, 9), 0, rand(0, 9)], rotation: [0, 0, 0, 1] });
  send('rpc', { viewId, method: 'BufferedAppearance', target: 2, args: [id, 1, 2, 3, `v${id}`, ''] });
  send('rpc', { viewId, method: 'BufferedChatName', target: 2, args: [`v${id}//@-//${id}`] });
  setups.set(key(room.roomId, me), Date.now());

  const stayUntil = Math.min(deadline, Date.now() + rand(2000, 8000));
  while (Date.now() < stayUntil) {
    send('rpc', { viewId, method: 'Move', target: 1, args: [rand(0, 9), rand(0, 9)] });
    await sleep(500);
  }

  // Everybody present and set up for a while must have reached us whole.
  const now = Date.now();
  for (const actor of seen.present.keys()) {
    const since = setups.get(key(room.roomId, actor));
    if (since === undefined || now - since < SETTLED_MS) continue;
    stats.checkedPlayers += 1;
    if (![...seen.objects.values()].includes(actor)) note('lost', `${room.roomId}: actor ${me} never got actor ${actor}'s object`);
    for (const method of ['BufferedAppearance', 'BufferedChatName']) {
      if (!seen.calls.has(`${actor}/${method}`)) note('lost', `${room.roomId}: actor ${me} never got ${method} of actor ${actor}`);
    }
  }
  setups.delete(key(room.roomId, me));
  await room.leave(true);
  stats.leaves += 1;
}

async function visitor(endpoint, id, deadline) {
  const client = new Client(endpoint);
  await sleep(rand(0, 3000));
  while (Date.now() < deadline) {
    try {
      await visit(client, id, deadline);
    } catch (e) {
      stats.joinErrors += 1;
      if (problems.length < 20) problems.push(`visitor ${id}: ${e.message}`);
    }
    await sleep(rand(500, 2000));
  }
}

async function main() {
  const server = await startServer();
  const pid = server.child.pid;
  server.child.once('exit', (code, signal) => {
    console.error(`soak: the server exited (${signal || `status ${code}`}) before the end`);
    process.exit(2);
  });
  const rss = { start: rssKiB(pid) };
  const deadline = Date.now() + MINUTES * 60000;
  console.log(`soak: ${CLIENTS} clients over ${SCENES} scenes for ${MINUTES} min at ${server.endpoint}; server rss ${rss.start} KiB`);
  const warm = setTimeout(() => { rss.warm = rssKiB(pid); }, Math.min(30000, MINUTES * 60000 / 4));
  const progress = setInterval(() => console.log(`soak: ${JSON.stringify(stats)} rss ${rssKiB(pid)} KiB`), 30000);
  await Promise.all([...Array(CLIENTS).keys()].map((id) => visitor(server.endpoint, id, deadline)));
  clearInterval(progress);
  clearTimeout(warm);
  await sleep(2000); // rooms left empty go away
  if (global.gc) global.gc();
  rss.end = rssKiB(pid);
  server.child.removeAllListeners('exit');
  server.child.kill('SIGTERM');
  console.log(`soak: ${JSON.stringify(stats)}`);
  console.log(`soak: server rss start ${rss.start} KiB, after warm-up ${rss.warm ?? '-'} KiB, end ${rss.end} KiB`);
  for (const p of problems) console.log(`soak: ${p}`);
  const ok = stats.lost === 0 && stats.leaked === 0;
  console.log(`soak: ${ok ? 'ok' : 'FAILED'}: ${stats.lost} lost buffered items, ${stats.leaked} leaked items`);
  process.exit(ok ? 0 : 1);
}

main().catch((e) => {
  console.error(`soak: ${e.stack || e}`);
  process.exit(2);
});
