'use strict';
// A creation refused for a taken name leaves nothing running in the process: the engine arms a
// patch timer and a dispose timer for every room it instantiates, before the room may refuse.
const test = require('node:test');
const assert = require('node:assert/strict');
const { Server, matchMaker } = require('@colyseus/core');
const { WebSocketTransport } = require('@colyseus/ws-transport');
const { defineRooms } = require('../lib/rooms');

const timers = () => process.getActiveResourcesInfo().filter((r) => r === 'Timeout').length;

test('refused creations leave no timers behind', async () => {
  const server = new Server({ greet: false, gracefullyShutdown: false, transport: new WebSocketTransport() });
  defineRooms(server);
  await server.listen(0, '127.0.0.1');
  try {
    const options = { gameVersion: '1.0', Scene: 'Exterior Scene', roomName: 'Exterior Scene1' };
    await matchMaker.create('zone', options, {});
    const before = timers();
    for (let i = 0; i < 10; i++) {
      await assert.rejects(matchMaker.create('zone', options, {}), (e) => e.code === 32766);
    }
    assert.equal(timers(), before);
  } finally {
    await server.gracefullyShutdown(false);
  }
});
