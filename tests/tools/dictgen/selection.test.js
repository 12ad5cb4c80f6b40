'use strict';
// The generator judges phrases with its own rendering of the conversion and
// replays only the clusters a phrase touches. Both must agree with the plain
// algorithm: each phrase in table order replaces its non-overlapping
// occurrences left to right in the whole text.
const test = require('node:test');
const assert = require('node:assert');
const src = '../../../tools/dictgen/src';
const { findOccurrences, applyPhrases } = require(`${src}/engine`);
const { Selection, harmlessPhrases } = require(`${src}/select`);
const { random32 } = require(`${src}/random`);

const ALPHABET = '一二三四五';


function randomWord(next, min, max) {
  const n = min + Math.floor(next() * (max - min + 1));
  let w = '';
  for (let i = 0; i < n; i++) w += ALPHABET[Math.floor(next() * ALPHABET.length)];
  return w;
}

// The plain algorithm on a string: a replaced character becomes a marker no
// key can match; returns, per position, the index of the phrase that took it.
function plainOwners(text, words) {
  const chars = [...text];
  const owner = new Array(chars.length).fill(-1);
  words.forEach((w, r) => {
    if (w === null) return;
    for (let i = 0; i + w.length <= chars.length;) {
      if (chars.slice(i, i + w.length).join('') === w) {
        for (let k = i; k < i + w.length; k++) { chars[k] = '\u0000'; owner[k] = r; }
        i += w.length;
      } else {
        i++;
      }
    }
  });
  return owner;
}

// A small model: syllable id c for character ALPHABET[c]; phrases read some
// of their characters with other ids.
function fixture(seed) {
  const next = random32(seed);
  const words = [...new Set(Array.from({ length: 12 }, () => randomWord(next, 2, 4)))];
  const defaultSyl = new Int32Array(0x10000).fill(-1);
  [...ALPHABET].forEach((ch, i) => { defaultSyl[ch.charCodeAt(0)] = i; });
  const sylOffset = new Int32Array(words.length + 1);
  words.forEach((w, r) => { sylOffset[r + 1] = sylOffset[r] + w.length; });
  const sylIds = new Int32Array(sylOffset[words.length]);
  const differing = new Uint8Array(words.length);
  words.forEach((w, r) => {
    for (let i = 0; i < w.length; i++) {
      const id = next() < 0.4 ? 5 + Math.floor(next() * 3) : defaultSyl[w.charCodeAt(i)];
      sylIds[sylOffset[r] + i] = id;
      if (id !== defaultSyl[w.charCodeAt(i)]) differing[r] = 1;
    }
  });
  const model = { words: words.map((word) => ({ word })), sylOffset, sylIds, defaultSyl, differing };
  const text = Array.from({ length: 40 }, () => randomWord(next, 1, 6)).join('');
  const labels = Int32Array.from([...text], (ch) => (next() < 0.5 ? defaultSyl[ch.charCodeAt(0)] : 5 + Math.floor(next() * 3)));
  return { model, tuning: { text, labels }, next };
}

function outputOf(model, text, chosen) {
  const words = model.words.map((p) => p.word);
  const occ = findOccurrences(text, words.map((w, r) => (chosen[r] ? w : null)));
  const { owner, ownerStart } = applyPhrases(text.length, occ, words, chosen);
  return Array.from(owner, (r, p) => (r === -1 ? model.defaultSyl[text.charCodeAt(p)]
    : model.sylIds[model.sylOffset[r] + p - ownerStart[p]]));
}

function errorsOf(model, tuning, chosen) {
  return outputOf(model, tuning.text, chosen).filter((syl, p) => syl !== tuning.labels[p]).length;
}

test('the fast rendering takes the same characters as the plain algorithm', () => {
  for (let seed = 1; seed <= 200; seed++) {
    const next = random32(seed);
    const words = Array.from({ length: 8 }, () => randomWord(next, 2, 4));
    // a repeated word stays in the table, and only its first row takes effect
    const unique = words.map((w, r) => (words.indexOf(w) === r ? w : null));
    const text = randomWord(next, 0, 60);
    const occ = findOccurrences(text, unique);
    const { owner } = applyPhrases(text.length, occ, words, null);
    assert.deepStrictEqual(Array.from(owner), plainOwners(text, unique), `seed ${seed}: ${words} on ${text}`);
  }
});

test('gains and contributions replayed by cluster equal whole-text replays', () => {
  for (let seed = 1; seed <= 60; seed++) {
    const { model, tuning, next } = fixture(seed);
    const n = model.words.length;
    const selection = new Selection(model, tuning, { window: [0, n - 1], forced: [], conflicts: new Map() });
    for (let r = 0; r < n; r++) if (model.differing[r] && next() < 0.5) selection.chosen[r] = 1;
    selection.buildClusters();
    const chosen = Uint8Array.from(selection.chosen);
    const base = errorsOf(model, tuning, chosen);
    const outside = base - selection.errors();
    for (let r = 0; r < n; r++) {
      if (!model.differing[r]) continue;
      const other = Uint8Array.from(chosen);
      other[r] = chosen[r] ? 0 : 1;
      const replayed = errorsOf(model, tuning, other);
      if (chosen[r]) assert.strictEqual(selection.contributionOf(r), replayed - base, `seed ${seed} phrase ${r}`);
      else assert.strictEqual(selection.gainOf(r), base - replayed, `seed ${seed} phrase ${r}`);
    }
    selection.greedy(n);
    selection.prune();
    const after = errorsOf(model, tuning, selection.chosen);
    assert.strictEqual(selection.errors() + outside, after, `seed ${seed}: cached errors drifted`);
    assert.ok(after <= base, `seed ${seed}: selection made things worse`);
    for (let r = 0; r < n; r++) {
      if (selection.chosen[r]) assert.ok(selection.contributionOf(r) >= 0, `seed ${seed}: phrase ${r} costs more than it fixes`);
    }
  }
});

test('phrases found harmless leave the output unchanged', () => {
  for (let seed = 1; seed <= 60; seed++) {
    const { model, tuning, next } = fixture(seed);
    const n = model.words.length;
    const chosen = Uint8Array.from({ length: n }, (_, r) => (model.differing[r] && next() < 0.5 ? 1 : 0));
    const candidates = Uint8Array.from(chosen, (c) => 1 - c);
    const harmless = harmlessPhrases(model, tuning, chosen, candidates);
    const before = outputOf(model, tuning.text, chosen);
    const all = Uint8Array.from(chosen);
    for (let r = 0; r < n; r++) if (harmless[r]) all[r] = 1;
    assert.deepStrictEqual(outputOf(model, tuning.text, all), before, `seed ${seed}`);
  }
});

test('a phrase that reads as the defaults is chosen where it keeps a later phrase off', () => {
  // 一二 reads as the defaults; 二三 reads 二 otherwise, right alone and wrong in 一二三.
  const defaultSyl = new Int32Array(0x10000).fill(-1);
  [...ALPHABET].forEach((ch, i) => { defaultSyl[ch.charCodeAt(0)] = i; });
  const model = {
    words: [{ word: '一二' }, { word: '二三' }],
    sylOffset: Int32Array.from([0, 2, 4]),
    sylIds: Int32Array.from([0, 1, 6, 2]),
    defaultSyl,
    differing: Uint8Array.from([0, 1]),
  };
  const tuning = { text: '一二三五二三四二三', labels: Int32Array.from([0, 1, 2, 4, 6, 2, 3, 6, 2]) };
  const selection = new Selection(model, tuning, { window: [0, 1], forced: [], conflicts: new Map() });
  selection.buildClusters();
  selection.greedy(2);
  assert.deepStrictEqual([...selection.chosen], [0, 1]);
  assert.strictEqual(errorsOf(model, tuning, selection.chosen), 1);
  assert.strictEqual(selection.findGuards(), 1);
  selection.buildClusters();
  selection.greedy(2);
  assert.deepStrictEqual([...selection.chosen], [1, 1]);
  assert.strictEqual(errorsOf(model, tuning, selection.chosen), 0);
  assert.strictEqual(selection.errors(), 0);
});
