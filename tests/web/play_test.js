// The browser version played in headless Chromium, the way a player on a phone or a desktop would: the
// title screen before the second package of assets has arrived, a first profile with a Turkish name typed
// through the page's keyboard field, a level that waits for that package, a reload that finds the profile
// in the browser's storage, a pack downloaded from the content server on another port (cross-origin), and
// a start with both servers gone, from the page's service worker.
// Input goes in as the browser's own mouse, touch and key events; the game's state is read through the
// automation interface the page forwards. Screenshots of each step go to --out.
//
// node tests/web/play_test.js --site DIR --content DIR --server PROGRAM --out DIR [--verbose]
'use strict';
const { spawn } = require('child_process');
const fs = require('fs');
const path = require('path');
const { Browser, sleep } = require('./browser.js');
const { serveSite } = require('./site_server.js');
const { commandLine } = require('./command_line.js');
const { frameFigures } = require('./frame_figures.js');
const { state, findImage, waitForScreen, waitForImage } = require('./game_page.js');
const { settledChain } = require('./chains.js');

const args = commandLine('play_test', {}, ['site', 'content', 'server', 'out']);
const log = args.log;

// The content server on a folder (the packs), on a free port; resolves with its address once it listens.
function serve(root) {
  return new Promise((resolve, reject) => {
    const child = spawn(args.server, ['--root', root, '--port', '0', '--host', '127.0.0.1'], { stdio: ['ignore', 'pipe', 'pipe'] });
    let out = '';
    const timer = setTimeout(() => reject(new Error(`the server on ${root} did not start: ${out}`)), 10000);
    child.stdout.on('data', (d) => {
      out += d;
      const m = /http:\/\/127\.0\.0\.1:\d+/.exec(out);
      if (m) {
        clearTimeout(timer);
        resolve({ child, address: m[0] });
      }
    });
    child.stderr.on('data', (d) => (out += d));
    child.on('exit', () => reject(new Error(`the server on ${root} ended: ${out}`)));
  });
}

const results = [];
let failed = 0;
function check(ok, what) {
  if (!ok) {
    failed++;
    console.log(`  FAILED: ${what}`);
  }
  return ok;
}

// Chromium's start is retried a few times, each within a bound: a slow or failed start on a busy machine
// is not the game's fault. Anything after the start counts.
async function launch() {
  let last;
  for (let attempt = 1; attempt <= 3; ++attempt) {
    try {
      return await Browser.launch({ width: 1190, height: 640, startMs: 30000, log });
    } catch (e) {
      last = e;
      console.log(`chromium did not start (attempt ${attempt}): ${e.message}`);
    }
  }
  throw last;
}

const hasField = (s) => s.objects.some((o) => o.kind === 'textfield');

const kPlay = 'image/home/home_play.png';
const kConfirm = 'image/impostazioni/impostazioni_nick_conferma.png';

// Draws one chain with `drag` (mouse or finger) and checks the score grew by what a chain scores: five
// points a piece, one more five each piece further along, times the multiplier of 3.
async function playChain(b, drag, what) {
  const chain = await settledChain(b);
  const before = (await state(b)).globals.punteggio;
  await drag(chain.map((p) => [p.x, p.y]));
  await sleep(500);
  const after = (await state(b)).globals.punteggio;
  const gained = after - before;
  const possible = [];
  for (let n = 3; n <= chain.length; ++n) possible.push(Math.ceil(5 * n * (n + 1) / 2 * 3));
  check(possible.includes(gained), `a ${what} chain of up to ${chain.length} scores one of ${possible} (it scored ${gained})`);
}

async function main() {
  fs.mkdirSync(args.out, { recursive: true });
  // The page's folder: its second package of assets is held back until the quick game below asks for it.
  const site = await serveSite(args.site);
  const releaseRest = site.holdBack('index.late.data');
  const packs = await serve(args.content);
  const page = `${site.address}/index.html?lang=tr&content=${encodeURIComponent(packs.address)}`;
  let b;
  try {
    b = await launch();
    const figures = {};

    // 1. The title screen: the loading bar, then the game's first picture.
    console.log('title screen');
    const started = Date.now();
    await b.goto(page);
    await b.waitFor("document.getElementById('velmi-loading').hidden", 30000, 'the end of the loading');
    figures.firstPictureMs = Date.now() - started;
    await waitForScreen(b, 'home');
    const play = await waitForImage(b, kPlay);
    await b.screenshot(path.join(args.out, 'web-1-title.png'));
    check((await state(b)).errors === 0, 'no engine contract error on the title screen');
    check(await b.eval('Module.velmiLate.arrived === false'), 'the title screen shows before the second package of assets');

    // 2. A first profile: play opens the name entry, the page's field takes the keyboard, the name is typed.
    console.log('first profile with a Turkish name');
    await b.click(play.x, play.y);
    await b.waitFor("Module.velmiCommand('state').objects.some(o => o.kind === 'textfield')", 10000, 'the name field');
    await b.waitFor("document.activeElement && document.activeElement.id === 'velmi-text'", 5000, 'the keyboard field to take the focus');
    await b.type('Çağrı');
    await sleep(300);
    let s = await state(b);
    const field = s.objects.find((o) => o.kind === 'textfield');
    check(field && field.text === 'Çağrı', `the field shows the typed name (it shows ${field && JSON.stringify(field.text)})`);
    await b.screenshot(path.join(args.out, 'web-2-name.png'));
    const confirm = findImage(s, kConfirm);
    if (check(confirm, 'the confirm button is there')) await b.click(confirm.x, confirm.y);
    await b.waitFor("!Module.velmiCommand('state').objects.some(o => o.kind === 'textfield')", 10000, 'the name entry to close');
    s = await state(b);
    check(s.globals.nome === 'Çağrı', `the profile is named Çağrı (it is ${JSON.stringify(s.globals.nome)})`);
    // Written to the browser's storage at once: the page may be closed right after.
    await b.waitFor("!Module.velmiStorage.dirty && !Module.velmiStorage.busy", 5000, 'the save to reach the browser storage');

    // 3. A quick game: one chain drawn with the mouse, one with a finger.
    console.log('quick game');
    await b.waitFor("Module.velmiCommand('state').screen === 'home'", 10000, 'the title screen again');
    const play2 = await waitForImage(b, kPlay);
    await b.click(play2.x, play2.y);
    await waitForScreen(b, 'myhome', 15000);
    const quick = await waitForImage(b, 'image/navigazione/tr/navigazione_giocaveloce.png');
    await sleep(700); // the curtain lifts
    // A level needs the second package, still held back: the game waits on the profile's screen with the
    // page's loading over it, and goes into the level once the package has arrived whole.
    await b.click(quick.x, quick.y);
    await sleep(2500);
    s = await state(b);
    check(s.screen === 'myhome', `a level asked for before the rest has arrived waits for it (the screen is ${s.screen})`);
    check(await b.eval("!document.getElementById('velmi-loading').hidden"), 'the page shows the loading of the rest meanwhile');
    const said = await b.eval("document.getElementById('velmi-status').textContent");
    check(said === 'Oyunun geri kalanı yükleniyor…', `the page says so in the game's language (it says "${said}")`);
    await b.screenshot(path.join(args.out, 'web-3-waiting-for-the-rest.png'));
    // Its first answer is a server error: the page tries again and the game goes on with what came then.
    site.failNext('index.late.data');
    releaseRest();
    await b.waitFor('Module.velmiLate.arrived', 30000, 'the second package');
    check(await b.eval('Module.velmiLate.failures') === 1, 'a failed download of the rest is tried again');
    await waitForScreen(b, 'gioco', 15000);
    check(await b.eval("document.getElementById('velmi-loading').hidden"), 'the loading is gone once the rest is here');
    check((await state(b)).errors === 0, 'no picture of the level read as missing');
    await playChain(b, (points) => b.drag(points), 'mouse');
    await b.screenshot(path.join(args.out, 'web-3-mouse-chain.png'));
    await playChain(b, (points) => b.touchDrag(points), 'touch');
    await b.screenshot(path.join(args.out, 'web-4-touch-chain.png'));
    // Figures of a full container.
    Object.assign(figures, await frameFigures(b));

    // A hidden tab suspends the game as minimising does, at once: the level pauses behind its pop-up.
    const setHidden = (hidden) => b.eval(`Object.defineProperty(document, 'hidden', { configurable: true, get: () => ${hidden} });
      document.dispatchEvent(new Event('visibilitychange')); 1`);
    await setHidden(true);
    s = await state(b);
    check(s.globals.inpausa === true, 'a hidden tab pauses the level');
    await setHidden(false);
    await sleep(500);
    await b.screenshot(path.join(args.out, 'web-4-hidden-tab-paused.png'));

    // 4. A reload finds the profile.
    console.log('reload');
    await b.goto(page);
    await waitForScreen(b, 'home');
    s = await state(b);
    check(s.globals.nome === 'Çağrı', `after a reload the profile is still Çağrı (it is ${JSON.stringify(s.globals.nome)})`);
    check(s.globals.blocco && s.globals.blocco[0].stato === 3, 'after a reload the first slot is the active profile');
    await waitForImage(b, kPlay);
    await b.screenshot(path.join(args.out, 'web-5-reload.png'));

    // 5. World 1's video pack, from the content server on another port: the world map checks the server is
    // online, downloads the pack with the browser's fetch (read cross-origin only with the server's leave),
    // unpacks both videos into the saved files and opens the level map.
    console.log('world pack download');
    const play3 = await waitForImage(b, kPlay);
    await b.click(play3.x, play3.y);
    await waitForScreen(b, 'myhome', 15000);
    const story = await waitForImage(b, 'image/navigazione/tr/navigazione_storia.png');
    await sleep(700);
    await b.click(story.x, story.y);
    await waitForScreen(b, 'mondi', 15000);
    await sleep(1500);
    await b.click(595, 280); // world 1, in the middle of the strip
    await waitForScreen(b, 'livelli', 60000);
    s = await state(b);
    check(s.globals.online === true, 'the content server was found online');
    const videos = await b.eval(`['video1.mp4', 'video1_small.mp4'].map((f) => {
      try { return FS.stat('/documents/' + f).size; } catch (e) { return 0; } })`);
    check(videos.every((size) => size > 1000), `both videos of the pack are saved (${videos} bytes)`);
    await sleep(1500); // the curtain lifts
    await b.screenshot(path.join(args.out, 'web-6-level-map.png'));

    // 6. The level map's first level, after its story dialogue, played to 1000 points: the clip of the pack
    // just saved plays over the game in the page's video element.
    console.log('the 1000-point clip');
    s = await state(b);
    const parents = new Map(s.objects.map((o) => [o.id, o]));
    // A level's picture lies in the group that pulses, inside the icon's group that takes the touch.
    const touchable = (o) => {
      for (let p = parents.get(o.parent), up = 0; p && up < 3; p = parents.get(p.parent), ++up)
        if (p.touch) return true;
      return false;
    };
    const first = s.objects.filter((o) => o.image.startsWith('image/livelli/livelli_') &&
      !/stella|titolo|sentiero|prossimo/.test(o.image) && touchable(o)).sort((p, q) => p.x - q.x)[0];
    if (check(first, 'the first level is open')) await b.click(first.x, first.y);
    for (let i = 0; i < 80 && (await state(b)).screen !== 'gioco'; ++i) {
      await b.click(595, 560); // on through the dialogue
      await sleep(700);
    }
    await waitForScreen(b, 'gioco', 15000);
    for (let i = 0; i < 40 && (await state(b)).globals.punteggio < 1000; ++i)
      await playChain(b, (points) => b.touchDrag(points), 'touch');
    await sleep(1000);
    const clip = await b.eval(`(() => { const v = document.querySelector('.velmi-video');
      return v ? { time: v.currentTime, paused: v.paused, width: v.videoWidth, muted: v.muted } : null; })()`);
    check(clip && clip.time > 0 && !clip.paused && clip.width > 0, `the clip plays in the page (${JSON.stringify(clip)})`);
    await b.screenshot(path.join(args.out, 'web-7-clip.png'));
    await b.key('Escape', 'Escape', 27); // the back key ends it
    await sleep(500);
    check(!(await b.eval("!!document.querySelector('.velmi-video')")), 'the back key ends the clip');

    // 7. Quitting: the back key's pop-up, "yes", and the page says the game ended and can start it again.
    console.log('quit');
    await b.goto(page);
    await waitForScreen(b, 'home');
    await waitForImage(b, kPlay);
    await b.key('Escape', 'Escape', 27);
    const yes = await waitForImage(b, 'image/uscita/uscita_tasti0001.png', 10000);
    await b.click(yes.x, yes.y);
    await b.waitFor("!document.getElementById('velmi-ended').hidden", 10000, 'the page that says the game ended');
    await b.screenshot(path.join(args.out, 'web-8-ended.png'));
    const again = await b.eval("document.querySelector('#velmi-ended button').textContent");
    check(again === 'Yeniden oyna', `the page offers to play again in the game's language (it says "${again}")`);

    // 8. Offline: with both servers gone the page starts from its service worker's cache, and the pack's
    // videos, kept in the browser's storage, still play.
    console.log('offline');
    await b.waitFor(`navigator.serviceWorker.getRegistration().then((r) => !!(r && r.active && r.active.state === 'activated'))`,
      60000, 'the service worker to keep the game');
    await site.close();
    packs.child.kill();
    await b.goto(page);
    await waitForScreen(b, 'home');
    const kept = await b.eval(`(() => { try { return FS.stat('/documents/video1_small.mp4').size; } catch (e) { return 0; } })()`);
    check(kept > 1000, `offline, the pack's videos are still saved (${kept} bytes)`);
    await b.eval("Module.velmiVideo.play(9999, '/documents/video1_small.mp4'); 1");
    await b.waitFor("(() => { const v = document.querySelector('.velmi-video'); return v && v.currentTime > 0; })()", 10000,
      'the saved clip to play offline').catch(() => {});
    const offlineClip = await b.eval("(() => { const v = document.querySelector('.velmi-video'); return v ? v.currentTime : 0; })()");
    check(offlineClip > 0, `offline, a saved clip plays (at ${offlineClip} s)`);
    await b.eval('Module.velmiVideo.stop(9999); 1');

    check((await state(b)).errors === 0, 'no engine contract error at the end');
    const exceptions = b.console.filter((line) => line.startsWith('exception:'));
    check(exceptions.length === 0, `no exception in the page (${exceptions.join('; ')})`);
    fs.writeFileSync(path.join(args.out, 'web-figures.json'), JSON.stringify(figures, null, 2) + '\n');
    console.log(`figures: ${JSON.stringify(figures)}`);
  } catch (e) {
    if (b) await b.screenshot(path.join(args.out, 'web-failure.png')).catch(() => {});
    throw e;
  } finally {
    if (b) await b.close();
    releaseRest();
    await site.close();
    packs.child.kill();
  }
}

main().then(
  () => {
    console.log(failed ? `web: ${failed} check(s) failed` : 'web: all checks passed');
    process.exit(failed ? 1 : 0);
  },
  (e) => {
    console.log(`web: ${e.stack || e}`);
    process.exit(1);
  },
);
