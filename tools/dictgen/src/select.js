'use strict';
// Chooses the phrases of the table for accuracy on a labelled tuning text.
//
// The conversion is fixed: phrases in table order, each taking all its free
// occurrences, the earlier entry winning any overlap. So a phrase is worth a
// row only if it changes the output for the better. The greedy step adds the
// phrase that fixes most errors net, judged with the final table order; the
// pruning step drops any phrase that has come to cost more than it fixes.
//
// Occurrences that overlap form clusters; what the conversion does inside a
// cluster depends only on the chosen phrases that occur in it, so the effect
// of adding or removing one phrase is found by replaying its clusters alone.
const { findOccurrences, applyPhrases } = require('./engine');

class MaxHeap {
  constructor() { this.items = []; }

  get size() { return this.items.length; }

  top() { return this.items[0]; }

  // Larger gain first; equal gains in table order, so runs are reproducible.
  static before(a, b) { return a.gain > b.gain || (a.gain === b.gain && a.rank < b.rank); }

  push(item) {
    const h = this.items;
    h.push(item);
    let i = h.length - 1;
    while (i > 0) {
      const parent = (i - 1) >> 1;
      if (!MaxHeap.before(h[i], h[parent])) break;
      [h[i], h[parent]] = [h[parent], h[i]];
      i = parent;
    }
  }

  pop() {
    const h = this.items;
    const top = h[0];
    const last = h.pop();
    if (h.length > 0) {
      h[0] = last;
      let i = 0;
      for (;;) {
        const l = 2 * i + 1;
        const r = l + 1;
        let m = i;
        if (l < h.length && MaxHeap.before(h[l], h[m])) m = l;
        if (r < h.length && MaxHeap.before(h[r], h[m])) m = r;
        if (m === i) break;
        [h[i], h[m]] = [h[m], h[i]];
        i = m;
      }
    }
    return top;
  }
}

// model: { words (sorted phrases), sylOffset, sylIds, defaultSyl, differing }
// Returns the chosen ranks and the selection's figures.
class Selection {
  constructor(model, tuning, options) {
    this.model = model;
    this.text = tuning.text;
    this.labels = tuning.labels;
    this.window = options.window; // [first rank allowed, last rank allowed]
    this.forced = options.forced;
    this.conflicts = options.conflicts; // rank -> ranks that may not join it
    const n = model.words.length;
    // Selections judging the same table on different texts share the array.
    this.chosen = options.chosen ?? new Uint8Array(n);
    this.banned = new Uint8Array(n);
    this.guards = new Uint8Array(n);
    // Phrases weighed beside the chosen ones: when not given, those that read
    // differently from the defaults and the guards.
    this.candidates = options.candidates ?? null;
    for (const r of this.forced) this.chosen[r] = 1;
  }

  isCandidate(r) {
    if (r < this.window[0] || r > this.window[1]) return false;
    if (this.chosen[r]) return true;
    return this.candidates ? this.candidates[r] === 1 : this.model.differing[r] || this.guards[r];
  }

  // Makes the given phrases candidates too; the clusters must be built again.
  addCandidates(ranks) {
    if (!this.candidates) this.candidates = Uint8Array.from(this.model.differing, (d, r) => d | this.guards[r]);
    for (const r of ranks) this.candidates[r] = 1;
  }

  // A phrase that reads as the defaults changes nothing by itself, but one
  // that sorts before a chosen phrase takes the characters they share first
  // and keeps them at their defaults: 类似 (lèi sì) before 似的 (shì de) keeps
  // 类似的 from reading lèi shì de. The greedy step weighs only phrases that
  // read differently, so such guards are found after it: phrases reading as
  // the defaults that overlap a character a chosen phrase reads wrongly, and
  // sort before that phrase. They become candidates; the clusters must be
  // built again. Returns how many were found.
  findGuards() {
    const { words, sylOffset, sylIds, differing } = this.model;
    const all = words.map((p) => p.word);
    const occ = findOccurrences(this.text, words.map((p, r) => (this.chosen[r] ? p.word : null)));
    const { owner, ownerStart } = applyPhrases(this.text.length, occ, all, this.chosen);
    const misread = (p) => owner[p] !== -1 && this.labels[p] >= 0
      && sylIds[sylOffset[owner[p]] + p - ownerStart[p]] !== this.labels[p];
    const plain = words.map((p, r) => (r >= this.window[0] && r <= this.window[1] && !differing[r]
      && !this.chosen[r] && !this.banned[r] ? p.word : null));
    const pocc = findOccurrences(this.text, plain);
    let found = 0;
    for (let k = 0; k < pocc.rank.length; k++) {
      const q = pocc.rank[k];
      if (this.guards[q]) continue;
      const s = pocc.start[k];
      for (let p = s; p < s + all[q].length; p++) {
        if (owner[p] > q && misread(p)) {
          this.guards[q] = 1;
          found++;
          break;
        }
      }
    }
    return found;
  }

  buildClusters() {
    const { words } = this.model;
    const list = words.map((p, r) => (this.isCandidate(r) ? p.word : null));
    const occ = findOccurrences(this.text, list);
    const count = occ.rank.length;
    const byStart = Int32Array.from({ length: count }, (_, k) => k);
    byStart.sort((a, b) => occ.start[a] - occ.start[b] || a - b);
    const cluster = new Int32Array(count);
    const starts = [];
    const ends = [];
    let end = -1;
    for (const k of byStart) {
      const s = occ.start[k];
      const e = s + words[occ.rank[k]].word.length;
      if (s >= end) {
        starts.push(s);
        ends.push(e);
      } else if (e > ends[ends.length - 1]) {
        ends[ends.length - 1] = e;
      }
      end = Math.max(end, e);
      cluster[k] = starts.length - 1;
    }
    const clusters = starts.length;
    const offset = new Int32Array(clusters + 1);
    for (let k = 0; k < count; k++) offset[cluster[k] + 1]++;
    for (let c = 0; c < clusters; c++) offset[c + 1] += offset[c];
    const members = new Int32Array(count);
    const fill = offset.slice(0, clusters);
    // Occurrences are in (rank, start) order, so each cluster's list is too.
    for (let k = 0; k < count; k++) members[fill[cluster[k]]++] = k;

    const clustersOf = new Map();
    let longest = 0;
    for (let k = 0; k < count; k++) {
      const r = occ.rank[k];
      let list = clustersOf.get(r);
      if (!list) clustersOf.set(r, (list = []));
      if (list[list.length - 1] !== cluster[k]) list.push(cluster[k]);
    }
    for (let c = 0; c < clusters; c++) longest = Math.max(longest, ends[c] - starts[c]);
    Object.assign(this, {
      occ, clusterStart: Int32Array.from(starts), clusterEnd: Int32Array.from(ends),
      clusterOffset: offset, clusterMembers: members, clustersOf,
      taken: new Int32Array(longest),
    });
    this.clusterErrors = new Int32Array(clusters);
    for (let c = 0; c < clusters; c++) this.clusterErrors[c] = this.errorsIn(c, -1, -1);
  }

  // Errors inside cluster c with the chosen phrases, plus `add`, less `remove`.
  errorsIn(c, add, remove) {
    const { occ, taken, labels, text } = this;
    const { words, sylOffset, sylIds, defaultSyl } = this.model;
    const base = this.clusterStart[c];
    const len = this.clusterEnd[c] - base;
    taken.fill(-1, 0, len);
    for (let i = this.clusterOffset[c]; i < this.clusterOffset[c + 1]; i++) {
      const k = this.clusterMembers[i];
      const r = occ.rank[k];
      if (r === remove || (!this.chosen[r] && r !== add)) continue;
      const s = occ.start[k] - base;
      const e = s + words[r].word.length;
      let free = true;
      for (let p = s; p < e; p++) if (taken[p] !== -1) { free = false; break; }
      if (free) for (let p = s; p < e; p++) taken[p] = k;
    }
    let errors = 0;
    for (let p = 0; p < len; p++) {
      const label = labels[base + p];
      if (label < 0) continue;
      const k = taken[p];
      const syl = k === -1 ? defaultSyl[text.charCodeAt(base + p)]
        : sylIds[sylOffset[occ.rank[k]] + base + p - occ.start[k]];
      if (syl !== label) errors++;
    }
    return errors;
  }

  // Errors fixed (positive) when phrase r joins the chosen ones.
  gainOf(r) {
    let gain = 0;
    for (const c of this.clustersOf.get(r) ?? []) gain += this.clusterErrors[c] - this.errorsIn(c, r, -1);
    return gain;
  }

  // Errors fixed (positive) by chosen phrase r, against leaving it out.
  contributionOf(r) {
    let fixed = 0;
    for (const c of this.clustersOf.get(r) ?? []) fixed += this.errorsIn(c, -1, r) - this.clusterErrors[c];
    return fixed;
  }

  setChosen(r, on) {
    this.chosen[r] = on ? 1 : 0;
    for (const c of this.clustersOf.get(r) ?? []) this.clusterErrors[c] = this.errorsIn(c, -1, -1);
  }

  conflictsWithChosen(r) {
    return (this.conflicts.get(r) ?? []).some((o) => this.chosen[o]);
  }

  // Adds phrases while one fixes more than it breaks. The heap holds the
  // phrases that helped when a pass began; one that only comes to help once
  // others are in (its gain is updated lazily, never raised into the heap) is
  // found by the next pass, until a pass adds nothing. A phrase that
  // `accepts` refuses is banned; `chose` hears of each phrase added.
  greedy(capacity, accepts = () => true, chose = () => {}) {
    let added = 0;
    for (let n = this.greedyPass(capacity, accepts, chose); n > 0; n = this.greedyPass(capacity, accepts, chose)) {
      added += n;
    }
    return added;
  }

  greedyPass(capacity, accepts, chose) {
    const heap = new MaxHeap();
    for (const r of this.clustersOf.keys()) {
      if (this.chosen[r] || this.banned[r]) continue;
      const gain = this.gainOf(r);
      if (gain > 0) heap.push({ gain, rank: r });
    }
    let added = 0;
    let chosenCount = this.chosen.reduce((a, b) => a + b, 0);
    while (heap.size > 0 && chosenCount < capacity) {
      const { rank } = heap.pop();
      if (this.chosen[rank] || this.banned[rank]) continue;
      const gain = this.gainOf(rank);
      if (gain <= 0) continue;
      if (heap.size > 0 && MaxHeap.before(heap.top(), { gain, rank })) {
        heap.push({ gain, rank });
        continue;
      }
      if (this.conflictsWithChosen(rank) || !accepts(rank)) {
        this.banned[rank] = 1;
        continue;
      }
      this.setChosen(rank, true);
      chose(rank);
      added++;
      chosenCount++;
    }
    return added;
  }

  // Drops chosen phrases that now cost more than they fix; repeats until none.
  prune() {
    let dropped = 0;
    for (let pass = 0; pass < 5; pass++) {
      let changed = 0;
      for (let r = 0; r < this.chosen.length; r++) {
        if (!this.chosen[r] || this.forced.includes(r)) continue;
        if (this.contributionOf(r) < 0) {
          this.setChosen(r, false);
          this.banned[r] = 1;
          changed++;
        }
      }
      dropped += changed;
      if (changed === 0) break;
    }
    return dropped;
  }

  errors() {
    return this.clusterErrors.reduce((a, b) => a + b, 0);
  }
}

// Phrases that change nothing on the tuning text with the chosen ones in
// place: at each occurrence an earlier chosen phrase has taken a character
// first, or every character is free and the phrase reads it as the default.
// Such a phrase steals no character from a later chosen phrase.
function harmlessPhrases(model, tuning, chosen, candidates) {
  const { words, sylOffset, sylIds, defaultSyl } = model;
  const list = words.map((p, r) => (candidates[r] || chosen[r] ? p.word : null));
  const occ = findOccurrences(tuning.text, list);
  const { owner } = applyPhrases(tuning.text.length, occ, words.map((p) => p.word), chosen);
  const harmless = new Uint8Array(words.length);
  for (let r = 0; r < words.length; r++) {
    if (!candidates[r] || chosen[r]) continue;
    const len = words[r].word.length;
    let ok = true;
    for (let k = occ.firstOfRank[r]; ok && k < occ.firstOfRank[r + 1]; k++) {
      const s = occ.start[k];
      let blocked = false;
      let steals = false;
      for (let p = s; p < s + len; p++) {
        if (owner[p] === -1) continue;
        if (owner[p] < r) blocked = true; else steals = true;
      }
      if (blocked) continue;
      if (steals) { ok = false; break; }
      for (let i = 0; i < len; i++) {
        if (sylIds[sylOffset[r] + i] !== defaultSyl[tuning.text.charCodeAt(s + i)]) { ok = false; break; }
      }
    }
    harmless[r] = ok ? 1 : 0;
  }
  return harmless;
}

module.exports = { Selection, harmlessPhrases };
