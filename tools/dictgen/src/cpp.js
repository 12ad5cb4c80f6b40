'use strict';
// The tuning half of the CPP polyphone set: sentences of the Chinese
// Wikipedia, each with one polyphone marked by U+2581 on both sides and its
// reading labelled by hand in numbered pinyin (le5, lu:4). The other half is
// held out for the accuracy check and never read here.
const fs = require('fs');
const path = require('path');

const DATA = path.join(__dirname, '..', 'data', 'cpp-polyphones-tuning');
const MARKER = '\u2581';
const MARKS = { a: 'āáǎà', e: 'ēéěè', i: 'īíǐì', o: 'ōóǒò', u: 'ūúǔù', ü: 'ǖǘǚǜ' };

// Numbered pinyin as the tables write it, lower case: lu:4 -> lǜ, le5 -> le.
// The mark goes on a or e, on the o of ou, else on the last vowel.
function markedReading(numbered) {
  const m = /^([a-z:]+)([1-5])$/.exec(numbered.trim());
  if (!m) return null;
  const letters = m[1].replace(/u:/g, 'ü').replace(/v/g, 'ü');
  const tone = Number(m[2]);
  if (!/[aeiouü]/.test(letters)) return null;
  if (tone === 5) return letters;
  let at = letters.search(/[ae]/);
  if (at < 0) at = letters.indexOf('ou');
  if (at < 0) at = letters.search(/[iouü][^aeiouü]*$/);
  return letters.slice(0, at) + MARKS[letters[at]][tone - 1] + letters.slice(at + 1);
}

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

module.exports = { markedReading, tuningSentences, TUNING_FILES };
