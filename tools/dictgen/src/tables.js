'use strict';
// Writes the six tables and checks every rule the converter relies on. Any
// broken rule stops the generator: the tables are data the program trusts.
const fs = require('fs');
const path = require('path');
const { execFileSync } = require('child_process');
const { encodeGbk, decodeGbk } = require('./gbk');
const { parseSyllable, tonelessSpelling, tonedSpelling } = require('./pinyin');
const { compareCharacters, comparePhrases } = require('./order');
const { inRange } = require('./range');

const MARK = '@$';
const CHARACTER_COUNT = 20902;
const PHRASE_COUNT = 28657;
const DISTINCT_WORD_BYTES = 83608;

class TableError extends Error {}

function check(condition, message) {
  if (!condition) throw new TableError(message);
}

// Rows the delivered tables are known by.
const TELLING_CHARACTERS = [
  { at: 'first', ch: '吖', py: 'A', sd: 'ā' },
  { ch: '爱', py: 'Ai', sd: 'ài' },
  { ch: '的', py: 'De', sd: 'De' },
  { ch: '女', py: 'Nü', sd: 'Nǚ' },
  { ch: '行', py: 'Hang', sd: 'Háng' },
  { at: 'last', ch: '咗', py: 'Zuo', sd: 'Zuo' },
];
const TELLING_PHRASES = [
  { at: 0, word: '阿爸', py: 'A@$Ba@$', sd: 'A@$Bà@$' },
  { at: 11, word: '爱国', py: 'Ai@$Guo@$', sd: 'ài@$Guó@$' },
  { word: '行人', py: 'Xing@$Ren@$', sd: 'Xíng@$Rén@$' },
  { word: '银行', py: 'Yin@$Hang@$', sd: 'Yín@$Háng@$' },
  { at: 'last', word: '祖祖辈辈', py: 'Zu@$Zu@$Bei@$Bei@$', sd: 'Zǔ@$Zǔ@$Bèi@$Bèi@$' },
];

// A table's bytes: GBK entries joined by CR LF, none after the last, then
// zero bytes up to a multiple of four.
function tableBytes(name, entries) {
  entries.forEach((e, i) => {
    check(e.length > 0, `${name}: entry ${i} is empty`);
    check(!/[\r\n\t]/.test(e), `${name}: entry ${i} holds CR, LF or tab`);
  });
  const body = encodeGbk(entries.join('\r\n'));
  const padded = Buffer.alloc(Math.ceil(body.length / 4) * 4);
  body.copy(padded);
  return padded;
}

// The loader's view of a table: zero bytes dropped, GBK decoded, cut at CR LF.
function readBack(bytes) {
  let end = bytes.length;
  while (end > 0 && bytes[end - 1] === 0) end--;
  return decodeGbk(bytes.subarray(0, end)).split('\r\n');
}

function checkSyllablePair(where, toneless, toned) {
  const syl = parseSyllable(toned.toLowerCase());
  check(syl !== null, `${where}: "${toned}" is not one writable syllable`);
  check(tonedSpelling(syl) === toned, `${where}: "${toned}" is not capitalised as the tables require`);
  check(tonelessSpelling(syl) === toneless, `${where}: "${toneless}" does not match "${toned}"`);
  check(!/v/i.test(toneless), `${where}: ü written as v`);
}

function splitReading(where, reading, count) {
  check(reading.endsWith(MARK), `${where}: reading does not end with ${MARK}`);
  const parts = reading.slice(0, -MARK.length).split(MARK);
  check(parts.length === count, `${where}: ${parts.length} syllables for ${count} characters`);
  return parts;
}

function checkCharacters(t, chars) {
  check(t.DistinctWord.length === CHARACTER_COUNT, `DistinctWord has ${t.DistinctWord.length} entries`);
  const seen = new Set();
  t.DistinctWord.forEach((ch, i) => {
    check([...ch].length === 1 && inRange(ch), `DistinctWord ${i}: "${ch}" is not one character of the range`);
    check(!seen.has(ch), `DistinctWord ${i}: ${ch} occurs twice`);
    seen.add(ch);
    checkSyllablePair(`character ${ch}`, t.OnlyWordPY[i], t.OnlyWordPYSD[i]);
    if (i > 0) check(compareCharacters(chars[i - 1], chars[i]) < 0, `DistinctWord ${i}: ${ch} out of order`);
  });
  for (const row of TELLING_CHARACTERS) {
    const i = row.at === 'first' ? 0 : row.at === 'last' ? CHARACTER_COUNT - 1 : t.DistinctWord.indexOf(row.ch);
    check(t.DistinctWord[i] === row.ch && t.OnlyWordPY[i] === row.py && t.OnlyWordPYSD[i] === row.sd,
      `character row ${row.ch} reads ${t.DistinctWord[i]} ${t.OnlyWordPY[i]} ${t.OnlyWordPYSD[i]}`);
  }
  return seen;
}

function checkPhrases(t, phrases, characters) {
  check(t.MuchWord.length === PHRASE_COUNT, `MuchWord has ${t.MuchWord.length} entries`);
  const index = new Map();
  t.MuchWord.forEach((word, i) => {
    const chars = [...word];
    check(chars.length >= 2 && chars.length <= 32, `MuchWord ${i}: "${word}" has ${chars.length} characters`);
    for (const ch of chars) check(characters.has(ch), `MuchWord ${i}: ${ch} is not a DistinctWord entry`);
    const py = splitReading(`MuchWordPY ${i} (${word})`, t.MuchWordPY[i], chars.length);
    const sd = splitReading(`MuchWordPYSD ${i} (${word})`, t.MuchWordPYSD[i], chars.length);
    py.forEach((s, k) => checkSyllablePair(`phrase ${word} syllable ${k}`, s, sd[k]));
    if (i > 0) check(comparePhrases(phrases[i - 1], phrases[i]) < 0, `MuchWord ${i}: ${word} out of order`);
    if (!index.has(word)) index.set(word, i);
  });
  t.MuchWord.forEach((word, i) => {
    for (let len = 2; len < word.length; len++) {
      const j = index.get(word.slice(0, len));
      check(j === undefined || j < i, `MuchWord ${i}: ${word} stands before its beginning ${word.slice(0, len)}`);
    }
  });
  for (const row of TELLING_PHRASES) {
    const i = row.at === 'last' ? PHRASE_COUNT - 1 : row.at ?? index.get(row.word);
    check(t.MuchWord[i] === row.word && t.MuchWordPY[i] === row.py && t.MuchWordPYSD[i] === row.sd,
      `phrase row ${row.word} reads ${t.MuchWord[i]} ${t.MuchWordPY[i]} ${t.MuchWordPYSD[i]}`);
  }
}

// Cross-check with glibc's iconv, the decoder the converter itself uses.
function checkWithIconv(name, bytes, entries) {
  let end = bytes.length;
  while (end > 0 && bytes[end - 1] === 0) end--;
  let text;
  try {
    text = execFileSync('iconv', ['-f', 'CP936', '-t', 'UTF-8'], { input: bytes.subarray(0, end), maxBuffer: 1 << 26 });
  } catch (err) {
    throw new TableError(`${name}: iconv CP936 cannot decode the table: ${err.message}`);
  }
  check(text.toString('utf8') === entries.join('\r\n'), `${name}: iconv decodes the table differently`);
}

// chars and phrases are in table order; returns the byte length of each table.
function writeTables(dir, chars, phrases) {
  const t = {
    DistinctWord: chars.map((c) => c.ch),
    OnlyWordPY: chars.map((c) => tonelessSpelling(c.syl)),
    OnlyWordPYSD: chars.map((c) => tonedSpelling(c.syl)),
    MuchWord: phrases.map((p) => p.word),
    MuchWordPY: phrases.map((p) => p.syls.map((s) => tonelessSpelling(s) + MARK).join('')),
    MuchWordPYSD: phrases.map((p) => p.syls.map((s) => tonedSpelling(s) + MARK).join('')),
  };
  const characters = checkCharacters(t, chars);
  checkPhrases(t, phrases, characters);
  const sizes = {};
  const bytes = {};
  for (const [name, entries] of Object.entries(t)) {
    const b = tableBytes(name, entries);
    check(b.length % 4 === 0, `${name}: ${b.length} bytes`);
    const back = readBack(b);
    check(back.length === entries.length && back.every((e, i) => e === entries[i]), `${name}: does not read back as written`);
    checkWithIconv(name, b, entries);
    bytes[name] = b;
    sizes[name] = b.length;
  }
  check(sizes.DistinctWord === DISTINCT_WORD_BYTES, `DistinctWord has ${sizes.DistinctWord} bytes`);
  fs.mkdirSync(dir, { recursive: true });
  for (const [name, b] of Object.entries(bytes)) fs.writeFileSync(path.join(dir, name), b);
  return sizes;
}

// The tables in a folder as the converter reads them, readings in lower
// case: { characters: [{ ch, toned }], phrases: [{ word, toned: [syllable]
// }] }, or null where one is missing.
function readTables(dir) {
  const t = {};
  for (const name of ['DistinctWord', 'OnlyWordPYSD', 'MuchWord', 'MuchWordPYSD']) {
    const file = path.join(dir, name);
    if (!fs.existsSync(file)) return null;
    t[name] = readBack(fs.readFileSync(file));
  }
  return {
    characters: t.DistinctWord.map((ch, i) => ({ ch, toned: t.OnlyWordPYSD[i].toLowerCase() })),
    phrases: t.MuchWord.map((word, i) => ({ word, toned: t.MuchWordPYSD[i].toLowerCase().split(MARK).slice(0, -1) })),
  };
}

module.exports = {
  writeTables, readTables, tableBytes, readBack, TableError, PHRASE_COUNT,
};
