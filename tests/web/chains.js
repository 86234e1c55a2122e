// The level's field as a test reads it from the game's state: the plain pieces, and a chain of three or more
// touching pieces of one shape that lie still, for a finger or the mouse to draw.
'use strict';
const { sleep } = require('./browser.js');
const { state } = require('./game_page.js');

// The plain pieces on screen, from their pictures: "image/oggetti/oggetti<K>_<L>.png" is a piece of kind
// K + 1 and shape L; kinds 0 and 1 (normal and fixed) score nothing of their own.
function pieces(s) {
  return s.objects
    .filter((o) => o.visible && /^image\/oggetti\/oggetti[01]_\d+\.png$/.test(o.image) && o.y > 40 && o.y < 640)
    .map((o) => ({ x: o.x, y: o.y, shape: Number(o.image.split('_')[1].split('.')[0]) }));
}

// The longest run of touching pieces of one shape (depth-first from every piece, bounded).
function longestChain(list, radius) {
  const near = list.map((p, i) => list.map((q, j) => j).filter((j) => j !== i && list[j].shape === p.shape &&
    Math.hypot(p.x - list[j].x, p.y - list[j].y) < radius));
  let best = [];
  for (let start = 0; start < list.length; ++start) {
    let steps = 0;
    const path = [start];
    const used = new Set([start]);
    const walk = (i) => {
      if (++steps > 5000) return;
      if (path.length > best.length) best = path.slice();
      for (const j of near[i]) {
        if (used.has(j)) continue;
        used.add(j);
        path.push(j);
        walk(j);
        path.pop();
        used.delete(j);
      }
    };
    walk(start);
  }
  return best.map((i) => list[i]);
}

// Finds a chain of at least three among the pieces that lie still (at the same place in two looks).
async function settledChain(b, timeoutMs = 30000) {
  const end = Date.now() + timeoutMs;
  let before = [];
  for (;;) {
    const s = await state(b);
    const now = pieces(s);
    const still = now.filter((p) => before.some((q) => q.shape === p.shape && Math.hypot(p.x - q.x, p.y - q.y) < 1.5));
    const chain = longestChain(still, 100 * (s.globals.zoomOggetti || 1));
    if (chain.length >= 3) return chain.slice(0, 8);
    if (Date.now() > end) throw new Error('no chain of three lay still within ' + timeoutMs + ' ms');
    before = now;
    await sleep(300);
  }
}

module.exports = { pieces, longestChain, settledChain };
