// Times bytearray-node decoding the samples bench_amf wrote, for the side by
// side figure in bench/README.md.
//   NODE_PATH=<build>/npm-amf/node_modules node bytearray_decode.js <build>/bench/amf/samples
'use strict';
const fs = require('fs');
const { ByteArray, ObjectEncoding } = require('../../tests/platform/amf/interop/bytearray-node');

const dir = process.argv[2];
// AMF3 only: its AMF0 reader has no strict arrays, so it cannot read records.amf0.
for (const [file, encoding] of [['records.amf3', ObjectEncoding.AMF3], ['megabyte.amf3', ObjectEncoding.AMF3]]) {
  const bytes = fs.readFileSync(`${dir}/${file}`);
  const decode = () => {
    const b = new ByteArray(bytes);
    b.objectEncoding = encoding;
    return b.readObject();
  };
  const first = decode();
  const rows = Array.isArray(first) ? first.length : 1;
  const times = [];
  const cpus = [];
  for (let rep = 0; rep < 5; ++rep) {
    const start = process.hrtime.bigint();
    const cpu = process.cpuUsage();
    decode();
    const used = process.cpuUsage(cpu);
    times.push(Number(process.hrtime.bigint() - start) / 1e6);
    cpus.push((used.user + used.system) / 1000);
  }
  times.sort((a, b) => a - b);
  cpus.sort((a, b) => a - b);
  const ms = times[2];
  console.log(`${file}: ${rows} values, median ${ms.toFixed(1)} ms, ${(bytes.length / 1048576 / (ms / 1000)).toFixed(1)} MB/s, CPU median ${cpus[2].toFixed(1)} ms`);
}
