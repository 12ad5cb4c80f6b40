'use strict';
// Texts the phrase selection is tuned on and judged by, labelled one line at
// a time with the word list's readings (labels.js).
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const { labelLine } = require('./labels');
const { filteredCharacters } = require('./filter');
const { random32 } = require('./random');

const FORTUNES = ['chinese', 'tang300', 'song100'].map((f) => `/usr/share/games/fortunes/${f}`);
const MANPAGES = '/usr/share/man/zh_CN';
const FAQ = '/usr/share/doc/debian/FAQ/debian-faq.zh-cn.txt.gz';
// Everyday prose written for the project (narrative, dialogue, school texts),
// repeated so that the junctions between common words weigh as they do in
// such text: 每天都 is 天 dōu more often than the place name 天都.
const PROSE = path.join(__dirname, '..', 'data', 'everyday-tuning.txt');
const PROSE_WEIGHT = 20;

function readText(file) {
  try {
    const raw = fs.readFileSync(file);
    return (file.endsWith('.gz') ? zlib.gunzipSync(raw) : raw).toString('utf8');
  } catch (err) {
    throw new Error(`cannot read ${file}: ${err.message}`);
  }
}

function filesUnder(dir) {
  const out = [];
  for (const entry of fs.readdirSync(dir, { withFileTypes: true })) {
    const full = path.join(dir, entry.name);
    if (entry.isDirectory()) out.push(...filesUnder(full));
    else if (entry.isFile()) out.push(full);
  }
  return out.sort();
}


// Draws words of the word list by their probability.
function wordSampler(words, seed) {
  const list = Object.entries(words).filter(([w]) => /^[\u4e00-\u9fa5]+$/.test(w));
  const cumulative = new Float64Array(list.length);
  let total = 0;
  list.forEach(([, [, prob]], i) => { total += prob; cumulative[i] = total; });
  const next = random32(seed);
  const pick = () => {
    const x = next() * total;
    let lo = 0;
    let hi = list.length - 1;
    while (lo < hi) {
      const mid = (lo + hi) >> 1;
      if (cumulative[mid] < x) lo = mid + 1; else hi = mid;
    }
    return list[lo][0];
  };
  const draw = (n) => {
    let out = '';
    for (let i = 0; i < n; i++) out += pick();
    return out;
  };
  return { next, words: draw };
}

// Sentences of words drawn by their probability, so that word boundaries the
// Debian texts lack are tried too.
function sampledText(sampler, targetChars) {
  const lines = [];
  let size = 0;
  while (size < targetChars) {
    const line = `${sampler.words(4 + Math.floor(sampler.next() * 13))}。`;
    lines.push(line);
    size += line.length;
  }
  return lines;
}

// Each given phrase twice, between words drawn by probability, so that every
// phrase that could fix a reading is judged by the reference at least twice,
// however rare it is.
function coverageText(sampler, phrases) {
  const lines = [];
  for (const phrase of phrases) {
    for (let i = 0; i < 2; i++) {
      const left = sampler.words(1 + Math.floor(sampler.next() * 3));
      const right = sampler.words(1 + Math.floor(sampler.next() * 3));
      lines.push(`${left}${phrase}${right}。`);
    }
  }
  return lines;
}

class Syllables {
  constructor() {
    this.ids = new Map();
    this.names = [];
  }

  id(toned) {
    const key = toned.normalize('NFC').toLowerCase();
    let id = this.ids.get(key);
    if (id === undefined) {
      id = this.names.length;
      this.ids.set(key, id);
      this.names.push(key);
    }
    return id;
  }
}

// Labels each character of the table range in each line with the reference
// reading's syllable id (-1 where the reference has none). Returns one
// Int32Array per line, indexed like the line. When `alone` is given, it
// counts for each character code the labels it got where it stood alone, a
// word of its own.
function labelLines(lines, syllables, alone = null) {
  return lines.map((line) => {
    const { syls, alone: single } = labelLine(line);
    const ids = Int32Array.from(syls, (syl) => (syl === null ? -1 : syllables.id(syl)));
    if (alone) {
      ids.forEach((id, i) => {
        if (id < 0 || !single[i]) return;
        const code = line.charCodeAt(i);
        if (!alone.has(code)) alone.set(code, new Map());
        alone.get(code).set(id, (alone.get(code).get(id) ?? 0) + 1);
      });
    }
    return ids;
  });
}

// The lines as the converter sees them with its Hanzi-only filter on: one
// text, line breaks, punctuation and Latin letters gone. Labels follow the
// characters that remain.
function filteredCorpus(lines, lineLabels) {
  const removed = filteredCharacters();
  const kept = [];
  const labels = [];
  lines.forEach((line, l) => {
    for (let i = 0; i < line.length; i++) {
      if (removed.has(line[i])) continue;
      kept.push(line[i]);
      labels.push(lineLabels[l][i]);
    }
  });
  return { text: kept.join(''), labels: Int32Array.from(labels) };
}

const hasHanzi = (line) => /[\u4e00-\u9fa5]/.test(line);

// The tuning text in two parts: the Debian texts, the everyday prose, the
// sampled sentences and the encyclopaedic sentences with a hand-labelled
// polyphone first, then, once the defaults are known, the coverage lines of
// the phrases that read differently from them. The sampled sentences start
// at index `sampledFrom` of `lines`. marked: the labelled sentences, { line,
// at, reading } (cpp.js); they come last, from index `handFrom` on, and
// `hand` gives their labels by line index.
function tuningLines(words, sampledChars, marked) {
  const lines = [];
  for (const file of FORTUNES) lines.push(...readText(file).split('\n'));
  for (const file of filesUnder(MANPAGES)) lines.push(...readText(file).split('\n'));
  const prose = readText(PROSE).split('\n');
  for (let i = 0; i < PROSE_WEIGHT; i++) lines.push(...prose);
  const running = lines.filter(hasHanzi);
  const sampler = wordSampler(words, 0x4d617276);
  const withHanzi = [...running, ...sampledText(sampler, sampledChars).filter(hasHanzi)];
  const hand = marked.map(({ line, at, reading }, i) => ({ line: withHanzi.length + i, at, reading }));
  return {
    lines: [...withHanzi, ...marked.map(({ line }) => line)],
    sampledFrom: running.length,
    handFrom: withHanzi.length,
    hand,
    coverage: (phrases) => coverageText(sampler, phrases).filter(hasHanzi),
  };
}

// Every file the generator tunes on, for the check that none of them is
// held out.
const TUNING_SOURCES = [...FORTUNES, MANPAGES, PROSE];

function heldOutLines() {
  return readText(FAQ).split('\n').map((l) => l.replace(/\s+$/, '')).filter(hasHanzi);
}

module.exports = { Syllables, labelLines, filteredCorpus, tuningLines, heldOutLines, TUNING_SOURCES };
