'use strict';
// The state of one zone room, without any networking: players with their actor
// numbers, networked objects, and the buffered items a late joiner replays.
// Every operation takes the acting player's actor number (assigned here, never
// taken from a message) and returns what to send, or { drop: reason }.
const { isPlainObject, isInt, isName, isVector } = require('./validate');

const VIEWS_PER_ACTOR = 1000;
const MAX_TEMPLATE = 128;
const MAX_METHOD = 128;
const Target = Object.freeze({ All: 0, Others: 1, AllBuffered: 2 });

class ZoneState {
  constructor() {
    this.nextActor = 1;
    this.players = new Map(); // actor -> { actor, nickName, inactive }, join order
    this.objects = new Map(); // viewId -> object item
    this.buffer = new Map(); // sequence -> item, original order
    this.nextSequence = 1;
  }

  // Adds a player and returns its record; actor numbers are never reused in a room.
  join(nickName) {
    const player = { actor: this.nextActor++, nickName, inactive: false };
    this.players.set(player.actor, player);
    return player;
  }

  // The first message a joiner gets: the others in join order and the replay.
  welcome(actor, roomName, properties) {
    const players = [...this.players.values()].filter((p) => p.actor !== actor).map((p) => ({ ...p }));
    return { actor, roomName, properties, players, replay: this.replay() };
  }

  // Buffered items in original order, except that a call made on a view before
  // the view existed waits until its object has been replayed.
  replay() {
    const out = [];
    const emitted = new Set();
    const waiting = new Map(); // viewId -> calls held back
    for (const item of this.buffer.values()) {
      if (item.kind === 'object') {
        out.push(publicItem(item));
        emitted.add(item.viewId);
        const held = waiting.get(item.viewId);
        if (held) {
          for (const call of held) out.push(publicItem(call));
          waiting.delete(item.viewId);
        }
      } else if (!emitted.has(item.viewId) && this.objects.has(item.viewId)) {
        if (!waiting.has(item.viewId)) waiting.set(item.viewId, []);
        waiting.get(item.viewId).push(item);
      } else {
        out.push(publicItem(item));
      }
    }
    return out;
  }

  instantiate(actor, msg) {
    if (!this.players.has(actor)) return { drop: 'messages from a player not in the room' };
    if (!isPlainObject(msg) || !isInt(msg.viewId) || !isName(msg.template, MAX_TEMPLATE) ||
        !isVector(msg.position, 3) || !isVector(msg.rotation, 4)) {
      return { drop: 'malformed instantiate messages' };
    }
    if (!ownsViewRange(actor, msg.viewId)) return { drop: 'instantiate outside the sender\'s view ids' };
    if (this.objects.has(msg.viewId)) return { drop: 'instantiate of a view id in use' };
    const item = {
      kind: 'object', viewId: msg.viewId, owner: actor, template: msg.template,
      position: msg.position.slice(), rotation: msg.rotation.slice(), sequence: this.nextSequence++,
    };
    this.objects.set(item.viewId, item);
    this.buffer.set(item.sequence, item);
    const { kind, ...relay } = publicItem(item);
    return { others: ['object', relay] };
  }

  rpc(actor, msg) {
    if (!this.players.has(actor)) return { drop: 'messages from a player not in the room' };
    if (!isPlainObject(msg) || !isInt(msg.viewId) || !isName(msg.method, MAX_METHOD) ||
        !Object.values(Target).includes(msg.target) || !Array.isArray(msg.args)) {
      return { drop: 'malformed rpc messages' };
    }
    if (!this.objects.has(msg.viewId) && !ownsViewRange(actor, msg.viewId)) {
      return { drop: 'rpc on an unknown view' };
    }
    const relay = { viewId: msg.viewId, method: msg.method, args: msg.args, sender: actor };
    if (msg.target === Target.Others) return { others: ['rpc', relay] };
    if (msg.target === Target.AllBuffered) {
      const item = { kind: 'rpc', ...relay, sequence: this.nextSequence++ };
      this.buffer.set(item.sequence, item);
    }
    return { all: ['rpc', relay] };
  }

  destroy(actor, msg) {
    if (!isPlainObject(msg) || !isInt(msg.viewId)) return { drop: 'malformed destroy messages' };
    const object = this.objects.get(msg.viewId);
    if (!object) return { drop: 'destroy of an unknown view' };
    if (object.owner !== actor) return { drop: 'destroy of another player\'s object' };
    this.removeObject(object);
    return { others: ['objectRemoved', { viewId: msg.viewId }] };
  }

  // Removes a leaver with its objects, the calls on them and its own buffered
  // calls; returns the view ids the others must drop.
  leave(actor) {
    if (!this.players.delete(actor)) return { removedViews: [] };
    const removedViews = [];
    for (const object of [...this.objects.values()]) {
      if (object.owner === actor) {
        this.removeObject(object);
        removedViews.push(object.viewId);
      }
    }
    for (const [sequence, item] of this.buffer) {
      if (item.kind === 'rpc' && item.sender === actor) this.buffer.delete(sequence);
    }
    return { removedViews };
  }

  removeObject(object) {
    this.objects.delete(object.viewId);
    for (const [sequence, item] of this.buffer) {
      if (item.viewId === object.viewId) this.buffer.delete(sequence);
    }
  }

  get bufferedCount() {
    return this.buffer.size;
  }
}

function ownsViewRange(actor, viewId) {
  const k = viewId - actor * VIEWS_PER_ACTOR;
  return k >= 1 && k < VIEWS_PER_ACTOR;
}

function publicItem(item) {
  if (item.kind === 'object') {
    const { kind, viewId, owner, template, position, rotation } = item;
    return { kind, viewId, owner, template, position, rotation };
  }
  const { kind, viewId, method, args, sender } = item;
  return { kind, viewId, method, args, sender };
}

module.exports = { ZoneState, Target, VIEWS_PER_ACTOR };
