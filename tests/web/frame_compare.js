// How the browser's frames are judged against the desktop's reference frames.
//
// The water's normals come from a forward difference of the noise texture far below the
// resolution of its coordinates, so the smallest change of the camera (one float step of its
// heading) already moves a few per cent of the water's pixels on the desktop itself: those
// pixels cannot be expected to match between two GPUs. A pixel counts only where such a nudge
// leaves the browser's own frame stable; there the browser must match the desktop: in the
// city's scenes with at most 1 % of those pixels off, on the sea with at most 3 % (its speckle
// also comes from the two GPUs' arithmetic, which no nudge of the camera reproduces).
//
//   const mask = stablePixels(frame, [nudged1, nudged2, ...]);
//   const result = judge(frame, mask, reference);   // { pass, stable, off, ... }
'use strict';
const fs = require('fs');
const path = require('path');

const kStableWithin = 0;   // a pixel no nudge changes at all is stable
const kOffBy = 16;         // a stable pixel further than this from the reference is off
const kMaxOffCity = 0.01;  // at most this fraction of the stable pixels may be off
const kMaxOffWater = 0.03;
const kMinStable = 0.4;    // a frame must be at least this stable to be judged at all

// What a test drops or turns, each of which the comparison must notice in the frames named,
// where that pass visibly works: the copy brings the sea's reflections, the depth of field
// blurs the sunset scenes, the anti-aliasing smooths the city's edges.
const kVariants = [
  { name: 'the copy dropped', request: { drop: ['copy'] }, mustCatch: ['s06-middle.png', 's15-middle.png'] },
  { name: 'depth of field dropped', request: { drop: ['depth-of-field'] }, mustCatch: ['s09-middle.png', 's16-middle.png'] },
  { name: 'bloom dropped', request: { drop: ['bloom'] }, mustCatch: ['s04-middle.png', 's13-middle.png'] },
  { name: 'chromatic aberration dropped', request: { drop: ['chromatic-aberration'] }, mustCatch: ['s04-middle.png', 's13-middle.png'] },
  { name: 'anti-aliasing dropped', request: { drop: ['anti-aliasing'] }, mustCatch: ['s03-middle.png', 's05-middle.png'] },
  { name: 'the camera turned by 0.05 rad', request: { turn: 0.05 }, mustCatch: ['s04-middle.png', 's13-middle.png'] },
];

function sceneMiddles(referenceDir) {
  const rows = [];
  for (const line of fs.readFileSync(path.join(referenceDir, 'manifest.txt'), 'utf8').split('\n')) {
    const m = /^(s\d+-middle\.png)\s+([0-9.]+)\s+160x90\b/.exec(line);
    if (m) rows.push({ file: m[1], beat: Number(m[2]) });
  }
  return rows;
}

// Largest channel difference at pixel i of two RGBA buffers (alpha left out).
function pixelDifference(a, b, i) {
  return Math.max(Math.abs(a[i] - b[i]), Math.abs(a[i + 1] - b[i + 1]), Math.abs(a[i + 2] - b[i + 2]));
}

function maxDifference(a, b) {
  if (a.length !== b.length) return Infinity;
  let worst = 0;
  for (let i = 0; i < a.length; i += 4) worst = Math.max(worst, pixelDifference(a, b, i));
  return worst;
}

// Stable: within kStableWithin of the frame in every nudged frame (the camera's heading and
// pitch each one float step up and down).
function stablePixels(frame, nudgedFrames) {
  const mask = new Uint8Array(frame.length / 4).fill(1);
  for (const nudged of nudgedFrames) {
    for (let p = 0; p < mask.length; p += 1) if (pixelDifference(frame, nudged, p * 4) > kStableWithin) mask[p] = 0;
  }
  return mask;
}

function judge(candidate, mask, reference, water) {
  let stable = 0, off = 0, offAll = 0, offByOneAll = 0;
  for (let p = 0; p < mask.length; p += 1) {
    const d = pixelDifference(candidate, reference, p * 4);
    if (d > kOffBy) offAll += 1;
    if (d > 1) offByOneAll += 1;
    if (!mask[p]) continue;
    stable += 1;
    if (d > kOffBy) off += 1;
  }
  const n = mask.length;
  const result = { stable: stable / n, off: stable ? off / stable : 1, offAll: offAll / n, offByOneAll: offByOneAll / n };
  result.pass = result.stable >= kMinStable && result.off <= (water ? kMaxOffWater : kMaxOffCity);
  return result;
}

const percent = (x) => (x * 100).toFixed(2) + ' %';

function summary(r) {
  return 'stable ' + percent(r.stable) + ', off ' + percent(r.off) + ' of them; whole frame: ' +
    percent(r.offAll) + ' off by > ' + kOffBy + ', ' + percent(r.offByOneAll) + ' by > 1';
}

function describe(row, result, variants) {
  const caught = Object.entries(variants).map(([name, r]) => (r.pass ? 'MISSED ' : '') + name + ' ' + percent(r.off));
  return row.file + ' beat ' + row.beat + (row.water ? ' (sea)' : ' (city)') + ': ' + (result.pass ? 'match' : 'NO MATCH') + ', ' + summary(result) +
    '\n    variants (off of stable): ' + caught.join('; ');
}

module.exports = { kVariants, sceneMiddles, maxDifference, stablePixels, judge, summary, describe };
