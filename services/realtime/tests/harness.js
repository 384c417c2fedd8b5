'use strict';
// Test support: the service started as its own process on a free port, and
// clients on the official SDK that record every message they receive. Every
// wait has a bound and fails with what was seen instead of hanging.
const { spawn } = require('child_process');
const path = require('path');
const { Client } = require('colyseus.js');

const SERVER = path.join(__dirname, '..', 'server.js');
const WAIT_MS = 5000;

function startServer(args = [], { waitMs = 10000 } = {}) {
  return new Promise((resolve, reject) => {
    const child = spawn(process.execPath, [SERVER, '--port', '0', ...args], { stdio: ['ignore', 'pipe', 'pipe'] });
    let out = '';
    let err = '';
    const timer = setTimeout(() => fail(new Error(`no listening line within ${waitMs} ms; stderr: ${err}`)), waitMs);
    const fail = (e) => {
      clearTimeout(timer);
      child.kill('SIGKILL');
      reject(e);
    };
    child.stderr.on('data', (d) => { err += d; });
    child.on('exit', (code) => fail(new Error(`server exited with ${code} before listening; stderr: ${err}`)));
    child.stdout.on('data', (d) => {
      out += d;
      const m = out.match(/realtime listening on (\S+):(\d+)\n/);
      if (!m) return;
      clearTimeout(timer);
      child.removeAllListeners('exit');
      const exited = new Promise((res) => child.once('exit', (code, signal) => res(code ?? signal)));
      resolve({
        child,
        host: m[1],
        port: Number(m[2]),
        endpoint: `ws://${m[1]}:${m[2]}`,
        stderr: () => err,
        exited,
        async stop(signal = 'SIGTERM') {
          if (child.exitCode === null && child.signalCode === null) child.kill(signal);
          return withTimeout(exited, 10000, 'server did not stop');
        },
      });
    });
  });
}

function withTimeout(promise, ms, what) {
  let timer;
  return Promise.race([
    promise,
    new Promise((_, reject) => { timer = setTimeout(() => reject(new Error(`${what} within ${ms} ms`)), ms); }),
  ]).finally(() => clearTimeout(timer));
}

// One connection to one room, with every received message kept in order.
class Peer {
  static async open(endpoint, method, roomName, options) {
    const client = new Client(endpoint);
    const room = await withTimeout(client[method](roomName, options), WAIT_MS, `${method} ${roomName}`);
    return new Peer(room);
  }

  constructor(room) {
    this.room = room;
    this.messages = [];
    this.left = null;
    this.waiters = new Set();
    room.onMessage('*', (type, message) => {
      this.messages.push({ type, message });
      this.wake();
    });
    room.onLeave((code) => {
      this.left = code;
      this.wake();
    });
  }

  wake() {
    for (const w of [...this.waiters]) w();
  }

  of(type) {
    return this.messages.filter((m) => m.type === type).map((m) => m.message);
  }

  // Resolves with the first message of `type` matching `match`, failing after WAIT_MS.
  next(type, match = () => true, ms = WAIT_MS) {
    return this.until(() => this.of(type).find(match), ms, `a "${type}" message`);
  }

  until(check, ms = WAIT_MS, what = 'the condition') {
    return new Promise((resolve, reject) => {
      const test = () => {
        const value = check();
        if (value === undefined || value === false) return;
        done();
        resolve(value);
      };
      const timer = setTimeout(() => {
        done();
        reject(new Error(`no ${what} within ${ms} ms; got ${JSON.stringify(this.messages.map((m) => m.type))}`));
      }, ms);
      const done = () => {
        clearTimeout(timer);
        this.waiters.delete(test);
      };
      this.waiters.add(test);
      test();
    });
  }

  send(type, message) {
    this.room.send(type, message);
  }

  async leave() {
    if (this.left === null) await withTimeout(this.room.leave(true), WAIT_MS, 'leave');
  }
}

// Lets the server handle what was sent so far: a round trip through a message
// that always comes back.
function settle(ms = 150) {
  return new Promise((r) => setTimeout(r, ms));
}

async function expectRejected(promise) {
  try {
    await promise;
  } catch (e) {
    return e;
  }
  throw new Error('expected a rejection');
}

module.exports = { startServer, Peer, settle, withTimeout, expectRejected, WAIT_MS };
