'use strict';
// The held-out half of the CPP polyphone set (bench/data/cpp-polyphones-heldout.*,
// one polyphone per sentence, labelled by hand): each sentence is reduced to
// what the Hanzi-only filter keeps and converted on a line of its own with
//   marvisten-cli convert --tone marks --layout pinyin --filter off
// which gives exactly the syllables of converting that sentence alone with
// the filter on; the marked character's syllable is compared with its label.
// Exact: the same syllable and tone. Lenient: a neutral tone also counts for
// the full tone and a full tone for the neutral one.
const fs = require('fs');
const os = require('os');
const path = require('path');
const { execFileSync } = require('child_process');
const { filteredCharacters } = require('../../tools/dictgen/src/filter');
const { markedReading } = require('../../tools/dictgen/src/pinyin');

const DATA = path.join(__dirname, '..', 'data', 'cpp-polyphones-heldout');

const isTableCharacter = (ch) => ch >= '\u4e00' && ch <= '\u9fa5';
const MARKER = '\u2581';

// Each sentence as the filter leaves it, with the index of the marked
// character among the characters the tables hold.
function readSentences() {
  const read = (ext) => fs.readFileSync(`${DATA}.${ext}`, 'utf8').split('\n').filter((l) => l.length > 0);
  const sentences = read('sent');
  const labels = read('lb');
  if (sentences.length !== labels.length) throw new Error(`${sentences.length} sentences but ${labels.length} labels`);
  const removed = filteredCharacters();
  return sentences.map((sentence, n) => {
    const m = sentence.indexOf(MARKER);
    const ch = sentence[m + 1];
    if (m < 0 || sentence[m + 2] !== MARKER || !isTableCharacter(ch)) throw new Error(`line ${n + 1} has no marked character`);
    const plain = sentence.slice(0, m) + ch + sentence.slice(m + 3);
    let text = '';
    let index = -1;
    let tableChars = 0;
    const marked = [...sentence.slice(0, m)].length;
    [...plain].forEach((c, i) => {
      if (removed.has(c)) return;
      if (i === marked) index = tableChars;
      text += c;
      if (isTableCharacter(c)) tableChars++;
    });
    const label = markedReading(labels[n]);
    if (!label) throw new Error(`line ${n + 1}: cannot read the label ${labels[n]}`);
    return { ch, text, index, label, line: n + 1 };
  });
}

function convert(lines, { reference, cli }) {
  const input = `${lines.join('\r\n')}\r\n`;
  if (reference) return require('./reference-convert').convertPinyinOnly(input);
  if (!fs.existsSync(cli)) throw new Error(`${cli} not found: build the project first, or use --reference`);
  const file = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'cpp-polyphones-')), 'input.txt');
  fs.writeFileSync(file, input);
  try {
    return execFileSync(cli, ['convert', '--tone', 'marks', '--layout', 'pinyin', '--filter', 'off',
      '--input-encoding', 'utf8', file], { maxBuffer: 1 << 30 }).toString('utf8');
  } catch (err) {
    throw new Error(`${cli} failed: ${err.message}`);
  } finally {
    fs.rmSync(path.dirname(file), { recursive: true, force: true });
  }
}

// The syllable of a piece: what a converted character wrote, after any
// unconverted text that stood in front of it.
const PINYIN_LETTERS = /[a-zA-Züāáǎàēéěèīíǐìōóǒòūúǔùǖǘǚǜ]+$/;

const TONELESS = { ā: 'a', á: 'a', ǎ: 'a', à: 'a', ē: 'e', é: 'e', ě: 'e', è: 'e', ī: 'i', í: 'i', ǐ: 'i', ì: 'i',
  ō: 'o', ó: 'o', ǒ: 'o', ò: 'o', ū: 'u', ú: 'u', ǔ: 'u', ù: 'u', ǖ: 'ü', ǘ: 'ü', ǚ: 'ü', ǜ: 'ü' };
const toneless = (syl) => [...syl].map((c) => TONELESS[c] ?? c).join('');

// { total, exact, lenient, errors: [[description, count]] most frequent first }
function measure(options) {
  const sentences = readSentences();
  const lines = convert(sentences.map((s) => s.text), options).split('\r\n');
  let exact = 0;
  let lenient = 0;
  const wrong = new Map();
  sentences.forEach((s, n) => {
    const pieces = (lines[n] ?? '').split('\t');
    pieces.pop();
    const expected = [...s.text].filter(isTableCharacter).length;
    if (pieces.length !== expected) throw new Error(`line ${s.line}: ${pieces.length} syllables for ${expected} characters`);
    const got = (pieces[s.index].match(PINYIN_LETTERS) ?? [''])[0].toLowerCase();
    const neutralEither = (got === toneless(got) || s.label === toneless(s.label)) && toneless(got) === toneless(s.label);
    if (got === s.label) exact++;
    if (got === s.label || neutralEither) lenient++;
    if (got !== s.label) {
      const key = `${s.ch} ${got} (label ${s.label})`;
      wrong.set(key, (wrong.get(key) ?? 0) + 1);
    }
  });
  const total = sentences.length;
  const errors = [...wrong].sort((a, b) => b[1] - a[1] || (a[0] < b[0] ? -1 : 1));
  return { total, exact, lenient, errors };
}

function summary({ total, exact, lenient }) {
  const share = (n) => `${(100 * n / total).toFixed(2)}%`;
  return `cpp-polyphones-heldout: ${exact} of ${total} polyphones right, ${share(exact)} `
    + `(lenient, neutral against full tone allowed: ${lenient}, ${share(lenient)})`;
}

module.exports = { measure, summary };
