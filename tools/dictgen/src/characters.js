'use strict';
// Default reading of every character U+4E00..U+9FA5: the one syllable that the
// character pass writes when no phrase has taken the character.
const fs = require('fs');
const { pinyin } = require('pinyin-pro');
const { parseSyllable, unmarkedSyllable } = require('./pinyin');
const { FIRST_CODE, LAST_CODE } = require('./range');

const GO_PINYIN_DICT = '/usr/share/gocode/src/github.com/mozillazg/go-pinyin/pinyin_dict.go';

// Characters no installed source reads. The unit ligatures are read by their
// first syllable, as the sources read their siblings (兛 qiān, 兝 fēn, 兞 máo,
// 兣 lǐ, 瓸 bǎi); the two Japanese-made characters by their right-hand part.
const FALLBACK = new Map([
  ['兙', 'shí'], // 十克, decagram
  ['兡', 'bǎi'], // 百克, hectogram
  ['嗧', 'jiā'], // 加仑, gallon
  ['桛', 'kuā'], // right-hand part 夸
  ['烪', 'guān'], // right-hand part 关
  ['瓧', 'shí'], // 十瓦
  ['瓰', 'fēn'], // 分瓦
  ['瓱', 'máo'], // 毛瓦
  ['瓼', 'lǐ'], // 里瓦
  ['甅', 'lí'], // 厘瓦
]);

// Readings the delivered tables must show whatever the sources say: 行 alone
// is read háng, so that its xíng words are carried by the phrase table; 不
// alone is read bú, so that no sandhi phrase 不X (bú…), which sorts before
// every A-not-A question X不X, is needed for a fourth-tone X and takes 不 out
// of 是不是 or 对不对. 谁 is shéi, the reading standard dictionaries give first
// and schools teach; the sources give the older shuí first.
const OVERRIDES = new Map([
  ['行', 'háng'],
  ['不', 'bú'],
  ['谁', 'shéi'],
]);

// Characters whose reading the tuning text may not change: the rows the
// tables are known by.
const FIXED_CHARACTERS = new Set([...'吖爱的女行咗不']);

function goPinyinReadings(path) {
  let text;
  try {
    text = fs.readFileSync(path, 'utf8');
  } catch (err) {
    throw new Error(`cannot read ${path} (Debian package golang-github-mozillazg-go-pinyin-dev): ${err.message}`);
  }
  const readings = new Map();
  const line = /^\s*0x([0-9A-F]+): "([^"]+)",$/gm;
  let m;
  while ((m = line.exec(text)) !== null) {
    readings.set(String.fromCodePoint(parseInt(m[1], 16)), m[2].split(','));
  }
  if (readings.size < 20000) throw new Error(`${path}: only ${readings.size} readings found`);
  return readings;
}

function pinyinProReadings(ch) {
  const all = pinyin(ch, { multiple: true, type: 'array', toneSandhi: false });
  return all.length > 0 && all[0] !== ch ? all : [];
}

// Returns { chars: [{ch, code, syl, source, note}], log } for every code point
// of the range, in code-point order.
function characterReadings() {
  const go = goPinyinReadings(GO_PINYIN_DICT);
  const chars = [];
  for (let code = FIRST_CODE; code <= LAST_CODE; code++) {
    const ch = String.fromCodePoint(code);
    let source;
    let reading;
    if (OVERRIDES.has(ch)) {
      source = 'override';
      reading = OVERRIDES.get(ch);
    } else if (pinyinProReadings(ch).length > 0) {
      source = 'pinyin-pro';
      reading = pinyinProReadings(ch)[0];
    } else if (go.has(ch)) {
      source = 'go-pinyin';
      reading = go.get(ch)[0];
    } else if (FALLBACK.has(ch)) {
      source = 'fallback';
      reading = FALLBACK.get(ch);
    } else {
      throw new Error(`no reading for ${ch} U+${code.toString(16).toUpperCase()}`);
    }
    let syl = parseSyllable(reading);
    let note = '';
    if (!syl) {
      // GBK cannot write this tone (ḿ, ǹg and the like): keep the sound, drop the tone.
      syl = unmarkedSyllable(reading);
      note = `unspellable ${reading}`;
      if (!syl) throw new Error(`reading ${reading} of ${ch} cannot be spelt even without its tone`);
    }
    chars.push({ ch, code, syl, source, note });
  }
  return chars;
}

module.exports = { characterReadings, FIXED_CHARACTERS };
