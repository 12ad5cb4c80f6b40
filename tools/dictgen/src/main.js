'use strict';
// Generates the six dictionary tables of the converter, the labelled held-out
// text of the accuracy check and the list of the forms the word check finds
// misread. Usage: node src/main.js REPO_ROOT
const fs = require('fs');
const path = require('path');
const { characterReadings, FIXED_CHARACTERS } = require('./characters');
const { constructedWords } = require('./constructed');
const { wordList } = require('./wordlist');
const { parseSyllable } = require('./pinyin');
const { loadPhrases } = require('./phrases');
const { compareCharacters, sortPhrases } = require('./order');
const { findOccurrences, applyPhrases } = require('./engine');
const { Syllables, labelLines, filteredCorpus, tuningLines, heldOutLines } = require('./corpus');
const { learnFromPolyphones } = require('./cpp');
const { Selection, harmlessPhrases } = require('./select');
const { writeTables, readTables, PHRASE_COUNT } = require('./tables');
const wordCheck = require('./wordcheck');

const SAMPLED_CHARS = 2000000;
// A character takes the reading the tuning text gives it most often where it
// stands alone, when it stands alone this often at least.
const MIN_ALONE = 50;
// A character takes the reading the hand-labelled encyclopaedic sentences
// give it most often where it stands alone, when they give it that reading
// this often at least and it outweighs the default (below).
const MIN_HAND_ALONE = 2;
const FIRST_PHRASE = '阿爸';
const TWELFTH_PHRASE = '爱国';
const LAST_PHRASE = '祖祖辈辈';
const REQUIRED_PHRASES = [FIRST_PHRASE, TWELFTH_PHRASE, '行人', '银行', LAST_PHRASE];

const started = Date.now();
function log(message) {
  console.log(`[${((Date.now() - started) / 1000).toFixed(1).padStart(6)} s] ${message}`);
}

function buildModel(chars, phrases, syllables) {
  const defaultSyl = new Int32Array(0x10000).fill(-1);
  for (const c of chars) defaultSyl[c.code] = syllables.id(c.syl.toned);
  const sylOffset = new Int32Array(phrases.length + 1);
  phrases.forEach((p, r) => { sylOffset[r + 1] = sylOffset[r] + p.syls.length; });
  const sylIds = new Int32Array(sylOffset[phrases.length]);
  const differing = new Uint8Array(phrases.length);
  phrases.forEach((p, r) => {
    p.syls.forEach((s, i) => {
      const id = syllables.id(s.toned);
      sylIds[sylOffset[r] + i] = id;
      if (id !== defaultSyl[p.word.charCodeAt(i)]) differing[r] = 1;
    });
  });
  return { words: phrases, sylOffset, sylIds, defaultSyl, differing };
}

// Pairs (P, Q) where phrase P begins phrase Q but would sort after it: the
// table may hold one of them, never both.
function prefixConflicts(phrases, rankOf) {
  const conflicts = new Map();
  const add = (a, b) => {
    if (!conflicts.has(a)) conflicts.set(a, []);
    conflicts.get(a).push(b);
  };
  phrases.forEach((p, q) => {
    for (let len = 2; len < p.word.length; len++) {
      const r = rankOf.get(p.word.slice(0, len));
      if (r !== undefined && r > q) {
        add(r, q);
        add(q, r);
      }
    }
  });
  return conflicts;
}

// Share of labelled characters whose toned syllable matches the label.
function accuracy(model, corpus, chosen) {
  const { words, sylOffset, sylIds, defaultSyl } = model;
  const list = words.map((p, r) => (chosen[r] ? p.word : null));
  const occ = findOccurrences(corpus.text, list);
  const { owner, ownerStart } = applyPhrases(corpus.text.length, occ, words.map((p) => p.word), chosen);
  let right = 0;
  let total = 0;
  for (let p = 0; p < corpus.text.length; p++) {
    const label = corpus.labels[p];
    if (label < 0) continue;
    total++;
    const syl = owner[p] === -1 ? defaultSyl[corpus.text.charCodeAt(p)]
      : sylIds[sylOffset[owner[p]] + p - ownerStart[p]];
    if (syl === label) right++;
  }
  return { right, total, share: right / total };
}

// Characters that, standing alone in the tuning text (a word of their own),
// read otherwise more often than their default: for each, the reading it
// takes instead. The fixed characters keep theirs. alone: character code ->
// Map(syllable id -> count).
function standaloneDefaults(chars, alone, syllables) {
  const changes = [];
  for (const c of chars) {
    const byLabel = alone.get(c.code);
    if (!byLabel || FIXED_CHARACTERS.has(c.ch)) continue;
    const total = [...byLabel.values()].reduce((a, b) => a + b, 0);
    const [best, n] = [...byLabel].sort((a, b) => b[1] - a[1] || a[0] - b[0])[0];
    const current = syllables.id(c.syl.toned);
    const syl = parseSyllable(syllables.names[best]);
    if (total >= MIN_ALONE && best !== current && n > (byLabel.get(current) ?? 0) && syl) {
      changes.push({ c, syl, share: n / total, total });
    }
  }
  return changes;
}

// Characters whose most frequent hand-labelled reading where they stand
// alone differs from their default and outweighs it, counted together with
// the readings the running text of the tuning (the Debian texts and the
// everyday prose; the sampled sentences only echo the labeller's own reading
// of a character) gives the character alone: 为 stays wèi, which the everyday
// and the Debian texts give it alone hundreds of times, though the
// encyclopaedic sentences mostly read it wéi. For each, that reading. hand: character -> Map(toned reading -> count); alone: character
// code -> Map(syllable id -> count).
function handLabelledDefaults(chars, hand, alone, syllables) {
  const changes = [];
  for (const c of chars) {
    const byReading = hand.get(c.ch);
    if (!byReading || FIXED_CHARACTERS.has(c.ch)) continue;
    const score = (toned) => (byReading.get(toned) ?? 0) + (alone.get(c.code)?.get(syllables.id(toned)) ?? 0);
    const [best, n] = [...byReading].sort((a, b) => b[1] - a[1] || (a[0] < b[0] ? -1 : 1))[0];
    const syl = parseSyllable(best);
    if (syl && best !== c.syl.toned && n >= MIN_HAND_ALONE && score(best) > score(c.syl.toned)) {
      changes.push({ c, syl, n, current: byReading.get(c.syl.toned) ?? 0 });
    }
  }
  return changes;
}

// Sum of two counts of readings by character code.
function mergedCounts(a, b) {
  const merged = new Map([...a].map(([code, byId]) => [code, new Map(byId)]));
  for (const [code, byId] of b) {
    if (!merged.has(code)) merged.set(code, new Map());
    for (const [id, n] of byId) merged.get(code).set(id, (merged.get(code).get(id) ?? 0) + n);
  }
  return merged;
}

function percent(a) {
  return `${(100 * a.share).toFixed(2)}% (${a.right} of ${a.total})`;
}

// The held-out text as it is, and beside it one line per text line holding a
// syllable for each character of the table range ("-" where the reference
// has no reading), so the accuracy check can line them up by position.
function writeHeldOut(root, lines, lineLabels, syllables) {
  const dir = path.join(root, 'bench', 'data');
  fs.mkdirSync(dir, { recursive: true });
  const rows = lines.map((line, l) => {
    const syls = [];
    for (let i = 0; i < line.length; i++) {
      const c = line.charCodeAt(i);
      if (c < 0x4e00 || c > 0x9fa5) continue;
      const label = lineLabels[l][i];
      syls.push(label >= 0 ? syllables.names[label] : '-');
    }
    return syls.join(' ');
  });
  fs.writeFileSync(path.join(dir, 'debian-faq-zh-cn.txt'), `${lines.join('\n')}\n`);
  fs.writeFileSync(path.join(dir, 'debian-faq-zh-cn.pinyin'), `${rows.join('\n')}\n`);
}

// The forms of the word check the delivered tables misread, each with the
// reason no phrase mends it (wordcheck.js), one a line.
function writeWordCheck(root, cases, why, model, syllables) {
  const phraseText = (r) => `${model.words[r].word} ${model.words[r].syls.map((s) => s.toned).join(' ')}`;
  const explain = ({ reason, phrase, cost }) => {
    switch (reason) {
      case 'tuning': return `${phraseText(phrase)} would cost ${cost} on the tuning text`;
      case 'others': return `${phraseText(phrase)} would misread as much elsewhere`;
      case 'conflict': return `${phraseText(phrase)} conflicts in order with a chosen phrase`;
      case 'untrusted': return `${phraseText(phrase)} is a word of the word list alone`;
      case 'order': return `${phraseText(phrase)} sorts first`;
      case 'partial': return `${phraseText(phrase)} misreads another character`;
      default: return 'no phrase reads it so';
    }
  };
  const byReason = new Map();
  const lines = [];
  for (const [i, w] of why) {
    const c = cases[i];
    const key = `${c.kind} ${w.reason}`;
    byReason.set(key, (byReason.get(key) ?? 0) + 1);
    const expected = c.syls.map((s) => s ?? '*').join(' ');
    const read = Array.from(w.read, (id, k) => (c.syls[k] === null ? '*' : syllables.names[id])).join(' ');
    lines.push(`${c.kind}\t${c.text}\t${expected}\t${read}\t${w.reason}\t${explain(w)}`);
  }
  const summary = [...byReason].sort((a, b) => (a[0] < b[0] ? -1 : 1)).map(([k, n]) => `# ${k}: ${n}`);
  const header = [
    '# Forms of the word check the delivered tables misread (tools/dictgen/src/wordcheck.js,',
    '# docs/dictionary.md): kind, form, expected reading (* not judged), the tables\' reading,',
    '# reason, and the phrase the reason names. Written by tools/dictgen/generate.',
    ...summary,
  ];
  fs.writeFileSync(path.join(root, 'docs', 'dictionary-word-check.txt'), `${[...header, ...lines].join('\n')}\n`);
}

function main() {
  const root = process.argv[2];
  if (!root || !fs.existsSync(path.join(root, 'CMakeLists.txt'))) {
    throw new Error('usage: node src/main.js REPO_ROOT');
  }
  const chars = characterReadings().sort(compareCharacters);
  log(`${chars.length} characters`);
  const { words, cedict, neutralised, revised } = wordList();
  log(`${neutralised} words of the word list take CC-CEDICT's neutral tones or read as repeated verbs; ${revised} are revised to modern usage`);
  const polyphones = learnFromPolyphones(words);
  log(`${polyphones.marks.length} hand-labelled polyphones; ${polyphones.revisions.size} words take their reading: ${[...polyphones.revisions].map(([w, r]) => `${w} ${r}`).join(', ')}`);
  const built = constructedWords(words, cedict);
  const { phrases: usable, rejected } = loadPhrases({ ...words, ...Object.fromEntries(built) });
  const phrases = sortPhrases(usable);
  const rankOf = new Map(phrases.map((p, r) => [p.word, r]));
  log(`${phrases.length} usable phrases, ${built.size} of them built (A-not-A, 一 and 不 sandhi, 为 wéi); left out: ${JSON.stringify(rejected)}`);

  // The Debian texts, the everyday prose, the sampled sentences and the
  // hand-labelled encyclopaedic sentences are labelled first: where a
  // character stands alone there, its most frequent reading may replace its
  // default before the phrases are judged against the defaults.
  const syllables = new Syllables();
  const base = tuningLines(words, SAMPLED_CHARS, polyphones.marks);
  const runningAlone = new Map();
  const sampledAlone = new Map();
  const baseLabels = [
    ...labelLines(base.lines.slice(0, base.sampledFrom), syllables, runningAlone),
    ...labelLines(base.lines.slice(base.sampledFrom, base.handFrom), syllables, sampledAlone),
    ...labelLines(base.lines.slice(base.handFrom), syllables),
  ];
  const alone = mergedCounts(runningAlone, sampledAlone);
  for (const { line, at, reading } of base.hand) baseLabels[line][at] = syllables.id(reading);
  const changes = standaloneDefaults(chars, alone, syllables);
  for (const { c, syl } of changes) Object.assign(c, { syl, source: 'tuning text' });
  log(`${changes.length} characters take the reading they have alone in the tuning text: ${changes.map(({ c, syl, share, total }) => `${c.ch} ${syl.toned} (${(100 * share).toFixed(0)}% of ${total})`).join(', ')}`);
  const handChanges = handLabelledDefaults(chars, polyphones.alone, runningAlone, syllables);
  for (const { c, syl } of handChanges) Object.assign(c, { syl, source: 'hand labels' });
  chars.sort(compareCharacters);
  log(`${handChanges.length} characters take the reading the hand labels give them alone: ${handChanges.map(({ c, syl, n, current }) => `${c.ch} ${syl.toned} (${n} against ${current})`).join(', ')}`);

  const model = buildModel(chars, phrases, syllables);
  const differingCount = model.differing.reduce((a, b) => a + b, 0);
  log(`${differingCount} phrases read differently from the character defaults`);

  const required = REQUIRED_PHRASES.map((w) => {
    if (!rankOf.has(w)) throw new Error(`required phrase ${w} is not usable`);
    return rankOf.get(w);
  });
  const window = [rankOf.get(FIRST_PHRASE), rankOf.get(LAST_PHRASE)];
  const twelfth = rankOf.get(TWELFTH_PHRASE);
  log(`phrases sorting before ${FIRST_PHRASE}: ${window[0]}, after ${LAST_PHRASE}: ${phrases.length - 1 - window[1]}`);
  const conflicts = prefixConflicts(phrases, rankOf);

  const differing = [];
  for (let r = window[0]; r <= window[1]; r++) if (model.differing[r]) differing.push(phrases[r].word);
  const coverage = base.coverage(differing);
  const tuning = filteredCorpus([...base.lines, ...coverage],
    [...baseLabels, ...labelLines(coverage, syllables)]);
  const heldLines = heldOutLines();
  const heldLabels = labelLines(heldLines, syllables);
  const heldOut = filteredCorpus(heldLines, heldLabels);
  log(`tuning text ${tuning.text.length} characters, held-out text ${heldOut.text.length}`);

  const selection = new Selection(model, tuning, { window, forced: required, conflicts });
  selection.buildClusters();
  log(`${selection.clusterStart.length} clusters; errors with the required phrases only: ${selection.errors()}`);
  const added = selection.greedy(PHRASE_COUNT);
  log(`greedy chose ${added} phrases; errors ${selection.errors()}`);
  const guards = selection.findGuards();
  selection.buildClusters();
  const guarded = selection.greedy(PHRASE_COUNT);
  log(`${guards} phrases that read as the defaults could keep a chosen one off a character it misreads; greedy chose ${guarded} more; errors ${selection.errors()}`);
  const dropped = selection.prune();
  log(`pruning dropped ${dropped}; errors ${selection.errors()}`);

  // Exactly eleven phrases stand before 爱国 and the table has PHRASE_COUNT
  // rows: where the chosen phrases are too many, the least useful go first.
  const countIn = (from, to) => {
    let n = 0;
    for (let r = from + 1; r < to; r++) n += selection.chosen[r];
    return n;
  };
  const dropLeastUseful = (from, to, keep) => {
    const list = [];
    for (let r = from + 1; r < to; r++) {
      if (selection.chosen[r] && !required.includes(r)) list.push({ r, use: selection.contributionOf(r) });
    }
    list.sort((a, b) => a.use - b.use || b.r - a.r);
    for (const { r } of list.slice(0, Math.max(0, list.length - keep))) selection.setChosen(r, false);
  };
  dropLeastUseful(window[0], twelfth, 10);
  const requiredAfter = required.filter((r) => r > twelfth).length;
  dropLeastUseful(twelfth, window[1] + 1, PHRASE_COUNT - 12 - requiredAfter);
  const chosenByAccuracy = countIn(-1, phrases.length);

  // The word check: the forms misread by the tables being replaced and by the
  // phrases chosen so far; then the phrases that mend misread forms without
  // costing the tuning text anything.
  const tablesDir = path.join(root, 'client', 'resources', 'tables');
  const cases = wordCheck.checkCases(words, cedict, phrases.filter((_, r) => selection.chosen[r]));
  const checkText = wordCheck.checkCorpus(cases, syllables);
  const counts = (misread) => Object.entries(wordCheck.misreadCounts(misread, cases)).map(([k, n]) => `${n} ${k}`).join(', ');
  log(`word check: ${counts(cases.map(() => true))} forms`);
  const committed = readTables(tablesDir);
  if (committed) {
    const old = wordCheck.tableModel(committed, syllables);
    const misread = wordCheck.misreadCases(old, checkText, cases, new Uint8Array(old.words.length).fill(1));
    log(`word check, the tables being replaced: misread ${counts(misread)}`);
  }
  log(`tuning text ${percent(accuracy(model, tuning, selection.chosen))}`);
  log(`word check, the phrases chosen for accuracy: misread ${counts(wordCheck.misreadCases(model, checkText, cases, selection.chosen))}`);
  const check = new Selection(model, checkText, {
    window, forced: required, conflicts, chosen: selection.chosen, candidates: new Uint8Array(phrases.length),
  });
  const byCase = wordCheck.occurrencesByCase(model, checkText, window);
  // A phrase the tuning text leaves untested may change a character's reading
  // only where a second dictionary has the word, or it is built or one of the
  // forms of the three classes: the word list holds words of no other source
  // (天都 tiān dū, 白地 bái dì), which would take 都 from 每天都 and 地 from
  // 明白地.
  const forms = new Set(cases.filter((c) => c.kind !== 'word').map((c) => c.text));
  const trusted = (r) => {
    const { word } = phrases[r];
    return !model.differing[r] || built.has(word) || forms.has(word) || cedict.headwords.has(word);
  };
  const mended = wordCheck.mend({
    model, corpus: checkText, cases, check, tuning: selection, byCase, lowest: twelfth, capacity: PHRASE_COUNT, trusted,
  });
  log(`${mended} phrases mend misread forms: misread ${counts(wordCheck.misreadCases(model, checkText, cases, selection.chosen))}; tuning text ${percent(accuracy(model, tuning, selection.chosen))}`);
  const chosenForForms = countIn(-1, phrases.length) - chosenByAccuracy;

  // The rows left take phrases that change nothing, on the tuning text or on
  // the forms of the word check.
  const free = new Uint8Array(phrases.length);
  for (let r = window[0]; r <= window[1]; r++) {
    if (!selection.chosen[r] && !selection.banned[r]) free[r] = 1;
  }
  const harmless = harmlessPhrases(model, tuning, selection.chosen, free);
  const harmlessInCheck = harmlessPhrases(model, checkText, selection.chosen, free);
  for (let r = 0; r < phrases.length; r++) harmless[r] &= harmlessInCheck[r];
  // A filler that stands before a chosen phrase sharing a character with it
  // could take that character first in a text the tuning never saw (道旁 would
  // block 人行道 in 在人行道旁边, 变化 would block 一变 in 这一变化). Fillers
  // that could block fewer chosen phrases come first, those that can block
  // none before all, and among as many the more probable.
  const chosenWith = new Map();
  for (let r = 0; r < phrases.length; r++) {
    if (!selection.chosen[r]) continue;
    for (const ch of new Set(phrases[r].word)) {
      if (!chosenWith.has(ch)) chosenWith.set(ch, []);
      chosenWith.get(ch).push(r);
    }
  }
  const blockable = (r) => {
    let n = 0;
    for (const ch of new Set(phrases[r].word)) {
      const list = chosenWith.get(ch) ?? [];
      let lo = 0;
      let hi = list.length;
      while (lo < hi) {
        const mid = (lo + hi) >> 1;
        if (list[mid] <= r) lo = mid + 1; else hi = mid;
      }
      n += list.length - lo;
    }
    return n;
  };
  const fillers = [];
  for (let r = 0; r < phrases.length; r++) if (harmless[r]) fillers.push({ r, blocks: blockable(r) });
  fillers.sort((a, b) => a.blocks - b.blocks || phrases[b.r].prob - phrases[a.r].prob || a.r - b.r);
  log(`${fillers.filter((f) => f.blocks === 0).length} of ${fillers.length} harmless phrases can block no chosen phrase`);
  const fill = (from, to, want) => {
    let n = 0;
    for (const { r } of fillers) {
      if (n >= want) break;
      if (r <= from || r >= to || selection.chosen[r] || selection.conflictsWithChosen(r)) continue;
      selection.chosen[r] = 1;
      n++;
    }
    return n;
  };
  fill(window[0], twelfth, 10 - countIn(window[0], twelfth));
  if (countIn(window[0], twelfth) !== 10) throw new Error(`cannot place ten phrases between ${FIRST_PHRASE} and ${TWELFTH_PHRASE}`);
  fill(twelfth, window[1], PHRASE_COUNT - countIn(-1, phrases.length));
  const total = countIn(-1, phrases.length);
  log(`${chosenByAccuracy} phrases chosen for accuracy, ${chosenForForms} for the forms of the word check, ${total - chosenByAccuracy - chosenForForms} harmless ones fill the table: ${total}`);
  if (total !== PHRASE_COUNT) throw new Error(`the table would hold ${total} phrases, not ${PHRASE_COUNT}`);

  const misread = wordCheck.misreadCases(model, checkText, cases, selection.chosen);
  log(`word check, the delivered tables: misread ${counts(misread)}`);
  const why = wordCheck.reasons({ model, corpus: checkText, cases, check, tuning: selection, byCase, trusted });
  writeWordCheck(root, cases, why, model, syllables);

  const table = phrases.filter((_, r) => selection.chosen[r]);
  const sizes = writeTables(tablesDir, chars, table);
  log(`tables written: ${JSON.stringify(sizes)}`);
  writeHeldOut(root, heldLines, heldLabels, syllables);

  const none = new Uint8Array(phrases.length);
  const frequent = new Uint8Array(phrases.length);
  const byProb = [];
  for (let r = window[0]; r <= window[1]; r++) byProb.push(r);
  byProb.sort((a, b) => phrases[b].prob - phrases[a].prob || a - b);
  for (const r of byProb.slice(0, PHRASE_COUNT)) frequent[r] = 1;
  for (const [name, corpus] of [['tuning', tuning], ['held-out', heldOut]]) {
    log(`${name}: chosen ${percent(accuracy(model, corpus, selection.chosen))}, `
      + `most frequent ${percent(accuracy(model, corpus, frequent))}, no phrases ${percent(accuracy(model, corpus, none))}`);
  }
}

try {
  main();
} catch (err) {
  console.error(`dictgen: ${err.message}`);
  process.exit(1);
}
