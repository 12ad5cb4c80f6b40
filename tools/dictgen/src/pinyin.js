'use strict';
// One pinyin syllable as the tables spell it. The tables are GBK, whose only
// pinyin letters are the 25 of row A8 (four tones of a e i o u ü, and ü), so a
// reading is usable only when every letter is ASCII or one of those.

const TONED = {
  'ā': ['a', 1], 'á': ['a', 2], 'ǎ': ['a', 3], 'à': ['a', 4],
  'ē': ['e', 1], 'é': ['e', 2], 'ě': ['e', 3], 'è': ['e', 4],
  'ī': ['i', 1], 'í': ['i', 2], 'ǐ': ['i', 3], 'ì': ['i', 4],
  'ō': ['o', 1], 'ó': ['o', 2], 'ǒ': ['o', 3], 'ò': ['o', 4],
  'ū': ['u', 1], 'ú': ['u', 2], 'ǔ': ['u', 3], 'ù': ['u', 4],
  'ǖ': ['ü', 1], 'ǘ': ['ü', 2], 'ǚ': ['ü', 3], 'ǜ': ['ü', 4],
};
const NEUTRAL_TONE = 5;

// Parses a lower-case toned syllable such as "lǜ" or "de". Returns null when
// the syllable cannot be written with the table letters (ḿ, ǹg, ê̄ and the like)
// or is not one syllable of letters with at most one tone mark.
function parseSyllable(text) {
  const s = text.normalize('NFC');
  if (s.length === 0 || s.length > 6) return null;
  let toneless = '';
  let tone = NEUTRAL_TONE;
  for (const ch of s) {
    if (ch >= 'a' && ch <= 'z') {
      toneless += ch;
    } else if (ch === 'ü') {
      toneless += ch;
    } else if (TONED[ch]) {
      if (tone !== NEUTRAL_TONE) return null;
      toneless += TONED[ch][0];
      tone = TONED[ch][1];
    } else {
      return null;
    }
  }
  if (!/[aeiouü]|^(m|n|ng|hm|hng)$/.test(toneless)) return null;
  return { toned: s, toneless, tone };
}

// The toneless reading strips any mark: "ǹg" gives "ng". Used only for readings
// that parseSyllable rejects because the tone cannot be written.
function unmarkedSyllable(text) {
  let out = '';
  for (const ch of text.normalize('NFD')) {
    if (ch >= 'a' && ch <= 'z') out += ch;
    else if (ch === '\u0308') out = out.replace(/u$/, 'ü');
  }
  return parseSyllable(out);
}

const MARKS = { a: 'āáǎà', e: 'ēéěè', i: 'īíǐì', o: 'ōóǒò', u: 'ūúǔù', ü: 'ǖǘǚǜ' };

// Numbered pinyin in tone marks, lower case: lu:4 -> lǜ, le5 -> le, and the
// retroflex ending r5 -> er, as the tables write 儿. The mark goes on a or e,
// on the o of ou, else on the last vowel. Null when the text is not one
// numbered syllable.
function markedReading(numbered) {
  const m = /^([a-z:]+)([1-5])$/.exec(numbered.trim());
  if (!m) return null;
  const letters = m[1] === 'r' ? 'er' : m[1].replace(/u:/g, 'ü');
  const tone = Number(m[2]);
  if (!/[aeiouü]/.test(letters)) return null;
  if (tone === NEUTRAL_TONE) return letters;
  let at = letters.search(/[ae]/);
  if (at < 0) at = letters.indexOf('ou');
  if (at < 0) at = letters.search(/[iouü][^aeiouü]*$/);
  return letters.slice(0, at) + MARKS[letters[at]][tone - 1] + letters.slice(at + 1);
}

function capitalise(word) {
  return word.charAt(0).toUpperCase() + word.slice(1);
}

// Table spelling: first letter upper case, except that a syllable opening with
// a toned vowel keeps it lower case because GBK has no capital toned vowels.
function tonelessSpelling(syl) {
  return capitalise(syl.toneless);
}

function tonedSpelling(syl) {
  return TONED[syl.toned.charAt(0)] ? syl.toned : capitalise(syl.toned);
}

// Alphabetical key of toneless pinyin: lower case, ü after u (written as v,
// a letter pinyin does not otherwise use).
function sortKey(toneless) {
  return toneless.replace(/ü/g, 'v');
}

module.exports = {
  NEUTRAL_TONE, parseSyllable, unmarkedSyllable, markedReading, tonelessSpelling, tonedSpelling, sortKey,
};
