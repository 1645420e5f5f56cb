// Plays the whole show in headless Chromium (SwiftShader) at 160 x 90 with music and reads, twice
// a second, how far the music heard is off the show's clock. Prints
// "readings N worst MS median MS nudges N jumps N page-worst MS" (page-worst: the worst reading
// the page's own hold took), then each move. Run by bench/web_music_sync.sh.
//   NODE_PATH=.../node_modules node web_music_sync.js URL
'use strict';
const { launchShowBrowser } = require('./web_browser');

(async () => {
  const browser = await launchShowBrowser();
  try {
    const page = await browser.newPage();
    await page.setViewport({ width: 160, height: 90 });
    await page.goto(process.argv[2]);
    await page.waitForFunction(() => window.nightshow && window.nightshow.state === 'ready' &&
                               document.getElementById('music-line').textContent.startsWith('Music: V'), { timeout: 120000 });
    await page.mouse.click(3, 3);
    await page.waitForFunction(() => window.nightshow.clockOrigin !== undefined, { timeout: 300000, polling: 200 });
    const errors = [];
    let last = null;
    for (;;) {
      await new Promise((resolve) => setTimeout(resolve, 500));
      const s = await page.evaluate(() => Object.assign({ state: window.nightshow.state }, window.nightshow.musicSync()));
      if (s.state !== 'playing') break;
      last = s;
      if (s.heard !== null && s.clock > 0.5) errors.push(Math.abs(s.heard - s.clock) * 1000);
    }
    errors.sort((a, b) => a - b);
    console.log('readings ' + errors.length + ' worst ' + errors[errors.length - 1].toFixed(1) + ' median ' +
                errors[Math.floor(errors.length / 2)].toFixed(1) + ' nudges ' + last.nudges + ' jumps ' + last.jumps +
                ' page-worst ' + (last.worst * 1000).toFixed(1) + ' clock ' + last.clock.toFixed(1));
    const moves = await page.evaluate(() => window.nightshow.music.moves);
    console.log('moves: ' + moves.map((m) => m.kind + ' ' + (m.by * 1000).toFixed(0) + ' ms at ' + m.clock.toFixed(1) + ' s').join(', '));
  } finally {
    await browser.close();
  }
})();
