'use strict';
// The byte format of a table: GBK, CR LF between entries, none after the last,
// zero padding to a multiple of four.
const test = require('node:test');
const assert = require('node:assert');
const src = '../../../tools/dictgen/src';
const { tableBytes, readBack, TableError } = require(`${src}/tables`);

test('tables are padded to four bytes and read back entry for entry', () => {
  const cases = [
    { entries: ['吖'], bytes: 4 },
    { entries: ['吖', '咗'], bytes: 8 },
    { entries: ['A', 'ài'], bytes: 8 },
    { entries: ['A@$Bà@$', 'ài@$Guó@$'], bytes: 24 },
    { entries: ['Nǚ', 'Lüè', 'De'], bytes: 16 },
  ];
  for (const c of cases) {
    const bytes = tableBytes('T', c.entries);
    assert.strictEqual(bytes.length, c.bytes, c.entries.join(','));
    assert.deepStrictEqual(readBack(bytes), c.entries);
    let end = bytes.length;
    while (bytes[end - 1] === 0) end--;
    assert.ok(bytes.length - end <= 3, 'at most three padding bytes');
    assert.notStrictEqual(bytes[end - 1], 0x0a, 'no line break after the last entry');
  }
});

test('entries that would break the format are refused', () => {
  for (const entries of [['吖', ''], ['a\tb'], ['a\r\nb'], ['a\nb']]) {
    assert.throws(() => tableBytes('T', entries), TableError, JSON.stringify(entries));
  }
  assert.throws(() => tableBytes('T', ['ḿ']), /no GBK code/);
});
