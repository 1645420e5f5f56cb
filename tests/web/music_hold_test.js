// When the page moves its music (web/music_hold.js), read by Node: series of readings of how
// far the music heard is off the show's clock, and the moves each series must (and must not)
// give. Prints one line per case and exits 1 when one failed.
//
//   node tests/web/music_hold_test.js
'use strict';
const path = require('path');
const MusicHold = require(path.join(__dirname, '..', '..', 'web', 'music_hold.js'));

// Readings as [seconds, error in ms]; expected: the moves, as 'nudge -30' or 'jump 120' (the
// error taken back, in ms, at the reading that makes it).
const cases = [
  { name: 'in step', readings: [[0, 3], [0.25, -5], [0.5, 19], [0.75, -19]], moves: [] },
  { name: 'one late reading on a busy machine', readings: [[0, 2], [0.25, 45], [0.5, 1], [0.75, 3]], moves: [] },
  { name: 'late readings that alternate with good ones', readings: [[0, 60], [0.25, 0], [0.5, 70], [0.75, 0], [1, 300], [1.25, 2]], moves: [] },
  { name: 'readings off both ways', readings: [[0, 30], [0.25, -30], [0.5, 30], [0.75, -30]], moves: [] },
  { name: 'two readings too close together', readings: [[0, 30], [0.1, 30]], moves: [] },
  { name: 'two readings too far apart', readings: [[0, 30], [2, 30]], moves: [] },
  { name: 'a small lag, agreed on', readings: [[0, -30], [0.25, -35]], moves: ['nudge -30'] },
  { name: 'a small lead, agreed on', readings: [[0, 25], [0.25, 40]], moves: ['nudge 25'] },
  { name: 'a stall: a large lag, agreed on', readings: [[0, -250], [0.25, -240]], moves: ['jump -240'] },
  { name: 'a large and a small reading: the lesser is taken', readings: [[0, -400], [0.25, -50]], moves: ['nudge -50'] },
  { name: 'the third reading confirms when the second came too soon', readings: [[0, 30], [0.1, 30], [0.3, 30]], moves: ['nudge 30'] },
  { name: 'a move forgets the readings before it', readings: [[0, 30], [0.25, 30], [0.5, 30]], moves: ['nudge 30'] },
  { name: 'no reading at all (NaN)', readings: [[0, NaN], [0.25, NaN]], moves: [] },
];

let failed = 0;
for (const c of cases) {
  const hold = MusicHold.create();
  const moves = [];
  for (const [at, ms] of c.readings) {
    const move = MusicHold.judge(hold, at, ms / 1000);
    if (move) moves.push(move.kind + ' ' + Math.round(move.by * 1000));
  }
  const ok = JSON.stringify(moves) === JSON.stringify(c.moves);
  if (!ok) failed += 1;
  console.log((ok ? 'ok: ' : 'FAILED: ') + c.name + ': ' + (moves.join(', ') || 'no move') +
              (ok ? '' : ' (expected ' + (c.moves.join(', ') || 'no move') + ')'));
}

// A nudge takes its error back in full, at a rate change small enough not to be heard as one.
for (const by of [-0.06, -0.021, 0.021, 0.06]) {
  const move = { kind: 'nudge', by };
  const rate = MusicHold.nudgeRate(move);
  const taken = (1 - rate) * MusicHold.nudgeSeconds(move);
  const ok = Math.abs(taken - by) < 1e-9 && Math.abs(rate - 1) <= 0.02 + 1e-12 && MusicHold.nudgeSeconds(move) <= 3;
  if (!ok) failed += 1;
  console.log((ok ? 'ok: ' : 'FAILED: ') + 'a nudge of ' + by * 1000 + ' ms plays at ' + rate + ' for ' +
              MusicHold.nudgeSeconds(move).toFixed(2) + ' s');
}
process.exit(failed === 0 ? 0 : 1);
