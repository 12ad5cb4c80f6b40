'use strict';
// A stroke's outline as the package gives it, an SVG path of one figure
// ("M x y", then L, Q and C segments, then "Z"), read into whole-number
// points. Coordinates are rounded half to even, as everything else in the
// project rounds.

class OutlineError extends Error {}

// Points each segment kind carries: a line its end, a quadratic curve its
// control point and end, a cubic curve two control points and its end.
const POINTS_OF = { L: 1, Q: 2, C: 3 };

function roundHalfEven(value) {
  const floor = Math.floor(value);
  const rest = value - floor;
  if (rest !== 0.5) return Math.round(value);
  return floor % 2 === 0 ? floor : floor + 1;
}

// { start: [x, y], segments: [[[x, y], ...], ...] }; a segment's length
// tells its kind.
function parseOutline(text) {
  const tokens = text.trim().split(/\s+/);
  let at = 0;
  const number = () => {
    const token = tokens[at++];
    const value = Number(token);
    if (token === undefined || token === '' || !Number.isFinite(value)) {
      throw new OutlineError(`not a number at token ${at - 1} of "${text}"`);
    }
    return roundHalfEven(value);
  };
  const point = () => [number(), number()];
  if (tokens[at++] !== 'M') throw new OutlineError(`outline does not start with M: "${text}"`);
  const start = point();
  const segments = [];
  for (;;) {
    const command = tokens[at++];
    if (command === 'Z') break;
    const count = POINTS_OF[command];
    if (!count) throw new OutlineError(`unexpected "${command}" in "${text}"`);
    const segment = [];
    for (let i = 0; i < count; i++) segment.push(point());
    segments.push(segment);
  }
  if (at !== tokens.length) throw new OutlineError(`more than one figure in "${text}"`);
  if (segments.length === 0) throw new OutlineError(`empty outline "${text}"`);
  return { start, segments };
}

module.exports = { parseOutline, roundHalfEven, OutlineError };
