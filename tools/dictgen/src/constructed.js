'use strict';
// Phrases the word list lacks but everyday text is full of, built from its
// words with its own readings:
// - A-not-A questions: X不X (对不对 duì bu duì) and X不XY (认不认识) for the
//   characters X the word list begins an X不… word with (看不见, 对不起), and
//   its most probable two-character words XY;
// - the tone sandhi of 一 and 不 before its most probable characters X: 一X
//   (一碗 yì wǎn, 一件 yí jiàn) and 不X (不去 bú qù, 不好 bù hǎo).
// The phrase selection keeps those that the tuning text shows to help.
const { inRange } = require('./range');
const { parseSyllable } = require('./pinyin');

const QUESTIONED_WORDS = 5000;
const SANDHI_CHARACTERS = 2000;

const toneOf = (reading) => parseSyllable(reading)?.tone ?? 5;

function mostProbable(entries, n) {
  return entries.sort((a, b) => b[1][1] - a[1][1] || (a[0] < b[0] ? -1 : 1)).slice(0, n);
}

// words: the word list (word -> [reading, probability]). Returns the built
// words that it lacks, as a Map word -> [reading, probability].
function constructedWords(words) {
  const built = new Map();
  const add = (word, reading, prob) => {
    if (!words[word] && !built.has(word)) built.set(word, [reading, prob]);
  };
  const entries = Object.entries(words).filter(([w]) => [...w].every(inRange));
  const questioned = new Set();
  for (const [word] of entries) {
    if (word.length >= 3 && word[1] === '不' && words[word[0]]) questioned.add(word[0]);
  }
  for (const x of questioned) {
    const [reading, prob] = words[x];
    add(`${x}不${x}`, `${reading} bu ${reading}`, prob);
  }
  for (const [word, [reading, prob]] of mostProbable(entries.filter(([w]) => w.length === 2), QUESTIONED_WORDS)) {
    if (questioned.has(word[0])) add(`${word[0]}不${word}`, `${reading.split(' ')[0]} bu ${reading}`, prob);
  }
  for (const [x, [reading, prob]] of mostProbable(entries.filter(([w]) => w.length === 1), SANDHI_CHARACTERS)) {
    const tone = toneOf(reading);
    if (tone !== 5) add(`不${x}`, `${tone === 4 ? 'bú' : 'bù'} ${reading}`, prob);
    if (tone !== 5) add(`一${x}`, `${tone === 4 ? 'yí' : 'yì'} ${reading}`, prob);
  }
  return built;
}

module.exports = { constructedWords };
