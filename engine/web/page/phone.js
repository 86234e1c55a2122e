// The page on a phone: a card asking to turn the phone while it is held upright (the game is landscape only,
// and is suspended behind the card), full screen and a landscape lock asked for on the first tap, sound
// started by the first tap or key a browser counts as the player's leave to play it, and the wake lock and
// vibration the engine asks for (engine/web/device_feedback.cpp).

// A phone or tablet: touch is its only pointer. A desktop browser, even one with a touch screen, has a fine
// pointer too and is left as it is.
Module.velmiIsPhone = function () {
  return !!(window.matchMedia && matchMedia('(pointer: coarse)').matches && !matchMedia('(any-pointer: fine)').matches);
};

// The card over the game, in the page's language, shown by CSS alone (so it is there before the game
// loads): held upright, with touch as the only pointer.
(function () {
  var words = {
    it: 'Gira il telefono in orizzontale per giocare.',
    en: 'Turn your phone on its side to play.',
    ru: 'Поверните телефон горизонтально, чтобы играть.',
    tr: 'Oynamak için telefonunu yan çevir.',
  };
  var upright = '(orientation: portrait) and (pointer: coarse)';
  var style = document.createElement('style');
  style.textContent =
    '#velmi-turn { display: none; position: fixed; inset: 0; z-index: 20; background: #f8b6e3; color: #026ab0;' +
    ' flex-direction: column; align-items: center; justify-content: center; gap: 2em; text-align: center;' +
    ' font-size: 1.4em; padding: 0 1.5em; }' +
    '@media ' + upright + ' { #velmi-turn { display: flex; } }' +
    '#velmi-turn .velmi-phone { width: 3.2em; height: 5.6em; border: 0.3em solid #026ab0; border-radius: 0.6em;' +
    ' animation: velmi-turn 2.4s ease-in-out infinite; }' +
    '@keyframes velmi-turn { 0%, 25% { transform: rotate(0deg); } 55%, 100% { transform: rotate(-90deg); } }';
  document.head.appendChild(style);
  var card = document.createElement('div');
  card.id = 'velmi-turn';
  var phone = document.createElement('div');
  phone.className = 'velmi-phone';
  var text = document.createElement('p');
  text.textContent = words[document.documentElement.lang] || words.en;
  card.appendChild(phone);
  card.appendChild(text);
  document.body.appendChild(card);

  // Held upright the game cannot be played: it is suspended as a hidden tab is, and resumes when turned.
  var query = window.matchMedia ? matchMedia(upright) : null;
  Module.velmiUpright = function () { return !!(query && query.matches); };
  var turned = function () {
    if (Module._velmi_web_visibility) Module._velmi_web_visibility(document.hidden || Module.velmiUpright() ? 0 : 1);
  };
  if (query && query.addEventListener) query.addEventListener('change', turned);
  Module.postRun = Module.postRun || [];
  Module.postRun.push(turned);
})();

// The first tap on a phone asks for full screen, then for the landscape lock (which most browsers grant only
// in full screen). Either may be refused; the game plays on as it is.
document.addEventListener('touchend', function first() {
  document.removeEventListener('touchend', first, true);
  if (!Module.velmiIsPhone()) return;
  var lock = function () {
    try {
      if (screen.orientation && screen.orientation.lock) screen.orientation.lock('landscape').catch(function () {});
    } catch (e) {}
  };
  var root = document.documentElement;
  if (document.fullscreenElement || !root.requestFullscreen) return lock();
  try {
    root.requestFullscreen({ navigationUI: 'hide' }).then(lock, lock);
  } catch (e) {
    lock();
  }
}, true);

// Sound: browsers that wait for the player's leave keep the game's audio stopped until a tap or a key. SDL
// listens for a touch's start, which does not count as that leave, and only once; this tries on every
// gesture that does count until the sound runs.
(function () {
  var kinds = ['touchend', 'pointerup', 'mousedown', 'keydown', 'click'];
  var start = function () {
    var audio = Module.SDL2 && Module.SDL2.audioContext;
    if (!audio) return;
    if (audio.state === 'running') return stop();
    if (audio.state === 'suspended') audio.resume().then(function () { if (audio.state === 'running') stop(); }, function () {});
  };
  var stop = function () {
    kinds.forEach(function (k) { document.removeEventListener(k, start, true); });
  };
  kinds.forEach(function (k) { document.addEventListener(k, start, true); });
})();

// What the engine asks of the device: the screen kept awake while a level runs, and a short buzz.
Module.velmiDevice = {
  wanted: false,
  lock: null,
  asking: false,
  keepAwake: function (on) {
    var d = Module.velmiDevice;
    d.wanted = on;
    if (on) d.take();
    else if (d.lock) {
      var lock = d.lock;
      d.lock = null;
      lock.release().catch(function () {});
    }
  },
  // The browser lets the lock go when the tab hides; it is taken again when it shows, if still wanted.
  take: function () {
    var d = Module.velmiDevice;
    if (!d.wanted || d.lock || d.asking || document.hidden || !navigator.wakeLock) return;
    d.asking = true;
    navigator.wakeLock.request('screen').then(function (lock) {
      d.asking = false;
      if (!d.wanted) return lock.release().catch(function () {});
      d.lock = lock;
      lock.addEventListener('release', function () { if (d.lock === lock) d.lock = null; });
    }, function () { d.asking = false; });
  },
  vibrate: function (ms) {
    try {
      if (navigator.vibrate) navigator.vibrate(ms);
    } catch (e) {}
  },
};
document.addEventListener('visibilitychange', function () { if (!document.hidden) Module.velmiDevice.take(); });
