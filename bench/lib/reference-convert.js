'use strict';
// A plain JavaScript rendering of the converter for the layout "pinyin above
// characters" with the Hanzi-only filter on and toned readings, used to check
// the accuracy script before (and beside) the real command-line program. It
// reads the committed tables exactly as the program loads them.
const fs = require('fs');
const path = require('path');
const { filteredCharacters } = require('../../tools/dictgen/src/filter');

const TABLES = path.join(__dirname, '..', '..', 'client', 'resources', 'tables');
const MARK = '@$';
const gbk = new TextDecoder('gbk');

function loadTable(name) {
  const bytes = fs.readFileSync(path.join(TABLES, name));
  let end = bytes.length;
  while (end > 0 && bytes[end - 1] === 0) end--;
  return gbk.decode(bytes.subarray(0, end)).split('\r\n');
}

let loaded = null;

function tables() {
  if (loaded) return loaded;
  const readings = loadTable('OnlyWordPYSD');
  loaded = {
    charReading: new Map(loadTable('DistinctWord').map((c, i) => [c, readings[i]])),
    phrases: loadTable('MuchWord'),
    phraseReadings: loadTable('MuchWordPYSD'),
  };
  return loaded;
}

// Phrases in table order, each taking its free occurrences left to right;
// returns per position the phrase index that took it, or -1.
function phraseOwners(text, phrases) {
  const rank = new Map();
  const prefixes = new Set();
  let longest = 0;
  phrases.forEach((w, i) => {
    if (w.length === 0 || rank.has(w)) return;
    rank.set(w, i);
    for (let k = 1; k < w.length; k++) prefixes.add(w.slice(0, k));
    longest = Math.max(longest, w.length);
  });
  const found = [];
  for (let i = 0; i < text.length; i++) {
    for (let j = i + 1; j <= Math.min(text.length, i + longest); j++) {
      const piece = text.slice(i, j);
      const r = rank.get(piece);
      if (r !== undefined) found.push([r, i]);
      if (!prefixes.has(piece)) break;
    }
  }
  found.sort((a, b) => a[0] - b[0] || a[1] - b[1]);
  const owner = new Int32Array(text.length).fill(-1);
  for (const [r, s] of found) {
    const e = s + phrases[r].length;
    let free = true;
    for (let p = s; p < e; p++) if (owner[p] !== -1) { free = false; break; }
    if (free) owner.fill(r, s, e);
  }
  return owner;
}

// Converts input as "pinyin above characters", filter on, perLine characters
// a line, toned; returns the output pane's text.
function convertAbove(input, perLine) {
  const { charReading, phrases, phraseReadings } = tables();
  const removed = filteredCharacters();
  const source = [...input.split(MARK).join('')].filter((ch) => !removed.has(ch)).join('');
  const owner = phraseOwners(source, phrases);
  const pieces = [];
  const cells = [];
  let pending = '';
  for (let p = 0; p < source.length;) {
    if (owner[p] !== -1) {
      // Occurrences are contiguous and met from their first character.
      const r = owner[p];
      const syls = phraseReadings[r].split(MARK);
      for (let k = 0; k < phrases[r].length; k++) {
        pieces.push(pending + syls[k]);
        cells.push(pending + source[p + k]);
        pending = '';
      }
      p += phrases[r].length;
    } else if (charReading.has(source[p])) {
      pieces.push(pending + charReading.get(source[p]));
      cells.push(pending + source[p]);
      pending = '';
      p++;
    } else {
      pending += source[p];
      p++;
    }
  }
  const n = pieces.length;
  let out = '';
  for (let i = 0; i < n; i++) {
    if (i > 0 && i % perLine === 0) out += `\r\n${cells.slice(i - perLine, i).map((c) => `${c}\t`).join('')}\r\n`;
    out += `${pieces[i]}\t`;
  }
  if (n >= 1) {
    const g = Math.floor((n - 1) / perLine) * perLine;
    out += `\r\n${cells.slice(g, n).map((c) => `${c}\t`).join('')}`;
  }
  return out.replace(/\r\n/g, '\r').replace(/\r/g, '\r\n');
}
// Converts input as "pinyin only" with the filter off, toned: the marked
// text with every mark turned into a tab; unconverted text, line breaks
// included, stays where it was.
function convertPinyinOnly(input) {
  const { charReading, phrases, phraseReadings } = tables();
  const source = input.split(MARK).join('');
  const owner = phraseOwners(source, phrases);
  let out = '';
  for (let p = 0; p < source.length;) {
    if (owner[p] !== -1) {
      out += phraseReadings[owner[p]].split(MARK).join('\t');
      p += phrases[owner[p]].length;
    } else {
      out += charReading.has(source[p]) ? `${charReading.get(source[p])}\t` : source[p];
      p++;
    }
  }
  return out.replace(/\r\n/g, '\r').replace(/\r/g, '\r\n');
}

module.exports = { convertAbove, convertPinyinOnly };
