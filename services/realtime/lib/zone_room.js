'use strict';
// Room "zone": the players of one zone of the world. Matchmaking filters by game
// version and scene; the room itself is a thin layer over ZoneState that stamps
// the sender (the connection's actor) on everything it relays.
const { ServerError, ErrorCode } = require('@colyseus/core');
const { GuardedRoom } = require('./guarded_room');
const { ZoneState } = require('./zone_state');
const { isPlainObject, isInt, isName, isText, isBytes } = require('./validate');

const MAX_PLAYERS = 12;
const ROOM_NAME_TAKEN = 32766; // what the client reports as "game id already exists"
const NAMES_KEY = 'zone:names';
const MAX_PROPERTIES = 32;

// Checked in the process that receives the matchmaking request, before any
// room is searched for or created.
function checkJoinOptions(options) {
  if (!isPlainObject(options) || !isName(options.gameVersion, 64) || !isName(options.Scene, 128)) {
    throw new ServerError(ErrorCode.MATCHMAKE_INVALID_CRITERIA, 'gameVersion and Scene are required');
  }
  if (options.nickName !== undefined && !isText(options.nickName, 128)) {
    throw new ServerError(ErrorCode.MATCHMAKE_INVALID_CRITERIA, 'nickName must be a text of at most 128 characters');
  }
  if (options.roomName !== undefined && !isName(options.roomName, 128)) {
    throw new ServerError(ErrorCode.MATCHMAKE_INVALID_CRITERIA, 'roomName must be a text of 1 to 128 characters');
  }
  if (options.properties !== undefined) {
    const p = options.properties;
    const ok = isPlainObject(p) && Object.keys(p).length <= MAX_PROPERTIES &&
      Object.entries(p).every(([k, v]) => isName(k, 64) && isText(v, 256));
    if (!ok) throw new ServerError(ErrorCode.MATCHMAKE_INVALID_CRITERIA, 'properties must map names to texts');
  }
}

class ZoneRoom extends GuardedRoom {
  static async onAuth(_token, options) {
    checkJoinOptions(options);
    return true;
  }

  async onCreate(options) {
    checkJoinOptions(options);
    this.autoDispose = true;
    this.zone = new ZoneState();
    this.maxClients = isInt(options.maxPlayers) && options.maxPlayers >= 1
      ? Math.min(options.maxPlayers, MAX_PLAYERS) : MAX_PLAYERS;
    this.zoneName = options.roomName !== undefined ? options.roomName : this.roomId;
    this.properties = { ...(options.properties || {}), Scene: options.Scene };
    if (options.roomName !== undefined) await this.claimName(options.gameVersion, options.roomName);
    await this.setMetadata({ roomName: this.zoneName });
  }

  // Names are unique per game version across every process sharing the presence:
  // the first increment of the name's counter wins, and the winner deletes it
  // when its room goes away.
  async claimName(gameVersion, roomName) {
    const field = JSON.stringify([gameVersion, roomName]);
    const count = await this.presence.hincrby(NAMES_KEY, field, 1);
    if (Number(count) !== 1) {
      this.autoDispose = false; // clears the engine's dispose timer of this room that never opens
      throw new ServerError(ROOM_NAME_TAKEN, `a room named "${roomName}" already exists`);
    }
    this.nameField = field;
  }

  onJoin(client, options) {
    const player = this.zone.join(typeof options.nickName === 'string' ? options.nickName : '');
    client.userData = { actor: player.actor };
    this.attachLimits(client, `actor ${player.actor}`);
    client.send('welcome', this.zone.welcome(player.actor, this.zoneName, this.properties));
    this.broadcast('playerJoined', { ...player }, { except: client });
  }

  onLeave(client) {
    const actor = client.userData?.actor;
    if (actor === undefined) return;
    this.releaseLimits(client);
    const { removedViews } = this.zone.leave(actor);
    for (const viewId of removedViews) this.broadcast('objectRemoved', { viewId });
    this.broadcast('playerLeft', { actor });
  }

  async onDispose() {
    if (this.nameField) await this.presence.hdel(NAMES_KEY, this.nameField);
  }

  get handlers() {
    return HANDLERS;
  }

  // Sends what a ZoneState operation asked for; returns the drop reason, if any.
  deliver(client, outcome) {
    if (outcome.drop) return outcome.drop;
    if (outcome.others) this.broadcast(outcome.others[0], outcome.others[1], { except: client });
    if (outcome.all) this.broadcast(outcome.all[0], outcome.all[1]);
    return undefined;
  }
}

const HANDLERS = Object.freeze({
  instantiate(client, body) {
    return this.deliver(client, this.zone.instantiate(client.userData.actor, body));
  },
  rpc(client, body) {
    return this.deliver(client, this.zone.rpc(client.userData.actor, body));
  },
  destroy(client, body) {
    return this.deliver(client, this.zone.destroy(client.userData.actor, body));
  },
  voice(client, body) {
    if (!isBytes(body)) return 'malformed voice frames';
    if (!client.userData.limits.voicePayloadFits(body.length)) return undefined;
    this.broadcast('voice', { sender: client.userData.actor, frame: body }, { except: client });
    return undefined;
  },
});

module.exports = { ZoneRoom, MAX_PLAYERS, ROOM_NAME_TAKEN, checkJoinOptions };
