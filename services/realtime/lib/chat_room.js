'use strict';
// Room "chat": the room text chat of one game version. The user name given at
// join is bound to the connection for its lifetime; every message carries that
// bound name as its sender.
const { ServerError, ErrorCode } = require('@colyseus/core');
const { GuardedRoom } = require('./guarded_room');
const { ChatState } = require('./chat_state');
const { isPlainObject, isName } = require('./validate');

const NAME_IN_USE = ErrorCode.AUTH_FAILED;

function checkChatOptions(options) {
  if (!isPlainObject(options) || !isName(options.gameVersion, 64) || !ChatState.validUserName(options.userName)) {
    throw new ServerError(ErrorCode.MATCHMAKE_INVALID_CRITERIA, 'gameVersion and userName are required');
  }
}

class ChatRoom extends GuardedRoom {
  static async onAuth(_token, options) {
    checkChatOptions(options);
    return true;
  }

  onCreate() {
    this.autoDispose = true;
    this.chat = new ChatState();
  }

  // Checked and bound in one step, so two connections racing with one name
  // cannot both get it.
  onJoin(client, options) {
    checkChatOptions(options);
    if (!this.chat.connect(client, options.userName)) {
      throw new ServerError(NAME_IN_USE, 'this chat user name is already connected');
    }
    this.attachLimits(client, `user ${JSON.stringify(options.userName).slice(0, 80)}`);
  }

  onLeave(client) {
    this.releaseLimits(client);
    this.chat.disconnect(client);
  }

  get handlers() {
    return HANDLERS;
  }

  deliver(outcome) {
    for (const [to, type, message] of outcome.out || []) to.send(type, message);
    return outcome.drop;
  }
}

const HANDLERS = Object.freeze(Object.fromEntries(
  ['subscribe', 'unsubscribe', 'publish', 'private', 'status'].map((type) => [type, function (client, body) {
    return this.deliver(this.chat[type](client, body));
  }]),
));

module.exports = { ChatRoom, NAME_IN_USE };
