// Runs inside the game's module before main. The data folder (preference store, log, analytics)
// is an in-memory folder mirrored to IndexedDB: filled from it before the game starts, written
// back each time the game commits a save. The paths here are the ones main is told.
Module["arguments"] = ["--assets", "/assets", "--data-dir", "/data"];
Module["preRun"] = Module["preRun"] || [];
Module["preRun"].push(function () {
  FS.mkdirTree("/data");
  FS.mount(IDBFS, {}, "/data");
  addRunDependency("data-folder");
  FS.syncfs(true, function (error) {
    if (error) {
      console.warn("Blockfield: saved data could not be read back", error);
    }
    removeRunDependency("data-folder");
  });
});

// One mirror write at a time; saves arriving meanwhile are folded into one more.
var dataFolderWriting = false;
var dataFolderWriteAgain = false;
function blockfieldPersistDataFolder() {
  if (dataFolderWriting) {
    dataFolderWriteAgain = true;
    return;
  }
  dataFolderWriting = true;
  FS.syncfs(false, function (error) {
    dataFolderWriting = false;
    if (error) {
      console.warn("Blockfield: the save could not be stored in the browser", error);
    }
    if (dataFolderWriteAgain) {
      dataFolderWriteAgain = false;
      blockfieldPersistDataFolder();
    }
  });
}
Module["dataFolderBusy"] = function () {
  return dataFolderWriting || dataFolderWriteAgain;
};

function blockfieldLoadProgress(fraction, done) {
  if (Module["onLoadProgress"]) {
    Module["onLoadProgress"](fraction, !!done);
  }
}
