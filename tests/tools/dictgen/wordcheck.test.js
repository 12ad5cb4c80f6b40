'use strict';
// The word check: the forms it judges, how it finds them misread, the phrases
// that mend them, and the reasons it gives for those that stay misread.
const test = require('node:test');
const assert = require('node:assert');
const src = '../../../tools/dictgen/src';
const wordCheck = require(`${src}/wordcheck`);
const { Selection } = require(`${src}/select`);
const { parseSyllable } = require(`${src}/pinyin`);

const numbered = (text) => text.split(' ').map((s) => ({ toneless: s.slice(0, -1), tone: Number(s.slice(-1)) }));

test('the forms checked: words, a doubled character before a verb, A-not-A, 为 of 以…为…', () => {
  const words = {
    好: ['hǎo', 5e-7], 好好: ['hǎo hǎo', 3e-9], 学习: ['xué xí', 2e-8], 学生: ['xué sheng', 3e-8],
    好学: ['hào xué', 1e-10], 还: ['hái', 4e-7], 以此: ['yǐ cǐ', 1e-9], 以此为荣: ['yǐ cǐ wéi róng', 3e-12],
    不好: ['bù hǎo', 5e-9], 呒啥: ['ḿ shá', 1e-12], 为题: ['wéi tí', 1e-10], 为了: ['wèi le', 3e-7],
  };
  const cedict = {
    readings: new Map([['好', [numbered('hao3'), numbered('hao4')]], ['还', [numbered('hai2'), numbered('huan2')]],
      ['为例', [numbered('wei2 li4')]], ['为了', [numbered('wei4 le5')]]]),
    verbsBegun: new Map([['还', new Map([['huan 2', 22], ['hai 2', 1]])]]),
    verbs: new Set(['学习']),
    headwords: new Set(['好好', '学习', '学生']),
  };
  const chosen = [{ word: '好学', syls: ['hào', 'xué'].map(parseSyllable) }];
  const cases = wordCheck.checkCases(words, cedict, chosen);
  const find = (kind, text) => cases.find((c) => c.kind === kind && c.text === text)?.syls;
  assert.deepStrictEqual(find('word', '学生'), ['xué', 'sheng']);
  assert.strictEqual(find('word', '呒啥'), undefined); // a reading the tables cannot write
  assert.strictEqual(find('word', '好'), undefined); // one character: the character table's
  assert.deepStrictEqual(find('doubled', '好好学习'), ['hǎo', 'hǎo', 'xué', 'xí']); // a verb, not the likelier 学生
  assert.strictEqual(cases.filter((c) => c.kind === 'doubled').length, 1);
  assert.deepStrictEqual(find('question', '好不好'), ['hǎo', null, 'hǎo']);
  assert.deepStrictEqual(find('question', '还不还'), ['huán', null, 'huán']);
  assert.deepStrictEqual(find('copula', '为荣'), ['wéi', 'róng']);
  assert.deepStrictEqual(find('copula', '为例'), ['wéi', 'lì']);
  assert.deepStrictEqual(find('copula', '为题'), ['wéi', 'tí']);
  assert.strictEqual(find('copula', '为了'), undefined); // read wèi
});

// A model of five characters read 0..4 alone and phrases in table order.
function fixture(phrases) {
  const ids = new Map();
  const syllables = { id: (s) => { if (!ids.has(s)) ids.set(s, ids.size); return ids.get(s); } };
  const defaultSyl = new Int32Array(0x10000).fill(-1);
  [...'一二三四五'].forEach((ch, i) => { defaultSyl[ch.charCodeAt(0)] = syllables.id(`d${i}`); });
  const sylOffset = new Int32Array(phrases.length + 1);
  phrases.forEach(([w], r) => { sylOffset[r + 1] = sylOffset[r] + w.length; });
  const sylIds = Int32Array.from(phrases.flatMap(([, syls]) => syls.split(' ').map(syllables.id)));
  const differing = Uint8Array.from(phrases, ([w], r) => [...w].some((ch, i) => sylIds[sylOffset[r] + i] !== defaultSyl[ch.charCodeAt(0)]));
  return { model: { words: phrases.map(([word]) => ({ word })), sylOffset, sylIds, defaultSyl, differing }, syllables };
}

test('a misread form is mended by a phrase that costs the tuning text nothing, and the rest get their reason', () => {
  // 二三 reads 三 as x and is chosen; 一二 (as the defaults) sorts before it
  // and mends 一二三, but the tuning text reads 一二三 with x; 三五 reads
  // 二三五 right but sorts after 二三; 四五 mends 四五 and costs nothing;
  // 五一 would mend 五一 but is not trusted.
  const { model, syllables } = fixture([
    ['一二', 'd0 d1'], ['二三', 'd1 x'], ['三五', 'd2 d4'], ['四五', 'd3 y'], ['一四', 'd0 d3'], ['五一', 'd4 w'],
  ]);
  const cases = [
    { kind: 'word', text: '一二三', syls: ['d0', 'd1', 'd2'] },
    { kind: 'word', text: '二三五', syls: ['d1', 'd2', 'd4'] },
    { kind: 'word', text: '四五', syls: ['d3', 'y'] },
    { kind: 'question', text: '一四一', syls: ['z', null, 'd0'] },
    { kind: 'word', text: '二三', syls: ['d1', 'x'] },
    { kind: 'word', text: '五一', syls: ['d4', 'w'] },
  ];
  const corpus = wordCheck.checkCorpus(cases, syllables);
  assert.strictEqual(corpus.text, '一二三\n二三五\n四五\n一四一\n二三\n五一\n');
  const tuningText = '一二三二三';
  const tuning = { text: tuningText, labels: Int32Array.from(['d0', 'd1', 'x', 'd1', 'x'].map(syllables.id)) };
  const window = [0, model.words.length - 1];
  const chosen = Uint8Array.from([0, 1, 0, 0, 0, 0]);
  const tuningSelection = new Selection(model, tuning, { window, forced: [], conflicts: new Map(), chosen });
  tuningSelection.buildClusters();
  const check = new Selection(model, corpus, {
    window, forced: [], conflicts: new Map(), chosen, candidates: new Uint8Array(model.words.length),
  });
  const byCase = wordCheck.occurrencesByCase(model, corpus, window);
  const misread = (c) => wordCheck.misreadCases(model, corpus, cases, c);
  assert.deepStrictEqual(misread(chosen), [true, true, true, true, false, true]);
  assert.deepStrictEqual(wordCheck.misreadCounts(misread(chosen), cases), { word: 4, doubled: 0, question: 1, copula: 0 });

  const trusted = (r) => r !== 5;
  const added = wordCheck.mend({
    model, corpus, cases, check, tuning: tuningSelection, byCase, lowest: -1, capacity: 10, trusted,
  });
  assert.strictEqual(added, 1);
  assert.deepStrictEqual([...chosen], [0, 1, 0, 1, 0, 0]);
  assert.deepStrictEqual(misread(chosen), [true, true, false, true, false, true]);

  const why = wordCheck.reasons({ model, corpus, cases, check, tuning: tuningSelection, byCase, trusted });
  assert.deepStrictEqual([...why.keys()], [0, 1, 3, 5]);
  assert.deepStrictEqual({ ...why.get(0), read: undefined }, { reason: 'tuning', phrase: 0, cost: 1, read: undefined });
  assert.deepStrictEqual([...why.get(0).read], ['d0', 'd1', 'x'].map(syllables.id));
  assert.strictEqual(why.get(1).reason, 'order');
  assert.strictEqual(why.get(1).phrase, 1);
  assert.strictEqual(why.get(3).reason, 'none'); // no phrase reads 一 as z
  assert.deepStrictEqual({ ...why.get(5), read: undefined }, { reason: 'untrusted', phrase: 5, read: undefined });
});

test('the tables being replaced are judged as the converter reads them', () => {
  const { syllables } = fixture([]);
  const tables = {
    characters: [...'一二三四五'].map((ch, i) => ({ ch, toned: `d${i}` })),
    phrases: [{ word: '二三', toned: ['d1', 'x'] }, { word: '一二', toned: ['d0', 'q'] }],
  };
  const model = wordCheck.tableModel(tables, syllables);
  const cases = [
    { kind: 'word', text: '一二三', syls: ['d0', 'd1', 'x'] },
    { kind: 'word', text: '一二', syls: ['d0', 'q'] },
  ];
  const corpus = wordCheck.checkCorpus(cases, syllables);
  assert.deepStrictEqual(wordCheck.misreadCases(model, corpus, cases, Uint8Array.from([1, 1])), [false, false]);
  assert.deepStrictEqual(wordCheck.misreadCases(model, corpus, cases, Uint8Array.from([0, 1])), [true, false]);
});
