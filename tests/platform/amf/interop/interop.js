// Interop of our AMF codec (driven through amfdump) with two AMF libraries no
// one here wrote: bytearray-node and @astronautlabs/amf.
//
//   node interop.js AMFDUMP
//
// For every row and library, in both directions:
//   write: the library encodes the row's value; amfdump must print the row's JSON.
//   read:  amfdump --encode turns the row's JSON into bytes; the library must
//          decode them to the row's value.
// Where a library cannot do a type, the row says so ("gap"). A gap is still
// run: it must fail, so that a library that learns the type is noticed and the
// row updated. Needs NODE_PATH to hold the installed packages and TZ=UTC.
'use strict';
require('reflect-metadata');
const { spawnSync } = require('child_process');
const { ByteArray, ObjectEncoding } = require('./bytearray-node');
const { AMF0, AMF3 } = require('@astronautlabs/amf');

const amfdump = process.argv[2];
if (!amfdump) {
  console.error('usage: node interop.js AMFDUMP');
  process.exit(2);
}

// ---- classes for bytearray-node's alias registry ----
class P { constructor(x) { this.x = x; } }
class P2 { constructor(a, b) { this.a = a; this.b = b; } }
class ArrayCollection {
  constructor(source) { this.source = source; }
  writeExternal(out) { out.writeObject(this.source); }
  readExternal(input) { this.source = input.readObject(); }
}
class ObjectProxy {
  constructor(object) { this.object = object; }
  writeExternal(out) { out.writeObject(this.object); }
  readExternal(input) { this.object = input.readObject(); }
}
for (const enc of [ObjectEncoding.AMF0, ObjectEncoding.AMF3]) {
  ByteArray.registerClassAlias(enc, 'com.example.P', P);
  ByteArray.registerClassAlias(enc, 'com.example.P2', P2);
}
ByteArray.registerClassAlias(ObjectEncoding.AMF3, 'flex.messaging.io.ArrayCollection', ArrayCollection);
ByteArray.registerClassAlias(ObjectEncoding.AMF3, 'flex.messaging.io.ObjectProxy', ObjectProxy);

// ---- the libraries ----
const libs = {
  'bytearray-node': {
    encode(fmt, row) {
      const b = new ByteArray();
      b.objectEncoding = fmt === 'amf0' ? ObjectEncoding.AMF0 : ObjectEncoding.AMF3;
      b.writeObject(row.js());
      return b.buffer;
    },
    decode(fmt, bytes, row) {
      const b = new ByteArray(bytes);
      b.objectEncoding = fmt === 'amf0' ? ObjectEncoding.AMF0 : ObjectEncoding.AMF3;
      const v = b.readObject();
      return same(v, 'expect' in row ? row.expect : row.js());
    },
  },
  '@astronautlabs/amf': {
    encode(fmt, row) { return Buffer.from(row.make(fmt === 'amf0' ? AMF0.Value : AMF3.Value).serialize()); },
    decode(fmt, bytes, row) {
      const v = (fmt === 'amf0' ? AMF0.Value : AMF3.Value).deserialize(bytes);
      if (row.cls && v.constructor.name !== row.cls) return `got a ${v.constructor.name}, want a ${row.cls}`;
      // its vectors carry the fixed flag beside the items
      const got = ArrayBuffer.isView(v.value) && v.isFixed ? Object.preventExtensions(v.value.slice()) : v.value;
      return same(got, row.expect);
    },
  },
};

// ---- comparisons ----
function describe(v) {
  try {
    return JSON.stringify(v, (k, x) => (x instanceof Map ? [...x] : ArrayBuffer.isView(x) ? [...x] : x)) ?? String(v);
  } catch (e) {
    return String(v);
  }
}

// null when equal, else what differs
function same(got, want, path = '') {
  const bad = (why) => `${path || 'value'}: ${why} (got ${describe(got)}, want ${describe(want)})`;
  if (typeof want === 'number') return Object.is(got, want) ? null : bad('numbers differ');
  if (want === null || want === undefined || typeof want !== 'object') return got === want ? null : bad('differ');
  if (got === null || typeof got !== 'object') return bad('not an object');
  if (want instanceof Date) return got instanceof Date && got.getTime() === want.getTime() ? null : bad('dates differ');
  if (want instanceof Uint8Array && !(want instanceof Buffer) === false) {
    const g = got.constructor.name === 'Stream' ? Buffer.from(got.data) : Buffer.from(got);
    return g.equals(want) ? null : bad('bytes differ');
  }
  if (ArrayBuffer.isView(want)) {
    if (got.constructor !== want.constructor) return bad(`a ${got.constructor.name}, not a ${want.constructor.name}`);
    if (Object.isExtensible(got) !== Object.isExtensible(want)) return bad('fixed flag differs');
    return got.length === want.length && want.every((x, i) => Object.is(got[i], x)) ? null : bad('items differ');
  }
  if (want instanceof Map) {
    if (!(got instanceof Map) || got.size !== want.size) return bad('maps differ');
    const g = [...got], w = [...want];
    for (let i = 0; i < w.length; ++i) {
      const d = same(g[i][0], w[i][0], `${path}<key ${i}>`) || same(g[i][1], w[i][1], `${path}<${i}>`);
      if (d) return d;
    }
    return null;
  }
  if (Array.isArray(want) !== Array.isArray(got)) return bad('list and record mixed up');
  if (got.constructor.name !== want.constructor.name) return bad(`class ${got.constructor.name}, not ${want.constructor.name}`);
  const gk = Object.keys(got), wk = Object.keys(want);
  if (gk.join('\u0001') !== wk.join('\u0001')) return bad(`keys ${gk} instead of ${wk}`);
  for (const k of wk) {
    const d = same(got[k], want[k], `${path}.${k}`);
    if (d) return d;
  }
  return null;
}

// The JSON form with every optional field filled in, keys sorted.
function canon(j) {
  if (j === null || typeof j !== 'object') return j;
  const pairs = (list) => list.map(([k, v]) => [k, canon(v)]);
  if ('object' in j) {
    const cls = j.class ?? '';
    return sorted({ object: pairs(j.object), class: cls, sealed: j.sealed ?? (cls ? j.object.length : 0),
                    dynamic: j.dynamic ?? cls === '', externalizable: j.externalizable ?? false });
  }
  if ('array' in j) {
    const out = { array: j.array.map(canon) };
    if (j.keyed && j.keyed.length) out.keyed = pairs(j.keyed);
    return sorted(out);
  }
  if ('ecma' in j) return { ecma: pairs(j.ecma) };
  if ('dictionary' in j) return sorted({ dictionary: j.dictionary.map(([k, v]) => [canon(k), canon(v)]), weak: j.weak ?? false });
  if ('vector-object' in j) return sorted({ 'vector-object': j['vector-object'].map(canon), class: j.class ?? '', fixed: j.fixed ?? false });
  for (const t of ['vector-int', 'vector-uint', 'vector-double']) if (t in j) return sorted({ [t]: j[t], fixed: j.fixed ?? false });
  if ('date' in j) return sorted({ date: j.date, zone: j.zone ?? 0 });
  return sorted(j);
}
function sorted(o) {
  return Object.fromEntries(Object.keys(o).sort().map((k) => [k, o[k]]));
}

function dump(args, input) {
  const r = spawnSync(amfdump, args, { input, maxBuffer: 64 << 20 });
  if (r.status !== 0) throw new Error(`amfdump ${args.join(' ')}: ${r.stderr.toString().trim() || r.status}`);
  return r.stdout;
}

// ---- the table ----
const nonAscii = 'héllo ✓ 日本語 😀';
const long = 'λ'.repeat(40000); // 80000 bytes: a long string in AMF0
const shared = { k: 1 };
const fixedInts = Object.preventExtensions(Int32Array.from([1, -1, 2147483647, -2147483648]));

const amf3Rows = [
  { name: 'undefined', json: { undefined: true },
    ba: { js: () => undefined }, astro: { make: (V) => V.undefined, cls: 'UndefinedValue', expect: undefined } },
  { name: 'null', json: null, ba: { js: () => null }, astro: { make: (V) => V.null, cls: 'NullValue', expect: null } },
  { name: 'true', json: true, ba: { js: () => true }, astro: { make: (V) => V.boolean(true), expect: true } },
  { name: 'false', json: false, ba: { js: () => false }, astro: { make: (V) => V.boolean(false), expect: false } },
  { name: 'int 0', json: { int: 0 }, ba: { js: () => 0 }, astro: { make: (V) => V.int(0), cls: 'IntegerValue', expect: 0 } },
  { name: 'int 2^28-1', json: { int: 268435455 }, ba: { js: () => 268435455 },
    astro: { make: (V) => V.int(268435455), cls: 'IntegerValue', expect: 268435455,
             gap: 'writes 2^28-1 in five bytes and reads the fourth byte as 7 bits' } },
  { name: 'int -2^28', json: { int: -268435456 }, ba: { js: () => -268435456 },
    astro: { make: (V) => V.int(-268435456), cls: 'IntegerValue', expect: -268435456,
             gap: 'does not sign-extend 29-bit integers' } },
  { name: 'int 2^28 is a double', json: { double: 268435456 }, ba: { js: () => 268435456 },
    astro: { make: (V) => V.any(268435456), cls: 'DoubleValue', expect: 268435456 } },
  { name: 'int -2^28-1 is a double', json: { double: -268435457 }, ba: { js: () => -268435457 },
    astro: { make: (V) => V.double(-268435457), cls: 'DoubleValue', expect: -268435457 } },
  { name: 'double', json: { double: 1.5 }, ba: { js: () => 1.5 }, astro: { make: (V) => V.double(1.5), cls: 'DoubleValue', expect: 1.5 } },
  { name: 'double NaN', json: { double: 'NaN' }, ba: { js: () => NaN }, astro: { make: (V) => V.double(NaN), expect: NaN } },
  { name: 'double -0', json: { double: '-0' }, ba: { js: () => -0, writeGap: 'writes -0 as the integer 0' },
    astro: { make: (V) => V.double(-0), cls: 'DoubleValue', expect: -0 } },
  { name: 'empty string', json: '', ba: { js: () => '' }, astro: { make: (V) => V.string(''), expect: '' } },
  { name: 'non-ASCII string', json: nonAscii, ba: { js: () => nonAscii }, astro: { make: (V) => V.string(nonAscii), expect: nonAscii } },
  { name: 'long string', json: long, ba: { js: () => long }, astro: { make: (V) => V.string(long), expect: long } },
  { name: 'string references', json: { array: ['abc', 'abc', nonAscii, nonAscii] }, ba: { js: () => ['abc', 'abc', nonAscii, nonAscii] },
    astro: { make: (V) => V.array(['abc', 'abc']), expect: ['abc', 'abc'], gap: 'cannot write or read arrays' } },
  { name: 'date', json: { date: 1766750400123 }, ba: { js: () => new Date(1766750400123) },
    astro: { make: (V) => V.date(new Date(1766750400123)), expect: new Date(1766750400123) } },
  { name: 'list', json: { array: [{ int: 1 }, 'a', true, { double: 2.5 }] }, ba: { js: () => [1, 'a', true, 2.5] },
    astro: { make: (V) => V.array([1, 'a']), expect: [1, 'a'], gap: 'cannot write or read arrays' } },
  { name: 'list with null and undefined', json: { array: [null, { undefined: true }] },
    ba: { js: () => [null, undefined], expect: [null, undefined], readGap: 'reads null and undefined items as holes' },
    astro: { make: (V) => V.array([null]), expect: [null], gap: 'cannot write or read arrays' } },
  { name: 'array with dense and keyed parts', json: { array: [{ int: 1 }, { int: 2 }], keyed: [['k', 'v']] },
    ba: { js: () => Object.assign([1, 2], { k: 'v' }) },
    astro: { make: (V) => V.array(Object.assign([1], { k: 'v' })), expect: Object.assign([1], { k: 'v' }), gap: 'cannot write or read arrays' } },
  { name: 'anonymous record keeps key order', json: { object: [['zeta', { int: 1 }], ['alpha', nonAscii], ['mid', null]] },
    ba: { js: () => ({ zeta: 1, alpha: nonAscii, mid: null }) },
    astro: { make: (V) => V.object({ zeta: 1, alpha: 'x' }), expect: { zeta: 1, alpha: 'x' },
             gap: 'writes anonymous records as sealed and reads the dynamic members of ours as nothing' } },
  // amfdump prints a value met again as {"ref": n} (n counts compound values as they begin: 0 is the outer record).
  { name: 'object references', json: { object: [['x', { object: [['k', { int: 1 }]] }], ['y', { ref: 1 }]] },
    ba: { js: () => ({ x: shared, y: shared }), expect: { x: { k: 1 }, y: { k: 1 } } },
    astro: { make: (V) => V.object({ x: shared, y: shared }), expect: { x: { k: 1 }, y: { k: 1 } }, gap: 'cannot read object references' } },
  { name: 'typed record, one sealed member', json: { object: [['x', { int: 1 }]], class: 'com.example.P' },
    ba: { js: () => new P(1) }, astro: { gap: 'has no way to write a class name' } },
  { name: 'typed record, two sealed members', json: { object: [['a', { int: 1 }], ['b', 'two']], class: 'com.example.P2' },
    ba: { js: () => new P2(1, 'two'), gap: 'writes each sealed member name beside its value, not in the traits' },
    astro: { gap: 'has no way to write a class name' } },
  { name: 'traits reference', json: { array: [{ object: [['x', { int: 1 }]], class: 'com.example.P' }, { object: [['x', { int: 2 }]], class: 'com.example.P' }] },
    ba: { js: () => [new P(1), new P(2)], gap: 'after a traits reference, still writes the member names' },
    astro: { gap: 'cannot write or read arrays' } },
  { name: 'sealed and dynamic members', json: { object: [['x', { int: 1 }], ['y', { int: 2 }]], class: 'com.example.P', sealed: 1, dynamic: true },
    ba: { js: () => Object.assign(new P(1), { y: 2 }), gap: 'has no typed record with dynamic members' },
    astro: { gap: 'has no way to write a class name' } },
  { name: 'byte array', json: { bytes: 'AAEC/w==' }, ba: { js: () => new ByteArray(Buffer.from([0, 1, 2, 255])), expect: Buffer.from([0, 1, 2, 255]) },
    astro: { make: (V) => V.byteArray(Buffer.from([0, 1, 2, 255])), expect: Buffer.from([0, 1, 2, 255]), gap: 'cannot write or read byte arrays' } },
  { name: 'xml', json: { xml: '<a b="ü"/>' }, ba: { gap: 'has no XML type' },
    astro: { make: (V) => V.xml('<a b="ü"/>'), cls: 'XmlValue', expect: '<a b="ü"/>' } },
  { name: 'xml document', json: { xmldocument: '<a/>' }, ba: { gap: 'has no XML document type' },
    astro: { make: (V) => V.xmlDocument('<a/>'), cls: 'XmlDocumentValue', expect: '<a/>' } },
  { name: 'vector int, fixed', json: { 'vector-int': [1, -1, 2147483647, -2147483648], fixed: true }, ba: { js: () => fixedInts, writeGap: 'throws on negative items' },
    astro: { make: (V) => V.vector(Int32Array.from([1, -1, 2147483647, -2147483648]), true), cls: 'IntVectorValue', expect: fixedInts,
             writeGap: 'writes the item count without the inline flag' } },
  { name: 'vector uint', json: { 'vector-uint': [0, 4294967295] }, ba: { js: () => Uint32Array.from([0, 4294967295]) },
    astro: { make: (V) => V.vector(Uint32Array.from([0, 4294967295])), expect: Uint32Array.from([0, 4294967295]), writeGap: 'writes the item count without the inline flag' } },
  { name: 'vector double', json: { 'vector-double': [1.5, -0.25] }, ba: { js: () => Float64Array.from([1.5, -0.25]) },
    astro: { make: (V) => V.vector([1.5, -0.25]), expect: Float64Array.from([1.5, -0.25]),
             writeGap: 'writes the item count without the inline flag', readGap: 'misreads the items of double vectors' } },
  { name: 'vector object', json: { 'vector-object': ['a', { int: 1 }], class: 'com.example.P' },
    ba: { js: () => new Set(['a', 1]), gap: 'its 0x10 form has no fixed flag and no type name' },
    astro: { make: (V) => V.objectVector(['a', 1]), expect: ['a', 1], gap: 'cannot write an object vector without a type name, reads items as bare markers' } },
  { name: 'dictionary', json: { dictionary: [[{ int: 1 }, 'one'], ['k', { double: 2.5 }]] },
    ba: { js: () => new Map([[1, 'one'], ['k', 2.5]]), gap: 'its 0x11 form has no weak-keys flag' },
    astro: { make: (V) => V.dictionary(new Map([[1, 'one'], ['k', 2.5]])), expect: new Map([[1, 'one'], ['k', 2.5]]),
             writeGap: 'writes dictionaries without the inline flag' } },
  { name: 'array collection', json: { object: [['source', { array: ['a', 'b'] }]], class: 'flex.messaging.io.ArrayCollection', sealed: 0, dynamic: false, externalizable: true },
    ba: { js: () => new ArrayCollection(['a', 'b']) }, astro: { gap: 'has no way to write an externalizable class' } },
  { name: 'object proxy', json: { object: [['object', { object: [['k', 'v']] }]], class: 'flex.messaging.io.ObjectProxy', sealed: 0, dynamic: false, externalizable: true },
    ba: { js: () => new ObjectProxy({ k: 'v' }) }, astro: { gap: 'has no way to write an externalizable class' } },
];

const amf0Rows = [
  { name: 'number', json: { double: 1.5 }, ba: { js: () => 1.5 }, astro: { make: (V) => V.number(1.5), cls: 'NumberValue', expect: 1.5 } },
  { name: 'boolean', json: true, ba: { js: () => true }, astro: { make: (V) => V.boolean(true), expect: true } },
  { name: 'null', json: null, ba: { js: () => null }, // its NullValue has no value of its own: the class says null
    astro: { make: (V) => V.null, cls: 'NullValue', expect: undefined } },
  { name: 'undefined', json: { undefined: true }, ba: { js: () => undefined }, astro: { make: (V) => V.undefined, cls: 'UndefinedValue', expect: undefined } },
  { name: 'non-ASCII string', json: nonAscii, ba: { js: () => nonAscii }, astro: { make: (V) => V.string(nonAscii), cls: 'StringValue', expect: nonAscii, writeGap: 'sizes strings by characters, not UTF-8 bytes' } },
  { name: 'long string', json: long, ba: { js: () => long }, astro: { make: (V) => V.string(long), cls: 'LongStringValue', expect: long, writeGap: 'sizes strings by characters, not UTF-8 bytes' } },
  { name: 'anonymous object keeps key order', json: { object: [['zeta', { double: 1 }], ['alpha', 'x']] },
    ba: { js: () => ({ zeta: 1, alpha: 'x' }) }, astro: { make: (V) => V.object({ zeta: 1, alpha: 'x' }), cls: 'ObjectValue', expect: { zeta: 1, alpha: 'x' } } },
  { name: 'typed object', json: { object: [['x', { double: 2 }]], class: 'com.example.P' },
    ba: { js: () => new P(2) }, astro: { make: (V) => V.object({ x: 2 }, 'com.example.P'), cls: 'TypedObjectValue', expect: { x: 2 } } },
  { name: 'ECMA array', json: { ecma: [['0', 'a'], ['1', 'b']] }, ba: { js: () => ['a', 'b'] },
    astro: { make: (V) => V.associativeArray({ 0: 'a', 1: 'b' }), cls: 'EcmaArrayValue', expect: new Map([['0', 'a'], ['1', 'b']]),
             writeGap: 'writes ECMA arrays without the empty name before the end marker' } },
  { name: 'strict array', json: { array: [{ double: 1 }, 'a'] }, ba: { js: () => [1, 'a'], expect: [1, 'a'], writeGap: 'writes lists as ECMA arrays', readGap: 'cannot read strict arrays' },
    astro: { make: (V) => V.array([1, 'a']), cls: 'StrictArrayValue', expect: [1, 'a'] } },
  { name: 'object reference', json: { object: [['x', { object: [['k', { double: 1 }]] }], ['y', { ref: 1 }]] },
    ba: { js: () => ({ x: shared, y: shared }), expect: { x: { k: 1 }, y: { k: 1 } } },
    astro: { make: (V) => V.object({ x: shared, y: shared }), cls: 'ObjectValue', expect: { x: { k: 1 }, y: { k: 1 } },
             gap: 'writes a shared object out in full each time and cannot read an AMF0 reference' } },
  { name: 'date', json: { date: 1766750400123, zone: 0 }, ba: { js: () => new Date(1766750400123) },
    astro: { make: (V) => V.date(new Date(1766750400123)), cls: 'DateValue', expect: new Date(1766750400123) } },
  { name: 'xml document', json: { xmldocument: '<a/>' }, ba: { gap: 'has no XML document type' },
    astro: { make: (V) => V.xmlDocument('<a/>'), cls: 'XmlDocumentValue', expect: '<a/>' } },
  { name: 'switch to AMF3', json: { xml: '<a/>' }, ba: { gap: 'does not follow the AMF3 switch marker' },
    astro: { make: (V) => V.amf3(AMF3.Value.xml('<a/>')), cls: 'AvmPlusValue', expect: '<a/>' } },
];

// ---- running ----
let failures = 0, passes = 0, gaps = 0;
function check(lib, fmt, row, direction, gapReason, run) {
  const label = `${lib} ${fmt} ${direction} "${row.name}"`;
  let problem;
  const { log, error } = console;
  console.log = console.error = () => {}; // the libraries print their own stack traces
  try {
    problem = run();
  } catch (e) {
    problem = `threw: ${String(e.message).split('\n')[0]}`;
  } finally {
    Object.assign(console, { log, error });
  }
  if (gapReason) {
    if (problem) {
      ++gaps;
      console.log(`GAP   ${label}: the library ${gapReason} (${problem.slice(0, 160)})`);
    } else {
      ++failures;
      console.log(`FAIL  ${label}: listed as a gap ("${gapReason}") but now works; update the table`);
    }
  } else if (problem) {
    ++failures;
    console.log(`FAIL  ${label}: ${problem.slice(0, 400)}`);
  } else {
    ++passes;
    console.log(`ok    ${label}`);
  }
}

for (const [fmt, rows] of [['amf3', amf3Rows], ['amf0', amf0Rows]]) {
  const fmtArgs = fmt === 'amf0' ? ['--amf0'] : [];
  for (const row of rows) {
    const want = JSON.stringify(canon(row.json));
    for (const [lib, key] of [['bytearray-node', 'ba'], ['@astronautlabs/amf', 'astro']]) {
      const spec = row[key];
      const canWrite = spec.js || spec.make;
      check(lib, fmt, row, 'write', spec.writeGap ?? spec.gap, () => {
        if (!canWrite) return 'no way to write it';
        const ours = dump(fmtArgs, libs[lib].encode(fmt, spec)).toString().split('\n').filter(Boolean);
        if (ours.length !== 1) return `amfdump printed ${ours.length} values`;
        const got = JSON.stringify(canon(JSON.parse(ours[0])));
        return got === want ? null : `amfdump printed ${got.slice(0, 300)}, want ${want.slice(0, 300)}`;
      });
      check(lib, fmt, row, 'read', spec.readGap ?? spec.gap, () => {
        if (!canWrite && !('expect' in spec)) return 'no way to read it';
        const bytes = dump(['--encode', ...fmtArgs], JSON.stringify(row.json));
        return libs[lib].decode(fmt, bytes, spec);
      });
    }
  }
}
console.log(`${passes} passed, ${gaps} known gaps of the libraries, ${failures} failed`);
process.exit(failures ? 1 : 0);
