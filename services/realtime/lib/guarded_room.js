'use strict';
// The base of our rooms: every room-data frame passes the sender's size and rate
// bounds and is decoded here, then goes to the room's handler for its type.
// Unknown types, unreadable frames and handler faults are dropped and logged;
// none of them closes the connection or stops the process.
const { Room, ClientState, Protocol } = require('@colyseus/core');
const { readRoomData } = require('./frames');
const { ClientLimits } = require('./limits');
const log = require('./log');

class GuardedRoom extends Room {
  // No synchronized state, so no patch timer: the engine starts it before onCreate and
  // never stops it for a room whose creation fails (a taken name).
  patchRate = null;

  // Subclasses fill this: message type -> function (client, body).
  get handlers() {
    return {};
  }

  // Voice frames are counted against their own rate.
  isVoice(type) {
    return type === 'voice';
  }

  attachLimits(client, label) {
    client.userData = client.userData || {};
    client.userData.limits = new ClientLimits(`${this.roomName} ${this.roomId} ${label}`, log.warning,
      this.limitOptions || {});
  }

  releaseLimits(client) {
    client.userData?.limits?.close();
  }

  // The engine's default closes with "consented", which a client takes for its
  // own leave; a stopping service is a disconnect the client did not ask for.
  onBeforeShutdown() {
    this.disconnect(Protocol.WS_CLOSE_GOING_AWAY);
  }

  _onMessage(client, buffer) {
    if (client.state === ClientState.LEAVING) return;
    const frame = readRoomData(buffer);
    if (frame === null) {
      super._onMessage(client, buffer); // join acknowledgement and leave requests
      return;
    }
    const limits = client.userData?.limits;
    if (!limits) return; // not joined yet
    if (frame.error) {
      limits.drop(frame.error);
      return;
    }
    if (!limits.admit(this.isVoice(frame.type), buffer.length)) return;
    const handler = this.handlers[frame.type];
    if (!handler) {
      limits.drop('unknown messages');
      return;
    }
    try {
      const reason = handler.call(this, client, frame.body);
      if (reason) limits.drop(reason);
    } catch (e) {
      log.error(`${this.roomName} ${this.roomId}: handling "${frame.type}" failed: ${e && e.stack || e}`);
    }
  }
}

module.exports = { GuardedRoom };
