'use strict';
// Writes the stroke table of the stroke-order rows from the pinned package.
// Usage: node src/main.js REPO_ROOT
const fs = require('fs');
const path = require('path');
const { parseOutline } = require('./outline');
const { tableBytes } = require('./table');

const OUTPUT = 'client/resources/strokes/strokes.bin';

// Every character file of the package, one character each: its strokes in
// writing order.
function packageCharacters(dir) {
  const characters = [];
  for (const file of fs.readdirSync(dir).sort()) {
    const name = file.replace(/\.json$/, '');
    if (name === file || [...name].length !== 1 || name === 'package') continue;
    const data = JSON.parse(fs.readFileSync(path.join(dir, file), 'utf8'));
    characters.push({ code: name.codePointAt(0), strokes: data.strokes.map(parseOutline) });
  }
  return characters;
}

function packageDir() {
  return path.dirname(require.resolve('hanzi-writer-data/package.json'));
}

function main(root) {
  const characters = packageCharacters(packageDir());
  const bytes = tableBytes(characters);
  const output = path.join(root, OUTPUT);
  fs.mkdirSync(path.dirname(output), { recursive: true });
  fs.writeFileSync(output, bytes);
  const strokes = characters.reduce((n, c) => n + c.strokes.length, 0);
  console.log(`${OUTPUT}: ${characters.length} characters, ${strokes} strokes, ${bytes.length} bytes`);
}

if (require.main === module) {
  if (process.argv.length !== 3) {
    console.error('usage: node src/main.js REPO_ROOT');
    process.exit(2);
  }
  main(path.resolve(process.argv[2]));
}

module.exports = { packageCharacters, packageDir };
