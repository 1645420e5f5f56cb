// Plays the whole show in headless Chromium (SwiftShader) at 160 x 90 and prints the show's frame
// times, from the animation frames the show waited for after its clock started, as
// "frames N median MS worst MS". Run by bench/web_frame_pacing.sh.
//   NODE_PATH=.../node_modules node web_frame_pacing.js URL
'use strict';
const { launchShowBrowser } = require('./web_browser');

(async () => {
  const browser = await launchShowBrowser();
  try {
    const page = await browser.newPage();
    await page.setViewport({ width: 160, height: 90 });
    await page.goto(process.argv[2]);
    await page.waitForFunction(() => window.nightshow && window.nightshow.state === 'ready', { timeout: 120000 });
    await page.mouse.click(3, 3);
    await page.waitForFunction(() => window.nightshow.state === 'playing', { timeout: 10000 });
    await page.waitForFunction(() => window.nightshow.state === 'ready', { timeout: 900000, polling: 1000 });
    const times = await page.evaluate(() => window.nightshow.frameTimes);
    const gaps = [];
    for (let i = 1; i < times.length; i += 1) gaps.push(times[i] - times[i - 1]);
    gaps.sort((a, b) => a - b);
    const median = gaps[Math.floor(gaps.length / 2)];
    console.log('frames ' + gaps.length + ' median ' + median.toFixed(1) + ' worst ' + gaps[gaps.length - 1].toFixed(1));
  } finally {
    await browser.close();
  }
})();
