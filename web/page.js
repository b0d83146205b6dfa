// The page around the game: checks the browser can run it, shows the loading bar from the real
// downloads and the launcher's own loads (on the turn hint too), keeps the browser's gestures
// off the game's touches, tells the game when the page is hidden or left (a phone's app going
// to the background), speaks the game's language, and installs the offline copy.
"use strict";

(function () {
  const canvas = document.getElementById("canvas");
  const loading = document.getElementById("loading");
  const fill = document.getElementById("loading-fill");
  const label = document.getElementById("loading-text");
  const turn = document.getElementById("turn");
  const turnFill = document.getElementById("turn-fill");
  const turnLabel = document.getElementById("turn-text");

  // The page's own texts, in the game's languages. Before the game has said which it speaks,
  // the page guesses as the game does on a first start: the browser's first language with a
  // table, else Chinese; the game's own choice, once told, is kept for the next visit.
  const texts = {
    zh: {
      title: "方块原野",
      turn: "把手机横过来玩，或点这里。",
      starting: "正在启动…",
      downloading: (done, total) => "正在下载 " + done + (total ? " / " + total : "") + " MB",
      loadingGame: "正在载入游戏…",
      noWasm: "这个浏览器运行不了 WebAssembly，而游戏是用它做的。" +
        "请用较新的 Chrome、Firefox、Safari 或 Edge 打开本页。",
      noWebGL: "这个浏览器没有 WebGL，而游戏用它来画画面。" +
        "请在浏览器设置里打开硬件加速，或换一个浏览器。",
      cannotStart: "方块原野无法在这里启动",
      notLoaded: "游戏无法载入：",
      notDownloaded: "游戏的代码无法下载。",
      stopped: "游戏停止了：",
      otherTab: "游戏已在另一个标签页里打开，关掉那个后这里就开始。",
    },
    en: {
      title: "Blockfield",
      turn: "Turn your phone sideways to play, or tap here.",
      starting: "Starting…",
      downloading: (done, total) => "Downloading " + done + (total ? " / " + total : "") + " MB",
      loadingGame: "Loading the game…",
      noWasm: "This browser cannot run WebAssembly, which the game is built as. " +
        "Please open the page in a current Chrome, Firefox, Safari or Edge.",
      noWebGL: "This browser offers no WebGL, which the game draws with. " +
        "Turn on hardware acceleration in the browser's settings, or try another browser.",
      cannotStart: "Blockfield cannot start here",
      notLoaded: "The game could not be loaded: ",
      notDownloaded: "The game's code could not be downloaded.",
      stopped: "The game stopped: ",
      otherTab: "The game is open in another tab; it starts here once that one is closed.",
    },
  };
  const languageKey = "blockfield-language";
  function firstLanguage() {
    const kept = localStorage.getItem(languageKey);
    if (texts[kept]) {
      return kept;
    }
    for (const wanted of navigator.languages || [navigator.language]) {
      const code = String(wanted).toLowerCase().split("-")[0];
      if (texts[code]) {
        return code;
      }
    }
    return "zh";
  }
  let language = firstLanguage();
  let t = texts[language];
  function showTexts() {
    document.documentElement.lang = language === "zh" ? "zh-CN" : language;
    document.title = t.title;
    for (const element of document.querySelectorAll("[data-text]")) {
      element.textContent = t[element.dataset.text];
    }
    label.textContent = progressText();
    turnLabel.textContent = label.textContent;
  }

  // Downloads fill the first 90% of the bar, by bytes; the launcher's loads the rest.
  const downloads = {};
  let launcherFraction = 0;
  // Another page of the game holds the saves: this one waits.
  let otherTab = false;
  showTexts();

  function showProblem(text) {
    loading.hidden = true;
    turn.classList.remove("loading");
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
    showProblem(t.noWasm);
    return;
  }
  if (!webGLAvailable()) {
    showProblem(t.noWebGL);
    return;
  }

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
    const width = (100 * fraction).toFixed(1) + "%";
    fill.style.width = width;
    turnFill.style.width = width;
    label.textContent = progressText();
    turnLabel.textContent = label.textContent;
  }
  function progressText() {
    const d = downloaded();
    const mb = (n) => (n / 1048576).toFixed(1);
    if (otherTab) {
      return t.otherTab;
    }
    if (d.total === 0) {
      return t.starting;
    }
    return d.loaded < d.total ? t.downloading(mb(d.loaded), d.sizeKnown ? mb(d.total) : "")
      : t.loadingGame;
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
        .catch((error) => showProblem(t.notLoaded + error.message));
      return {};
    },
    onLoadProgress: (fraction, done) => {
      launcherFraction = fraction;
      showProgress();
      if (done) {
        loading.hidden = true;
        turn.classList.remove("loading");
        window.blockfieldReady = true;
        keepOfflineCopy();
      }
    },
    onAbort: (what) => showProblem(t.stopped + what),
    // Another page of the game holds the saves: this one waits, and says why.
    onDataFolderTaken: (taken) => {
      otherTab = taken;
      showProgress();
    },
    // The game says which language it speaks: at its start and after every switch.
    onLanguage: (code) => {
      if (texts[code]) {
        language = code;
        t = texts[code];
        localStorage.setItem(languageKey, code);
        showTexts();
      }
    },
  };

  // Touches belong to the game: no scrolling, pinch zoom, double-tap zoom or long-press menu.
  for (const type of ["touchstart", "touchmove", "touchend", "gesturestart"]) {
    document.addEventListener(type, (e) => e.preventDefault(), { passive: false });
  }
  document.addEventListener("contextmenu", (e) => e.preventDefault());
  document.addEventListener("dblclick", (e) => e.preventDefault());

  // Full screen and landscape need a gesture; the first touch asks, and so does a tap on the
  // turn hint, for a phone whose auto-rotate is off. A refusal is fine.
  function goFullScreen() {
    const root = document.documentElement;
    const landscape = () => screen.orientation && screen.orientation.lock
      ? screen.orientation.lock("landscape") : undefined;
    const fullScreen = !document.fullscreenElement && root.requestFullscreen
      ? root.requestFullscreen({ navigationUI: "hide" }) : Promise.resolve();
    fullScreen.then(landscape).catch(() => {});
  }
  canvas.addEventListener("touchend", goFullScreen, { once: true });
  turn.addEventListener("touchend", goFullScreen);
  turn.addEventListener("click", goFullScreen);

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

  // A page hidden (another app, another tab) or left (a reload, a closed tab) is the game going
  // to the background: it saves then, as on a phone. A close may follow a hide at once, so the
  // save has to reach IndexedDB within milliseconds; once away, the page is not told twice.
  let away = false;
  function tellGame(nowAway) {
    if (nowAway !== away && Module._blockfield_page_hidden) {
      away = nowAway;
      Module._blockfield_page_hidden(away ? 1 : 0);
    }
  }
  document.addEventListener("visibilitychange", () => tellGame(document.hidden));
  window.addEventListener("pagehide", () => tellGame(true));
  window.addEventListener("pageshow", () => tellGame(document.hidden));

  // The saves live in the browser's storage: asked to keep it, the browser does not clear it
  // when space runs short. A refusal leaves the saves as they were.
  if (navigator.storage && navigator.storage.persist) {
    navigator.storage.persist().catch(() => {});
  }

  // Installed or not, the page opens offline from the copies the service worker keeps. It is
  // registered once the game runs, so its copies come after the game's own downloads (mostly
  // from the browser's cache) instead of competing with them.
  function keepOfflineCopy() {
    if ("serviceWorker" in navigator) {
      navigator.serviceWorker.register("service-worker.js").catch((error) =>
        console.warn("Blockfield: no offline copy: " + error.message));
    }
  }

  const script = document.createElement("script");
  script.src = "blockfield.js";
  script.onerror = () => showProblem(t.notDownloaded);
  document.body.appendChild(script);
})();
