'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { ZoneState, Target } = require('../lib/zone_state');

const at = [0, 0, 0];
const turn = [0, 0, 0, 1];
const object = (viewId, template = 'Avatar') => ({ viewId, template, position: at, rotation: turn });
const call = (viewId, method, target = Target.AllBuffered, args = []) => ({ viewId, method, target, args });
const replayed = (zone) => zone.replay().map((i) => (i.kind === 'object' ? `obj ${i.viewId}` : `${i.method} by ${i.sender}`));

test('view ids belong to their actor and are unique while in use', () => {
  const zone = new ZoneState();
  const a = zone.join('a').actor;
  const cases = [
    [object(1001), undefined],
    [object(1001), 'instantiate of a view id in use'],
    [object(1000), "instantiate outside the sender's view ids"],
    [object(2001), "instantiate outside the sender's view ids"],
    [object(1999), undefined],
    [{ ...object(1002), position: [0, 0] }, 'malformed instantiate messages'],
    [{ ...object(1003), rotation: [0, 0, 0, NaN] }, 'malformed instantiate messages'],
    [{ ...object(1004), template: '' }, 'malformed instantiate messages'],
    [{ ...object(1005), viewId: 1005.5 }, 'malformed instantiate messages'],
    [null, 'malformed instantiate messages'],
  ];
  for (const [msg, drop] of cases) assert.equal(zone.instantiate(a, msg).drop, drop, JSON.stringify(msg));
  assert.equal(zone.instantiate(99, object(99001)).drop, 'messages from a player not in the room');
});

test('calls go to all, others or the buffer, and need a known view or the sender\'s own range', () => {
  const zone = new ZoneState();
  const a = zone.join('a').actor;
  const b = zone.join('b').actor;
  zone.instantiate(a, object(1001));
  assert.deepEqual(zone.rpc(b, call(1001, 'm', Target.All, [1])), { all: ['rpc', { viewId: 1001, method: 'm', args: [1], sender: b }] });
  assert.deepEqual(Object.keys(zone.rpc(b, call(1001, 'm', Target.Others))), ['others']);
  assert.equal(zone.rpc(b, call(3001, 'm')).drop, 'rpc on an unknown view');
  assert.equal(zone.rpc(b, call(2001, 'm')).drop, undefined);
  for (const bad of [call(1001, 'm', 3), call(1001, ''), { ...call(1001, 'm'), args: 'x' }, 7]) {
    assert.equal(zone.rpc(a, bad).drop, 'malformed rpc messages', JSON.stringify(bad));
  }
  assert.equal(zone.bufferedCount, 2, 'the object and the one buffered call');
});

test('replay keeps the original order and puts an object before the calls made ahead of it', () => {
  const zone = new ZoneState();
  const a = zone.join('a').actor;
  const b = zone.join('b').actor;
  zone.rpc(a, call(1001, 'early'));
  zone.instantiate(b, object(2001));
  zone.rpc(a, call(2001, 'onB'));
  zone.instantiate(a, object(1001));
  zone.rpc(b, call(1001, 'onA'));
  zone.rpc(a, call(1500, 'noObject'));
  assert.deepEqual(replayed(zone), ['obj 2001', 'onB by 1', 'obj 1001', 'early by 1', 'onA by 2', 'noObject by 1']);
});

test('a leaver takes its objects, the calls on them and its own calls; destroy only for the owner', () => {
  const zone = new ZoneState();
  const a = zone.join('a').actor;
  const b = zone.join('b').actor;
  zone.instantiate(a, object(1001));
  zone.instantiate(a, object(1002));
  zone.instantiate(b, object(2001));
  zone.rpc(b, call(1001, 'bOnA'));
  zone.rpc(a, call(2001, 'aOnB'));
  zone.rpc(b, call(2001, 'bOnB'));
  assert.equal(zone.destroy(b, { viewId: 1002 }).drop, "destroy of another player's object");
  assert.deepEqual(zone.destroy(a, { viewId: 1002 }), { others: ['objectRemoved', { viewId: 1002 }] });
  assert.equal(zone.destroy(a, { viewId: 1002 }).drop, 'destroy of an unknown view');
  assert.deepEqual(zone.leave(a), { removedViews: [1001] });
  assert.deepEqual(replayed(zone), ['obj 2001', 'bOnB by 2']);
  assert.deepEqual(zone.leave(a), { removedViews: [] });
  assert.equal(zone.join('c').actor, 3);
  const welcome = zone.welcome(3, 'room', { Scene: 's' });
  assert.deepEqual(welcome.players, [{ actor: 2, nickName: 'b', inactive: false }]);
  zone.leave(b);
  zone.leave(3);
  assert.equal(zone.bufferedCount, 0);
  assert.equal(zone.objects.size, 0);
});
