'use strict';
// Reading the message type and body of a Colyseus room-data frame ourselves, so
// that a frame which is not valid msgpack is dropped instead of closing the
// connection (the engine's own reader closes it), and so that size and rate
// are checked before anything is decoded.
const { unpack } = require('@colyseus/msgpackr');
const { Protocol } = require('@colyseus/core');

// Returns { type, body } for a ROOM_DATA / ROOM_DATA_BYTES frame, null for any
// other frame, and { error } when the frame cannot be read. Only string
// message types are part of this protocol; numeric ones read as unknown.
function readRoomData(buffer) {
  const code = buffer[0];
  if (code !== Protocol.ROOM_DATA && code !== Protocol.ROOM_DATA_BYTES) return null;
  let offset = 1;
  const prefix = buffer[offset++];
  let length;
  if (prefix >= 0xa0 && prefix <= 0xbf) {
    length = prefix & 0x1f;
  } else if (prefix === 0xd9 && buffer.length > offset) {
    length = buffer[offset++];
  } else {
    return { error: 'unknown messages' };
  }
  if (offset + length > buffer.length) return { error: 'malformed messages' };
  const type = buffer.toString('utf8', offset, offset + length);
  offset += length;
  const rest = buffer.subarray(offset);
  if (code === Protocol.ROOM_DATA_BYTES) return { type, body: rest };
  if (rest.length === 0) return { type, body: undefined };
  try {
    return { type, body: unpack(rest) };
  } catch (_) {
    return { error: 'malformed messages' };
  }
}

module.exports = { readRoomData };
