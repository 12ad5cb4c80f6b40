'use strict';
// The stroke table's bytes. Inside, little-endian:
//
//   "MVSK", version (u32), character count n (u32),
//   n entries sorted by code point: code point (u32), offset (u32) of the
//   character's data from the end of the entries,
//   the characters' data, each: stroke count, then per stroke its segment
//   count, its start point, and per segment its kind (1 line, 2 quadratic,
//   3 cubic: the number of points it carries) and its points.
//
// Counts are unsigned LEB128 numbers; every coordinate is the signed
// difference from the one before it in the same character (x from x, y from
// y; the first from 0), zigzag-coded into LEB128, so that the mostly small
// steps take one byte. The whole is compressed as qCompress writes it: the
// inside's length as a big-endian u32, then a zlib stream.
const zlib = require('zlib');

const MAGIC = 'MVSK';
const VERSION = 1;
const HEADER_BYTES = 12;
const ENTRY_BYTES = 8;

class TableError extends Error {}

class ByteWriter {
  constructor() {
    this.bytes = [];
  }
  unsigned(value) {
    if (!Number.isInteger(value) || value < 0) throw new TableError(`not a count: ${value}`);
    do {
      let byte = value & 0x7f;
      value = Math.floor(value / 128);
      if (value) byte |= 0x80;
      this.bytes.push(byte);
    } while (value);
  }
  signed(value) {
    this.unsigned(value >= 0 ? value * 2 : -value * 2 - 1);
  }
}

class ByteReader {
  constructor(bytes, at) {
    this.bytes = bytes;
    this.at = at;
  }
  unsigned() {
    let value = 0;
    let scale = 1;
    for (;;) {
      if (this.at >= this.bytes.length) throw new TableError('data ends inside a number');
      const byte = this.bytes[this.at++];
      value += (byte & 0x7f) * scale;
      if (!(byte & 0x80)) return value;
      scale *= 128;
    }
  }
  signed() {
    const zigzag = this.unsigned();
    return zigzag % 2 ? -(zigzag + 1) / 2 : zigzag / 2;
  }
}

function encodeCharacter(writer, strokes) {
  let last = [0, 0];
  const put = (p) => {
    writer.signed(p[0] - last[0]);
    writer.signed(p[1] - last[1]);
    last = p;
  };
  writer.unsigned(strokes.length);
  for (const stroke of strokes) {
    writer.unsigned(stroke.segments.length);
    put(stroke.start);
    for (const segment of stroke.segments) {
      writer.unsigned(segment.length);
      segment.forEach(put);
    }
  }
}

function decodeCharacter(reader) {
  let last = [0, 0];
  const take = () => {
    last = [last[0] + reader.signed(), last[1] + reader.signed()];
    return last;
  };
  const strokes = [];
  for (let s = reader.unsigned(); s > 0; s--) {
    const segmentCount = reader.unsigned();
    const stroke = { start: take(), segments: [] };
    for (let g = 0; g < segmentCount; g++) {
      const kind = reader.unsigned();
      if (kind < 1 || kind > 3) throw new TableError(`unknown segment kind ${kind}`);
      const segment = [];
      for (let i = 0; i < kind; i++) segment.push(take());
      stroke.segments.push(segment);
    }
    strokes.push(stroke);
  }
  return strokes;
}

// characters: [{ code, strokes: [{ start, segments }] }], any order.
function tableBytes(characters) {
  const sorted = [...characters].sort((a, b) => a.code - b.code);
  const data = new ByteWriter();
  const offsets = [];
  for (let i = 0; i < sorted.length; i++) {
    if (i > 0 && sorted[i].code === sorted[i - 1].code) throw new TableError(`U+${sorted[i].code.toString(16)} twice`);
    offsets.push(data.bytes.length);
    encodeCharacter(data, sorted[i].strokes);
  }
  const inside = Buffer.alloc(HEADER_BYTES + ENTRY_BYTES * sorted.length + data.bytes.length);
  inside.write(MAGIC, 0, 'latin1');
  inside.writeUInt32LE(VERSION, 4);
  inside.writeUInt32LE(sorted.length, 8);
  sorted.forEach((c, i) => {
    inside.writeUInt32LE(c.code, HEADER_BYTES + ENTRY_BYTES * i);
    inside.writeUInt32LE(offsets[i], HEADER_BYTES + ENTRY_BYTES * i + 4);
  });
  Buffer.from(data.bytes).copy(inside, HEADER_BYTES + ENTRY_BYTES * sorted.length);
  const length = Buffer.alloc(4);
  length.writeUInt32BE(inside.length, 0);
  return Buffer.concat([length, zlib.deflateSync(inside, { level: 9, memLevel: 9 })]);
}

// The characters back from a table's bytes, as a Map from code point to
// strokes.
function readTable(bytes) {
  const inside = zlib.inflateSync(bytes.subarray(4));
  if (inside.length !== bytes.readUInt32BE(0)) throw new TableError('length does not match');
  if (inside.toString('latin1', 0, 4) !== MAGIC || inside.readUInt32LE(4) !== VERSION) {
    throw new TableError('not a stroke table of this version');
  }
  const count = inside.readUInt32LE(8);
  const dataStart = HEADER_BYTES + ENTRY_BYTES * count;
  const characters = new Map();
  for (let i = 0; i < count; i++) {
    const code = inside.readUInt32LE(HEADER_BYTES + ENTRY_BYTES * i);
    const offset = inside.readUInt32LE(HEADER_BYTES + ENTRY_BYTES * i + 4);
    characters.set(code, decodeCharacter(new ByteReader(inside, dataStart + offset)));
  }
  return characters;
}

module.exports = { tableBytes, readTable, TableError };
