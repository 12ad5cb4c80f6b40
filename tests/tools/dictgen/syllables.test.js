'use strict';
// Spelling and order of syllables and phrases as the tables write them.
const test = require('node:test');
const assert = require('node:assert');
const src = '../../../tools/dictgen/src';
const { parseSyllable, unmarkedSyllable, tonelessSpelling, tonedSpelling } = require(`${src}/pinyin`);
const { compareCharacters, sortPhrases } = require(`${src}/order`);

test('syllables are spelt as the tables require', () => {
  const cases = [
    { in: 'zhōng', toneless: 'Zhong', toned: 'Zhōng', tone: 1 },
    { in: 'ài', toneless: 'Ai', toned: 'ài', tone: 4 },
    { in: 'ěr', toneless: 'Er', toned: 'ěr', tone: 3 },
    { in: 'de', toneless: 'De', toned: 'De', tone: 5 },
    { in: 'nǚ', toneless: 'Nü', toned: 'Nǚ', tone: 3 },
    { in: 'lüè', toneless: 'Lüe', toned: 'Lüè', tone: 4 },
    { in: 'a', toneless: 'A', toned: 'A', tone: 5 },
    // decomposed input is normalised first
    { in: 'a\u0301', toneless: 'A', toned: 'á', tone: 2 },
  ];
  for (const c of cases) {
    const syl = parseSyllable(c.in);
    assert.ok(syl, c.in);
    assert.strictEqual(tonelessSpelling(syl), c.toneless, c.in);
    assert.strictEqual(tonedSpelling(syl), c.toned, c.in);
    assert.strictEqual(syl.tone, c.tone, c.in);
  }
});

test('readings GBK cannot write are refused, and keep their sound unmarked', () => {
  const cases = [
    { in: 'ḿ', unmarked: 'm' },
    { in: 'm\u0300', unmarked: 'm' },
    { in: 'ǹg', unmarked: 'ng' },
    { in: 'ńg', unmarked: 'ng' },
    { in: 'ňg', unmarked: 'ng' },
    { in: 'ê\u0304', unmarked: 'e' },
  ];
  for (const c of cases) {
    assert.strictEqual(parseSyllable(c.in), null, c.in);
    assert.strictEqual(unmarkedSyllable(c.in).toned, c.unmarked, c.in);
  }
  for (const bad of ['', 'ā1', 'zhōngguó', 'xyz', 'v', 'Zhong']) assert.strictEqual(parseSyllable(bad), null, bad);
});

const phrase = (word, reading) => ({ word, syls: reading.split(' ').map(parseSyllable) });

test('phrases sort by their joined toneless letters, then tones, then characters', () => {
  const sorted = sortPhrases([
    phrase('祖祖辈辈', 'zǔ zǔ bèi bèi'),
    phrase('作为', 'zuò wéi'),
    phrase('爱国人士', 'ài guó rén shì'),
    phrase('爱国', 'ài guó'),
    phrase('女儿', 'nǚ ér'),
    phrase('努尔', 'nǔ ěr'),
    phrase('阿坝', 'ā bà'),
    phrase('阿爸', 'a bà'),
  ]).map((p) => p.word);
  assert.deepStrictEqual(sorted, ['阿坝', '阿爸', '爱国', '爱国人士', '努尔', '女儿', '作为', '祖祖辈辈']);
});

test('characters sort by reading, then tone with neutral last, then code point', () => {
  const ch = (c, reading) => ({ ch: c, code: c.codePointAt(0), syl: parseSyllable(reading) });
  const chars = [ch('啊', 'a'), ch('阿', 'ā'), ch('吖', 'ā'), ch('女', 'nǚ'), ch('诺', 'nuò'), ch('爱', 'ài')];
  assert.deepStrictEqual(chars.sort(compareCharacters).map((c) => c.ch), ['吖', '阿', '啊', '爱', '诺', '女']);
});
