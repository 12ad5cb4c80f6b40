'use strict';
// The tuning half of the CPP polyphone set: sentences of the Chinese
// Wikipedia, each with one polyphone marked by U+2581 on both sides and its
// reading labelled by hand in numbered pinyin (le5, lu:4). The other half is
// held out for the accuracy check and never read here.
const fs = require('fs');
const path = require('path');
const { labelLine, reviseWords } = require('./labels');
const { wordList } = require('./wordlist');
const { parseSyllable, markedReading, NEUTRAL_TONE } = require('./pinyin');

const DATA = path.join(__dirname, '..', 'data', 'cpp-polyphones-tuning');
const MARKER = '\u2581';
// The files the generator reads for this set.
const TUNING_FILES = [`${DATA}.sent`, `${DATA}.lb`];

// [{ line, at, reading }]: the sentence without its markers, the UTF-16
// index of the marked character in it, and the hand label in tone marks.
function tuningSentences() {
  const read = (file) => fs.readFileSync(file, 'utf8').split('\n').filter((l) => l.length > 0);
  const [sentences, labels] = TUNING_FILES.map(read);
  if (sentences.length !== labels.length) {
    throw new Error(`${DATA}: ${sentences.length} sentences but ${labels.length} labels`);
  }
  return sentences.map((sentence, n) => {
    const at = sentence.indexOf(MARKER);
    const reading = markedReading(labels[n]);
    if (at < 0 || sentence[at + 2] !== MARKER || reading === null) {
      throw new Error(`${DATA}: line ${n + 1} has no marked character or no readable label`);
    }
    return { line: sentence.slice(0, at) + sentence[at + 1] + sentence.slice(at + 3), at, reading };
  });
}

const increment = (map, key, by = 1) => map.set(key, (map.get(key) ?? 0) + by);

// What the hand labels teach, read through the reference labeller's cut of
// each sentence:
// - words: a word of the word list whose reading of the marked character the
//   hand labels contradict more often than they confirm takes their reading
//   (勃艮第 bó gèn dì, 黄陂 huáng bēi), where CC-CEDICT reads the word so and
//   not as the word list does, or two hand labels agree on it; the labeller
//   reads it so from then on. A lone label CC-CEDICT does not back is more
//   likely a sentence the cut got wrong (类似|的 cut as 类|似的) than a word
//   the list misreads, and a word CC-CEDICT reads both ways (琢磨 zhuó mó,
//   zuó mo; 厚薄 hòu bó, hòu báo) has two senses, not a wrong reading.
//   A neutral tone the word list gives (知识 zhī shi) stays: the hand labels
//   of running text write many such syllables with their citation tone, the
//   everyday texts and the dictionaries do not;
// - alone: for each character, how often it read how where it stood alone,
//   a word of its own (char -> Map(reading -> count));
// - marks: each sentence's marked character with the reading the tuning
//   text gives it, { line, at, reading }.
// words: the word list (word -> [reading, probability]), revised in place;
// sentences: as tuningSentences() gives them.
function learnFromPolyphones(words, sentences = tuningSentences()) {
  const { cedict } = wordList();
  const cedictReads = (text, i, syl) => [...(cedict.readings.get(text) ?? []), ...(cedict.names.get(text) ?? [])]
    .some((syls) => syls[i].toneless === syl.toneless && syls[i].tone === syl.tone);
  const votes = new Map();
  const alone = new Map();
  const keepsNeutral = (listed, hand) => listed.tone === NEUTRAL_TONE && hand.tone !== NEUTRAL_TONE
    && listed.toneless === hand.toneless;
  const marks = sentences.map(({ line, at, reading }) => {
    const { alone: single, word } = labelLine(line);
    const ch = line[at];
    if (single[at]) {
      if (!alone.has(ch)) alone.set(ch, new Map());
      increment(alone.get(ch), reading);
      return { line, at, reading };
    }
    const { text, at: inWord } = word[at];
    const entry = words[text];
    const listed = entry && typeof entry[0] === 'string' ? entry[0].split(' ') : null;
    if (!listed || listed.length !== [...text].length || /^[一不]/.test(text)) return { line, at, reading };
    const listedSyl = parseSyllable(listed[inWord]);
    const handSyl = parseSyllable(reading);
    if (listedSyl && handSyl && keepsNeutral(listedSyl, handSyl)) return { line, at, reading: listed[inWord] };
    if (!votes.has(text)) votes.set(text, { byReading: new Map(), confirmed: new Set() });
    const revised = listed.slice();
    revised[inWord] = reading;
    increment(votes.get(text).byReading, revised.join(' '));
    if (handSyl && listedSyl && cedictReads(text, inWord, handSyl) && !cedictReads(text, inWord, listedSyl)) {
      votes.get(text).confirmed.add(revised.join(' '));
    }
    return { line, at, reading };
  });
  const revisions = new Map();
  for (const [text, { byReading, confirmed }] of votes) {
    const [best, n] = [...byReading].sort((a, b) => b[1] - a[1] || (a[0] < b[0] ? -1 : 1))[0];
    if (best !== words[text][0] && n > (byReading.get(words[text][0]) ?? 0) && (n >= 2 || confirmed.has(best))) {
      revisions.set(text, best);
    }
  }
  for (const [text, reading] of revisions) words[text] = [reading, ...words[text].slice(1)];
  reviseWords(revisions);
  return { revisions, alone, marks };
}

module.exports = { tuningSentences, learnFromPolyphones, TUNING_FILES };
