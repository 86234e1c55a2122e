// The second package of assets: what the title screen and the screens it opens at once do not need (the
// music, the other screens' pictures, the story's art). The game starts without it; once the title has been
// drawn the page downloads it, puts its files in place and tells the game, which meanwhile treats them as on
// their way: a screen that needs them waits with this loading shown over it, and the music starts when it
// arrives. A download that fails or comes short is tried again; nothing of it is used until it is whole.
Module.velmiLate = {
  arrived: false,
  loaded: 0,
  held: false,
  failures: 0,
  list: null,

  // The files still to come (all of the package until it has arrived).
  coming: function () {
    var late = Module.velmiLate;
    if (late.arrived || !Module.velmiLatePackage) return [];
    if (!late.list) late.list = Module.velmiLatePackage.files.map(function (f) { return f.filename; });
    return late.list;
  },

  size: function () {
    return Module.velmiLatePackage ? Module.velmiLatePackage.remote_package_size : 0;
  },

  // The game holds (true) or goes on (false).
  holding: function (on) {
    Module.velmiLate.held = !!on;
    Module.velmiLate.show();
  },

  // The loading box over the game while it waits for the rest, and a thin bar at the foot of the page while
  // the rest arrives behind a game that does not need it yet.
  show: function () {
    var late = Module.velmiLate;
    var box = document.getElementById('velmi-loading');
    var bar = document.getElementById('velmi-later');
    var part = late.size() ? Math.min(1, late.loaded / late.size()) : 1;
    if (box) {
      box.hidden = !late.held;
      box.classList.toggle('velmi-over', late.held);
      if (late.held) {
        document.getElementById('velmi-status').textContent =
          late.failures ? velmiWords.restFailed : velmiWords.rest;
        document.getElementById('velmi-fill').style.width = (100 * part) + '%';
      }
    }
    if (bar) {
      bar.hidden = late.arrived;
      bar.firstElementChild.style.width = (100 * part) + '%';
    }
  },

  start: function () {
    var late = Module.velmiLate;
    var pack = Module.velmiLatePackage;
    if (!pack || late.arrived) return;
    var size = pack.remote_package_size;
    // The stamp changes with each build, so a cached package of another build is never taken for this one's.
    var url = (Module.locateFile ? Module.locateFile('index.late.data', '') : 'index.late.data') +
      '?' + encodeURIComponent(pack.package_uuid || '');
    var retry = function (why) {
      late.failures++;
      late.loaded = 0;
      console.error('velmi: loading the rest of the game failed (' + why + '), trying again');
      late.show();
      setTimeout(late.start, Math.min(10000, 1000 * late.failures));
    };
    fetch(url, { credentials: 'same-origin' }).then(function (response) {
      if (!response.ok) return retry('status ' + response.status);
      // A browser that cannot read an answer as it arrives gets it whole, without the progress.
      if (!response.body) {
        return response.arrayBuffer().then(function (whole) {
          if (whole.byteLength !== size) return retry(whole.byteLength + ' of ' + size + ' bytes');
          late.loaded = size;
          late.place(new Uint8Array(whole));
        });
      }
      var bytes = new Uint8Array(size);
      var reader = response.body.getReader();
      var pump = function () {
        return reader.read().then(function (chunk) {
          if (chunk.done) {
            if (late.loaded !== size) return retry(late.loaded + ' of ' + size + ' bytes');
            return late.place(bytes);
          }
          if (late.loaded + chunk.value.length > size) {
            reader.cancel();
            return retry('longer than ' + size + ' bytes');
          }
          bytes.set(chunk.value, late.loaded);
          late.loaded += chunk.value.length;
          late.show();
          return pump();
        });
      };
      return pump();
    }).catch(function (error) { retry(String(error)); });
  },

  // Every file into the assets folder (sharing the package's bytes), then the game is told.
  place: function (bytes) {
    var late = Module.velmiLate;
    Module.velmiLatePackage.files.forEach(function (f) {
      var slash = f.filename.lastIndexOf('/');
      FS.mkdirTree(f.filename.substring(0, slash));
      FS.createDataFile(f.filename.substring(0, slash), f.filename.substring(slash + 1),
        bytes.subarray(f.start, f.end), true, false, true);
    });
    late.arrived = true;
    late.arrivedAt = performance.now();
    late.held = false;
    late.show();
    Module._velmi_web_assets_arrived();
    if (Module.velmiOffline) Module.velmiOffline.register(); // offline.js
  }
};

// Started once the game has drawn its first frame (the main loop's animation frame comes before this one),
// so the title's own download and start are not slowed by it.
Module.postRun = Module.postRun || [];
Module.postRun.push(function () {
  requestAnimationFrame(function () { setTimeout(Module.velmiLate.start, 0); });
});
