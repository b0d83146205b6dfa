// Runs inside the game's module before main. The data folder (preference store, log, analytics)
// is an in-memory folder mirrored to IndexedDB: filled from it before the game starts, and each
// time the game commits a save, the blocks of its files that changed since the last mirror
// write go to IndexedDB in one transaction. A save changes a few pages of the store, so it
// reaches IndexedDB in milliseconds, soon enough for a tab closed right after it was hidden.
// The paths here are the ones main is told.
Module["arguments"] = ["--assets", "/assets", "--data-dir", "/data"];

var dataFolder = {
  path: "/data",
  name: "blockfield-data",
  blockSize: 16384,
  db: null,
  // What IndexedDB holds (or will, once the transactions under way commit): path -> blocks.
  mirrored: new Map(),
  writing: 0,
};

function dataFolderBlockKey(path, index) {
  return path + "#" + index;
}

function dataFolderSameBytes(a, b) {
  if (a.length !== b.length) {
    return false;
  }
  var wide = a.length % 4 === 0 && a.byteOffset % 4 === 0 && b.byteOffset % 4 === 0;
  var x = wide ? new Int32Array(a.buffer, a.byteOffset, a.length / 4) : a;
  var y = wide ? new Int32Array(b.buffer, b.byteOffset, b.length / 4) : b;
  for (var i = 0; i < x.length; i++) {
    if (x[i] !== y[i]) {
      return false;
    }
  }
  return true;
}

// Every file under the data folder: path -> its bytes as the game left them.
function dataFolderFiles() {
  var files = new Map();
  (function walk(dir) {
    FS.readdir(dir).forEach(function (name) {
      if (name === "." || name === "..") {
        return;
      }
      var path = dir + "/" + name;
      var node = FS.lookupPath(path).node;
      if (FS.isDir(node.mode)) {
        walk(path);
      } else if (FS.isFile(node.mode)) {
        files.set(path, MEMFS.getFileDataAsTypedArray(node));
      }
    });
  })(dataFolder.path);
  return files;
}

// Writes to IndexedDB what changed since the last call, in one transaction.
function dataFolderWriteChanges() {
  // Relaxed: committed once the browser holds it, not once the disk has it; a save that outlived
  // the page is what counts here, and the operating system's own crash is rarer than a closed tab.
  var transaction = dataFolder.db.transaction(["files", "blocks"], "readwrite", {
    durability: "relaxed",
  });
  var files = transaction.objectStore("files");
  var blocks = transaction.objectStore("blocks");
  var size = dataFolder.blockSize;
  var current = dataFolderFiles();
  current.forEach(function (bytes, path) {
    var before = dataFolder.mirrored.get(path) || [];
    var after = [];
    for (var i = 0; i * size < bytes.length; i++) {
      var block = bytes.subarray(i * size, Math.min(bytes.length, (i + 1) * size));
      if (i < before.length && dataFolderSameBytes(before[i], block)) {
        after.push(before[i]);
      } else {
        var copy = block.slice();
        blocks.put(copy, dataFolderBlockKey(path, i));
        after.push(copy);
      }
    }
    for (var j = after.length; j < before.length; j++) {
      blocks.delete(dataFolderBlockKey(path, j));
    }
    if (!dataFolder.mirrored.has(path) || bytes.length !== dataFolderLength(before)) {
      files.put({ path: path, size: bytes.length, blocks: after.length }, path);
    }
    dataFolder.mirrored.set(path, after);
  });
  dataFolder.mirrored.forEach(function (before, path) {
    if (!current.has(path)) {
      for (var i = 0; i < before.length; i++) {
        blocks.delete(dataFolderBlockKey(path, i));
      }
      files.delete(path);
      dataFolder.mirrored.delete(path);
    }
  });
  // Sent to the browser now, not once the game's frame has let the page see the writes
  // succeed: a tab closed a moment after it was hidden still keeps the save.
  if (transaction.commit) {
    transaction.commit();
  }
  dataFolder.writing += 1;
  transaction.oncomplete = function () {
    dataFolder.writing -= 1;
  };
  // A failed write aborts its transaction, which leaves IndexedDB as it was.
  transaction.onabort = function () {
    dataFolder.writing -= 1;
    console.warn("Blockfield: the save could not be stored in the browser", transaction.error);
    // What IndexedDB holds is no longer known: the next save writes everything again.
    dataFolder.mirrored.clear();
  };
}

function dataFolderLength(blocks) {
  return blocks.reduce(function (sum, block) {
    return sum + block.length;
  }, 0);
}

function dataFolderOpen() {
  return new Promise(function (resolve, reject) {
    var request = indexedDB.open(dataFolder.name, 1);
    request.onupgradeneeded = function () {
      request.result.createObjectStore("files");
      request.result.createObjectStore("blocks");
    };
    request.onsuccess = function () {
      resolve(request.result);
    };
    request.onerror = function () {
      reject(request.error);
    };
  });
}

// Fills the data folder from IndexedDB; resolves to the number of files read back.
function dataFolderReadBack() {
  return new Promise(function (resolve, reject) {
    var transaction = dataFolder.db.transaction(["files", "blocks"], "readonly");
    var fileList = transaction.objectStore("files").getAll();
    var blockKeys = transaction.objectStore("blocks").getAllKeys();
    var blockValues = transaction.objectStore("blocks").getAll();
    transaction.oncomplete = function () {
      var stored = new Map();
      blockKeys.result.forEach(function (key, i) {
        stored.set(key, new Uint8Array(blockValues.result[i]));
      });
      fileList.result.forEach(function (file) {
        var parts = [];
        for (var i = 0; i < file.blocks; i++) {
          parts.push(stored.get(dataFolderBlockKey(file.path, i)) || new Uint8Array(0));
        }
        var bytes = new Uint8Array(dataFolderLength(parts));
        var at = 0;
        parts.forEach(function (part) {
          bytes.set(part, at);
          at += part.length;
        });
        FS.mkdirTree(file.path.substring(0, file.path.lastIndexOf("/")));
        FS.writeFile(file.path, bytes.subarray(0, file.size));
        dataFolder.mirrored.set(file.path, parts);
      });
      resolve(fileList.result.length);
    };
    transaction.onerror = function () {
      reject(transaction.error);
    };
  });
}

// Before the block mirror, the folder was mirrored whole by Emscripten's IDBFS: a browser that
// holds nothing of the block mirror yet reads that copy once, and the next save moves it over.
function dataFolderReadOldCopy() {
  return new Promise(function (resolve) {
    FS.mount(IDBFS, {}, dataFolder.path);
    FS.syncfs(true, function (error) {
      if (error) {
        console.warn("Blockfield: saved data could not be read back", error);
      }
      resolve();
    });
  });
}

// One page at a time plays on the folder, as one desktop game at a time on its data directory:
// two pages writing blocks of their own stores into one mirror would mix them. A page that
// finds the folder taken says so after a moment (a reload's old page may still be letting go)
// and starts once the other page is closed.
function dataFolderTakeLock() {
  if (!navigator.locks) {
    return Promise.resolve();
  }
  return new Promise(function (resolve) {
    var notice = setTimeout(function () {
      if (Module["onDataFolderTaken"]) {
        Module["onDataFolderTaken"](true);
      }
    }, 2000);
    navigator.locks.request(dataFolder.name, function () {
      clearTimeout(notice);
      if (Module["onDataFolderTaken"]) {
        Module["onDataFolderTaken"](false);
      }
      resolve();
      // Held for as long as the page lives.
      return new Promise(function () {});
    });
  });
}

Module["preRun"] = Module["preRun"] || [];
Module["preRun"].push(function () {
  FS.mkdirTree(dataFolder.path);
  addRunDependency("data-folder");
  dataFolderTakeLock()
    .then(dataFolderOpen)
    .then(function (db) {
      dataFolder.db = db;
      return dataFolderReadBack();
    })
    .then(function (count) {
      return count > 0 ? undefined : dataFolderReadOldCopy();
    })
    .catch(function (error) {
      console.warn("Blockfield: saved data could not be read back", error);
    })
    .then(function () {
      removeRunDependency("data-folder");
    });
});

function blockfieldPersistDataFolder() {
  if (dataFolder.db) {
    dataFolderWriteChanges();
  }
}
Module["dataFolderBusy"] = function () {
  return dataFolder.writing > 0;
};
// A file of the data folder as the game left it (null when there is none), for the browser test
// to compare with what IndexedDB holds.
Module["dataFolderFile"] = function (path) {
  var files = dataFolderFiles();
  return files.has(path) ? files.get(path).slice() : null;
};

function blockfieldLoadProgress(fraction, done) {
  if (Module["onLoadProgress"]) {
    Module["onLoadProgress"](fraction, !!done);
  }
}

function blockfieldPageLanguage(code) {
  if (Module["onLanguage"]) {
    Module["onLanguage"](code);
  }
}
