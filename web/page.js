// The page's half of the browser host: DOM events wait in a queue until the program polls,
// frames arrive ready to draw, C: lives in IndexedDB. Nothing here calls into the program: it
// only answers the host's calls and resolves the promise the program waits on.
"use strict";

var AnsimalPage = (function () {
  const ScreenW = 640, ScreenH = 350;
  const EventKeyDown = 1, EventKeyUp = 2, EventMove = 3, EventButton = 4;
  const EventViewMode = 5, EventScreenshot = 6, EventMods = 7, EventOpen = 8, EventWheel = 9;
  const EventText = 10, EventRoom = 11;
  const TextPiece = 100;     // characters of typed text an event carries: 4 UTF-8 bytes each fit
  const RoomOpened = 0, RoomMessage = 1, RoomClosed = 2;  // as pc::NetEventKind
  const FirstPause = 250, LongestPause = 8000;           // milliseconds between tries to connect
  const Modifiers = { ShiftLeft: 1, ShiftRight: 2, ControlLeft: 4, ControlRight: 8, AltLeft: 16, AltRight: 32 };
  const CFolder = "/c";

  const queue = [];          // events not yet taken by the program
  let wake = null;           // resolves an idle wait early
  const held = new Set();    // modifier keys down, by code
  let buttons = 0;           // mouse buttons down, as PointerEvent.buttons
  let fs = null, idbfs = null;
  let folder = CFolder;      // the program's current folder: uploads go there
  let unsaved = false;
  let ended = false;
  let clipText = "";         // what the page last copied, or the desktop's text of a paste
  let pasteKey = null;       // Ctrl+Shift+V, held back until its paste event brings the text
  let keys;                 // the hidden text field that holds the focus, so input methods work
  let stage, canvas, ctx, frame, frameCtx, prescaled, prescaledCtx, image;
  let audio = null, oscillator = null, gain = null;
  const tonesPlayed = [];    // frequencies asked for, for the tests
  let sounded = false;       // the audio context has run
  let presents = 0;          // frames drawn, for the tests and benchmarks
  const presentTimes = [];   // performance.now() of the first frames drawn, for the benchmarks
  const keyToFrame = [];     // milliseconds from a key event to the next frame drawn
  let keyAt = -1;            // performance.now() of the key that waits for its frame, or -1
  let shown = { x: 0, y: 0, w: ScreenW, h: ScreenH };  // where the last frame went, output pixels
  const framesKept = [];     // the first frames presented, when a test asks for them
  let shotsKept = null;      // screenshots kept here instead of downloaded (tests), or null

  let eventFlag = 0;         // address of the program's "events waiting" flag, 0 before it starts

  function push(event) {
    if (ended) return;
    queue.push(event);
    if (eventFlag) Module.HEAP32[eventFlag >> 2] = 1;
    if (wake) wake();
  }

  // --- A shared picture's room: #join=ws://HOST:PORT/ROOM&key=KEY ---

  const room = { url: "", name: "", key: "", socket: null, left: false, pause: FirstPause, reports: [] };

  function readJoin() {
    const asked = new URLSearchParams(location.hash.slice(1));
    const url = asked.get("join") || "";
    const m = /^wss?:\/\/[^/]+\/([A-Za-z0-9_-][A-Za-z0-9._-]{0,63})$/.exec(url);
    if (!m) return;
    room.url = url;
    room.name = m[1];
    room.key = asked.get("key") || "";
  }

  // Every report wakes the program, which takes them through netTake.
  function roomReport(kind, text) {
    room.reports.push({ kind, text });
    push({ type: EventRoom });
  }

  function connectRoom() {
    if (room.left) return;
    const ws = new WebSocket(room.url);
    room.socket = ws;
    ws.onopen = () => {
      room.pause = FirstPause;
      roomReport(RoomOpened, "");
    };
    ws.onmessage = (e) => roomReport(RoomMessage, String(e.data));
    ws.onclose = (e) => {
      if (room.socket !== ws) return;
      room.socket = null;
      roomReport(RoomClosed, e.reason || "");
      if (room.left) return;
      setTimeout(connectRoom, room.pause);
      room.pause = Math.min(room.pause * 2, LongestPause);
    };
  }

  function netSend(text) {
    if (room.socket && room.socket.readyState === WebSocket.OPEN) room.socket.send(text);
  }

  function netLeave() {
    room.left = true;
    if (room.socket) room.socket.close(1000);
  }


  // --- Keys ---

  function modBits(e) {
    let bits = 0;
    for (const code of held) bits |= Modifiers[code] || 0;
    if (!e.getModifierState("Shift")) bits &= ~3;
    if (!e.getModifierState("Control")) bits &= ~12;
    if (!e.getModifierState("Alt")) bits &= ~16;
    if (e.getModifierState("AltGraph")) bits |= 32;
    if (e.getModifierState("NumLock")) bits |= 64;
    if (e.getModifierState("CapsLock")) bits |= 128;
    if (e.getModifierState("ScrollLock")) bits |= 256;
    return bits;
  }

  function toggleFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
    else stage.requestFullscreen().catch(() => {});
  }

  // F11 and Alt+Enter: fullscreen, which only a key handler may ask for; Shift+F11 and F12
  // belong to the host in the program.
  function hostKey(e) {
    const plain = !e.ctrlKey && !e.altKey && !e.metaKey;
    if (e.code === "F11" && plain) {
      if (!e.repeat) e.shiftKey ? push({ type: EventViewMode }) : toggleFullscreen();
      return true;
    }
    if (e.code === "F12" && plain && !e.shiftKey) {
      if (!e.repeat) push({ type: EventScreenshot });
      return true;
    }
    if ((e.code === "Enter" || e.code === "NumpadEnter") && e.altKey) {
      if (!e.repeat) toggleFullscreen();
      return true;
    }
    return false;
  }

  // A dead key, or a key an input method takes: the browser composes, and what it commits
  // arrives as text of its own (onTextInput), as the desktop's input method hands it on.
  function composing(e) {
    return e.isComposing || e.key === "Dead" || e.keyCode === 229;
  }

  function onKeyDown(e) {
    if (ended || e.target instanceof HTMLInputElement || e.metaKey) return;
    startAudioOnGesture();
    if (e.key === "Escape" && !fileList().hidden) {
      e.preventDefault();
      closeFileList();
      return;
    }
    if (composing(e)) {
      if (e.code in Modifiers) held.add(e.code);
      return;
    }
    if (e.code in Modifiers) held.add(e.code);
    const event = { type: EventKeyDown, ints: [e.repeat ? 1 : 0, modBits(e)], text: e.code + "\t" + e.key };
    // Ctrl+Shift+V pastes: the browser's paste goes ahead so that its event brings the
    // desktop's text, and the key follows it (or, without one, comes a moment later).
    if (e.code === "KeyV" && e.ctrlKey && e.shiftKey && !e.altKey && !e.repeat) {
      pasteKey = event;
      setTimeout(releasePasteKey, 100);
      return;
    }
    e.preventDefault();
    if (hostKey(e)) return;
    if (keyAt < 0) keyAt = e.timeStamp;
    push(event);
  }

  function releasePasteKey() {
    if (pasteKey) push(pasteKey);
    pasteKey = null;
  }

  // Text pasted into the page other than by Ctrl+Shift+V (the browser's menu) is typed.
  function onPaste(e) {
    if (e.target instanceof HTMLInputElement || !e.clipboardData) return;
    e.preventDefault();
    const text = e.clipboardData.getData("text/plain");
    if (!pasteKey) return typeText(text);
    clipText = text;
    releasePasteKey();
  }

  // Text that came without a key event of its own is typed as keys type theirs; a line break
  // as Enter.
  function typeText(text) {
    const chars = Array.from(text.replace(/\r?\n/g, "\r"));
    for (let i = 0; i < chars.length; i += TextPiece)
      push({ type: EventText, ints: [], text: chars.slice(i, i + TextPiece).join("") });
  }

  function onTextInput(e) {
    if (e.type === "input" && e.isComposing) return;
    const text = keys.value;
    keys.value = "";
    if (text && !ended) typeText(text);
  }

  function setClipboard(text) {
    clipText = text;
    if (navigator.clipboard) navigator.clipboard.writeText(text).catch(() => {});
  }

  function onKeyUp(e) {
    if (ended || e.target instanceof HTMLInputElement) return;
    held.delete(e.code);
    e.preventDefault();
    push({ type: EventKeyUp, ints: [0, modBits(e)] });
  }

  // Keys released while the page was away would stay down.
  function onBlur() {
    held.clear();
    push({ type: EventMods, ints: [0, 0] });
    if (buttons) pointerButtons(lastX, lastY, 0);
  }

  // --- Mouse ---

  let lastX = 0, lastY = 0;
  const ButtonBits = [[1, 0], [2, 1], [4, 2]];  // PointerEvent.buttons bit, the driver's button

  function pointerButtons(x, y, now) {
    for (const [bit, button] of ButtonBits)
      if ((buttons ^ now) & bit) push({ type: EventButton, ints: [x, y, button, now & bit ? 1 : 0] });
    buttons = now;
  }

  function onPointer(e) {
    if (ended) return;
    const r = canvas.getBoundingClientRect();
    lastX = Math.round(e.clientX - r.left);
    lastY = Math.round(e.clientY - r.top);
    if (e.type === "pointerdown") {
      startAudioOnGesture();
      canvas.setPointerCapture(e.pointerId);
      keys.focus();
    }
    push({ type: EventMove, ints: [lastX, lastY] });
    if (e.buttons !== buttons) pointerButtons(lastX, lastY, e.buttons);
    e.preventDefault();
  }

  // Whole notches toward the user: a line is a third of one, 100 pixels one, as browsers scroll.
  let wheelRest = 0;
  function onWheel(e) {
    if (ended) return;
    e.preventDefault();
    wheelRest += e.deltaMode === 0 ? e.deltaY / 100 : e.deltaMode === 1 ? e.deltaY / 3 : e.deltaY;
    const notches = Math.trunc(wheelRest);
    wheelRest -= notches;
    if (notches) push({ type: EventWheel, ints: [notches] });
  }

  // --- Frames ---

  function fitCanvas() {
    const ratio = window.devicePixelRatio || 1;
    const w = Math.max(1, Math.round(canvas.clientWidth * ratio));
    const h = Math.max(1, Math.round(canvas.clientHeight * ratio));
    if (canvas.width !== w || canvas.height !== h) {
      canvas.width = w;
      canvas.height = h;
      push({ type: EventMods, ints: [0, 0] });  // wakes the program to draw at the new size
    }
  }

  // The 4:3 look: whole factors first, sharp, then smoothly the rest of the way, so that every
  // screen row comes out equally thick; square pixels are whole factors only.
  function present(rgba, x, y, w, h, px, py, smooth) {
    image.data.set(rgba);
    frameCtx.putImageData(image, 0, 0);
    let source = frame;
    if (smooth && (px > 1 || py > 1)) {
      if (prescaled.width !== ScreenW * px || prescaled.height !== ScreenH * py) {
        prescaled.width = ScreenW * px;
        prescaled.height = ScreenH * py;
      }
      prescaledCtx.imageSmoothingEnabled = false;
      prescaledCtx.drawImage(frame, 0, 0, prescaled.width, prescaled.height);
      source = prescaled;
    }
    ctx.fillStyle = "#000";
    ctx.fillRect(0, 0, canvas.width, canvas.height);
    ctx.imageSmoothingEnabled = !!smooth;
    ctx.drawImage(source, x, y, w, h);
    shown = { x, y, w, h };
    presents++;
    const now = performance.now();
    if (presentTimes.length < 4000) presentTimes.push(now);
    if (keyAt >= 0 && keyToFrame.length < 1000) keyToFrame.push(now - keyAt);
    keyAt = -1;
    if (framesKept.length < (window.AnsimalKeepFrames || 0)) framesKept.push(rgba.slice());
  }

  function download(blob, name) {
    const a = document.createElement("a");
    a.href = URL.createObjectURL(blob);
    a.download = name;
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(a.href), 10000);
  }

  // ansimal-000.png on: the number goes on across reloads, as the names in a folder would.
  function screenshot(rgba) {
    if (shotsKept) {
      shotsKept.push(rgba);
      return;
    }
    const shot = document.createElement("canvas");
    shot.width = ScreenW;
    shot.height = ScreenH;
    const shotCtx = shot.getContext("2d");
    const data = shotCtx.createImageData(ScreenW, ScreenH);
    data.data.set(rgba);
    shotCtx.putImageData(data, 0, 0);
    const n = Number(localStorage.getItem("ansimal-screenshot") || 0) % 1000;
    localStorage.setItem("ansimal-screenshot", String(n + 1));
    shot.toBlob((blob) => download(blob, "ansimal-" + String(n).padStart(3, "0") + ".png"), "image/png");
  }

  // --- Sound ---

  // The context is made at the first tone; browsers let it sound once the user has pressed
  // something, and it is suspended while silent so that a quiet editor costs nothing.
  function startAudioOnGesture() {
    if (audio && audio.state === "suspended" && gain.gain.value > 0) audio.resume();
  }

  function tone(hz) {
    if (hz <= 0) {
      if (audio) {
        gain.gain.value = 0;
        audio.suspend();
      }
      return;
    }
    if (!audio) {
      const Context = window.AudioContext || window.webkitAudioContext;
      if (!Context) return;
      audio = new Context();
      audio.addEventListener("statechange", () => (sounded = sounded || audio.state === "running"));
      oscillator = audio.createOscillator();
      oscillator.type = "square";
      gain = audio.createGain();
      oscillator.connect(gain).connect(audio.destination);
      oscillator.start();
    }
    oscillator.frequency.value = hz;
    gain.gain.value = 0.15;
    if (tonesPlayed.length < 100) tonesPlayed.push(hz);
    audio.resume();
  }

  // --- Files ---

  function persist() {
    return new Promise((resolve) => fs.syncfs(false, (err) => resolve(!err)));
  }

  // --- C: shared by the tabs ---

  // Each tab holds C: in memory; IndexedDB holds it for all of them. A sync merges the two path
  // by path: the newer side wins, and a path that one side lacks is removed from the other only
  // when this tab had it at its last sync (so it was removed since); otherwise it is new and is
  // copied over. A save thus adds or replaces only what it wrote, and never removes what another
  // tab stored. The file system's own sync (after a save's fsync, on persist) comes here too.
  let known = new Set();           // paths of C: that both sides held after the last sync
  let syncing = Promise.resolve(); // syncs run one after the other

  function both(f, ...args) {
    return new Promise((resolve, reject) => f(...args, (err, out) => (err ? reject(err) : resolve(out))));
  }

  // Which paths go which way.
  function plan(local, remote) {
    const p = { toLocal: [], toRemote: [], dropLocal: [], dropRemote: [], kept: new Set() };
    for (const path of new Set([...Object.keys(local.entries), ...Object.keys(remote.entries)])) {
      const l = local.entries[path], r = remote.entries[path];
      if (l && r) {
        const lt = l.timestamp.getTime(), rt = r.timestamp.getTime();
        if (lt > rt) p.toRemote.push(path);
        else if (rt > lt) p.toLocal.push(path);
      } else if (l) {
        (known.has(path) ? p.dropLocal : p.toRemote).push(path);
      } else {
        (known.has(path) ? p.dropRemote : p.toLocal).push(path);
      }
    }
    const dropped = new Set([...p.dropLocal, ...p.dropRemote]);
    for (const path of [...Object.keys(local.entries), ...Object.keys(remote.entries)])
      if (!dropped.has(path)) p.kept.add(path);
    return p;
  }

  // One readwrite transaction: folders made before their files, files removed before their
  // folders. A removal that fails (a folder another tab filled meanwhile) leaves the path.
  function apply(db, p) {
    return new Promise((resolve, reject) => {
      const tx = db.transaction([idbfs.DB_STORE_NAME], "readwrite");
      const store = tx.objectStore(idbfs.DB_STORE_NAME);
      let failed = null;
      const must = (err) => err && !failed && (failed = err);
      tx.oncomplete = () => (failed ? reject(failed) : resolve());
      tx.onerror = (e) => {
        e.preventDefault();
        reject(tx.error);
      };
      for (const path of p.toLocal.sort())
        idbfs.loadRemoteEntry(store, path, (err, entry) => (err ? must(err) : idbfs.storeLocalEntry(path, entry, must)));
      for (const path of p.toRemote.sort())
        idbfs.loadLocalEntry(path, (err, entry) => (err ? must(err) : idbfs.storeRemoteEntry(store, path, entry, must)));
      for (const path of p.dropLocal.sort().reverse()) idbfs.removeLocalEntry(path, () => {});
      for (const path of p.dropRemote.sort().reverse()) idbfs.removeRemoteEntry(store, path, () => {});
    });
  }

  async function merge(mount) {
    const local = await both(idbfs.getLocalSet, mount);
    const remote = await both(idbfs.getRemoteSet, mount);
    const p = plan(local, remote);
    if (p.toLocal.length + p.toRemote.length + p.dropLocal.length + p.dropRemote.length) await apply(remote.db, p);
    known = p.kept;
  }

  function mergeInTurn(mount) {
    const run = syncing.then(() => merge(mount));
    syncing = run.catch(() => {});
    return run;
  }

  // What other tabs stored, before the program lists a folder.
  function syncC() {
    return mergeInTurn(fs.lookupPath(CFolder).node.mount).catch(() => {});
  }

  async function mount(FS, IDBFS) {
    fs = FS;
    idbfs = IDBFS;
    IDBFS.syncfs = (m, populate, callback) => mergeInTurn(m).then(() => callback(null), callback);
    FS.mkdir(CFolder);
    FS.mount(IDBFS, {}, CFolder);
    await new Promise((resolve) => FS.syncfs(true, resolve));
    FS.mkdir("/fonts");
    const fonts = window.AnsimalFonts || [];
    await Promise.all(fonts.map(async (name) => {
      const response = await fetch("fonts/" + name);
      if (response.ok) FS.writeFile("/fonts/" + name, new Uint8Array(await response.arrayBuffer()));
    }));
  }

  // A plain file name of the page's own: no folders, nothing the file system would misread.
  function safeName(name) {
    const base = String(name).split(/[\\/]/).pop();
    return base && base !== "." && base !== ".." && !base.includes("\0") ? base : "";
  }

  async function putFiles(files) {
    const names = [];
    for (const file of files) {
      const name = safeName(file.name);
      if (!name) continue;
      const bytes = new Uint8Array(await file.arrayBuffer());
      fs.writeFile(folder + "/" + name, bytes, { mode: 0o644 });
      names.push(folder + "/" + name);
    }
    await persist();
    status(names.length ? names.length + " Datei(en) in " + dosName(folder) + " abgelegt." : "");
    if (!fileList().hidden) await fillFileList();
    return names;
  }

  async function dropFiles(files) {
    const names = await putFiles(files);
    if (names.length === 1 && /\.ans$/i.test(names[0])) push({ type: EventOpen, ints: [], text: names[0] });
  }

  function dosName(host) {
    return "C:" + (host.slice(CFolder.length) || "\\").replace(/\//g, "\\");
  }

  // Every file of C:, folders first walked, as host paths.
  function filesOfC(dir = CFolder, out = []) {
    for (const name of fs.readdir(dir)) {
      if (name === "." || name === "..") continue;
      const path = dir + "/" + name;
      const st = fs.stat(path);
      if (fs.isDir(st.mode)) filesOfC(path, out);
      else if (fs.isFile(st.mode)) out.push(path);
    }
    return out;
  }

  function fileList() {
    return document.getElementById("files");
  }

  // What other tabs stored is listed too.
  async function fillFileList() {
    await syncC();
    const list = fileList();
    list.replaceChildren();
    for (const path of filesOfC()) {
      const item = document.createElement("li");
      const link = document.createElement("a");
      link.href = "#";
      link.textContent = dosName(path);
      link.addEventListener("click", (e) => {
        e.preventDefault();
        download(new Blob([fs.readFile(path)]), path.split("/").pop());
        closeFileList();
      });
      item.appendChild(link);
      list.appendChild(item);
    }
    if (!list.childElementCount) list.textContent = "C: ist leer.";
  }

  async function toggleFileList() {
    if (!fileList().hidden) return closeFileList();
    await fillFileList();
    fileList().hidden = false;
  }

  function closeFileList() {
    fileList().hidden = true;
    keys.focus();
  }

  // A press anywhere but on the list and its button closes the list, and goes on as well.
  function onPressAnywhere(e) {
    const list = fileList();
    if (!list.hidden && !list.contains(e.target) && e.target !== document.getElementById("download")) closeFileList();
  }

  function status(text) {
    document.getElementById("status").textContent = text;
  }

  // --- The program's state ---

  function programState(current, changed) {
    folder = current.startsWith(CFolder) ? current : CFolder;
    unsaved = !!changed;
  }

  function onBeforeUnload(e) {
    if (!unsaved || ended) return;
    e.preventDefault();
    e.returnValue = "";
  }

  function endedPage() {
    ended = true;
    tone(0);
    stage.hidden = true;
    document.getElementById("ended").hidden = false;
    if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
  }

  // --- The wait ---

  // Resolves after ms, or with 1 at the next event when untilInput; at once if one waits.
  function wait(ms, untilInput) {
    if (untilInput && queue.length) return Promise.resolve(1);
    return new Promise((resolve) => {
      const timer = setTimeout(() => {
        wake = null;
        resolve(0);
      }, ms);
      if (untilInput)
        wake = () => {
          wake = null;
          clearTimeout(timer);
          resolve(1);
        };
    });
  }

  function takeEvent() {
    return queue.shift() || null;
  }

  function viewSize() {
    fitCanvas();
    return [canvas.clientWidth, canvas.clientHeight, canvas.width, canvas.height];
  }

  function start() {
    stage = document.getElementById("stage");
    canvas = document.getElementById("screen");
    keys = document.getElementById("keys");
    ctx = canvas.getContext("2d", { alpha: false });
    frame = document.createElement("canvas");
    frame.width = ScreenW;
    frame.height = ScreenH;
    frameCtx = frame.getContext("2d");
    image = frameCtx.createImageData(ScreenW, ScreenH);
    prescaled = document.createElement("canvas");
    prescaledCtx = prescaled.getContext("2d");
    window.addEventListener("keydown", onKeyDown);
    window.addEventListener("keyup", onKeyUp);
    window.addEventListener("blur", onBlur);
    window.addEventListener("resize", fitCanvas);
    document.addEventListener("fullscreenchange", fitCanvas);
    window.addEventListener("beforeunload", onBeforeUnload);
    document.addEventListener("paste", onPaste);
    keys.addEventListener("input", onTextInput);
    keys.addEventListener("compositionend", onTextInput);
    canvas.addEventListener("focus", () => keys.focus());
    document.addEventListener("pointerdown", onPressAnywhere, true);
    for (const type of ["pointerdown", "pointerup", "pointermove"]) canvas.addEventListener(type, onPointer);
    canvas.addEventListener("contextmenu", (e) => e.preventDefault());
    canvas.addEventListener("wheel", onWheel, { passive: false });
    const upload = document.getElementById("upload");
    upload.addEventListener("change", () => {
      putFiles(upload.files).then(() => (upload.value = ""));
      keys.focus();
    });
    document.getElementById("download").addEventListener("click", toggleFileList);
    readJoin();
    if (room.url) connectRoom();
    document.addEventListener("dragover", (e) => e.preventDefault());
    document.addEventListener("drop", (e) => {
      e.preventDefault();
      if (e.dataTransfer && e.dataTransfer.files.length) dropFiles(e.dataTransfer.files);
    });
    keys.focus();
  }

  return {
    flagEventsAt: (address) => (eventFlag = address),
    start, mount, syncC, wait, takeEvent, viewSize, present, screenshot, tone, programState, setClipboard,
    netSend, netLeave,
    netPeek: () => room.reports[0] || null,
    netTake: () => room.reports.shift(),
    joinAsked: () => (room.url ? [room.name, room.key] : null),
    clipboard: () => clipText,
    ended: endedPage,
    // For the tests and benchmarks: what the page holds, without going through the program.
    readFile: (path) => Array.from(fs.readFile(path)),
    fileMode: (path) => fs.stat(path).mode & 0o7777,
    presents: () => presents,
    unsaved: () => unsaved,
    layout: () => shown,
    keptFrames: () => framesKept,
    presentTimes: () => presentTimes,
    keyToFrame: () => keyToFrame,
    tones: () => ({ played: tonesPlayed.slice(), sounded }),
    keepShots: (on) => (shotsKept = on ? [] : null),
    takeShot: () => (shotsKept && shotsKept.length ? shotsKept.shift() : null),
    putFiles, filesOfC, persist,
    removeFile: (path) => {
      fs.unlink(path);
      return persist();
    },
  };
})();
