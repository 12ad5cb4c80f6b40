'use strict';
// The reference readings the phrase selection is tuned on: pinyin-pro cuts a
// line into words of its own dictionary and of the word list's complete.json
// and reads each word with the word list's reading (朋友 péng you, 时候 shí
// hou), with its tone sandhi of 一 and 不 in running text. Where the sense of a
// character is set by its neighbours rather than by a word, a few rules decide
// what pinyin-pro's cut leaves to a character's first reading:
// - 不 between two equal characters asks a question (对不对, 喜不喜欢): bu,
//   and a character of several readings around it reads as the predicate
//   the question asks about (还不还 huán bu huán, 种不种 zhòng bu zhòng);
// - 一 between two equal characters (看一看): yi;
// - 地 standing alone before another character is the adverbial particle de
//   (慢慢地走, 高兴地说), unless it follows a word that makes it the ground:
//   在地, 这块地, 满地 read dì;
// - 得 standing alone after a verb or adjective and before another character
//   (跑得快, 长得高): de, and 长 before it reads zhǎng; after a pronoun or
//   an adverb such as 都 or 也 it means "must" (我得走, 都得去): děi, unless
//   了 follows (他得了奖);
// - 只 standing alone: zhī after a numeral or a demonstrative (三只, 这只),
//   zhǐ (only) elsewhere;
// - 种 standing alone before the aspect particle 了 or 着 is the verb "to
//   plant" (种了土豆, 种着一棵树): zhòng; the kind, zhǒng, takes no particle;
// - 为 standing alone is the copula wéi ("is", "as", "into") after a word
//   that ends in a verb of naming, becoming or ranking (命名为, 改名为,
//   转化为, 当选为): pinyin-pro's cut leaves it to 为's first reading, wèi,
//   which the preposition "for" takes (他为我们唱歌);
// - 为 standing alone after a 以 of the same clause and before a word that
//   以…为… takes (以一年为限, 以身体不好为由) is the copula wéi;
// - 谁 is shéi wherever it stands, as in the word list (wordlist.js), which
//   pinyin-pro does not consult for a character alone;
// - a verb said twice (聊聊, 尝尝) reads its second syllable neutral, as the
//   repeated verbs of the word list do (wordlist.js), unless CC-CEDICT reads
//   the pair otherwise.
const { segment, addDict, OutputFormat } = require('pinyin-pro');
const { wordList, isVerb } = require('./wordlist');
const { parseSyllable, NEUTRAL_TONE } = require('./pinyin');
const { inRange } = require('./range');
const {
  PRONOUNS, ADVERBS, ASPECT, aNotAReadings, polyphones, copulaObjects,
} = require('./constructed');

let context = null;

// Adds the word list to pinyin-pro's dictionary once, and returns the
// readings of characters of several readings in A-not-A questions and the
// words 以…为… takes.
function useWordList() {
  if (context) return context;
  const { words, cedict } = wordList();
  addDict(words);
  context = {
    predicates: aNotAReadings(words, cedict, polyphones(words, cedict)),
    copulaObjects: copulaObjects(words, cedict),
  };
  return context;
}

// A one-character verb said twice, standing as a word of its own.
function repeatedVerb(chars, syls, ws, wordOf, i) {
  if (i === 0 || chars[i] !== chars[i - 1] || chars[i] === chars[i + 1] || syls[i] !== syls[i - 1]) return false;
  const word = ws[wordOf[i]].text;
  const pair = wordOf[i] === wordOf[i - 1] ? word === chars[i] + chars[i] : word.length === 1 && ws[wordOf[i - 1]].text.length === 1;
  const syl = parseSyllable(syls[i] ?? '');
  const { cedict } = wordList();
  return pair && syl !== null && syl.tone !== NEUTRAL_TONE && !cedict.readings.has(chars[i] + chars[i])
    && isVerb(cedict, chars[i], syl);
}

// Characters after which 地 alone is the ground, not the particle.
const GROUND_BEFORE = new Set([...'在到于满遍落倒块片亩种扫耕荒田土草平此']);
// Last characters of the words after which 为 alone is the copula wéi.
const BEFORE_COPULA = new Set([...'名称成改作视选评译定分化变转并任封升贬立']);
// Characters after which 只 counts animals rather than meaning "only".
const COUNTING = new Set([...'一二两三四五六七八九十百千万几这那哪每半多个']);

// Words whose readings the hand labels of running text revised after the
// word list was handed to pinyin-pro (cpp.js): word -> reading.
const revisedWords = new Map();

function reviseWords(readings) {
  for (const [word, reading] of readings) revisedWords.set(word, reading);
}

// Words of the line as pinyin-pro cuts it: [{ text, syls }], syls one per
// character (the character itself where it has no reading).
function words(line) {
  return segment(line, { format: OutputFormat.AllArray }).map((word) => {
    const text = word.map((c) => c.origin).join('');
    const revised = revisedWords.get(text);
    return { text, syls: revised ? revised.split(' ') : word.map((c) => c.result) };
  });
}

// Labels one line. Returns { syls, alone, word }: per UTF-16 unit of the
// line, its reading (null for units that are not characters of the table
// range), whether the character stands alone, a word of its own, and the word
// it stands in with its own index there ({ text, at }).
function labelLine(line) {
  const { predicates, copulaObjects: objects } = useWordList();
  const ws = words(line);
  const chars = [];
  const syls = [];
  const wordOf = [];
  ws.forEach((w, k) => {
    [...w.text].forEach((ch, i) => {
      chars.push(ch);
      syls.push(inRange(ch) && w.syls[i] !== ch ? w.syls[i] : null);
      wordOf.push(k);
    });
  });
  const alone = (i) => ws[wordOf[i]].text.length === 1;
  const hanzi = (i) => i >= 0 && i < chars.length && inRange(chars[i]);
  // A 以 standing alone earlier in the clause, with no break in between.
  const yiBefore = (i) => {
    for (let k = i - 1; hanzi(k); k--) if (chars[k] === '以' && alone(k)) return true;
    return false;
  };
  for (let i = 0; i < chars.length; i++) {
    const ch = chars[i];
    if (ch === '不' && hanzi(i - 1) && chars[i - 1] === chars[i + 1]) {
      syls[i] = 'bu';
      const predicate = predicates.get(chars[i - 1]);
      if (predicate) {
        syls[i - 1] = predicate;
        syls[i + 1] = predicate;
      }
    } else if (ch === '一' && hanzi(i - 1) && chars[i - 1] === chars[i + 1]) syls[i] = 'yi';
    else if (ch === '地' && alone(i) && hanzi(i + 1)) {
      syls[i] = hanzi(i - 1) && GROUND_BEFORE.has(chars[i - 1]) ? 'dì' : 'de';
    } else if (ch === '得' && alone(i) && hanzi(i + 1) && hanzi(i - 1) && chars[i + 1] !== '到') {
      const before = ws[wordOf[i] - 1].text;
      if (PRONOUNS.has(before) || ADVERBS.has(before)) {
        if (chars[i + 1] !== '了') syls[i] = 'děi';
      } else {
        syls[i] = 'de';
        if (before === '长') syls[i - 1] = 'zhǎng';
      }
    } else if (ch === '只' && alone(i)) {
      syls[i] = hanzi(i - 1) && COUNTING.has(chars[i - 1]) ? 'zhī' : 'zhǐ';
    } else if (ch === '种' && alone(i) && ASPECT.has(chars[i + 1])) {
      syls[i] = 'zhòng';
    } else if (ch === '为' && alone(i) && objects.has(ws[wordOf[i] + 1]?.text) && yiBefore(i)) {
      syls[i] = 'wéi';
    } else if (ch === '为' && alone(i) && hanzi(i - 1) && BEFORE_COPULA.has(chars[i - 1])) {
      syls[i] = 'wéi';
    } else if (ch === '谁') {
      syls[i] = 'shéi';
    } else if (repeatedVerb(chars, syls, ws, wordOf, i)) {
      syls[i] = parseSyllable(syls[i]).toneless;
    }
  }
  const labels = {
    syls: new Array(line.length).fill(null),
    alone: new Array(line.length).fill(false),
    word: new Array(line.length).fill(null),
  };
  let unit = 0;
  chars.forEach((ch, i) => {
    labels.syls[unit] = syls[i];
    labels.alone[unit] = alone(i);
    let at = 0;
    while (i - at > 0 && wordOf[i - at - 1] === wordOf[i]) at++;
    labels.word[unit] = { text: ws[wordOf[i]].text, at };
    unit += ch.length;
  });
  if (unit !== line.length) throw new Error(`labelling lost track in line: ${line.slice(0, 40)}`);
  return labels;
}

module.exports = { labelLine, reviseWords };
