// A full container in the browser, for bench/table: headless Chromium on the page served from 127.0.0.1
// goes from the title screen through a first profile into a quick game, lets the pieces fall for a few
// seconds and takes the frame figures there, as the browser test does. Prints them as JSON. `--size` is the
// page's size in CSS pixels and `--scale` its device pixels a CSS pixel (3 and 800x360: a 20:9 phone drawing
// 2400 x 1080 pixels, touched with a finger).
//
// node tests/web/full_container.js --site DIR [--size 1190x640] [--scale 1] [--fill-ms 4000] [--measure-ms 3000]
//   [--screenshot FILE] [--verbose]
'use strict';
const { Browser, sleep } = require('./browser.js');
const { serveSite } = require('./site_server.js');
const { commandLine } = require('./command_line.js');
const { frameFigures } = require('./frame_figures.js');
const { state, findImage, waitForScreen, waitForImage } = require('./game_page.js');

const args = commandLine('full_container', { size: '1190x640', scale: '1', 'fill-ms': '4000', 'measure-ms': '3000' }, ['site']);
const log = args.log;
const [width, height] = args.size.split('x').map(Number);
const scale = Number(args.scale);

async function main() {
  const site = await serveSite(args.site);
  let b;
  try {
    b = await Browser.launch({ width, height, scale, mobile: scale > 1, log });
    // A content point as a page's CSS pixel, where the game says content space lies in its canvas; a phone
    // is touched, a desktop clicked.
    const press = async (o) => {
      const w = (await state(b)).window;
      const x = ((o.x - w.originX) * w.scale) / scale, y = ((o.y - w.originY) * w.scale) / scale;
      if (scale > 1) await b.tap(x, y);
      else await b.click(x, y);
    };
    await b.goto(`${site.address}/index.html?lang=tr`);
    await waitForScreen(b, 'home', 120000);
    // The first play asks for a profile's name; then play again leads to the profile's screen.
    const play = await waitForImage(b, 'image/home/home_play.png');
    await press(play);
    await b.waitFor("document.activeElement && document.activeElement.id === 'velmi-text'", 10000, 'the name field');
    await b.type('Bench');
    await sleep(300);
    const confirm = findImage(await state(b), 'image/impostazioni/impostazioni_nick_conferma.png');
    if (!confirm) throw new Error('no confirm button on the name entry');
    await press(confirm);
    await waitForScreen(b, 'home', 10000);
    const again = await waitForImage(b, 'image/home/home_play.png');
    await press(again);
    await waitForScreen(b, 'myhome', 15000);
    await b.waitFor('Module.velmiLate.arrived', 300000, 'the second package');
    const quick = await waitForImage(b, 'image/navigazione/tr/navigazione_giocaveloce.png');
    await sleep(700); // the curtain lifts
    await press(quick);
    await waitForScreen(b, 'gioco', 15000);
    await sleep(Number(args['fill-ms']));
    const figures = await frameFigures(b, Number(args['measure-ms']));
    if (args.screenshot) await b.screenshot(args.screenshot);
    const s = await state(b);
    if (s.screen !== 'gioco') throw new Error(`the level ended while measuring (the screen is ${s.screen})`);
    console.log(JSON.stringify({ ...figures, canvasPixels: await b.eval('Module.canvas.width * Module.canvas.height') }));
  } finally {
    if (b) await b.close();
    site.close();
  }
}

main().catch((e) => {
  console.log(`full_container: ${e.stack || e}`);
  process.exit(1);
});
