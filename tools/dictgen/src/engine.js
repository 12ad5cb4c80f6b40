'use strict';
// The replacement algorithm of the converter, on code points: every phrase, in
// table order, takes all its non-overlapping occurrences from left to right
// among the characters no earlier phrase took; then every character left
// takes its default reading.

// Finds every occurrence of the given words in text. words[i] is the word of
// rank i (null for a word to leave out); the occurrences come back sorted by
// rank, then start.
function findOccurrences(text, words) {
  const ranks = new Map();
  const prefixes = new Set();
  let maxLen = 0;
  words.forEach((w, rank) => {
    if (w === null) return;
    ranks.set(w, rank);
    for (let i = 1; i < w.length; i++) prefixes.add(w.slice(0, i));
    maxLen = Math.max(maxLen, w.length);
  });
  let rank = [];
  let start = [];
  for (let i = 0; i < text.length; i++) {
    const c = text.charCodeAt(i);
    if (c < 0x4e00 || c > 0x9fa5) continue;
    for (let j = i + 2; j <= Math.min(text.length, i + maxLen); j++) {
      const piece = text.slice(i, j);
      const r = ranks.get(piece);
      if (r !== undefined) {
        rank.push(r);
        start.push(i);
      }
      if (!prefixes.has(piece)) break;
    }
  }
  // Counting sort by rank keeps the starts ascending within a rank.
  const count = new Int32Array(words.length + 1);
  for (const r of rank) count[r + 1]++;
  for (let r = 0; r < words.length; r++) count[r + 1] += count[r];
  const sortedRank = new Int32Array(rank.length);
  const sortedStart = new Int32Array(rank.length);
  const next = count.slice(0, words.length);
  for (let k = 0; k < rank.length; k++) {
    const at = next[rank[k]]++;
    sortedRank[at] = rank[k];
    sortedStart[at] = start[k];
  }
  rank = null;
  start = null;
  return { rank: sortedRank, start: sortedStart, firstOfRank: count };
}

// Applies the phrases whose rank is marked in `chosen` (all when null) and
// returns, per text position, the rank of the phrase that took it or -1.
function applyPhrases(textLength, occ, words, chosen) {
  const owner = new Int32Array(textLength).fill(-1);
  const ownerStart = new Int32Array(textLength);
  for (let k = 0; k < occ.rank.length; k++) {
    const r = occ.rank[k];
    if (chosen && !chosen[r]) continue;
    const s = occ.start[k];
    const len = words[r].length;
    let free = true;
    for (let p = s; p < s + len; p++) {
      if (owner[p] !== -1) { free = false; break; }
    }
    if (!free) continue;
    for (let p = s; p < s + len; p++) {
      owner[p] = r;
      ownerStart[p] = s;
    }
  }
  return { owner, ownerStart };
}

module.exports = { findOccurrences, applyPhrases };
