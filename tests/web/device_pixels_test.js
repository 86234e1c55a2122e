// The browser version on a 20:9 phone with three device pixels a CSS pixel, in headless Chromium: the
// canvas draws the screen's own 2400 x 1080 pixels and the game lays out for them, buttons keep clear of a
// notch's emulated insets, a finger's taps land on their buttons, and every change of shape (turned to a
// 4:3 tablet's shape, a 16:9 one, back to 20:9) leaves the open screen filling the page: a menu laid out
// again, a level under way kept as it was. Full-resolution screenshots go to --out.
//
// node tests/web/device_pixels_test.js --site DIR --out DIR [--verbose]
'use strict';
const fs = require('fs');
const path = require('path');
const { Browser, sleep } = require('./browser.js');
const { serveSite } = require('./site_server.js');
const { commandLine } = require('./command_line.js');
const { readPng, bandsAtEdges } = require('./png.js');
const { state, findImage, waitForScreen, waitForImage } = require('./game_page.js');

const args = commandLine('device_pixels_test', {}, ['site', 'out']);
const log = args.log;

let failed = 0;
function check(ok, what) {
  console.log(`  ${ok ? 'ok' : 'FAILED'}: ${what}`);
  if (!ok) failed++;
  return ok;
}

const kScale = 3;
const kInsetCss = 44; // a notch's side in landscape
// The shapes a phone's page takes in turn, in CSS pixels: 20:9, then a 4:3 tablet's, 16:9 and 20:9 again.
const kPhone = [800, 360];
const kShapes = [[640, 480], [640, 360], [800, 360]];

async function launch() {
  let last;
  for (let attempt = 1; attempt <= 3; ++attempt) {
    try {
      return await Browser.launch({ width: kPhone[0], height: kPhone[1], scale: kScale, mobile: true, log });
    } catch (e) {
      last = e;
      console.log(`chromium did not start (attempt ${attempt}): ${e.message}`);
    }
  }
  throw last;
}

// A content point as a page's CSS pixel, from where the game says content space lies in its canvas.
function toPage(s, o) {
  const w = s.window;
  return [((o.x - w.originX) * w.scale) / kScale, ((o.y - w.originY) * w.scale) / kScale];
}

// Every touchable object whole inside the canvas's safe part (clear of the insets); names those that are not.
function touchablesOutside(s) {
  const w = s.window;
  const left = w.originX + w.insets[0] / w.scale, right = w.originX + (w.width - w.insets[2]) / w.scale;
  const top = w.originY, bottom = w.originY + w.height / w.scale;
  const whole = (o) => o.x - o.width / 2 <= left + 0.5 && o.x + o.width / 2 >= right - 0.5;
  return s.objects
    // A group is where its children are; the title's credits tab is a circle's cap above the top by design.
    .filter((o) => o.touch && o.visible && o.alpha > 0 && o.width > 0 && !whole(o) && o.kind !== 'group' &&
                   o.kind !== 'circle')
    .filter((o) => o.x - o.width / 2 < left - 0.5 || o.x + o.width / 2 > right + 0.5 ||
                   o.y - o.height / 2 < top - 0.5 || o.y + o.height / 2 > bottom + 0.5)
    .map((o) => `${o.image || o.kind} at ${o.x}, ${o.y}`);
}

// The page's picture: written at full resolution, and its edges looked at for bands.
async function picture(b, name, width, height) {
  const file = path.join(args.out, `web-phone-${name}.png`);
  await b.screenshot(file);
  const png = readPng(fs.readFileSync(file));
  check(png.width === width && png.height === height, `${name}: the picture is ${png.width} x ${png.height} device pixels (${width} x ${height})`);
  const bands = bandsAtEdges(png);
  check(bands.length === 0, `${name}: no band along an edge${bands.length ? ` (${bands.join(', ')})` : ''}`);
}

async function tap(b, image, timeoutMs = 15000) {
  const o = await waitForImage(b, image, timeoutMs);
  const [x, y] = toPage(await state(b), o);
  await b.tap(x, y);
}

// The page turned to another shape; resolves once the game has drawn at its new size and had time to lay
// the screen out again.
async function turn(b, [w, h]) {
  await b.viewport(w, h, kScale, true);
  await b.waitFor(`(Module.velmiCommand('state').window || {}).width === ${w * kScale}`, 10000, `the game at ${w * kScale} pixels`);
  await sleep(1000);
  return state(b);
}

async function main() {
  fs.mkdirSync(args.out, { recursive: true });
  const site = await serveSite(args.site);
  let b;
  try {
    b = await launch();
    let insets = true;
    await b.send('Emulation.setSafeAreaInsetsOverride', { insets: { left: kInsetCss, right: kInsetCss } })
      .catch((e) => { insets = false; console.log(`  (no emulated insets in this Chromium: ${e.message})`); });
    await b.goto(`${site.address}/index.html?lang=en`);
    await waitForScreen(b, 'home', 120000);

    // 1. Sharp: the drawing buffer is the screen's own pixels, and the game knows them.
    const canvas = await b.eval('[Module.canvas.width, Module.canvas.height]');
    check(canvas[0] === 2400 && canvas[1] === 1080, `the canvas draws ${canvas.join(' x ')} pixels (2400 x 1080)`);
    let s = await state(b);
    check(s.window.width === 2400 && s.window.height === 1080, `the game lays out for ${s.window.width} x ${s.window.height} pixels`);
    if (insets) {
      check(Math.abs(s.window.insets[0] - kInsetCss * kScale) < 1 && Math.abs(s.window.insets[2] - kInsetCss * kScale) < 1,
        `the notch's insets reach the game: ${s.window.insets.join(', ')}`);
    }
    await waitForImage(b, 'image/home/home_play.png');
    s = await state(b);
    check(touchablesOutside(s).length === 0, `the title's buttons are clear of the insets (${touchablesOutside(s).join('; ')})`);
    await picture(b, 'home', 2400, 1080);

    // 2. A finger's taps at three device pixels: play, a name, confirm, play again to the profile's screen.
    await tap(b, 'image/home/home_play.png');
    await b.waitFor("document.activeElement && document.activeElement.id === 'velmi-text'", 10000, 'the name field');
    await b.type('Ada');
    await sleep(300);
    await tap(b, 'image/impostazioni/impostazioni_nick_conferma.png');
    await waitForScreen(b, 'home', 10000);
    await tap(b, 'image/home/home_play.png');
    await waitForScreen(b, 'myhome', 15000);
    check(true, 'taps at three device pixels reached the profile\'s screen');
    await sleep(3000); // the switch's last bubbles

    // 3. A menu in every shape: laid out again, filling the page, its buttons inside.
    for (const shape of kShapes) {
      const name = `myhome-${shape.join('x')}`;
      s = await turn(b, shape);
      check(s.screen === 'myhome', `${name}: still the profile's screen`);
      const outside = touchablesOutside(s);
      check(outside.length === 0, `${name}: every button inside (${outside.join('; ')})`);
      await picture(b, name, shape[0] * kScale, shape[1] * kScale);
    }

    // 4. A level under way in every shape: the same pieces, filling the page, its pause button answering.
    await b.waitFor('Module.velmiLate.arrived', 300000, 'the second package');
    await tap(b, 'image/navigazione/en/navigazione_giocaveloce.png');
    await waitForScreen(b, 'gioco', 15000);
    await sleep(3000);
    const pieceIds = (st) => new Set(st.objects.filter((o) => o.image.startsWith('image/oggetti/')).map((o) => o.id));
    for (const shape of [[640, 480], [640, 360], kPhone]) {
      const name = `gioco-${shape.join('x')}`;
      const before = pieceIds(await state(b));
      s = await turn(b, shape);
      const after = pieceIds(s);
      check(s.screen === 'gioco', `${name}: the level goes on`);
      // Built again, the level would have new objects all over; a piece or two may have burst meanwhile.
      const kept = [...before].filter((id) => after.has(id)).length;
      check(before.size > 0 && kept >= 0.9 * before.size, `${name}: the pieces that fell before are there (${kept} of ${before.size})`);
      const outside = touchablesOutside(s);
      check(outside.length === 0, `${name}: every button inside (${outside.join('; ')})`);
      await picture(b, name, shape[0] * kScale, shape[1] * kScale);
    }
    await tap(b, 'image/gioco/gioco_pausa.png');
    await sleep(800);
    s = await state(b);
    check(s.globals.inpausa === true && findImage(s, 'image/impostazioni/impostazioni_sfondopopup.png'), 'a tap on pause opens the pause pop-up');
    await picture(b, 'gioco-pausa', kPhone[0] * kScale, kPhone[1] * kScale);
    check(s.errors === 0, `no engine contract error (${s.errors})`);
  } finally {
    if (b) await b.close();
    site.close();
  }
  if (failed) {
    console.log(`device_pixels_test: ${failed} check(s) failed`);
    process.exit(1);
  }
  console.log('device_pixels_test: all checks passed');
}

main().catch((e) => {
  console.log(`device_pixels_test: ${e.stack || e}`);
  process.exit(1);
});
