'use strict';
// The characters the tables cover: every code point U+4E00..U+9FA5, each of
// which GBK encodes in two bytes.
const FIRST_CODE = 0x4e00;
const LAST_CODE = 0x9fa5;

function inRange(ch) {
  const code = ch.codePointAt(0);
  return code >= FIRST_CODE && code <= LAST_CODE;
}

module.exports = { FIRST_CODE, LAST_CODE, inRange };
