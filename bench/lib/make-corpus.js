'use strict';
// Builds the benchmark corpus: bench/corpus/prose-1M.txt and prose-10M.txt,
// 1,000,000 and 10,000,000 characters (code points, line feeds included) of
// varied Chinese text, each paragraph once.
//
// The 1M file is modern prose only: the Chinese fortunes, the Simplified
// Chinese manual pages and the Debian FAQ. The 10M file mixes all of that with
// classical prose and verse from chinese-poetry (the simplified collections;
// then the traditional-script Tang and Song poems only as far as needed). Paragraphs are
// shuffled with a fixed seed, so every run writes the same bytes.
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const { random32 } = require('../../tools/dictgen/src/random');

const OUT = path.join(__dirname, '..', 'corpus');
const POETRY = path.join(__dirname, '..', 'sources', 'node_modules', 'chinese-poetry', 'dist');
const SIZES = [['prose-1M.txt', 1000000, 'modern'], ['prose-10M.txt', 10000000, 'all']];
const MIN_HANZI = 8;

function read(file) {
  const raw = fs.readFileSync(file);
  return (file.endsWith('.gz') ? zlib.gunzipSync(raw) : raw).toString('utf8');
}

function filesUnder(dir) {
  const out = [];
  for (const entry of fs.readdirSync(dir, { withFileTypes: true })) {
    const full = path.join(dir, entry.name);
    if (entry.isDirectory()) out.push(...filesUnder(full));
    else out.push(full);
  }
  return out.sort();
}

const hanzi = (s) => (s.match(/[\u4e00-\u9fa5]/g) ?? []).length;

// Lines that are mostly Chinese text, not markup or code.
function proseLines(text) {
  return text.split('\n')
    // terminal colour codes (fortunes); troff escapes such as \fB, \f(CW, \*(C`, \(em, \- (manual pages)
    .map((l) => l.replace(/\x1b\[[0-9;]*m/g, '')
      .replace(/\\-/g, '-')
      .replace(/\\(?:[fF*]\(..|[fF*].|\(..|\[[^\]]*\]|.)/g, '')
      .trim())
    .filter((l) => !l.startsWith('.') && !l.startsWith("'") && hanzi(l) >= MIN_HANZI
      && hanzi(l) * 2 >= [...l.replace(/\s/g, '')].length);
}

function modernParagraphs() {
  const lines = [];
  for (const f of ['chinese', 'tang300', 'song100']) lines.push(...proseLines(read(`/usr/share/games/fortunes/${f}`)));
  for (const f of filesUnder('/usr/share/man/zh_CN')) lines.push(...proseLines(read(f)));
  lines.push(...proseLines(read('/usr/share/doc/debian/FAQ/debian-faq.zh-cn.txt.gz')));
  return lines;
}

// Every text of a chinese-poetry file: an array of lines (a poem's
// paragraphs) becomes one paragraph, a lone string one paragraph.
function poetryParagraphs(file) {
  const out = [];
  const visit = (v) => {
    if (typeof v === 'string') {
      if (hanzi(v) >= MIN_HANZI) out.push(v.trim());
    } else if (Array.isArray(v)) {
      if (v.length > 0 && v.every((x) => typeof x === 'string')) {
        const joined = v.join('').trim();
        if (hanzi(joined) >= MIN_HANZI) out.push(joined);
      } else {
        v.forEach(visit);
      }
    } else if (v && typeof v === 'object') {
      Object.values(v).forEach(visit);
    }
  };
  visit(JSON.parse(read(file)));
  return out;
}

function classicalParagraphs() {
  const simplified = ['songci', 'yuanqu', 'wudaishici', 'nalanxingde', 'lunyu', 'sishuwujing', 'shijing',
    'youmengying', 'chuci', 'caocaoshiji', 'shuimotangshi', 'mengxue'];
  const lines = [];
  for (const dir of simplified) {
    for (const f of filesUnder(path.join(POETRY, dir))) if (f.endsWith('.json')) lines.push(...poetryParagraphs(f));
  }
  const poems = (era) => fs.readdirSync(path.join(POETRY, 'quantangshi'))
    .filter((f) => new RegExp(`^poet\\.${era}\\.\\d+\\.json$`).test(f))
    .sort((a, b) => parseInt(a.split('.')[2], 10) - parseInt(b.split('.')[2], 10))
    .map((f) => path.join(POETRY, 'quantangshi', f));
  return { lines, traditional: [...poems('tang'), ...poems('song')] };
}


function shuffled(list, seed) {
  const next = random32(seed);
  const out = list.slice();
  for (let i = out.length - 1; i > 0; i--) {
    const j = Math.floor(next() * (i + 1));
    [out[i], out[j]] = [out[j], out[i]];
  }
  return out;
}

const length = (s) => [...s].length;

// Writes whole paragraphs, then cuts the last one so the file has exactly
// `size` code points.
function writeCorpus(file, paragraphs, size) {
  const parts = [];
  let n = 0;
  for (const p of paragraphs) {
    if (n >= size) break;
    const line = `${p}\n`;
    parts.push(line);
    n += length(line);
  }
  if (n < size) throw new Error(`only ${n} characters of text for ${file}`);
  let text = parts.join('');
  if (n > size) text = [...text].slice(0, size).join('');
  fs.writeFileSync(file, text);
  return { paragraphs: parts.length, hanzi: hanzi(text) };
}

function unique(list) {
  return [...new Set(list)];
}

function main() {
  fs.mkdirSync(OUT, { recursive: true });
  const modern = unique(modernParagraphs());
  const { lines: classical, traditional } = classicalParagraphs();
  let all = unique([...modern, ...classical]);
  const modernChars = modern.reduce((a, p) => a + length(p) + 1, 0);
  let allChars = all.reduce((a, p) => a + length(p) + 1, 0);
  for (const f of traditional) {
    if (allChars >= 10500000) break;
    const seen = new Set(all);
    for (const p of poetryParagraphs(f)) {
      if (seen.has(p)) continue;
      seen.add(p);
      all.push(p);
      allChars += length(p) + 1;
    }
  }
  console.log(`modern prose: ${modern.length} paragraphs, ${modernChars} characters; all: ${all.length} paragraphs, ${allChars} characters`);
  for (const [name, size, pool] of SIZES) {
    const source = pool === 'modern' ? modern : all;
    const stats = writeCorpus(path.join(OUT, name), shuffled(source, 0x636f7270), size);
    console.log(`${name}: ${size} characters, ${stats.hanzi} Hanzi, ${stats.paragraphs} paragraphs`);
  }
}

main();
