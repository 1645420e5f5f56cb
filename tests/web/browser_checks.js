// The page in a real browser: headless Chromium on SwiftShader, driven by puppeteer-core, against
// the page served on 127.0.0.1. Run by tests/web/web_test.sh, which builds and serves the page.
//
//   node browser_checks.js BASE_URL REFERENCE_DIR EVIDENCE_DIR SINGLE_FILE_URL FILE_PAGE_URL
//
// BASE_URL/ holds the page with a short Vantorel.mp3; BASE_URL/silent/ the page without one,
// BASE_URL/undecodable/ with one that is not an mp3; FILE_PAGE_URL is index.html on the disk.
// Prints one line per check ("ok: ..." or "FAILED: ...") and the frame comparison per scene,
// writes screenshots and a table to EVIDENCE_DIR, and exits 1 when a check failed.
'use strict';
const fs = require('fs');
const path = require('path');
const puppeteer = require('puppeteer-core');
const { PNG } = require('pngjs');
const frames = require('./frame_compare.js');

const [baseUrl, referenceDir, evidenceDir, singleFileUrl, filePageUrl] = process.argv.slice(2);
const kSize = { width: 160, height: 90 };
let failures = 0;
function check(name, ok, detail) {
  console.log((ok ? 'ok: ' : 'FAILED: ') + name + (detail ? ' (' + detail + ')' : ''));
  if (!ok) failures += 1;
}

// Chromium as the machine's closed network needs it: no background connections at all.
const kBrowserArgs = [
  '--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
  '--autoplay-policy=no-user-gesture-required', '--disable-background-networking',
  '--disable-component-update', '--disable-sync', '--no-first-run', '--disable-quic',
  '--disable-default-apps', '--disable-extensions', '--metrics-recording-only',
  '--no-default-browser-check', '--disable-features=Translate,MediaRouter',
];

async function openPage(browser, url) {
  const page = await browser.newPage();
  page.on('pageerror', (error) => console.log('page error: ' + error.message));
  await page.setViewport(kSize);
  await page.goto(url);
  return page;
}

const stateIs = (page, states, timeout) =>
  page.waitForFunction((s) => window.nightshow && s.includes(window.nightshow.state), { timeout, polling: 100 }, states);

function savePng(file, width, height, rgba) {
  const png = new PNG({ width, height });
  png.data = Buffer.from(rgba);
  fs.writeFileSync(file, PNG.sync.write(png));
}

// Lit pixels of the loading bar's row, as a fraction of the row.
function barFill(screenshot) {
  const png = PNG.sync.read(screenshot);
  const y = Math.floor(png.height / 2);
  let lit = 0;
  for (let x = 0; x < png.width; x += 1) if (png.data[(y * png.width + x) * 4] > 64) lit += 1;
  return lit / png.width;
}

async function checkLoadingAndPlay(browser) {
  const page = await openPage(browser, baseUrl + '/index.html');
  await stateIs(page, ['ready', 'failed'], 120000);
  const found = await page.evaluate(() => {
    const gl = document.createElement('canvas').getContext('webgl2');
    return { webgl2: !!gl, extensions: gl ? gl.getSupportedExtensions() : [], state: window.nightshow.state,
             failure: window.nightshow.failure };
  });
  check('the page finds WebGL2', found.webgl2 && found.state === 'ready', found.failure);
  for (const name of ['EXT_color_buffer_float', 'OES_texture_float_linear']) {
    check('the browser offers ' + name, found.extensions.includes(name));
  }
  const prompt = await page.$eval('#prompt', (e) => e.textContent);
  check('the start screen says to click', /click to start/i.test(prompt), prompt);
  const decoded = await page.waitForFunction(() => document.getElementById('music-line').textContent === 'Music: Vantorel.mp3',
                                             { timeout: 30000 }).then(() => true, () => false);
  check('the music file is found and decoded before it is named', decoded,
        await page.$eval('#music-line', (e) => e.textContent));

  // The loading bar, seen in screenshots while loading runs.
  await page.mouse.click(3, 3);  // the start screen's corner, away from its fullscreen button
  const fills = [];
  const started = Date.now();
  while (Date.now() - started < 180000) {
    const shot = await page.screenshot();
    const playing = await page.evaluate(() => window.nightshow.clockOrigin !== undefined);
    if (playing) break;
    fills.push(barFill(shot));
    if (fills.length === 2) fs.writeFileSync(path.join(evidenceDir, 'loading-early.png'), shot);
    fs.writeFileSync(path.join(evidenceDir, 'loading-late.png'), shot);
  }
  const distinct = [...new Set(fills.map((f) => f.toFixed(3)))];
  let rising = true;
  for (let i = 1; i < fills.length; i += 1) if (fills[i] + 1e-9 < fills[i - 1]) rising = false;
  check('the loading bar moves', distinct.length >= 3 && rising && fills[fills.length - 1] > fills[0],
        'fills seen: ' + distinct.join(' '));
  check('the cursor is hidden while the show plays',
        await page.evaluate(() => getComputedStyle(document.body).cursor === 'none'));

  // Music and clock: the music heard at an instant against the picture's clock then. A busy
  // machine starves the browser's audio now and then, and the music heard falls behind by the
  // silence played; the page moves it back once two readings agree, so a sample may see such a
  // lag, but then a move must follow within a second.
  const samples = [];
  for (let i = 0; i < 18; i += 1) {
    await new Promise((resolve) => setTimeout(resolve, 500));
    samples.push(await page.evaluate(() => window.nightshow.musicSync()));
  }
  const moves = (s) => s.nudges + s.jumps;
  const heard = samples.filter((s) => s.heard !== null);
  const off = (s) => Math.abs(s.heard - s.clock);
  const worst = Math.max(...heard.map(off));
  const judged = samples.slice(0, 16);
  const within = judged.filter((s) => s.heard !== null && off(s) <= 0.04).length;
  const unanswered = judged.filter((s, i) => s.heard !== null && off(s) > 0.04 && moves(samples[i + 2]) === moves(s));
  const clockRan = samples[samples.length - 1].clock - samples[0].clock;
  const last = samples[samples.length - 1];
  check('the music plays with the show', heard.length === samples.length);
  check('the music stays within 40 ms of the clock, or is moved back within a second',
        heard.length === samples.length && within >= judged.length - 4 && unanswered.length === 0,
        within + ' of ' + judged.length + ' samples within 40 ms, worst ' + (worst * 1000).toFixed(1) + ' ms over ' +
        clockRan.toFixed(1) + ' s of clock, ' + last.nudges + ' nudge(s), ' + last.jumps + ' jump(s)');
  fs.writeFileSync(path.join(evidenceDir, 'playing.png'), await page.screenshot());

  // Escape ends the show and comes back to the start screen.
  await page.keyboard.press('Escape');
  await stateIs(page, ['ready'], 30000);
  check('Escape returns to the start screen',
        await page.evaluate(() => window.nightshow.lastEnd === 'stopped' &&
          getComputedStyle(document.getElementById('start')).display !== 'none'));

  // A click while the show is still stopping starts it again once it has stopped.
  const runsBefore = await page.evaluate(() => window.nightshow.runs);
  await page.mouse.click(3, 3);
  await page.waitForFunction(() => window.nightshow.clockOrigin !== undefined, { timeout: 120000, polling: 200 });
  await page.keyboard.press('Escape');
  await page.mouse.click(3, 3);
  const restarted = await page.waitForFunction((runs) => window.nightshow.runs === runs + 2 && window.nightshow.state === 'playing',
                                               { timeout: 30000, polling: 50 }, runsBefore).then(() => true, () => false);
  check('a click while the show stops starts it again', restarted,
        await page.evaluate(() => window.nightshow.state + ', ' + window.nightshow.runs + ' run(s)'));
  await page.waitForFunction(() => window.nightshow.clockOrigin !== undefined, { timeout: 120000, polling: 200 });
  await page.keyboard.press('Escape');
  await stateIs(page, ['ready'], 30000);

  // F goes fullscreen; leaving fullscreen (what a browser does on Escape, keeping the key to
  // itself) ends the show too.
  await page.mouse.click(3, 3);  // the start screen's corner, away from its fullscreen button
  await page.waitForFunction(() => window.nightshow.clockOrigin !== undefined, { timeout: 120000, polling: 200 });
  await page.keyboard.press('f');
  const entered = await page.waitForFunction(() => document.fullscreenElement !== null, { timeout: 30000 })
    .then(() => true, () => false);
  check('F goes fullscreen', entered);
  if (entered) {
    await page.evaluate(() => document.exitFullscreen());
    await stateIs(page, ['ready'], 30000);
    check('leaving fullscreen returns to the start screen',
          await page.evaluate(() => window.nightshow.lastEnd === 'stopped'));
  } else {
    await page.keyboard.press('Escape');
    await stateIs(page, ['ready'], 30000);
  }

  // The end: a showing whose clock starts a second and a half before beat 222.
  await page.evaluate(() => { window.nightshow.from = 157; });
  await page.mouse.click(3, 3);  // the start screen's corner, away from its fullscreen button
  await stateIs(page, ['playing'], 10000);
  await stateIs(page, ['ready'], 120000);
  check('the end of the show returns to the start screen',
        await page.evaluate(() => window.nightshow.lastEnd === 'end' && window.nightshow.runs === 5 &&
          getComputedStyle(document.getElementById('start')).display !== 'none'));
  await page.close();
}

async function checkMissingMusic(browser) {
  const page = await openPage(browser, baseUrl + '/silent/index.html');
  await stateIs(page, ['ready', 'failed'], 120000);
  await page.waitForFunction(() => document.getElementById('music-line').textContent !== '', { timeout: 10000 });
  const line = await page.$eval('#music-line', (e) => e.textContent);
  check('a missing mp3 is said in one line', /^No music: .*Vantorel\.mp3/.test(line), line);
  check('a missing mp3 offers to pick the file', await page.$eval('#music-pick', (e) => !e.hidden));
  await page.mouse.click(3, 3);  // the start screen's corner, away from its fullscreen button
  await page.waitForFunction(() => window.nightshow.clockOrigin !== undefined, { timeout: 180000, polling: 200 });
  await new Promise((resolve) => setTimeout(resolve, 1000));
  const sync = await page.evaluate(() => window.nightshow.musicSync());
  check('without the mp3 the show plays in silence', sync.clock > 0.5 && sync.heard === null,
        'clock ' + sync.clock.toFixed(2) + ' s');
  await page.keyboard.press('Escape');
  await stateIs(page, ['ready'], 30000);
  await page.close();
}

async function checkMissingExtension(browser) {
  for (const name of ['OES_texture_float_linear', 'EXT_color_buffer_float']) {
    const page = await openPage(browser, baseUrl + '/index.html?missing=' + name);
    await stateIs(page, ['ready', 'failed'], 120000);
    const message = await page.$eval('#message', (e) => e.textContent);
    check('without ' + name + ' the page says so', message.includes(name), message);
    await page.close();
  }
}

// The page in one file opens straight from the disk, where the three files cannot.
async function checkSingleFile(browser) {
  const page = await openPage(browser, singleFileUrl);
  await stateIs(page, ['ready', 'failed'], 120000);
  const state = await page.evaluate(() => window.nightshow.state + ' ' + window.nightshow.failure);
  check('the single-file page opens from file://', state.startsWith('ready'), state);
  await page.close();
}

// Every showing is the first: the frames of a showing after one that reached scene 10 equal
// those of the first, beat for beat, through the scenes whose uniforms scene 10 also sets.
async function checkShowings(browser) {
  const beats = [56, 72, 88, 106, 122, 132];
  const page = await openPage(browser, baseUrl + '/silent/index.html');
  await stateIs(page, ['ready', 'failed'], 120000);
  const rehearse = async () => {
    await page.evaluate(() => window.nightshow.rehearseStart());
    const shots = [];
    for (const beat of beats) shots.push(Buffer.from(await page.evaluate((b) => window.nightshow.rehearseFrame(b), beat), 'base64'));
    return shots;
  };
  const first = await rehearse();
  // A real showing in between, from the first beats of scene 10.
  await page.evaluate(() => { window.nightshow.from = 116.1 / 1.4; });
  await page.mouse.click(3, 3);
  await page.waitForFunction(() => window.nightshow.clockOrigin !== undefined, { timeout: 180000, polling: 200 });
  await new Promise((resolve) => setTimeout(resolve, 2000));
  await page.keyboard.press('Escape');
  await stateIs(page, ['ready'], 30000);
  const again = await rehearse();
  const differences = beats.map((beat, i) => 'beat ' + beat + ': ' + frames.maxDifference(first[i], again[i]));
  check('a showing after one that reached scene 10 draws the first\'s frames',
        beats.every((beat, i) => frames.maxDifference(first[i], again[i]) === 0), differences.join(', '));

  // A fault that ends the module's call (here a frame past the show's end, which the show's
  // code refuses by throwing) is said on the page.
  await page.evaluate(() => { window.nightshow.rehearseFrame(300); });
  await stateIs(page, ['failed'], 10000).catch(() => {});
  const ended = await page.evaluate(() => window.nightshow.state + ': ' + document.getElementById('message').textContent);
  check('an abort of the module is said on the page', /^failed: The show stopped: /.test(ended), ended);
  await page.close();
}

// What the page cannot show it refuses in one line, with state "failed": stills of sizes beyond
// the context's limits or the device's memory, times showtool refuses, and the show's own
// canvas on a screen too large for it.
async function checkRefusals(browser) {
  const probe = await openPage(browser, baseUrl + '/silent/index.html');
  const maxTexture = await probe.evaluate(() => document.createElement('canvas').getContext('webgl2').getParameter(0x0D33));
  await probe.close();
  const rows = [
    ...['16385x90', '100000x90', (maxTexture + 1) + 'x90', '90x' + (maxTexture + 1), '8192x8192', '20000x20000',
        '100000x100000', '0x90', '160x', '-5x90'].map((size) => ({ query: '?beat=16&size=' + size })),
    ...['0x10', '', 'abc', '16.5.1', 'inf', 'nan', '1e400', '222', '-1', ' 16', '16%20'].map((beat) =>
      ({ query: '?beat=' + beat + '&size=160x90' })),
    { query: '?size=160x90' },
  ];
  const failures = [];
  for (const row of rows) {
    const page = await openPage(browser, baseUrl + '/silent/index.html' + row.query);
    const ended = await stateIs(page, ['still', 'failed'], 120000).then(() => true, () => false);
    const result = await page.evaluate(() => ({ state: window.nightshow.state, message: document.getElementById('message').textContent }));
    if (!ended || result.state !== 'failed' || result.message === '' || result.message.includes('\n')) {
      failures.push(row.query + ' -> ' + result.state + ' "' + result.message + '"');
    }
    await page.close();
  }
  check('stills the page cannot draw are refused in one line (' + rows.length + ' cases)', failures.length === 0,
        failures.join('; '));

  const page = await browser.newPage();
  page.on('pageerror', (error) => console.log('page error: ' + error.message));
  await page.setViewport({ width: maxTexture + 100, height: 90 });
  await page.goto(baseUrl + '/silent/index.html');
  await stateIs(page, ['ready', 'failed'], 120000);
  const huge = await page.evaluate(() => window.nightshow.state + ': ' + window.nightshow.failure);
  check('a screen too large for the show is refused before the start', /^failed: The size \d+x\d+ /.test(huge), huge);
  await page.close();
}

// The three files opened from the disk say what they need; an mp3 that does not decode is said
// before the start screen names it.
async function checkOpening(browser, fileUrl) {
  const page = await openPage(browser, fileUrl);
  await stateIs(page, ['ready', 'failed'], 60000).catch(() => {});
  const message = await page.$eval('#message', (e) => e.textContent);
  check('index.html from file:// says it needs a web server or nightshow.html',
        /web server/.test(message) && /nightshow\.html/.test(message), message || 'still ' + await page.$eval('#prompt', (e) => e.textContent));
  await page.close();

  const bad = await openPage(browser, baseUrl + '/undecodable/index.html');
  const said = await bad.waitForFunction(() => /^No music: Vantorel\.mp3 could not be decoded/.test(document.getElementById('music-line').textContent),
                                         { timeout: 60000 }).then(() => true, () => false);
  check('an undecodable mp3 is said before any click', said, await bad.$eval('#music-line', (e) => e.textContent));
  await bad.close();
}

async function checkFrames(browser) {
  const rows = frames.sceneMiddles(referenceDir);
  const page = await openPage(browser, baseUrl + '/index.html?beat=' + rows[0].beat + '&size=160x90');
  await stateIs(page, ['still', 'failed'], 240000);
  // The still mode's promise: a screenshot of a W x H window is the frame.
  const shot = PNG.sync.read(await page.screenshot());
  const first = await page.evaluate(() => window.nightshow.stillBase64());
  check('a screenshot of the still page is the frame',
        frames.maxDifference(shot.data, Buffer.from(first, 'base64')) === 0);

  let water = false;
  const render = async (request) => {
    water = await page.evaluate((r) => window.nightshow.renderStill(r).then((still) => still.water), request);
    return Buffer.from(await page.evaluate(() => window.nightshow.stillBase64()), 'base64');
  };
  const table = [];
  for (const row of rows) {
    const reference = PNG.sync.read(fs.readFileSync(path.join(referenceDir, row.file))).data;
    const frame = await render({ beat: row.beat });
    row.water = water;
    const nudged = [];
    for (let nudge = 1; nudge <= 4; nudge += 1) nudged.push(await render({ beat: row.beat, nudge }));
    if (process.env.WEB_SAVE_ALL) {
      nudged.forEach((n, i) => savePng(path.join(evidenceDir, row.file.replace('.png', '.nudge' + (i + 1) + '.png')), kSize.width, kSize.height, n));
    }
    const mask = frames.stablePixels(frame, nudged);
    const result = frames.judge(frame, mask, reference, row.water);
    savePng(path.join(evidenceDir, row.file.replace('.png', '.web.png')), kSize.width, kSize.height, frame);
    const variants = {};
    for (const variant of frames.kVariants) {
      const changed = await render(Object.assign({ beat: row.beat }, variant.request));
      variants[variant.name] = frames.judge(changed, mask, reference, row.water);
      if (process.env.WEB_SAVE_ALL) {
        savePng(path.join(evidenceDir, row.file.replace('.png', '.' + frames.kVariants.indexOf(variant) + '.png')), kSize.width, kSize.height, changed);
      }
    }
    table.push({ row, result, variants });
    console.log(frames.describe(row, result, variants));
    check(row.file + ' matches the desktop frame', result.pass, frames.summary(result));
  }
  for (const variant of frames.kVariants) {
    const caught = table.filter((t) => !t.variants[variant.name].pass).map((t) => t.row.file);
    check('the comparison fails with ' + variant.name + ' in some scene', caught.length > 0,
          'caught in ' + caught.length + ' of ' + table.length + ' scenes');
    const required = table.filter((t) => variant.mustCatch.includes(t.row.file));
    check('the comparison fails with ' + variant.name + ' in ' + variant.mustCatch.join(' and '),
          required.length === variant.mustCatch.length && required.every((t) => !t.variants[variant.name].pass));
  }
  fs.writeFileSync(path.join(evidenceDir, 'frames.txt'), table.map((t) => frames.describe(t.row, t.result, t.variants)).join('\n') + '\n');
  await page.close();
}

(async () => {
  const browser = await puppeteer.launch({ executablePath: '/usr/bin/chromium', headless: true, args: kBrowserArgs,
                                           userDataDir: fs.mkdtempSync(path.join(process.env.WORK_DIR || evidenceDir, 'profile-')) });
  try {
    const only = process.env.WEB_CHECKS ? process.env.WEB_CHECKS.split(',') : null;
    const parts = { single: checkSingleFile, opening: (b) => checkOpening(b, filePageUrl), refusals: checkRefusals,
                    extension: checkMissingExtension, showings: checkShowings, frames: checkFrames,
                    play: checkLoadingAndPlay, silent: checkMissingMusic };
    for (const [name, run] of Object.entries(parts)) {
      if (only && !only.includes(name)) continue;
      try { await run(browser); } catch (error) { check(name + ' ran to its end', false, error.message); }
    }
  } finally {
    await browser.close();
  }
  console.log(failures === 0 ? 'all browser checks passed' : failures + ' browser check(s) failed');
  process.exit(failures === 0 ? 0 : 1);
})();
