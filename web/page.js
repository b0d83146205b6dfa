// The page around the game: checks the browser can run it, shows the loading bar from the real
// downloads and the launcher's own loads, keeps the browser's gestures off the game's touches,
// and tells the game when the page is hidden (a phone's app going to the background).
"use strict";

(function () {
  const canvas = document.getElementById("canvas");
  const loading = document.getElementById("loading");
  const fill = document.getElementById("loading-fill");
  const label = document.getElementById("loading-text");

  function showProblem(text) {
    loading.hidden = true;
    document.getElementById("problem-text").textContent = text;
    document.getElementById("problem").hidden = false;
  }

  function webGLAvailable() {
    try {
      const probe = document.createElement("canvas");
      return !!(probe.getContext("webgl") || probe.getContext("experimental-webgl"));
    } catch (e) {
      return false;
    }
  }

  if (typeof WebAssembly !== "object" || typeof WebAssembly.instantiate !== "function") {
    showProblem("This browser cannot run WebAssembly, which the game is built as. " +
      "Please open the page in a current Chrome, Firefox, Safari or Edge.");
    return;
  }
  if (!webGLAvailable()) {
    showProblem("This browser offers no WebGL, which the game draws with. " +
      "Turn on hardware acceleration in the browser's settings, or try another browser.");
    return;
  }

  // Downloads fill the first 90% of the bar, by bytes; the launcher's loads the rest.
  const downloads = {};
  let launcherFraction = 0;
  function downloaded() {
    let loaded = 0;
    let total = 0;
    let sizeKnown = true;
    for (const name in downloads) {
      loaded += downloads[name].loaded;
      total += downloads[name].total;
      sizeKnown = sizeKnown && !downloads[name].compressed;
    }
    return { loaded, total, sizeKnown };
  }
  function showProgress() {
    const d = downloaded();
    const downloadFraction = d.total > 0 ? d.loaded / d.total : 0;
    const fraction = 0.9 * downloadFraction + 0.1 * launcherFraction;
    fill.style.width = (100 * fraction).toFixed(1) + "%";
    if (downloadFraction < 1) {
      const mb = (n) => (n / 1048576).toFixed(1);
      label.textContent = "Downloading " + mb(d.loaded) + (d.sizeKnown ? " / " + mb(d.total) : "") +
        " MB";
    } else {
      label.textContent = "Loading the game…";
    }
  }

  // The game's code, compiled as it streams in, with a byte count the bar can follow.
  async function fetchWithProgress(url, name) {
    const response = await fetch(url);
    if (!response.ok) {
      throw new Error(url + ": " + response.status);
    }
    // A compressed response gives its length on the wire, while the bytes read come unpacked:
    // its total grows with them, and no total is shown.
    const total = Number(response.headers.get("Content-Length")) || 0;
    const compressed = !!response.headers.get("Content-Encoding");
    downloads[name] = { loaded: 0, total, compressed };
    const counted = response.body.pipeThrough(new TransformStream({
      transform(chunk, controller) {
        downloads[name].loaded += chunk.length;
        downloads[name].total = Math.max(downloads[name].total, downloads[name].loaded);
        showProgress();
        controller.enqueue(chunk);
      },
    }));
    return new Response(counted, { headers: { "Content-Type": "application/wasm" } });
  }

  window.Module = {
    canvas,
    print: (text) => console.log(text),
    // The game's own log goes to stderr; it is a log, not a page error.
    printErr: (text) => console.warn(text),
    // The data package reports "Downloading data... (loaded/total)".
    setStatus: (text) => {
      const m = /\((\d+)\/(\d+)\)/.exec(text);
      if (m) {
        downloads.data = { loaded: Number(m[1]), total: Number(m[2]) };
        showProgress();
      }
    },
    instantiateWasm: (imports, receive) => {
      fetchWithProgress("blockfield.wasm", "code")
        .then((response) => WebAssembly.instantiateStreaming(response, imports))
        .then((result) => receive(result.instance))
        .catch((error) => showProblem("The game could not be loaded: " + error.message));
      return {};
    },
    onLoadProgress: (fraction, done) => {
      launcherFraction = fraction;
      showProgress();
      if (done) {
        loading.hidden = true;
        window.blockfieldReady = true;
      }
    },
    onAbort: (what) => showProblem("The game stopped: " + what),
  };

  // Touches belong to the game: no scrolling, pinch zoom, double-tap zoom or long-press menu.
  for (const type of ["touchstart", "touchmove", "touchend", "gesturestart"]) {
    document.addEventListener(type, (e) => e.preventDefault(), { passive: false });
  }
  document.addEventListener("contextmenu", (e) => e.preventDefault());
  document.addEventListener("dblclick", (e) => e.preventDefault());

  // Full screen and landscape need a gesture; the first touch asks, and a refusal is fine.
  function goFullScreen() {
    const root = document.documentElement;
    if (!document.fullscreenElement && root.requestFullscreen) {
      root.requestFullscreen({ navigationUI: "hide" })
        .then(() => screen.orientation && screen.orientation.lock
          ? screen.orientation.lock("landscape") : undefined)
        .catch(() => {});
    }
  }
  canvas.addEventListener("touchend", goFullScreen, { once: true });

  // A browser keeps the sound off until a gesture: the end of a touch, a click or a key, not
  // the start of a touch, which is all the game's own audio start listens for (and the mouse
  // events a tap would bring are cancelled above). A phone may stop the sound again while the
  // page is away, so every gesture checks.
  function startSound() {
    const sound = Module.SDL2 && Module.SDL2.audioContext;
    if (sound && sound.state !== "running") {
      sound.resume().catch(() => {});
    }
  }
  for (const type of ["touchend", "mousedown", "keydown"]) {
    document.addEventListener(type, startSound, { capture: true, passive: true });
  }

  document.addEventListener("visibilitychange", () => {
    if (Module._blockfield_page_hidden) {
      Module._blockfield_page_hidden(document.hidden ? 1 : 0);
    }
  });

  const script = document.createElement("script");
  script.src = "blockfield.js";
  script.onerror = () => showProblem("The game's code could not be downloaded.");
  document.body.appendChild(script);
})();
