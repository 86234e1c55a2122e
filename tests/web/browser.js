// A headless Chromium driven over its DevTools protocol, through the pipe Chromium offers for it (no port,
// no WebSocket library): open a page, run script in it, wait for a condition, tap, drag, type, screenshot.
'use strict';
const { spawn } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

class Browser {
  // Starts Chromium with a fresh profile; rejects if it does not answer within `startMs`. `scale` is the
  // device pixels a CSS pixel, `mobile` a phone's viewport with touch. `autoplay` is Chromium's autoplay
  // policy: by default sound plays without a tap; phones wait for one ('document-user-activation-required').
  static async launch({ width = 1190, height = 640, scale = 1, mobile = false, startMs = 30000, log = () => {},
                        autoplay = 'no-user-gesture-required' } = {}) {
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'velmi-chromium-'));
    const args = [
      '--headless=new', '--remote-debugging-pipe', `--user-data-dir=${profile}`,
      `--window-size=${width},${height}`, '--no-first-run', '--no-default-browser-check',
      '--disable-gpu', '--use-gl=angle', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
      `--autoplay-policy=${autoplay}`, '--disable-background-timer-throttling',
      '--disable-renderer-backgrounding', '--disable-dev-shm-usage', '--mute-audio', 'about:blank',
    ];
    // Chromium's sandbox cannot start as root; as any other user it stays on.
    if (process.getuid && process.getuid() === 0) args.unshift('--no-sandbox');
    const child = spawn('chromium', args, { stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe'] });
    const b = new Browser(child, profile, log);
    child.stderr.on('data', (d) => log(`chromium: ${d}`.trimEnd()));
    const timer = setTimeout(() => b.close(), startMs);
    try {
      const { targetInfos } = await b.send('Target.getTargets');
      const page = targetInfos.find((t) => t.type === 'page');
      const { sessionId } = await b.send('Target.attachToTarget', { targetId: page.targetId, flatten: true });
      b.session = sessionId;
      await b.send('Page.enable');
      await b.send('Runtime.enable');
      await b.viewport(width, height, scale, mobile);
      if (mobile) await b.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 1 });
    } finally {
      clearTimeout(timer);
    }
    return b;
  }

  constructor(child, profile, log) {
    this.child = child;
    this.profile = profile;
    this.log = log;
    this.nextId = 1;
    this.waiting = new Map();
    this.listeners = [];
    this.console = [];
    this.closed = false;
    let buffer = Buffer.alloc(0);
    child.stdio[4].on('data', (chunk) => {
      buffer = Buffer.concat([buffer, chunk]);
      let end;
      while ((end = buffer.indexOf(0)) >= 0) {
        const message = JSON.parse(buffer.subarray(0, end).toString('utf8'));
        buffer = buffer.subarray(end + 1);
        this.receive(message);
      }
    });
    const gone = () => {
      this.closed = true;
      for (const { reject } of this.waiting.values()) reject(new Error('chromium went away'));
      this.waiting.clear();
    };
    child.on('exit', gone);
    child.stdio[3].on('error', gone);
  }

  receive(message) {
    if (message.id && this.waiting.has(message.id)) {
      const { resolve, reject, method } = this.waiting.get(message.id);
      this.waiting.delete(message.id);
      if (message.error) reject(new Error(`${method}: ${message.error.message}`));
      else resolve(message.result);
      return;
    }
    if (message.method === 'Runtime.consoleAPICalled') {
      const text = message.params.args.map((a) => a.value ?? a.description ?? '').join(' ');
      this.console.push(text);
      this.log(`page: ${text}`);
    } else if (message.method === 'Runtime.exceptionThrown') {
      const text = message.params.exceptionDetails.exception?.description ?? message.params.exceptionDetails.text;
      this.console.push(`exception: ${text}`);
      this.log(`page exception: ${text}`);
    }
    for (const l of this.listeners) l(message);
  }

  send(method, params = {}, timeoutMs = 60000) {
    if (this.closed) return Promise.reject(new Error('chromium went away'));
    const id = this.nextId++;
    const message = { id, method, params };
    if (this.session && !method.startsWith('Target.')) message.sessionId = this.session;
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => {
        this.waiting.delete(id);
        reject(new Error(`${method}: no answer in ${timeoutMs} ms`));
      }, timeoutMs);
      this.waiting.set(id, {
        method,
        resolve: (r) => { clearTimeout(timer); resolve(r); },
        reject: (e) => { clearTimeout(timer); reject(e); },
      });
      this.child.stdio[3].write(JSON.stringify(message) + '\0');
    });
  }

  // Script run in every page before its own (a browser without storage, a spy on a browser call), until
  // removed with what this answers.
  async initScript(source) {
    return (await this.send('Page.addScriptToEvaluateOnNewDocument', { source })).identifier;
  }
  async removeInitScript(identifier) {
    await this.send('Page.removeScriptToEvaluateOnNewDocument', { identifier });
  }

  // A phone held in landscape or upright: a mobile viewport whose only pointer is touch.
  async phone(width, height) {
    await this.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
    await this.send('Emulation.setDeviceMetricsOverride', {
      width, height, deviceScaleFactor: 2, mobile: true,
      screenOrientation: width > height ? { type: 'landscapePrimary', angle: 90 } : { type: 'portraitPrimary', angle: 0 },
    });
  }

  // The page's viewport in CSS pixels and its device pixels a CSS pixel: a window resized, a phone turned.
  async viewport(width, height, scale = 1, mobile = false) {
    await this.send('Emulation.setDeviceMetricsOverride', { width, height, deviceScaleFactor: scale, mobile });
  }

  async goto(url) {
    const loaded = new Promise((resolve) => {
      const l = (m) => {
        if (m.method === 'Page.loadEventFired') {
          this.listeners = this.listeners.filter((x) => x !== l);
          resolve();
        }
      };
      this.listeners.push(l);
    });
    await this.send('Page.navigate', { url });
    await loaded;
  }

  // The value of a page expression (awaited when it is a promise).
  async eval(expression) {
    const r = await this.send('Runtime.evaluate', { expression, returnByValue: true, awaitPromise: true });
    if (r.exceptionDetails) throw new Error(`in the page: ${r.exceptionDetails.exception?.description ?? r.exceptionDetails.text}`);
    return r.result.value;
  }

  // Polls a page expression until it is true; rejects after `timeoutMs` with what it last saw.
  async waitFor(expression, timeoutMs = 30000, what = expression) {
    const end = Date.now() + timeoutMs;
    for (;;) {
      const v = await this.eval(expression).catch(() => false);
      if (v) return v;
      if (Date.now() > end) throw new Error(`waited ${timeoutMs} ms for ${what}`);
      await sleep(100);
    }
  }

  async screenshot(file) {
    const { data } = await this.send('Page.captureScreenshot', { format: 'png' });
    fs.mkdirSync(path.dirname(file), { recursive: true });
    fs.writeFileSync(file, Buffer.from(data, 'base64'));
  }

  // Mouse presses and drags at page pixels.
  async mouse(type, x, y) {
    const pressed = this.pressed;
    if (type === 'mousePressed') this.pressed = true;
    if (type === 'mouseReleased') this.pressed = false;
    const down = type === 'mousePressed' || (type === 'mouseMoved' && pressed);
    await this.send('Input.dispatchMouseEvent', {
      type, x, y, button: type === 'mouseMoved' && !pressed ? 'none' : 'left', buttons: down ? 1 : 0, clickCount: 1,
    });
  }
  // A real mouse moves onto a button before it presses it (and SDL places a press where the last move was).
  async click(x, y) {
    await this.mouse('mouseMoved', x, y);
    await this.mouse('mousePressed', x, y);
    await sleep(60);
    await this.mouse('mouseReleased', x, y);
  }
  async drag(points, stepMs = 30) {
    await this.mouse('mouseMoved', points[0][0], points[0][1]);
    await this.mouse('mousePressed', points[0][0], points[0][1]);
    for (const [x, y] of points.slice(1)) {
      await sleep(stepMs);
      await this.mouse('mouseMoved', x, y);
    }
    await sleep(stepMs);
    const [x, y] = points[points.length - 1];
    await this.mouse('mouseReleased', x, y);
  }
  // A finger: touch events, as a phone sends them.
  async touchDrag(points, stepMs = 30) {
    const at = ([x, y]) => [{ x, y, id: 1, radiusX: 4, radiusY: 4, force: 1 }];
    await this.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: at(points[0]) });
    for (const p of points.slice(1)) {
      await sleep(stepMs);
      await this.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: at(p) });
    }
    await sleep(stepMs);
    await this.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  }
  // Raw touch points [{ x, y, id }]: for touchStart and touchMove every finger down after the event, for
  // touchEnd the fingers that lift (none: all of them).
  async touch(type, points) {
    await this.send('Input.dispatchTouchEvent', {
      type, touchPoints: points.map((p) => ({ radiusX: 4, radiusY: 4, force: 1, ...p })),
    });
  }
  async tap(x, y) {
    await this.touchDrag([[x, y]], 60);
  }
  async type(text) {
    await this.send('Input.insertText', { text });
  }
  async key(key, code = key, keyCode = 0) {
    for (const type of ['keyDown', 'keyUp'])
      await this.send('Input.dispatchKeyEvent', { type, key, code, windowsVirtualKeyCode: keyCode, nativeVirtualKeyCode: keyCode });
  }

  async close() {
    if (!this.closed) {
      this.send('Browser.close').catch(() => {});
      await Promise.race([new Promise((r) => this.child.once('exit', r)), sleep(5000)]);
      if (!this.closed) this.child.kill('SIGKILL');
    }
    fs.rmSync(this.profile, { recursive: true, force: true });
  }
}

function sleep(ms) {
  return new Promise((r) => setTimeout(r, ms));
}

module.exports = { Browser, sleep };
