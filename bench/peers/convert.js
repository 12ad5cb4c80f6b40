'use strict';
// One peer converter as a whole process: reads FILE (UTF-8), converts it to
// toned pinyin with the peer's word-aware mode, writes the result to standard
// output and the conversion's own time in milliseconds to standard error.
//
// Usage: node convert.js pinyin-pro|napi-rs FILE
const fs = require('fs');

const PEERS = {
  // pinyin-pro's default mode: word segmentation, tone marks, tone sandhi.
  'pinyin-pro': () => {
    const { pinyin } = require('pinyin-pro');
    return (text) => pinyin(text);
  },
  // @napi-rs/pinyin with its phrase segmenter, tone marks, one output string.
  'napi-rs': () => {
    const { pinyinString } = require('@napi-rs/pinyin');
    const WITH_TONE = 1;
    return (text) => pinyinString(text, { style: WITH_TONE, segment: true, segmenter: 'phrase' });
  },
};

const [name, file] = process.argv.slice(2);
if (!PEERS[name] || !file) {
  console.error(`usage: node convert.js ${Object.keys(PEERS).join('|')} FILE`);
  process.exit(2);
}
const convert = PEERS[name]();
const text = fs.readFileSync(file, 'utf8');
const start = process.hrtime.bigint();
const result = convert(text);
const ms = Number(process.hrtime.bigint() - start) / 1e6;
process.stdout.write(result);
process.stderr.write(`${ms.toFixed(1)}\n`);
