'use strict';
// Runs the comparison for bench/compare-peers: whole-process times with
// hyperfine (no shell, output discarded), then each peer's in-process
// conversion time (median of its runs), then the ratios to marvisten-cli.
const fs = require('fs');
const os = require('os');
const path = require('path');
const { spawnSync } = require('child_process');

const bench = path.join(__dirname, '..');
const cli = path.join(bench, '..', 'build', 'bin', 'marvisten-cli');
const peerScript = path.join(bench, 'peers', 'convert.js');
const FILES = [
  { name: '1M', file: path.join(bench, 'corpus', 'prose-1M.txt'), runs: 10 },
  { name: '10M', file: path.join(bench, 'corpus', 'prose-10M.txt'), runs: 3 },
];
const PEERS = ['napi-rs', 'pinyin-pro'];

function fail(message) {
  console.error(`compare-peers: ${message}`);
  process.exit(2);
}

const args = process.argv.slice(2);
if (args.length === 2 && args[0] === '--runs' && /^[1-9]\d*$/.test(args[1])) {
  for (const f of FILES) f.runs = Number(args[1]);
} else if (args.length > 0) {
  fail('usage: bench/compare-peers [--runs N]');
}
if (!fs.existsSync(cli)) fail(`${cli} not found: build the project first`);

function quote(s) {
  return /^[\w./@=-]+$/.test(s) ? s : `'${s.replace(/'/g, "'\\''")}'`;
}

function commandsFor(file) {
  return [
    { label: 'marvisten-cli', argv: [cli, 'convert', '--layout', 'above', file] },
    ...PEERS.map((p) => ({ label: p, argv: [process.execPath, peerScript, p, file] })),
  ];
}

function wholeProcess(file, runs) {
  const json = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'peers-')), 'times.json');
  const commands = commandsFor(file);
  const hf = ['-N', '--warmup', '1', '--runs', String(runs), '--export-json', json, '--style', 'basic'];
  for (const c of commands) hf.push('-n', c.label, c.argv.map(quote).join(' '));
  const run = spawnSync('hyperfine', hf, { stdio: ['ignore', 'inherit', 'inherit'] });
  if (run.status !== 0) fail(`hyperfine failed on ${file}`);
  const results = JSON.parse(fs.readFileSync(json, 'utf8')).results;
  fs.rmSync(path.dirname(json), { recursive: true });
  return new Map(results.map((r) => [r.command, r]));
}

function inProcess(peer, file, runs) {
  const times = [];
  for (let i = 0; i < runs; i++) {
    const run = spawnSync(process.execPath, [peerScript, peer, file], { stdio: ['ignore', 'ignore', 'pipe'], maxBuffer: 1 << 20 });
    if (run.status !== 0) fail(`${peer} failed on ${file}: ${run.stderr}`);
    times.push(Number(run.stderr.toString().trim()));
  }
  times.sort((a, b) => a - b);
  return times[Math.floor(times.length / 2)];
}

const seconds = (s) => `${s.toFixed(3)} s`;
const rows = [];
for (const { name, file, runs } of FILES) {
  console.log(`\n== ${name}: ${path.relative(process.cwd(), file)}, ${runs} runs each`);
  const whole = wholeProcess(file, runs);
  const ours = whole.get('marvisten-cli');
  rows.push({ file: name, label: 'marvisten-cli', whole: ours, inner: null, ratio: 1 });
  for (const peer of PEERS) {
    const r = whole.get(peer);
    rows.push({ file: name, label: peer, whole: r, inner: inProcess(peer, file, Math.min(runs, 3)), ratio: r.mean / ours.mean });
  }
}

console.log('\nfile  converter       whole process (mean ± sd)   peer in-process   peer / marvisten-cli');
for (const r of rows) {
  const inner = r.inner === null ? '' : `${r.inner.toFixed(1)} ms`;
  console.log(`${r.file.padEnd(5)} ${r.label.padEnd(15)} ${`${seconds(r.whole.mean)} ± ${seconds(r.whole.stddev ?? 0)}`.padEnd(27)} `
    + `${inner.padEnd(17)} ${r.ratio === 1 ? '' : `${r.ratio.toFixed(1)}x`}`);
}
for (const name of FILES.map((f) => f.name)) {
  const ofFile = rows.filter((r) => r.file === name && r.label !== 'marvisten-cli');
  const fastest = ofFile.reduce((a, b) => (a.whole.mean <= b.whole.mean ? a : b));
  console.log(`${name}: marvisten-cli is ${fastest.ratio.toFixed(1)} times as fast as the fastest peer (${fastest.label}) as a whole process`);
}
