'use strict';
// The room types this service offers, with their matchmaking filters.
const { ZoneRoom } = require('./zone_room');

function defineRooms(server) {
  server.define('zone', ZoneRoom).filterBy(['gameVersion', 'Scene']);
}

module.exports = { defineRooms };
