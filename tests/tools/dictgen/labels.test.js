'use strict';
// The phrases built beside the word list, and the reference labels of the
// tuning text: the word list's readings, and the rules for what a character
// reads where its neighbours, not a word, decide.
const test = require('node:test');
const assert = require('node:assert');
const src = '../../../tools/dictgen/src';
const { constructedWords } = require(`${src}/constructed`);

test('A-not-A questions and sandhi phrases are built from the word list', () => {
  const words = {
    对: ['duì', 3e-7], 是: ['shì', 8e-7], 好: ['hǎo', 9e-8], 看: ['kàn', 6e-8], 的: ['de', 3e-7],
    对不起: ['duì bu qǐ', 1e-8], 看不见: ['kàn bú jiàn', 1e-9], 看见: ['kàn jiàn', 1e-8],
    是不是: ['shì bu shì', 5e-9], 不好: ['bù hǎo', 1e-8],
  };
  const built = constructedWords(words);
  assert.deepStrictEqual(built.get('对不对'), ['duì bu duì', 3e-7]);
  assert.deepStrictEqual(built.get('看不看见'), ['kàn bu kàn jiàn', 1e-8]);
  assert.deepStrictEqual(built.get('不对'), ['bú duì', 3e-7]);
  assert.deepStrictEqual(built.get('一好'), ['yì hǎo', 9e-8]);
  assert.deepStrictEqual(built.get('一看'), ['yí kàn', 6e-8]);
  // the word list's own words are never rebuilt, and a neutral tone takes no sandhi
  for (const w of ['是不是', '不好', '一的', '不的']) assert.ok(!built.has(w), w);
});

let labelLine = null;
try {
  ({ labelLine } = require(`${src}/labels`));
} catch {
  // pinyin-pro is installed by tools/dictgen/generate (npm ci)
}

test('tuning labels follow the word list and the context rules', { skip: !labelLine && 'pinyin-pro is not installed' }, () => {
  const cases = [
    ['我的朋友', 'wǒ de péng you'],
    ['这个时候', 'zhè ge shí hou'],
    ['对不对', 'duì bu duì'],
    ['喜不喜欢', 'xǐ bu xǐ huan'],
    ['看一看', 'kàn yi kàn'],
    ['他慢慢地走', 'tā màn màn de zǒu'],
    ['倒在地上', 'dǎo zài dì shàng'],
    ['这块地很大', 'zhè kuài dì hěn dà'],
    ['他跑得很快', 'tā pǎo de hěn kuài'],
    ['她长得很高', 'tā zhǎng de hěn gāo'],
    ['我得走了', 'wǒ děi zǒu le'],
    ['他只有一只猫', 'tā zhǐ yǒu yì zhī māo'],
    ['三只小鸟', 'sān zhī xiǎo niǎo'],
  ];
  for (const [line, expected] of cases) {
    const { syls } = labelLine(line);
    assert.strictEqual(syls.filter((s) => s !== null).join(' '), expected, line);
  }
  const { syls, alone } = labelLine('他只吃饭');
  assert.deepStrictEqual(alone, [true, true, false, false]);
  assert.strictEqual(syls[1], 'zhǐ');
});
