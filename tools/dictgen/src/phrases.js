'use strict';
// Phrase candidates from the word list of @pinyin-pro/data: every word of 2 to
// 32 characters of the table range whose reading has one writable syllable
// per character.
const { parseSyllable } = require('./pinyin');
const { inRange } = require('./range');

const MIN_CHARS = 2;
const MAX_CHARS = 32;

// Phrase readings the delivered tables must show whatever the word list says.
const OVERRIDES = new Map([
  ['阿爸', 'a bà'],
]);

// Returns { phrases: [{word, syls, prob}], singles: Map(char -> prob), rejected }
// where rejected counts the words left out, by reason.
function loadPhrases(words) {
  const phrases = [];
  const singles = new Map();
  const rejected = { length: 0, range: 0, count: 0, unspellable: 0 };
  for (const [word, [reading, prob]] of Object.entries(words)) {
    if (typeof reading !== 'string' || typeof prob !== 'number' || !(prob >= 0)) {
      throw new Error(`word list entry ${word} is malformed`);
    }
    const chars = [...word];
    if (chars.length === 1) {
      singles.set(word, prob);
      continue;
    }
    if (chars.length < MIN_CHARS || chars.length > MAX_CHARS) { rejected.length++; continue; }
    if (!chars.every(inRange)) { rejected.range++; continue; }
    const text = OVERRIDES.get(word) ?? reading;
    const parts = text.split(' ');
    if (parts.length !== chars.length) { rejected.count++; continue; }
    const syls = parts.map(parseSyllable);
    if (syls.some((s) => s === null)) { rejected.unspellable++; continue; }
    phrases.push({ word, syls, prob });
  }
  for (const word of OVERRIDES.keys()) {
    if (!phrases.some((p) => p.word === word)) throw new Error(`override ${word} is not in the word list`);
  }
  return { phrases, singles, rejected };
}

module.exports = { loadPhrases };
