// The figures of the game's frames in the page over a while: animation frames a second, the longest gap
// between two, the median and p95 of the game's own work a frame (its main-loop body, without the browser's
// compositing) and the wasm memory. The browser test takes them in a full container; bench/table runs
// tests/web/full_container.js, which takes them the same way.
'use strict';

// Resolves with { framesPerSecond, longestFrameMs, frameWorkMsMedian, frameWorkMsP95, wasmMemoryMB }.
function frameFigures(b, ms = 3000) {
  return b.eval(`new Promise((resolve) => {
    const times = [], work = [];
    let began = 0;
    Module.preMainLoop = () => { began = performance.now(); };
    Module.postMainLoop = () => { work.push(performance.now() - began); };
    const start = performance.now();
    const tick = (t) => {
      times.push(t);
      if (t - start < ${Number(ms)}) requestAnimationFrame(tick);
      else {
        delete Module.preMainLoop;
        delete Module.postMainLoop;
        work.sort((a, b) => a - b);
        let longest = 0;
        for (let i = 1; i < times.length; ++i) longest = Math.max(longest, times[i] - times[i - 1]);
        resolve({ framesPerSecond: Math.round((times.length - 1) / ((times[times.length - 1] - times[0]) / 1000)),
                  longestFrameMs: Math.round(longest),
                  frameWorkMsMedian: Math.round(work[work.length >> 1] * 10) / 10,
                  frameWorkMsP95: Math.round(work[Math.floor(work.length * 0.95)] * 10) / 10,
                  wasmMemoryMB: Math.round(HEAPU8.length / 1048576) });
      }
    };
    requestAnimationFrame(tick);
  })`);
}

module.exports = { frameFigures };
