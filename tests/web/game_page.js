// The game's page as a test or a bench drives it: the game's state through the automation interface the
// page forwards, and waits for a screen or for a button to come to rest on it.
'use strict';
const { sleep } = require('./browser.js');

// The game's state: what the automation interface reports (events since the last call included).
const state = (b) => b.eval("Module.velmiCommand('state')");
const findImage = (s, image) => s.objects.find((o) => o.image === image && o.visible);

async function waitForScreen(b, screen, timeoutMs = 30000) {
  await b.waitFor(`typeof Module !== 'undefined' && Module.velmiCommand && (Module.velmiCommand('state') || {}).screen === ${JSON.stringify(screen)}`,
    timeoutMs, `the ${screen} screen`);
}

async function waitForImage(b, image, timeoutMs = 15000) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const s = await state(b);
    const o = findImage(s, image);
    // On screen and come to rest: the title screen's buttons rise into place after the opening and then bob
    // for ever, up to 20 px each way over 1.5 s (at most some 8 px in 300 ms), so a button that moves less than
    // 10 px in that time has risen, and a tap at its place finds it.
    if (o && o.y > 0 && o.y < 640) {
      await sleep(300);
      const again = findImage(await state(b), image);
      if (again && Math.abs(again.x - o.x) < 10 && Math.abs(again.y - o.y) < 10) return again;
    }
    if (Date.now() > end) {
      throw new Error(`waited ${timeoutMs} ms for ${image} (on the ${s.screen} screen it is ${o ? `at ${o.x}, ${o.y}` : 'not shown'})`);
    }
    await sleep(200);
  }
}

module.exports = { state, findImage, waitForScreen, waitForImage };
