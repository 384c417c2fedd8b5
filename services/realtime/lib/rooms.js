'use strict';
// The room types this service offers, with their matchmaking filters.
const { ZoneRoom } = require('./zone_room');
const { ChatRoom } = require('./chat_room');

function defineRooms(server) {
  server.define('zone', ZoneRoom).filterBy(['gameVersion', 'Scene']);
  server.define('chat', ChatRoom).filterBy(['gameVersion']);
}

module.exports = { defineRooms };
