// Saved files: the documents folder is a folder in memory that the page keeps in the browser's IndexedDB, in
// the layout emscripten's IDBFS gave earlier visits (database "/documents", store FILE_DATA, one record a
// path: timestamp, mode, contents), so their saves still read. The folder is read back before the game
// starts, and written out after every change once the frame that made it is over, and when the page is
// hidden or closed, so closing the tab right after a save loses nothing.
//
// What can go wrong, and what the game hears of it (velmi_web_storage_fault, which it tells the player once):
// - no IndexedDB, or one that refuses to open or to be read: the game starts all the same, told that nothing
//   is kept (0). Later changes try the storage again, and take it over only when it holds nothing, so saves
//   of an earlier visit that could not be read this time are never written over;
// - a write refused (the storage full, the transaction aborted): told it failed (1); the files stay in
//   memory and the write is tried again, after 2 s, 4 s, ... up to a minute, and at once when the page hides.
// One write at a time: a change while one is on its way is written after it.
Module.velmiStorage = (function () {
  var kName = '/documents', kVersion = 21, kStore = 'FILE_DATA';
  var s = {
    dirty: false,     // a change not written out yet
    busy: false,      // the first read or a write on its way
    kept: false,      // the storage answered and holds our files
    given: false,     // not kept, and the storage holds another visit's files: left alone this run
    failures: 0,      // writes refused in a row
    retry: 0,         // the timer of the next try after a refusal
    db: null,
    known: {},        // path -> time stamp (ms) of what the storage holds
    told: [],         // faults found before the game ran
  };

  s.tell = function (fault) {
    if (Module.calledRun && Module._velmi_web_storage_fault) Module._velmi_web_storage_fault(fault);
    else s.told.push(fault);
  };

  // Opens the database (kept open), answering (error, db); a browser that never answers counts as refusing.
  s.open = function (done) {
    if (s.db) return done(null, s.db);
    var factory = null;
    try { factory = window.indexedDB || null; } catch (e) { factory = null; }
    if (!factory) return done('this browser has no IndexedDB');
    var finished = false;
    var request = null;
    var finish = function (error, db) {
      if (finished) { if (db) db.close(); return; }
      finished = true;
      clearTimeout(timer);
      if (db) {
        s.db = db;
        db.onversionchange = function () { db.close(); s.db = null; };
        db.onclose = function () { s.db = null; };
      }
      done(error, db);
    };
    var timer = setTimeout(function () { finish('IndexedDB did not open within 10 s'); }, 10000);
    try {
      request = factory.open(kName, kVersion);
    } catch (e) {
      return finish(e);
    }
    request.onupgradeneeded = function () {
      var db = request.result;
      var store = db.objectStoreNames.contains(kStore) ? request.transaction.objectStore(kStore)
                                                       : db.createObjectStore(kStore);
      if (!store.indexNames.contains('timestamp')) store.createIndex('timestamp', 'timestamp', { unique: false });
    };
    request.onsuccess = function () { finish(null, request.result); };
    request.onerror = function (e) {
      if (e && e.preventDefault) e.preventDefault();
      finish(request.error || 'IndexedDB refused to open');
    };
  };

  // One transaction over the store; `work` fills it, `done` hears (error) once it is over.
  s.transaction = function (mode, work, done) {
    s.open(function (error, db) {
      if (error) return done(error);
      var tx;
      try {
        tx = db.transaction([kStore], mode);
      } catch (e) {
        s.db = null; // a closed connection: the next try opens another
        return done(e);
      }
      var over = false;
      var end = function (error) { if (!over) { over = true; done(error); } };
      tx.oncomplete = function () { end(null); };
      tx.onabort = function () { end(tx.error || 'the write was aborted'); };
      tx.onerror = function (e) { if (e && e.preventDefault) e.preventDefault(); };
      try {
        work(tx.objectStore(kStore));
      } catch (e) {
        try { tx.abort(); } catch (ignored) {}
        end(e);
      }
    });
  };

  // Every folder and file under the documents folder: path -> { time, folder }.
  s.local = function () {
    var found = {};
    var walk = function (dir) {
      FS.readdir(dir).forEach(function (name) {
        if (name === '.' || name === '..') return;
        var path = dir + '/' + name;
        var st = FS.stat(path);
        found[path] = { time: st.mtime.getTime(), folder: FS.isDir(st.mode), mode: st.mode };
        if (FS.isDir(st.mode)) walk(path);
      });
    };
    walk(kName);
    return found;
  };

  // The storage's records into the documents folder, before the game starts.
  s.read = function (done) {
    var records = [];
    s.transaction('readonly', function (store) {
      store.openCursor().onsuccess = function (e) {
        var cursor = e.target.result;
        if (!cursor) return;
        records.push([String(cursor.key), cursor.value]);
        cursor.continue();
      };
    }, function (error) {
      if (error) return done(error);
      try {
        records.sort(function (a, b) { return a[0] < b[0] ? -1 : a[0] > b[0] ? 1 : 0; });
        records.forEach(function (r) {
          var path = r[0], entry = r[1] || {};
          if (path.indexOf(kName + '/') !== 0 || !entry.timestamp) return;
          var time = new Date(entry.timestamp).getTime();
          if (FS.isDir(entry.mode)) {
            FS.mkdirTree(path);
          } else if (FS.isFile(entry.mode) && entry.contents) {
            FS.mkdirTree(path.substring(0, path.lastIndexOf('/')));
            FS.writeFile(path, entry.contents, { canOwn: true });
          } else {
            return;
          }
          FS.utime(path, time, time);
          s.known[path] = time;
        });
      } catch (e) {
        return done(e);
      }
      done(null);
    });
  };

  // Whether the storage holds any record (another visit's files).
  s.holdsAnything = function (done) {
    var count = 0;
    s.transaction('readonly', function (store) {
      store.count().onsuccess = function (e) { count = e.target.result; };
    }, function (error) { done(error, count > 0); });
  };

  // Writes out what changed since the storage was last written, in one transaction: whole or not at all.
  s.write = function (done) {
    var now = s.local();
    var put = [], gone = [];
    Object.keys(now).forEach(function (path) { if (s.known[path] !== now[path].time) put.push(path); });
    Object.keys(s.known).forEach(function (path) { if (!now[path]) gone.push(path); });
    if (!put.length && !gone.length) return done(null);
    put.sort();
    gone.sort().reverse();
    s.transaction('readwrite', function (store) {
      put.forEach(function (path) {
        var e = now[path];
        var record = { timestamp: new Date(e.time), mode: e.mode };
        if (!e.folder) record.contents = FS.readFile(path); // a copy: later writes do not change it
        store.put(record, path);
      });
      gone.forEach(function (path) { store.delete(path); });
    }, function (error) {
      if (!error) {
        put.forEach(function (path) { s.known[path] = now[path].time; });
        gone.forEach(function (path) { delete s.known[path]; });
      }
      done(error);
    });
  };

  s.flush = function () {
    if (s.retry) { clearTimeout(s.retry); s.retry = 0; }
    if (!s.dirty || s.busy || s.given) return;
    s.dirty = false;
    s.busy = true;
    var after = function (error) {
      s.busy = false;
      if (error) {
        console.error('velmi: saving to the browser storage failed', error);
        s.dirty = true;
        s.failures++;
        if (s.kept) s.tell(1);
        s.retry = setTimeout(s.flush, Math.min(60000, 1000 * Math.pow(2, s.failures)));
        return;
      }
      s.failures = 0;
      if (s.dirty) setTimeout(s.flush, 0);
    };
    if (s.kept) return s.write(after);
    // The storage did not answer at the start: it is taken over only if it holds nothing to lose.
    s.holdsAnything(function (error, holds) {
      if (error) return after(error);
      if (holds) {
        s.given = true;
        s.busy = false;
        console.error('velmi: the browser storage holds saves this visit could not read; left as they are');
        return;
      }
      s.kept = true;
      s.write(after);
    });
  };

  s.changed = function (path) {
    if (typeof path !== 'string' || path.indexOf(kName + '/') !== 0) return;
    var wasDirty = s.dirty;
    s.dirty = true;
    if (!wasDirty && !s.retry) setTimeout(s.flush, 0);
  };

  // Before the game starts: the folder, its files read back, then every way a file changes watched.
  s.start = function () {
    FS.mkdir(kName);
    FS.mount(MEMFS, {}, kName);
    addRunDependency('velmi-documents');
    s.busy = true;
    s.read(function (error) {
      s.busy = false;
      if (error) {
        console.error('velmi: the browser storage cannot be used, nothing will be kept', error);
        s.known = {};
        s.tell(0);
      } else {
        s.kept = true;
      }
      s.watch();
      removeRunDependency('velmi-documents');
    });
  };

  // Every way a file changes: written and closed, renamed, removed, a folder made or removed.
  s.watch = function () {
    var close = FS.close;
    FS.close = function (stream) {
      var path = stream && stream.path;
      var wrote = stream && (stream.flags & 3) !== 0; // opened for writing
      var r = close.apply(this, arguments);
      if (wrote) s.changed(path);
      return r;
    };
    ['rename', 'unlink', 'rmdir', 'mkdir', 'truncate'].forEach(function (name) {
      var original = FS[name];
      FS[name] = function (path, other) {
        var r = original.apply(this, arguments);
        s.changed(path);
        if (name === 'rename') s.changed(other);
        return r;
      };
    });
    document.addEventListener('visibilitychange', function () { if (document.hidden) s.flush(); });
    window.addEventListener('pagehide', function () { s.flush(); });
  };

  return s;
})();
Module.preRun = Module.preRun || [];
Module.preRun.push(Module.velmiStorage.start);
// Faults found before the game ran reach it once it runs.
Module.postRun = Module.postRun || [];
Module.postRun.push(function () {
  var s = Module.velmiStorage;
  s.told.splice(0).forEach(s.tell);
});
