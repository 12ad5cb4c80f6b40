'use strict';
// GBK encoding of the few characters the tables use: ASCII, the Hanzi of the
// table range and the pinyin letters of row A8. The encoder is built from the
// GBK decoder, so every code it writes decodes back to the same character.

const decoder = new TextDecoder('gbk', { fatal: true });

let encodeMap = null;

function buildEncodeMap() {
  const map = new Map();
  for (let lead = 0x81; lead <= 0xfe; lead++) {
    for (let trail = 0x40; trail <= 0xfe; trail++) {
      if (trail === 0x7f) continue;
      let ch;
      try {
        ch = decoder.decode(Uint8Array.of(lead, trail));
      } catch {
        continue;
      }
      // Keep the first code of a character; GBK has a few duplicates.
      if (ch.length === 1 && !map.has(ch)) map.set(ch, (lead << 8) | trail);
    }
  }
  return map;
}

function encodeGbk(text) {
  if (!encodeMap) encodeMap = buildEncodeMap();
  const bytes = [];
  for (const ch of text) {
    const code = ch.codePointAt(0);
    if (code < 0x80) {
      bytes.push(code);
      continue;
    }
    const gbk = encodeMap.get(ch);
    if (gbk === undefined) throw new Error(`character ${ch} U+${code.toString(16)} has no GBK code`);
    bytes.push(gbk >> 8, gbk & 0xff);
  }
  return Buffer.from(bytes);
}

function decodeGbk(bytes) {
  return decoder.decode(bytes);
}

module.exports = { encodeGbk, decodeGbk };
