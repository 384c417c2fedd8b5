'use strict';
// Shape checks for what clients send. Each returns true only for the exact
// shape the protocol names; anything else is dropped by the caller.

const isPlainObject = (v) => v !== null && typeof v === 'object' && !Array.isArray(v) && !(v instanceof Uint8Array);
const isInt = (v) => Number.isSafeInteger(v);
const isName = (v, max) => typeof v === 'string' && v.length > 0 && v.length <= max;
const isText = (v, max) => typeof v === 'string' && v.length <= max;
const isVector = (v, n) => Array.isArray(v) && v.length === n && v.every((x) => typeof x === 'number' && Number.isFinite(x));
const isBytes = (v) => v instanceof Uint8Array;

module.exports = { isPlainObject, isInt, isName, isText, isVector, isBytes };
