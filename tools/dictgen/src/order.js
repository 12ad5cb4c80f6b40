'use strict';
// Table order. Characters: toneless reading, then tone (neutral last), then
// code point. Phrases: toneless readings of all syllables joined and compared
// as one word ("zuowei" < "zuzubeibei"), then the tones, then the characters.
// ü sorts as a letter of its own after u.
const { sortKey } = require('./pinyin');

function compareStrings(a, b) {
  return a < b ? -1 : a > b ? 1 : 0;
}

function compareCodePoints(a, b) {
  const x = [...a];
  const y = [...b];
  for (let i = 0; i < Math.min(x.length, y.length); i++) {
    const d = x[i].codePointAt(0) - y[i].codePointAt(0);
    if (d !== 0) return d;
  }
  return x.length - y.length;
}

function compareCharacters(a, b) {
  return compareStrings(sortKey(a.syl.toneless), sortKey(b.syl.toneless))
    || a.syl.tone - b.syl.tone
    || a.code - b.code;
}

function phraseKey(syls) {
  return syls.map((s) => sortKey(s.toneless)).join('');
}

function phraseTones(syls) {
  return syls.map((s) => s.tone).join('');
}

function comparePhrases(a, b) {
  return compareStrings(phraseKey(a.syls), phraseKey(b.syls))
    || compareStrings(phraseTones(a.syls), phraseTones(b.syls))
    || compareCodePoints(a.word, b.word);
}

function sortPhrases(phrases) {
  const keyed = phrases.map((p) => ({ p, key: phraseKey(p.syls), tones: phraseTones(p.syls) }));
  keyed.sort((a, b) => compareStrings(a.key, b.key) || compareStrings(a.tones, b.tones)
    || compareCodePoints(a.p.word, b.p.word));
  return keyed.map((k) => k.p);
}

module.exports = { compareCharacters, comparePhrases, sortPhrases };
