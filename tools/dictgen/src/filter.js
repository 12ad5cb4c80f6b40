'use strict';
// The converter's Hanzi-only filter (on by default) removes every one-byte GBK
// character and the GBK symbols, kana, Greek, Cyrillic, pinyin letters and box
// drawing of rows A1 to A9, so phrases may then match across what it removed.

const RANGES = [
  [0xa1a1, 0xa1fe], [0xa2a1, 0xa2aa], [0xa2b1, 0xa2e2], [0xa2e5, 0xa2ee], [0xa3a0, 0xa3fe],
  [0xa4a1, 0xa4f3], [0xa5a1, 0xa5f6], [0xa6a1, 0xa6b8], [0xa6c1, 0xa6d8], [0xa6e0, 0xa6eb],
  [0xa6ee, 0xa6f5], [0xa7a1, 0xa7c1], [0xa7d1, 0xa7f1], [0xa840, 0xa895], [0xa8a1, 0xa8c0],
  [0xa8c5, 0xa8e9], [0xa940, 0xa95c], [0xa960, 0xa996], [0xa9a4, 0xa9ef],
];

let removed = null;

// The set of characters the filter removes.
function filteredCharacters() {
  if (removed) return removed;
  const decoder = new TextDecoder('gbk', { fatal: true });
  removed = new Set();
  const add = (bytes) => {
    try {
      const s = decoder.decode(Uint8Array.from(bytes));
      if ([...s].length === 1) removed.add(s);
    } catch {
      // GBK assigns no character to this code
    }
  };
  for (let b = 0; b < 256; b++) add([b]);
  for (const [first, last] of RANGES) for (let c = first; c <= last; c++) add([c >> 8, c & 0xff]);
  return removed;
}

module.exports = { filteredCharacters };
