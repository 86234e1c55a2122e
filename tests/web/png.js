// Reads the PNG pictures Chromium's screenshots are (8 bits a channel, RGB or RGBA, not interlaced) into
// their pixels, with node's own zlib: enough to look at the picture's edges.
'use strict';
const zlib = require('zlib');

// Resolves nothing: returns { width, height, channels, pixels } with the rows unfiltered.
function readPng(buffer) {
  let at = 8, width = 0, height = 0, channels = 0;
  const data = [];
  while (at < buffer.length) {
    const length = buffer.readUInt32BE(at);
    const type = buffer.toString('latin1', at + 4, at + 8);
    const body = buffer.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      const depth = body[8], colour = body[9], interlace = body[12];
      if (depth !== 8 || (colour !== 2 && colour !== 6) || interlace !== 0) throw new Error('an unexpected PNG');
      channels = colour === 6 ? 4 : 3;
    } else if (type === 'IDAT') {
      data.push(body);
    }
    at += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const pixels = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    const out = pixels.subarray(y * stride, (y + 1) * stride);
    const up = y > 0 ? pixels.subarray((y - 1) * stride, y * stride) : Buffer.alloc(stride);
    for (let i = 0; i < stride; ++i) {
      const a = i >= channels ? out[i - channels] : 0, b = up[i], c = i >= channels ? up[i - channels] : 0;
      let v = line[i];
      if (filter === 1) v += a;
      else if (filter === 2) v += b;
      else if (filter === 3) v += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      out[i] = v & 255;
    }
  }
  return { width, height, channels, pixels };
}

// The picture's edges that are a band: a whole row or column along an edge in one flat colour, white (the
// game's clear colour) or black (the page behind the canvas). Names them ("left", "top", ...).
function bandsAtEdges(png) {
  const { width, height, channels, pixels } = png;
  const at = (x, y) => {
    const i = (y * width + x) * channels;
    return [pixels[i], pixels[i + 1], pixels[i + 2]];
  };
  const flat = (points) => ['white', 'black'].find((name) => {
    const v = name === 'white' ? 255 : 0;
    return points.every(([x, y]) => at(x, y).every((c) => c === v));
  });
  const line = (n, f) => Array.from({ length: n }, (_, i) => f(i));
  const edges = {
    left: line(height, (y) => [0, y]), right: line(height, (y) => [width - 1, y]),
    top: line(width, (x) => [x, 0]), bottom: line(width, (x) => [x, height - 1]),
  };
  return Object.entries(edges).filter(([, points]) => flat(points)).map(([name, points]) => `${name} (${flat(points)})`);
}

module.exports = { readPng, bandsAtEdges };
