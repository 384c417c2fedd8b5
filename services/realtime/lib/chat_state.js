'use strict';
// The room chat of one game version, without networking: user names bound to
// connections, public channels with a bounded history, private messages and
// status. Connections are opaque handles; every operation returns the
// deliveries to make as [handle, type, message] or { drop: reason }.
const { isPlainObject, isInt, isName, isText, isBytes } = require('./validate');

const HISTORY = 100;
const MAX_CHANNELS = 64; // channels with history or subscribers
const MAX_SUBSCRIPTIONS = 16; // per connection
const MAX_CHANNEL_NAME = 128;
const MAX_USER_NAME = 256;
const MAX_MESSAGE = 4096; // characters of a text, bytes of a binary message

const isMessage = (m) => (typeof m === 'string' && m.length <= MAX_MESSAGE) || (isBytes(m) && m.length <= MAX_MESSAGE);

class ChatState {
  constructor() {
    this.byName = new Map(); // user name -> handle
    this.users = new Map(); // handle -> { name, channels: Set }
    this.channels = new Map(); // name -> { subscribers: Set, history: [] }
  }

  static validUserName(name) {
    return isName(name, MAX_USER_NAME);
  }

  // Binds a user name to a connection; false when another live connection has it.
  connect(handle, name) {
    if (this.byName.has(name) || this.users.has(handle)) return false;
    this.byName.set(name, handle);
    this.users.set(handle, { name, channels: new Set() });
    return true;
  }

  disconnect(handle) {
    const user = this.users.get(handle);
    if (!user) return;
    for (const channel of user.channels) this.leaveChannel(handle, channel);
    this.users.delete(handle);
    if (this.byName.get(user.name) === handle) this.byName.delete(user.name);
  }

  nameOf(handle) {
    return this.users.get(handle)?.name;
  }

  subscribe(handle, msg) {
    const user = this.users.get(handle);
    if (!user) return { drop: 'messages from a connection without a name' };
    if (!isPlainObject(msg) || !Array.isArray(msg.channels) || !msg.channels.every((c) => isName(c, MAX_CHANNEL_NAME)) ||
        (msg.history !== undefined && !isInt(msg.history))) {
      return { drop: 'malformed subscribe messages' };
    }
    const want = msg.history === undefined ? 0 : msg.history < 0 ? HISTORY : Math.min(msg.history, HISTORY);
    const out = [];
    for (const name of new Set(msg.channels)) {
      if (!user.channels.has(name)) {
        if (user.channels.size >= MAX_SUBSCRIPTIONS) return { drop: 'subscriptions over the bound', out };
        const channel = this.channel(name);
        if (!channel) return { drop: 'channels over the bound', out };
        channel.subscribers.add(handle);
        user.channels.add(name);
      }
      const history = this.channels.get(name).history;
      out.push([handle, 'subscribed', { channel: name, messages: want > 0 ? history.slice(-want) : [] }]);
    }
    return { out };
  }

  unsubscribe(handle, msg) {
    const user = this.users.get(handle);
    if (!user) return { drop: 'messages from a connection without a name' };
    if (!isPlainObject(msg) || !Array.isArray(msg.channels) || !msg.channels.every((c) => typeof c === 'string')) {
      return { drop: 'malformed unsubscribe messages' };
    }
    const out = [];
    for (const name of new Set(msg.channels)) {
      if (!user.channels.has(name)) continue;
      this.leaveChannel(handle, name);
      out.push([handle, 'unsubscribed', { channel: name }]);
    }
    return { out };
  }

  publish(handle, msg) {
    const user = this.users.get(handle);
    if (!user) return { drop: 'messages from a connection without a name' };
    if (!isPlainObject(msg) || typeof msg.channel !== 'string' || !isMessage(msg.message)) {
      return { drop: 'malformed publish messages' };
    }
    if (!user.channels.has(msg.channel)) return { drop: 'publish to a channel not subscribed' };
    const channel = this.channels.get(msg.channel);
    const entry = { sender: user.name, message: msg.message };
    channel.history.push(entry);
    if (channel.history.length > HISTORY) channel.history.shift();
    const relay = { channel: msg.channel, ...entry };
    return { out: [...channel.subscribers].map((h) => [h, 'message', relay]) };
  }

  // To the addressee under the sender's name, echoed to the sender under the
  // addressee's name: each side files the conversation under its peer.
  private(handle, msg) {
    const user = this.users.get(handle);
    if (!user) return { drop: 'messages from a connection without a name' };
    if (!isPlainObject(msg) || !isName(msg.to, MAX_USER_NAME) || !isMessage(msg.message)) {
      return { drop: 'malformed private messages' };
    }
    const to = this.byName.get(msg.to);
    if (!to) return { out: [[handle, 'privateFailed', { to: msg.to, message: msg.message }]] };
    const echo = [handle, 'private', { channel: msg.to, sender: user.name, message: msg.message }];
    if (to === handle) return { out: [echo] };
    return { out: [[to, 'private', { channel: user.name, sender: user.name, message: msg.message }], echo] };
  }

  status(handle, msg) {
    const user = this.users.get(handle);
    if (!user) return { drop: 'messages from a connection without a name' };
    if (!isPlainObject(msg) || !isInt(msg.status) || (msg.message !== undefined && msg.message !== null && !isMessage(msg.message))) {
      return { drop: 'malformed status messages' };
    }
    const relay = { user: user.name, status: msg.status, message: msg.message ?? null };
    return { out: [...this.users.keys()].filter((h) => h !== handle).map((h) => [h, 'status', relay]) };
  }

  channel(name) {
    let channel = this.channels.get(name);
    if (channel) return channel;
    if (this.channels.size >= MAX_CHANNELS) {
      // Make room by forgetting a channel nobody listens to, oldest first.
      const idle = [...this.channels].find(([, c]) => c.subscribers.size === 0);
      if (!idle) return undefined;
      this.channels.delete(idle[0]);
    }
    channel = { subscribers: new Set(), history: [] };
    this.channels.set(name, channel);
    return channel;
  }

  leaveChannel(handle, name) {
    this.users.get(handle)?.channels.delete(name);
    const channel = this.channels.get(name);
    if (!channel) return;
    channel.subscribers.delete(handle);
    if (channel.subscribers.size === 0 && channel.history.length === 0) this.channels.delete(name);
  }
}

module.exports = { ChatState, HISTORY, MAX_CHANNELS, MAX_SUBSCRIPTIONS };
