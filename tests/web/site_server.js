// A static server for the page's folder on 127.0.0.1 that can hold a file back until told, or send every
// file at a set speed: the browser tests use it to show the title screen before the second package of
// assets has arrived, and to measure a start on a slow link. Like the usual static hosts it sends the page
// and its code gzipped to a browser that takes it; the packages of assets, already compressed pictures and
// sounds, go as they are.
'use strict';
const fs = require('fs');
const http = require('http');
const path = require('path');
const zlib = require('zlib');

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.json': 'application/json', '.png': 'image/png',
  '.webmanifest': 'application/manifest+json',
};
const compressed = new Set(['.html', '.js', '.wasm', '.json']);

// Resolves with { address, holdBack(name), failNext(name), replace(name, bytes), close() }. `bytesPerSecond`
// (0: as fast as it goes) paces every answer; `prefix` is the path the folder is served under ('/sub/path/'),
// `port` the port (0: a free one). holdBack('index.late.data') keeps that file's answers waiting until the
// function it returns is called; failNext(name) answers the next request for it with a server error;
// replace(name, bytes) serves those bytes as that file from then on (a new build's file; null: the file
// again).
function serveSite(root, { bytesPerSecond = 0, prefix = '/', port = 0 } = {}) {
  const held = new Map(); // name -> list of answers waiting
  const failing = new Set();
  const replaced = new Map();
  const gzipped = new Map(); // file -> { mtimeMs, body }
  const gzipOf = (file) => {
    const { mtimeMs } = fs.statSync(file);
    const known = gzipped.get(file);
    if (known && known.mtimeMs === mtimeMs) return known.body;
    const body = zlib.gzipSync(fs.readFileSync(file), { level: 9 });
    gzipped.set(file, { mtimeMs, body });
    return body;
  };
  // Compressed before the first request, as a host that keeps them ready, so no answer waits for it.
  for (const name of fs.readdirSync(root))
    if (compressed.has(path.extname(name)) && fs.statSync(path.join(root, name)).isFile())
      gzipOf(path.join(path.resolve(root), name));
  const server = http.createServer((req, res) => {
    const wanted = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    const name = wanted.startsWith(prefix) ? wanted.substring(prefix.length).replace(/^\/+/, '') : '';
    const file = path.join(path.resolve(root), name);
    if (!replaced.has(name) &&
        (!name || !file.startsWith(path.resolve(root) + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile())) {
      res.writeHead(404).end();
      return;
    }
    const send = () => {
      if (failing.delete(name)) return res.writeHead(503).end();
      const stand = replaced.get(name);
      const gzip = !stand && compressed.has(path.extname(file)) && /\bgzip\b/.test(req.headers['accept-encoding'] || '');
      const body = stand || (gzip ? gzipOf(file) : fs.readFileSync(file));
      res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream',
                           'Content-Length': body.length, 'Cache-Control': 'no-cache',
                           ...(gzip ? { 'Content-Encoding': 'gzip', Vary: 'Accept-Encoding' } : {}) });
      if (!bytesPerSecond) return res.end(body);
      const step = 16384;
      let at = 0;
      const next = () => {
        if (res.destroyed) return;
        if (at >= body.length) return res.end();
        res.write(body.subarray(at, at + step));
        at += step;
        setTimeout(next, (1000 * step) / bytesPerSecond);
      };
      next();
    };
    if (held.has(name)) held.get(name).push(send);
    else send();
  });
  return new Promise((resolve) => {
    server.listen(port, '127.0.0.1', () => {
      resolve({
        address: `http://127.0.0.1:${server.address().port}${prefix.replace(/\/$/, '')}`,
        port: server.address().port,
        replace(name, bytes) {
          if (bytes) replaced.set(name, bytes);
          else replaced.delete(name);
        },
        holdBack(name) {
          held.set(name, []);
          return () => {
            const waiting = held.get(name) || [];
            held.delete(name);
            waiting.forEach((send) => send());
          };
        },
        failNext(name) {
          failing.add(name);
        },
        // Resolves once the port is free again.
        close() {
          const closed = new Promise((r) => server.close(r));
          server.closeAllConnections?.();
          return closed;
        },
      });
    });
  });
}

module.exports = { serveSite };
