'use strict';
// The stroke table: its byte format read back, the outlines it refuses, and
// the committed table against the pinned package.
const test = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const path = require('path');
const src = '../../../tools/strokegen/src';
const { parseOutline, OutlineError } = require(`${src}/outline`);
const { tableBytes, readTable } = require(`${src}/table`);

const root = path.join(__dirname, '..', '..', '..');
const committed = path.join(root, 'client/resources/strokes/strokes.bin');

let packageDir = null;
try {
  packageDir = require(`${src}/main`).packageDir();
} catch {
  // npm ci has not run in tools/strokegen.
}

test('outlines read back with their segment kinds, far and negative points and halves rounded to even', () => {
  const strokes = [
    parseOutline('M 5 -119 L 1023 898 Q 0 0 -70000 70000 C 1 2 3 4 5 6 Z'),
    parseOutline('M 420.5 421.5 Q 648.25 628.75 0.5 -0.5 Z'),
  ];
  assert.deepStrictEqual(strokes[1], { start: [420, 422], segments: [[[648, 629], [0, 0]]] });
  const back = readTable(tableBytes([{ code: 0x6c38, strokes }, { code: 0x4e00, strokes: [strokes[1]] }]));
  assert.deepStrictEqual([...back.keys()], [0x4e00, 0x6c38]);
  assert.deepStrictEqual(back.get(0x6c38), strokes);
});

test('outlines the table cannot hold are refused', () => {
  for (const text of ['L 1 2 Z', 'M 1 2 Z', 'M 1 2 L 3 Z', 'M 1 2 L 3 4', 'M 1 2 A 3 4 Z', 'M 1 2 L 3 4 Z M 5 6 L 7 8 Z']) {
    assert.throws(() => parseOutline(text), OutlineError, text);
  }
});

test('the committed table holds the package\'s strokes, point for point after rounding', { skip: !packageDir && 'npm ci has not run in tools/strokegen' }, () => {
  const table = readTable(fs.readFileSync(committed));
  const files = fs.readdirSync(packageDir).filter((f) => f.endsWith('.json') && f !== 'package.json');
  assert.strictEqual(table.size, files.length);
  const sample = files.filter((_, i) => i % 97 === 0).concat(['永.json', '鹰.json', '一.json']);
  for (const file of sample) {
    const ch = file.slice(0, -5);
    const outlines = JSON.parse(fs.readFileSync(path.join(packageDir, file), 'utf8')).strokes;
    const strokes = table.get(ch.codePointAt(0));
    assert.strictEqual(strokes.length, outlines.length, ch);
    outlines.forEach((outline, s) => {
      // The package's numbers in order, rounded, and its commands.
      const numbers = outline.match(/-?[\d.]+/g).map((n) => {
        const v = Number(n);
        return Math.abs(v % 1) === 0.5 ? 2 * Math.round(v / 2) : Math.round(v);
      });
      const commands = outline.match(/[A-Z]/g).join('');
      const stroke = strokes[s];
      const points = [stroke.start, ...stroke.segments.flat()].flat();
      assert.deepStrictEqual(points, numbers, `${ch} stroke ${s + 1}`);
      const kinds = 'M' + stroke.segments.map((g) => ' LQC'[g.length]).join('') + 'Z';
      assert.strictEqual(kinds, commands, `${ch} stroke ${s + 1}`);
    });
  }
});
