// How long the page takes to its first picture: headless Chromium with a fresh profile (a cold cache) each
// run, the page served on 127.0.0.1, the time from the navigation to the end of the game's first frame;
// with the second package of assets, also when it had all arrived. Prints the runs and their medians as JSON.
// `--network 4g` has Chromium pace the page as a phone's 4G link would (9 Mbit/s down, 1.5 up, 170 ms
// round trip: DevTools' own "Fast 4G"), on top of whatever the server does.
//
// node tests/web/first_picture.js --site DIR [--runs 5] [--bytes-per-second N] [--network 4g] [--verbose]
'use strict';
const { Browser, sleep } = require('./browser.js');
const { serveSite } = require('./site_server.js');
const { commandLine } = require('./command_line.js');

const args = commandLine('first_picture', { runs: '5', 'bytes-per-second': '0', network: 'local' }, ['site']);
const log = args.log;

// Bytes a second and milliseconds, as the DevTools protocol takes them.
const networks = {
  local: null,
  '4g': { offline: false, latency: 170, downloadThroughput: 9e6 / 8, uploadThroughput: 1.5e6 / 8 },
};
if (!(args.network in networks)) {
  console.error(`first_picture: --network is one of ${Object.keys(networks).join(', ')}`);
  process.exit(2);
}

// Put in the page before its own scripts: the first end of a main-loop frame is noted on the page.
const watch = `(() => {
  let module;
  Object.defineProperty(window, 'Module', { configurable: true, get: () => module, set: (m) => {
    module = m;
    if (m && !m.velmiWatched) {
      m.velmiWatched = true;
      m.postMainLoop = () => { if (!window.velmiFirstFrame) window.velmiFirstFrame = performance.now(); };
    }
  } });
})();`;

const median = (list) => {
  const s = list.filter((v) => v !== null).sort((a, b) => a - b);
  return s.length ? s[s.length >> 1] : null;
};

async function main() {
  const site = await serveSite(args.site, { bytesPerSecond: Number(args['bytes-per-second']) });
  const runs = [];
  try {
    for (let run = 0; run < Number(args.runs); ++run) {
      const b = await Browser.launch({ log });
      try {
        await b.send('Page.addScriptToEvaluateOnNewDocument', { source: watch });
        if (networks[args.network]) {
          await b.send('Network.enable');
          await b.send('Network.emulateNetworkConditions', networks[args.network]);
        }
        await b.goto(`${site.address}/index.html`);
        await b.waitFor('window.velmiFirstFrame', 120000, 'the first frame');
        const late = await b.eval('!!(window.Module && Module.velmiLate)');
        if (late) await b.waitFor('Module.velmiLate.arrived', 300000, 'the second package');
        await sleep(200);
        runs.push(await b.eval(`({ firstPictureMs: Math.round(window.velmiFirstFrame),
          restArrivedMs: Module.velmiLate ? Math.round(Module.velmiLate.arrivedAt) : null })`));
        log(JSON.stringify(runs[runs.length - 1]));
      } finally {
        await b.close();
      }
    }
  } finally {
    site.close();
  }
  console.log(JSON.stringify({ runs, firstPictureMs: median(runs.map((r) => r.firstPictureMs)),
                               restArrivedMs: median(runs.map((r) => r.restArrivedMs)) }, null, 2));
}

main().catch((e) => {
  console.log(`first_picture: ${e.stack || e}`);
  process.exit(1);
});
