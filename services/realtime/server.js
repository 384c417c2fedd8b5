#!/usr/bin/env node
'use strict';
// The realtime service: zone rooms and the room chat on Colyseus.
//
//   node server.js [--host 127.0.0.1] [--port 0] [--redis redis://HOST:PORT]
//                  [--public-address HOST:PORT] [--log-level info|warning|error|off]
//
// Prints "realtime listening on HOST:PORT" once it accepts connections. With
// --redis, several processes share matchmaking; each seat reservation then names
// the public address of the process that holds the room (default: the bound
// HOST:PORT), and rooms are created in the process that received the request.
// Stops on SIGTERM or SIGINT, closing every room's connections first.
const net = require('net');
const { Server, matchMaker } = require('@colyseus/core');
const { WebSocketTransport } = require('@colyseus/ws-transport');
const log = require('./lib/log');
const { defineRooms } = require('./lib/rooms');

const USAGE = 'usage: server.js [--host HOST] [--port PORT] [--redis URL] [--public-address HOST:PORT] ' +
  '[--log-level info|warning|error|off]';

function parseArgs(argv) {
  const args = { host: '127.0.0.1', port: 0, redis: '', publicAddress: '', logLevel: 'info' };
  const names = { '--host': 'host', '--port': 'port', '--redis': 'redis', '--public-address': 'publicAddress',
    '--log-level': 'logLevel' };
  for (let i = 0; i < argv.length; i++) {
    const [flag, inline] = argv[i].split(/=(.*)/s, 2);
    if (flag === '--help' || flag === '-h') return { help: true };
    const key = names[flag];
    const value = inline !== undefined ? inline : argv[++i];
    if (!key || value === undefined) throw new Error(`unknown or incomplete option "${argv[i] ?? flag}"`);
    args[key] = value;
  }
  if (!/^\d+$/.test(String(args.port)) || Number(args.port) > 65535) throw new Error(`bad port "${args.port}"`);
  args.port = Number(args.port);
  return args;
}

function shownHost(host) {
  if (host === '0.0.0.0' || host === '') return '127.0.0.1';
  if (host === '::') return '[::1]';
  return host.includes(':') ? `[${host}]` : host;
}

// Binds first so that a free port (0) is known before the engine is set up:
// the public address of a scaled-out process has to name it.
function bind(host, port) {
  return new Promise((resolve, reject) => {
    const socket = net.createServer();
    socket.once('error', reject);
    socket.listen(port, host, () => resolve(socket));
  });
}

async function connectRedis(url) {
  const { RedisPresence } = require('@colyseus/redis-presence');
  const { RedisDriver } = require('@colyseus/redis-driver');
  const presence = new RedisPresence(url);
  const driver = new RedisDriver(url);
  const timeout = new Promise((_, reject) => setTimeout(() => reject(new Error('no answer within 5 s')), 5000));
  try {
    await Promise.race([Promise.all([presence.pub.ping(), driver._client.ping()]), timeout]);
  } catch (e) {
    presence.shutdown();
    driver.shutdown();
    throw new Error(`Redis at ${url} is not reachable: ${e.message}`);
  }
  return { presence, driver };
}

async function main() {
  let args;
  try {
    args = parseArgs(process.argv.slice(2));
    if (args.help) {
      console.log(USAGE);
      return;
    }
    log.setLevel(args.logLevel);
  } catch (e) {
    console.error(`realtime: ${e.message}\n${USAGE}`);
    process.exit(2);
  }

  const socket = await bind(args.host, args.port);
  const port = socket.address().port;
  const address = `${shownHost(args.host)}:${port}`;
  const options = { greet: false, gracefullyShutdown: false };
  // Frames above our own message bound are still read and dropped by the rooms;
  // only a frame far beyond it makes the transport close the connection.
  options.transport = new WebSocketTransport({ maxPayload: 64 * 1024 });
  if (args.redis) {
    Object.assign(options, await connectRedis(args.redis));
    options.publicAddress = args.publicAddress || address;
    options.selectProcessIdToCreateRoom = async () => matchMaker.processId;
  } else if (args.publicAddress) {
    options.publicAddress = args.publicAddress;
  }

  const server = new Server(options);
  defineRooms(server);
  // A bound socket is a valid listen target; the engine takes it over.
  const listening = server.listen(socket);
  server.port = port; // what the engine registers for discovery
  await listening;
  console.log(`realtime listening on ${address}`);
  log.info(`realtime listening on ${address}${args.redis ? ` (shared through ${args.redis}, public ${options.publicAddress})` : ''}`);

  let stopping = false;
  const stop = (signal) => {
    if (stopping) return;
    stopping = true;
    log.info(`stopping on ${signal}`);
    const forced = setTimeout(() => {
      log.warning('rooms did not close within 5 s; exiting');
      process.exit(0);
    }, 5000);
    forced.unref();
    server.gracefullyShutdown(false).then(() => process.exit(0), (e) => {
      log.error(`stopping failed: ${e && e.message || e}`);
      process.exit(1);
    });
  };
  process.on('SIGTERM', () => stop('SIGTERM'));
  process.on('SIGINT', () => stop('SIGINT'));
}

if (require.main === module) {
  main().catch((e) => {
    console.error(`realtime: ${e && e.message || e}`);
    process.exit(1);
  });
}

module.exports = { parseArgs, shownHost };
