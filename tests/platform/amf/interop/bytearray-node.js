// Loads bytearray-node. It requires lzma-native, a native addon, for LZMA
// compression we never use; the install runs no package scripts, so the addon
// is not built. A stand-in takes its place before bytearray-node asks.
'use strict';
const Module = require('module');

const path = require.resolve('lzma-native');
const stub = new Module(path);
stub.exports = { LZMA: () => { throw new Error('LZMA is not available here'); } };
stub.loaded = true;
require.cache[path] = stub;

module.exports = {
  ByteArray: require('bytearray-node'),
  ObjectEncoding: require('bytearray-node/enums/').ObjectEncoding,
};
