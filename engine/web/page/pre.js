// The page's side of the engine's browser backends: the command line from the page's address, fetch() for
// HTTP, the video element, the motion sensor, the tab's visibility and the quit page (the saved files are
// storage.js's). Runs before the program starts.

// ?content=ADDRESS names the content server; ?lang=CODE the language (else the browser's).
Module.arguments = (function () {
  var query = new URLSearchParams(window.location.search);
  var args = ['--assets', '/assets', '--documents', '/documents', '--platform', 'Web', '--model', 'Browser',
    '--size', Math.max(320, window.innerWidth) + 'x' + Math.max(200, window.innerHeight)];
  if (query.get('content')) args.push('--content-server', query.get('content'));
  if (query.get('lang')) args.push('--lang', query.get('lang'));
  if (query.get('analytics')) args.push('--analytics-endpoint', query.get('analytics'));
  return args;
})();

// The tab's visibility: a hidden tab suspends the game (the saved files are written out then, storage.js).
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  document.addEventListener('visibilitychange', function () {
    var away = document.hidden || (Module.velmiUpright && Module.velmiUpright()); // or held upright (phone.js)
    if (Module._velmi_web_visibility) Module._velmi_web_visibility(away ? 0 : 1);
  });
});

// HTTP: one fetch() a transfer, its body read as a stream and handed over chunk by chunk.
Module.velmiHttp = {
  requests: {},
  // One attempt of a transfer. `range` and `ifRange` are empty unless a cut download carries on.
  start: function (id, url, method, bodyPtr, bodyLength, contentType, range, ifRange) {
    var controller = new AbortController();
    Module.velmiHttp.requests[id] = controller;
    // A POST's redirect is answered, not followed (the browser shows it only as an opaque answer).
    var init = { method: method, signal: controller.signal, credentials: 'omit', cache: 'no-store',
                 redirect: method === 'POST' ? 'manual' : 'follow', headers: {} };
    if (method === 'POST') {
      init.body = HEAPU8.slice(bodyPtr, bodyPtr + bodyLength);
      init.headers['Content-Type'] = contentType;
    }
    if (range) init.headers['Range'] = range;
    if (ifRange) init.headers['If-Range'] = ifRange;
    var live = function () { return Module.velmiHttp.requests[id] === controller; };
    var end = function (error) {
      if (!live()) return;
      delete Module.velmiHttp.requests[id];
      Module.ccall('velmi_web_http_end', null, ['number', 'string'], [id, error === null ? '' : String(error)]);
    };
    fetch(url, init).then(function (response) {
      if (!live()) return;
      var h = response.headers;
      var status = response.type === 'opaqueredirect' ? 0 : response.status;
      Module.ccall('velmi_web_http_head', null,
        ['number', 'number', 'string', 'string', 'string', 'string', 'string', 'string'],
        [id, status, response.url || url, h.get('Content-Length') || '', h.get('ETag') || '',
         h.get('Last-Modified') || '', h.get('Content-Range') || '', h.get('Accept-Ranges') || '']);
      if (!live()) return; // refused on its head
      if (!response.body) return end(null);
      var reader = response.body.getReader();
      var pump = function () {
        return reader.read().then(function (chunk) {
          if (!live()) { reader.cancel(); return; }
          if (chunk.done) return end(null);
          var bytes = chunk.value;
          var ptr = Module._malloc(bytes.length);
          HEAPU8.set(bytes, ptr);
          Module._velmi_web_http_data(id, ptr, bytes.length);
          Module._free(ptr);
          return pump();
        });
      };
      return pump();
    }).catch(function (error) {
      end(error && error.name === 'AbortError' ? 'cancelled' : 'cannot reach the server (' + error + ')');
    });
  },
  abort: function (id) {
    var controller = Module.velmiHttp.requests[id];
    if (!controller) return;
    delete Module.velmiHttp.requests[id];
    controller.abort();
  }
};

// Videos: the file from the documents folder in a video element over the game.
Module.velmiVideo = {
  element: null,
  token: 0,
  url: null,
  play: function (token, path) {
    Module.velmiVideo.stop(Module.velmiVideo.token);
    var v = document.createElement('video');
    v.className = 'velmi-video';
    v.playsInline = true;
    v.autoplay = true;
    var bytes = FS.readFile(path);
    var url = URL.createObjectURL(new Blob([bytes], { type: 'video/mp4' }));
    var ended = function () { Module._velmi_web_video_ended(token); };
    v.addEventListener('ended', ended);
    v.addEventListener('error', ended);
    v.src = url;
    document.body.appendChild(v);
    Module.velmiVideo.element = v;
    Module.velmiVideo.token = token;
    Module.velmiVideo.url = url;
    var started = v.play();
    // A browser that refuses sound without a tap first still plays the picture.
    if (started && started.catch) started.catch(function () { v.muted = true; v.play().catch(ended); });
  },
  pause: function (token, paused) {
    var v = Module.velmiVideo.element;
    if (!v || Module.velmiVideo.token !== token) return;
    if (paused) v.pause(); else v.play().catch(function () {});
  },
  stop: function (token) {
    var vv = Module.velmiVideo;
    if (!vv.element || vv.token !== token) return;
    vv.element.pause();
    vv.element.remove();
    URL.revokeObjectURL(vv.url);
    vv.element = null;
    vv.url = null;
  }
};

// Tilt: the gravity the device feels along the long side of the screen held in landscape, in g. Browsers
// that ask leave first (iOS) ask on the first touch.
(function () {
  var listening = false;
  var listen = function () {
    if (listening) return;
    listening = true;
    window.addEventListener('devicemotion', function (e) {
      var g = e.accelerationIncludingGravity;
      if (!g || g.x === null || !Module._velmi_web_set_tilt) return;
      var angle = (screen.orientation && screen.orientation.angle) || window.orientation || 0;
      // Turned to landscape, the screen's x runs along the device's y.
      var x = angle === 90 ? -g.y : angle === -90 || angle === 270 ? g.y : g.x;
      Module._velmi_web_set_tilt(x / 9.81);
    });
  };
  if (typeof DeviceMotionEvent !== 'undefined' && typeof DeviceMotionEvent.requestPermission === 'function') {
    window.addEventListener('pointerdown', function ask() {
      window.removeEventListener('pointerdown', ask);
      DeviceMotionEvent.requestPermission().then(function (answer) {
        if (answer === 'granted') listen();
      }).catch(function () {});
    });
  } else if (typeof DeviceMotionEvent !== 'undefined') {
    listen();
  }
})();

// The canvas's shape and pixels. SDL gives the canvas's drawing buffer its CSS size times devicePixelRatio on
// each window resize, so the game draws in the screen's own pixels; a change of the canvas's box that is no
// window resize (the address bar sliding away) or of the ratio alone (the window moved to another screen)
// is passed on as one. The safe area (a notch, rounded corners) is measured at each change for the engine,
// which keeps the game's buttons out of it: in landscape these lie on the short sides.
(function () {
  var probe = null;
  var measure = function () {
    if (!probe) {
      probe = document.createElement('div');
      probe.style.cssText = 'position:fixed;left:0;top:0;width:0;height:0;visibility:hidden;pointer-events:none;' +
        'padding:0 env(safe-area-inset-right,0px) 0 env(safe-area-inset-left,0px)';
      document.body.appendChild(probe);
    }
    var c = getComputedStyle(probe);
    Module.velmiSafeArea = { left: parseFloat(c.paddingLeft) || 0, right: parseFloat(c.paddingRight) || 0,
                             top: 0, bottom: 0, fresh: true };
  };
  var resized = function () { window.dispatchEvent(new Event('resize')); };
  var followRatio = function () {
    var q = window.matchMedia('(resolution: ' + window.devicePixelRatio + 'dppx)');
    q.addEventListener('change', function changed() {
      q.removeEventListener('change', changed);
      resized();
      followRatio();
    });
  };
  window.addEventListener('resize', measure);
  // Turned half round, a phone keeps its size but moves its notch to the other side.
  window.addEventListener('orientationchange', measure);
  measure();
  followRatio();
  if (typeof ResizeObserver !== 'undefined') {
    var seen = null;
    new ResizeObserver(function (entries) {
      var box = entries[0].contentRect, now = box.width + 'x' + box.height;
      if (seen !== null && now !== seen) resized();
      seen = now;
    }).observe(Module.canvas);
  }
})();

// The on-screen keyboard: an input element out of sight that holds the focused field's text. Its keys stay
// its own, so the game does not also read them as key presses.
Module.velmiKeyboard = {
  element: function () {
    var input = document.getElementById('velmi-text');
    if (input) return input;
    input = document.createElement('input');
    input.id = 'velmi-text';
    input.type = 'text';
    input.autocomplete = 'off';
    input.setAttribute('autocapitalize', 'words');
    input.spellcheck = false;
    input.setAttribute('enterkeyhint', 'done');
    input.addEventListener('input', function () {
      Module.ccall('velmi_web_text_changed', null, ['string'], [input.value]);
    });
    input.addEventListener('keydown', function (e) {
      if (e.key === 'Enter') { e.preventDefault(); Module._velmi_web_text_submitted(); }
      if (e.key !== 'Escape') e.stopPropagation();
    });
    ['keypress', 'keyup'].forEach(function (type) {
      input.addEventListener(type, function (e) { if (e.key !== 'Escape') e.stopPropagation(); });
    });
    document.body.appendChild(input);
    return input;
  },
  show: function (text) {
    var input = Module.velmiKeyboard.element();
    input.value = text;
    input.focus({ preventScroll: true });
  },
  set: function (text) {
    var input = Module.velmiKeyboard.element();
    if (input.value !== text) input.value = text;
  },
  hide: function () {
    var input = document.getElementById('velmi-text');
    if (input) input.blur();
    if (Module.canvas) Module.canvas.focus({ preventScroll: true });
  }
};

// The automation interface, for a test driving the page: Module.velmiCommand('state') answers as the
// desktop's --control does.
Module.velmiCommand = function (line) {
  var answer = Module.ccall('velmi_web_command', 'string', ['string'], [line]);
  return answer ? JSON.parse(answer) : null;
};

// The game quit: everything is saved, and the page says so (or that this browser could not keep it) and
// offers to start again.
Module.velmiEnded = function () {
  var storage = Module.velmiStorage;
  storage.flush();
  var page = document.getElementById('velmi-ended');
  if (page && (!storage.kept || storage.failures)) page.querySelector('p').textContent = velmiWords.endedUnkept;
  if (page) page.hidden = false;
  var canvas = document.getElementById('canvas');
  if (canvas) canvas.hidden = true;
};
