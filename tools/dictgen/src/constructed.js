'use strict';
// Phrases the word list lacks but everyday text is full of, built from its
// words with its own readings:
// - A-not-A questions: X不X (对不对 duì bu duì) and X不XY (认不认识) for the
//   characters X the word list begins an X不… word with (看不见, 对不起), and
//   its most probable two-character words XY;
// - the tone sandhi of 一 and 不 before its most probable characters X: 一X
//   (一碗 yì wǎn, 一件 yí jiàn) and 不X (不去 bú qù, 不好 bù hǎo), and of 不
//   before its most probable two-character words (不舒服 bù shū fu, 不一样
//   bù yí yàng), which the word list lacks as much as 不X;
// - 得 děi (must) and 行 xíng (will do) after the words that stand before a
//   modal verb or a predicate: 我得走 wǒ děi, 都得去 dōu děi, 就行 jiù xíng, 也行.
//   Alone, 得 reads as the particle de and 行 as háng (银行), so only a
//   phrase gives them these readings.
// - 种 zhòng (to plant) before the aspect particles 了 and 着 (种了 zhòng le),
//   where 种 alone reads as the kind, zhǒng.
// The phrase selection keeps those that the tuning text shows to help.
const { inRange } = require('./range');
const { parseSyllable } = require('./pinyin');

// Words after which 得 alone means "must" (我得走了): děi, but 他得了 is dé.
const PRONOUNS = new Set(['我', '你', '他', '她', '它', '我们', '你们', '他们', '她们', '咱们', '大家', '谁', '咱']);
// Adverbs that stand before a modal verb or a predicate: 都得去 dōu děi qù,
// 也得休息, 就行 jiù xíng, 才行.
const ADVERBS = new Set([...'都也还就又总才可']);
// Aspect particles: what comes before them is a verb (种了 zhòng le).
const ASPECT = new Map([['了', 'le'], ['着', 'zhe']]);

const QUESTIONED_WORDS = 5000;
const SANDHI_CHARACTERS = 2000;

const toneOf = (reading) => parseSyllable(reading)?.tone ?? 5;

function mostProbable(entries, n) {
  return entries.sort((a, b) => b[1][1] - a[1][1] || (a[0] < b[0] ? -1 : 1)).slice(0, n);
}

// words: the word list (word -> [reading, probability]). Returns the built
// words that it lacks, as a Map word -> [reading, probability].
function constructedWords(words) {
  const built = new Map();
  const add = (word, reading, prob) => {
    if (!words[word] && !built.has(word)) built.set(word, [reading, prob]);
  };
  const entries = Object.entries(words).filter(([w]) => [...w].every(inRange));
  const questioned = new Set();
  for (const [word] of entries) {
    if (word.length >= 3 && word[1] === '不' && words[word[0]]) questioned.add(word[0]);
  }
  for (const x of questioned) {
    const [reading, prob] = words[x];
    add(`${x}不${x}`, `${reading} bu ${reading}`, prob);
  }
  for (const [word, [reading, prob]] of mostProbable(entries.filter(([w]) => w.length === 2), QUESTIONED_WORDS)) {
    if (questioned.has(word[0])) add(`${word[0]}不${word}`, `${reading.split(' ')[0]} bu ${reading}`, prob);
    const tone = toneOf(reading.split(' ')[0]);
    if (tone !== 5 && word[0] !== '不') add(`不${word}`, `${tone === 4 ? 'bú' : 'bù'} ${reading}`, prob);
  }
  for (const [x, [reading, prob]] of mostProbable(entries.filter(([w]) => w.length === 1), SANDHI_CHARACTERS)) {
    const tone = toneOf(reading);
    if (tone !== 5) add(`不${x}`, `${tone === 4 ? 'bú' : 'bù'} ${reading}`, prob);
    if (tone !== 5) add(`一${x}`, `${tone === 4 ? 'yí' : 'yì'} ${reading}`, prob);
  }
  for (const p of [...PRONOUNS, ...ADVERBS]) {
    if (p.length === 1 && words[p]) add(`${p}得`, `${words[p][0]} děi`, words[p][1]);
  }
  for (const a of ADVERBS) if (words[a]) add(`${a}行`, `${words[a][0]} xíng`, words[a][1]);
  for (const [particle, reading] of ASPECT) add(`种${particle}`, `zhòng ${reading}`, words['种']?.[1] ?? 0);
  return built;
}

module.exports = { constructedWords, PRONOUNS, ADVERBS, ASPECT };
