// The headless Chromium the page's benchmarks play the show in: SwiftShader's WebGL2, sound
// allowed without a click, and none of the background connections this machine's closed network
// refuses.
//   const browser = await require('./web_browser').launchShowBrowser();
'use strict';
const puppeteer = require('puppeteer-core');

function launchShowBrowser() {
  return puppeteer.launch({
    executablePath: '/usr/bin/chromium', headless: true,
    args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
           '--autoplay-policy=no-user-gesture-required', '--disable-background-networking',
           '--disable-component-update', '--disable-sync', '--no-first-run', '--disable-quic'],
  });
}

module.exports = { launchShowBrowser };
