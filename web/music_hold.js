// When and how the page moves its music to stay with the show's clock (built in as --pre-js
// before page.js; tests/web/music_hold_test.js loads it in Node).
//
// The page reads how far the music heard is off the clock a few times a second. One reading
// says little: on a busy machine the browser's output timestamp is late now and then, and
// acting on every reading more than the tolerance off moved the music tens of times in half a
// minute. So the music moves only when two readings some time apart agree that it is off the
// same way, and then by the lesser of the two. A move is never a bare stop and start: a small
// one is a short change of the playback rate (a few seconds at most, a third of a semitone),
// a larger one starts the music again where the clock is while the old one fades out.
//
//   const hold = MusicHold.create();
//   const move = MusicHold.judge(hold, nowSeconds, heard - clock);  // null, or { kind, by }
//   // kind 'nudge': play at MusicHold.nudgeRate(move) for MusicHold.nudgeSeconds(move) seconds
//   // kind 'jump':  start again at the clock, fading over MusicHold.kFadeSeconds
var MusicHold = (function () {
  'use strict';
  const kWithin = 0.02;        // seconds the music may be off either way before it is moved
  const kConfirmAfter = 0.2;   // a second reading must come at least this long after the first
  const kForgetAfter = 1.5;    // ... and at most this long: an older first reading is stale
  const kNudgeAtMost = 0.06;   // errors up to this are taken by a change of playback rate ...
  const kNudgeRate = 0.02;     // ... of this much (2 %: 3 s for the largest)
  const kFadeSeconds = 0.03;   // a larger move, and a stop, fade over this

  const create = () => ({ firstOff: null });

  // `error`: the music heard minus the clock, in seconds, read at `at` seconds. Returns null
  // (leave the music) or { kind: 'nudge' | 'jump', by }, `by` being how far the music is ahead
  // (negative: behind), which the move takes back.
  function judge(hold, at, error) {
    if (!(Math.abs(error) > kWithin)) {
      hold.firstOff = null;
      return null;
    }
    const first = hold.firstOff;
    if (!first || Math.sign(first.error) !== Math.sign(error) || at - first.at > kForgetAfter) {
      hold.firstOff = { at: at, error: error };
      return null;
    }
    if (at - first.at < kConfirmAfter) return null;
    hold.firstOff = null;
    const by = Math.sign(error) * Math.min(Math.abs(first.error), Math.abs(error));
    return { kind: Math.abs(by) <= kNudgeAtMost ? 'nudge' : 'jump', by: by };
  }

  // A nudge plays slower while the music is ahead, faster while it is behind.
  const nudgeRate = (move) => 1 - Math.sign(move.by) * kNudgeRate;
  const nudgeSeconds = (move) => Math.abs(move.by) / kNudgeRate;

  return { kWithin: kWithin, kFadeSeconds: kFadeSeconds, create: create, judge: judge,
           nudgeRate: nudgeRate, nudgeSeconds: nudgeSeconds };
})();
if (typeof module !== 'undefined' && module.exports) module.exports = MusicHold;
