// The browser version as a phone's browser runs it, in headless Chromium:
// 1. a phone (touch its only pointer) with the strict autoplay rule: no sound before the first tap, sound
//    after it, full screen and the landscape lock asked for on it, the card that asks to turn the phone while
//    it is held upright, the screen kept awake while a level runs and let go in the pause, and a second
//    finger that neither breaks nor starts a chain;
// 2. a desktop browser, where none of the phone's requests are made and no card shows, and a start that
//    fails (the code damaged) says so on the page;
// 3. the browser's storage missing, refusing to open, and refusing writes (full): the game starts and plays,
//    the player reads why progress is not kept, and a refused write is written once the storage takes it;
//    saves a start could not read are not written over by that visit;
// 4. offline: the site served from a sub-path, visited once in full, then the server gone: the game starts
//    and a level plays from the service worker's cache; and a new build on the server replaces the cache
//    whole at the next start.
// Screenshots go to --out.
//
// node tests/web/phone_test.js --site DIR --out DIR [--verbose]
'use strict';
const crypto = require('crypto');
const fs = require('fs');
const path = require('path');
const { Browser, sleep } = require('./browser.js');
const { serveSite } = require('./site_server.js');
const { commandLine } = require('./command_line.js');
const { state, findImage, waitForScreen, waitForImage } = require('./game_page.js');
const { settledChain } = require('./chains.js');

const args = commandLine('phone_test', {}, ['site', 'out']);
const log = args.log;

let failed = 0;
function check(ok, what) {
  console.log(`  ${ok ? 'ok' : 'FAILED'}: ${what}`);
  if (!ok) failed++;
  return ok;
}

// Chromium's start is retried a few times: a slow start on a busy machine is not the game's fault.
async function launch(options = {}) {
  let last;
  for (let attempt = 1; attempt <= 3; ++attempt) {
    try {
      return await Browser.launch({ width: 1190, height: 640, startMs: 30000, log, ...options });
    } catch (e) {
      last = e;
      console.log(`chromium did not start (attempt ${attempt}): ${e.message}`);
    }
  }
  throw last;
}

const kPlay = 'image/home/home_play.png';
const kConfirm = 'image/impostazioni/impostazioni_nick_conferma.png';
const kQuick = 'image/navigazione/en/navigazione_giocaveloce.png';

// What the player reads on the game's screen (the save notice among it).
const words = async (b) => (await state(b)).objects.filter((o) => o.kind === 'text' && o.visible).map((o) => o.text).join(' ');
const kNotKept = "Your progress cannot be kept in this browser";
const kNotSaved = "Your progress could not be saved in this browser's storage";

// From the title screen: a first profile named Ada, then the quick game, once the rest of the assets is here.
async function quickGame(b) {
  const play = await waitForImage(b, kPlay);
  await b.click(play.x, play.y);
  await b.waitFor("Module.velmiCommand('state').objects.some(o => o.kind === 'textfield')", 10000, 'the name field');
  await b.waitFor("document.activeElement && document.activeElement.id === 'velmi-text'", 5000, 'the keyboard field');
  await b.type('Ada');
  await sleep(300);
  const confirm = findImage(await state(b), kConfirm);
  if (confirm) await b.click(confirm.x, confirm.y);
  await b.waitFor("Module.velmiCommand('state').screen === 'home' && !Module.velmiCommand('state').objects.some(o => o.kind === 'textfield')",
    10000, 'the name entry to close');
  await toLevel(b);
}

async function toLevel(b) {
  const play = await waitForImage(b, kPlay);
  await b.click(play.x, play.y);
  await waitForScreen(b, 'myhome', 15000);
  const quick = await waitForImage(b, kQuick);
  await sleep(700);
  await b.click(quick.x, quick.y);
  await waitForScreen(b, 'gioco', 60000);
  await sleep(1500); // the curtain lifts
}

// 1. The phone.
async function phone() {
  console.log('a phone, with the strict autoplay rule');
  const site = await serveSite(args.site);
  const b = await launch({ autoplay: 'document-user-activation-required' });
  try {
    // Spies on what the page asks of the browser: full screen, the orientation lock, the wake lock.
    await b.initScript(`window.velmiAsked = { fullscreen: 0, lock: [], wake: 0, released: 0 };
      Element.prototype.requestFullscreen = function () { velmiAsked.fullscreen++; return Promise.resolve(); };
      if (screen.orientation) screen.orientation.lock = function (o) { velmiAsked.lock.push(o); return Promise.resolve(); };
      if (navigator.wakeLock) {
        const request = navigator.wakeLock.request.bind(navigator.wakeLock);
        navigator.wakeLock.request = function (type) {
          velmiAsked.wake++;
          return request(type).then((lock) => { lock.addEventListener('release', () => velmiAsked.released++); return lock; });
        };
      }`);
    await b.phone(1190, 640);
    await b.goto(`${site.address}/index.html?lang=en`);
    await waitForScreen(b, 'home');
    await waitForImage(b, kPlay);
    check(await b.eval('Module.velmiIsPhone()'), 'the page takes the emulated phone for a phone');
    const audio = "(Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : 'none')";
    const before = await b.eval(audio);
    check(before === 'suspended', `no sound before the first tap (the audio is ${before})`);
    const play = await waitForImage(b, kPlay);
    await b.tap(play.x, play.y);
    await b.waitFor(`${audio} === 'running'`, 5000, 'the sound to start').catch(() => {});
    const after = await b.eval(audio);
    check(after === 'running', `the first tap starts the sound (the audio is ${after})`);
    const asked = await b.eval('velmiAsked');
    check(asked.fullscreen === 1 && asked.lock.join() === 'landscape',
      `the first tap asks for full screen and the landscape lock (${JSON.stringify(asked)})`);
    await b.waitFor("Module.velmiCommand('state').objects.some(o => o.kind === 'textfield')", 10000, 'the name field');

    // Held upright: the card over the game, in the page's language; turned back, the game.
    const card = "getComputedStyle(document.getElementById('velmi-turn')).display";
    check(await b.eval(card) === 'none', 'no card while the phone is held in landscape');
    await b.phone(640, 1190);
    await sleep(500);
    check(await b.eval(card) === 'flex', 'held upright, the page shows the card');
    const said = await b.eval("document.getElementById('velmi-turn').textContent");
    check(said === 'Turn your phone on its side to play.', `the card asks in the page's language ("${said}")`);
    await b.screenshot(path.join(args.out, 'web-phone-upright.png'));
    await b.phone(1190, 640);
    await sleep(500);
    check(await b.eval(card) === 'none', 'turned back, the card goes');

    // The level: the screen kept awake while it runs, let go in the pause.
    const field = await b.eval("Module.velmiCommand('state').objects.find(o => o.kind === 'textfield')");
    if (field) await b.tap(field.x, field.y);
    await b.type('Ada');
    await sleep(300);
    const confirm = findImage(await state(b), kConfirm);
    if (confirm) await b.tap(confirm.x, confirm.y);
    await b.waitFor("!Module.velmiCommand('state').objects.some(o => o.kind === 'textfield')", 10000, 'the name entry to close');
    await toLevel(b);
    check(await b.eval('Module.velmiDevice.wanted') === true && (await state(b)).screenAwake === true,
      'a running level asks to keep the screen awake');
    await b.waitFor('Module.velmiDevice.lock !== null', 5000, 'the wake lock').catch(() => {});
    check(await b.eval('velmiAsked.wake') >= 1, 'the browser is asked for the wake lock');

    // A second finger: it neither breaks the chain the first one draws, nor starts one of its own.
    const chain = await settledChain(b);
    let score = (await state(b)).globals.punteggio;
    const [a, c1, c2] = chain;
    await b.touch('touchStart', [{ x: a.x, y: a.y, id: 1 }]);
    await sleep(40);
    await b.touch('touchMove', [{ x: c1.x, y: c1.y, id: 1 }]);
    await sleep(40);
    await b.touch('touchStart', [{ x: c1.x, y: c1.y, id: 1 }, { x: 300, y: 300, id: 2 }]);
    await sleep(40);
    await b.touch('touchMove', [{ x: c1.x, y: c1.y, id: 1 }, { x: 900, y: 500, id: 2 }]);
    await sleep(40);
    await b.touch('touchEnd', [{ x: 900, y: 500, id: 2 }]); // Chromium's protocol: the finger that lifts
    await sleep(40);
    await b.touch('touchMove', [{ x: c2.x, y: c2.y, id: 1 }]);
    await sleep(40);
    await b.touch('touchEnd', []);
    await sleep(500);
    let now = (await state(b)).globals.punteggio;
    check(now > score, `a second finger down and up again leaves the first finger's chain whole (${score} -> ${now})`);
    const other = await settledChain(b);
    score = now;
    await b.touch('touchStart', [{ x: 100, y: 120, id: 1 }]);
    await sleep(40);
    await b.touch('touchStart', [{ x: 100, y: 120, id: 1 }, { x: other[0].x, y: other[0].y, id: 2 }]);
    for (const p of other.slice(1)) {
      await sleep(40);
      await b.touch('touchMove', [{ x: 100, y: 120, id: 1 }, { x: p.x, y: p.y, id: 2 }]);
    }
    await sleep(40);
    const last = other[other.length - 1];
    await b.touch('touchEnd', [{ x: last.x, y: last.y, id: 2 }]);
    await sleep(40);
    await b.touch('touchEnd', []);
    await sleep(500);
    now = (await state(b)).globals.punteggio;
    check(now === score, `a second finger drawn over pieces makes no chain (${score} -> ${now})`);

    // The pause (a hidden tab) lets the screen dim.
    await b.eval(`Object.defineProperty(document, 'hidden', { configurable: true, get: () => true });
      document.dispatchEvent(new Event('visibilitychange')); 1`);
    const s = await state(b);
    check(s.globals.inpausa === true && s.screenAwake === false && (await b.eval('Module.velmiDevice.wanted')) === false,
      'the pause lets the screen dim');
    check((await state(b)).errors === 0, 'no engine contract error on the phone');
  } finally {
    await b.close();
    await site.close();
  }
}

// 2. A desktop browser: a fine pointer, so no card in a tall window and nothing asked on a click.
async function desktop() {
  console.log('a desktop browser');
  const site = await serveSite(args.site);
  const b = await launch({ width: 640, height: 900 });
  try {
    await b.initScript(`window.velmiAsked = { fullscreen: 0 };
      Element.prototype.requestFullscreen = function () { velmiAsked.fullscreen++; return Promise.resolve(); };`);
    // A start that fails is shown, not left black: code that is not code.
    site.replace('index.wasm', Buffer.from('not the game'));
    await b.goto(`${site.address}/index.html?lang=en`);
    await b.waitFor("document.getElementById('velmi-status').textContent.startsWith('The game could not start')", 30000,
      'the failed start to be told').catch(() => {});
    const told = await b.eval("[document.getElementById('velmi-status').textContent, document.getElementById('velmi-loading').hidden]");
    check(told[0].startsWith('The game could not start') && !told[1], `a start that fails says so on the page ("${told[0]}")`);
    await b.screenshot(path.join(args.out, 'web-start-failed.png'));
    site.replace('index.wasm', null);
    await b.goto(`${site.address}/index.html?lang=en`);
    await waitForScreen(b, 'home');
    check(!(await b.eval('Module.velmiIsPhone()')), 'a desktop browser is not taken for a phone');
    check(await b.eval("getComputedStyle(document.getElementById('velmi-turn')).display") === 'none',
      'a tall desktop window shows no card');
    const play = await waitForImage(b, kPlay);
    await b.click(play.x, play.y);
    await sleep(500);
    check(await b.eval('velmiAsked.fullscreen') === 0, 'a click on a desktop asks for no full screen');
  } finally {
    await b.close();
    await site.close();
  }
}

// 3. The storage's faults, each in a fresh browser: the game starts, plays and says why nothing is kept.
async function storage() {
  const faults = [
    { what: 'a browser without IndexedDB', said: kNotKept, script: "Object.defineProperty(window, 'indexedDB', { value: undefined });" },
    { what: 'IndexedDB that refuses to open', said: kNotKept, script: `IDBFactory.prototype.open = function () {
        const r = {};
        setTimeout(() => { r.error = new DOMException('refused', 'InvalidStateError');
          if (r.onerror) r.onerror({ preventDefault() {}, target: r }); }, 20);
        return r;
      };` },
    { what: 'IndexedDB that is full', said: kNotSaved, full: true, script: `window.velmiFull = true;
      const put = IDBObjectStore.prototype.put;
      IDBObjectStore.prototype.put = function () {
        if (window.velmiFull) throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
        return put.apply(this, arguments);
      };` },
  ];
  for (const f of faults) {
    console.log(f.what);
    const site = await serveSite(args.site);
    const b = await launch();
    try {
      await b.initScript(f.script);
      await b.goto(`${site.address}/index.html?lang=en`);
      await waitForScreen(b, 'home');
      const play = await waitForImage(b, kPlay);
      let text = '';
      for (let i = 0; i < 30 && !text.includes(f.said); ++i) {
        text = await words(b);
        await sleep(100);
      }
      check(text.includes(f.said), `${f.what}: the player reads "${f.said}…" (the screen says: ${text.slice(0, 160)})`);
      await b.screenshot(path.join(args.out, `web-storage-${f.full ? 'full' : f.script.includes('open') ? 'refused' : 'none'}.png`));
      await b.click(play.x, play.y);
      await b.waitFor("Module.velmiCommand('state').objects.some(o => o.kind === 'textfield')", 10000, 'the name field (play goes on)');
      check(true, `${f.what}: play goes on`);
      if (f.full) {
        // Room again: the refused write is tried again and reaches the storage.
        await b.eval('window.velmiFull = false; 1');
        await b.waitFor('!Module.velmiStorage.dirty && !Module.velmiStorage.busy && Module.velmiStorage.failures === 0',
          15000, 'the write to be tried again').catch(() => {});
        const stored = await b.eval(`new Promise((done) => {
          const r = indexedDB.open('/documents');
          r.onsuccess = () => { const q = r.result.transaction('FILE_DATA').objectStore('FILE_DATA').getAllKeys();
            q.onsuccess = () => done(q.result); q.onerror = () => done([]); };
          r.onerror = () => done([]);
        })`);
        check(stored.includes('/documents/open.txt'), `the refused write reaches the storage later (${stored.join(', ')})`);
      }
      if (f.script.includes("'indexedDB'")) {
        // Quitting, the page does not claim the progress is saved.
        await b.goto(`${site.address}/index.html?lang=en`);
        await waitForScreen(b, 'home');
        await waitForImage(b, kPlay);
        await b.key('Escape', 'Escape', 27);
        const yes = await waitForImage(b, 'image/uscita/uscita_tasti0001.png', 10000);
        await b.click(yes.x, yes.y);
        await b.waitFor("!document.getElementById('velmi-ended').hidden", 10000, 'the page that says the game ended');
        const ended = await b.eval("document.querySelector('#velmi-ended p').textContent");
        check(ended === 'The game has ended. This browser could not keep your progress.',
          `${f.what}: the end page does not say the progress is saved ("${ended}")`);
      }
      const exceptions = b.console.filter((line) => line.startsWith('exception:') || line.includes('syncfs operations in flight'));
      check(exceptions.length === 0, `${f.what}: no exception, no two writes at once (${exceptions.join('; ')})`);
    } finally {
      await b.close();
      await site.close();
    }
  }
}

// 3b. Saves of an earlier visit that a start could not read (the storage refused it then, and answers later)
// are never written over by that visit's own.
async function storageKept() {
  console.log('saves a refused start could not read');
  const site = await serveSite(args.site);
  const b = await launch();
  try {
    const page = `${site.address}/index.html?lang=en`;
    await b.goto(page);
    await waitForScreen(b, 'home');
    await quickGame(b);
    await b.waitFor('!Module.velmiStorage.dirty && !Module.velmiStorage.busy', 5000, 'the saves');
    // The next start finds the storage refusing its first opening only.
    const refusing = await b.initScript(`const open = IDBFactory.prototype.open; let first = true;
      IDBFactory.prototype.open = function () {
        if (!first) return open.apply(this, arguments);
        first = false;
        throw new DOMException('refused', 'InvalidStateError');
      };`);
    await b.goto(page);
    await waitForScreen(b, 'home');
    const s = await state(b);
    check(s.globals.nome === '', `a start that cannot read the storage starts without its profile (${JSON.stringify(s.globals.nome)})`);
    // Play that changes the files: the storage, answering now, still holds Ada's saves, so it is left alone.
    const play = await waitForImage(b, kPlay);
    await b.click(play.x, play.y);
    await b.waitFor("Module.velmiCommand('state').objects.some(o => o.kind === 'textfield')", 10000, 'the name field');
    await b.type('Bob');
    await sleep(300);
    const confirm = findImage(await state(b), kConfirm);
    if (confirm) await b.click(confirm.x, confirm.y);
    await b.waitFor('Module.velmiStorage.given', 10000, 'the storage to be left alone').catch(() => {});
    check(await b.eval('Module.velmiStorage.given'), 'the visit that could not read the storage does not write to it');
    await b.removeInitScript(refusing);
    await b.goto(page);
    await waitForScreen(b, 'home');
    check((await state(b)).globals.nome === 'Ada', 'the next start finds the saves of before, whole');
  } finally {
    await b.close();
    await site.close();
  }
}

// 4. Offline, from a sub-path; then a new build.
async function offline() {
  console.log('offline, from a sub-path');
  const prefix = '/games/velmi/';
  let site = await serveSite(args.site, { prefix });
  const port = site.port;
  const page = `${site.address}/index.html?lang=en`;
  const b = await launch();
  try {
    await b.goto(page);
    await waitForScreen(b, 'home');
    await quickGame(b);
    await b.waitFor(`navigator.serviceWorker.getRegistration().then((r) => !!(r && r.active && r.active.state === 'activated'))`,
      60000, 'the service worker to keep the game');
    await b.waitFor('!Module.velmiStorage.dirty && !Module.velmiStorage.busy', 5000, 'the saves');
    // Chromium's own word on the manifest and on whether the page can be installed.
    const manifest = await b.send('Page.getAppManifest');
    check(manifest.errors.length === 0 && /"orientation": "landscape"/.test(manifest.data),
      `the manifest reads without errors (${JSON.stringify(manifest.errors)})`);
    const { installabilityErrors } = await b.send('Page.getInstallabilityErrors');
    check(installabilityErrors.length === 0, `the game can be installed (${JSON.stringify(installabilityErrors)})`);
    await site.close();

    await b.goto(page);
    await waitForScreen(b, 'home', 30000);
    check((await state(b)).globals.nome === 'Ada', 'offline, the game starts with its profile');
    await toLevel(b);
    const chain = await settledChain(b);
    const before = (await state(b)).globals.punteggio;
    await b.touchDrag(chain.map((p) => [p.x, p.y]));
    await sleep(500);
    const after = (await state(b)).globals.punteggio;
    check(after > before, `offline, a level plays (${before} -> ${after})`);
    check((await state(b)).errors === 0, 'offline, no picture is missing');
    await b.screenshot(path.join(args.out, 'web-offline-level.png'));

    // A new build on the server: its worker waits while this page is open, and the next start is all of it.
    console.log('a new build');
    site = await serveSite(args.site, { prefix, port });
    const html = Buffer.from(fs.readFileSync(path.join(args.site, 'index.html'), 'utf8')
      .replace('</body>', '<!-- the next build -->\n</body>'));
    const digest = crypto.createHash('sha256').update(html).digest('hex');
    let worker = fs.readFileSync(path.join(args.site, 'sw.js'), 'utf8');
    worker = worker.replace(/var kStamp = '[0-9a-f]+';/, "var kStamp = 'nextbuild';")
      .replace(/\{ name: 'index\.html', size: \d+, sha256: '[0-9a-f]+' \}/, `{ name: 'index.html', size: ${html.length}, sha256: '${digest}' }`);
    site.replace('index.html', html);
    site.replace('sw.js', Buffer.from(worker));
    await b.goto(page);
    await waitForScreen(b, 'home', 30000);
    check(!(await b.eval("document.documentElement.outerHTML.includes('the next build')")),
      'the start that finds the new build still plays the old one whole');
    await b.eval('navigator.serviceWorker.getRegistration().then((r) => r.update()).then(() => 1)');
    await b.waitFor('navigator.serviceWorker.getRegistration().then((r) => !!r.waiting)', 60000, 'the new build to be kept');
    await b.goto(page);
    await b.waitFor("document.documentElement.outerHTML.includes('the next build')", 30000, 'the new build').catch(() => {});
    await waitForScreen(b, 'home', 30000);
    check(await b.eval("document.documentElement.outerHTML.includes('the next build')"), 'the next start is the new build');
    const caches = await b.eval('caches.keys()');
    check(caches.length === 1 && caches[0].endsWith(' nextbuild'), `only the new build's cache is left (${caches.join(', ')})`);
    check((await state(b)).globals.nome === 'Ada', 'the new build finds the profile');
  } finally {
    await b.close();
    await site.close();
  }
}

async function main() {
  fs.mkdirSync(args.out, { recursive: true });
  const only = args.only ? args.only.split(',') : ['phone', 'desktop', 'storage', 'storageKept', 'offline'];
  const parts = { phone, desktop, storage, storageKept, offline };
  for (const name of only) await parts[name]();
}

main().then(
  () => {
    console.log(failed ? `phone: ${failed} check(s) failed` : 'phone: all checks passed');
    process.exit(failed ? 1 : 0);
  },
  (e) => {
    console.log(`phone: ${e.stack || e}`);
    process.exit(1);
  },
);
