// The editor's page for real, in headless Chromium: the page's main screen after start-up is
// the golden picture; then the desktop end-to-end session (dismiss the About box, two lines in
// two colour pairs, "Datei" > "Speichern" as an ANSI screen, "Beenden" > "OK"), the saved
// bytes read from the page and through a download, a reload, "Datei" > "Öffnen" of the same
// file, and the screen compared with the desktop's picture of those cells.
// usage: node browser_session.mjs SITE_DIR CHROMIUM CONVERT_TOOL MAIN_SCREEN_PNG EVIDENCE_DIR
import { chromium } from "playwright-core";
import { screenSteps } from "./screen_steps.mjs";
import { serveSite } from "./site_server.mjs";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";

const [site, browserPath, convertTool, goldenPng, evidence] = process.argv.slice(2);
// Milliseconds any one wait may take: only a hang should reach it, not a busy machine, where
// Chromium takes ten seconds for a step now and then.
const Timeout = 60000;
const Dark = "514528", Middle = "a69255", Light = "ffdf86", Darkest = "302414";
const Black = "000000", White = "ffffff", Green = "00ff00";
const Expected = "\x1b[37m\x1b[40mHallo\x1b[30m \r\n\x1b[33m\x1b[44mWelt!\x1b[30m\x1b[40m \r\n\x1b[0m\r\n";

fs.rmSync(evidence, { recursive: true, force: true });
fs.mkdirSync(evidence, { recursive: true });
const log = (text) => console.log(`[${new Date().toISOString().slice(11, 23)}] ${text}`);

// --- A static server for the site, on the loopback only ---

const { server, url } = await serveSite(site);

// A new empty profile: IndexedDB starts empty and lasts across the reload.
const profile = fs.mkdtempSync(path.join(os.tmpdir(), "ansimal-chromium-"));
const context = await chromium.launchPersistentContext(profile, {
  executablePath: browserPath,
  headless: true,
  chromiumSandbox: process.getuid() !== 0,  // without its sandbox only where it cannot have one
  acceptDownloads: true,
  permissions: ["clipboard-read", "clipboard-write"],
  viewport: { width: 1280, height: 1000 },
  args: ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
         "--disable-component-update", "--disable-sync", "--force-color-profile=srgb"],
});
let page = context.pages()[0] || (await context.newPage());  // the tab the steps drive
const pageErrors = [];
function watchErrors(tab) {
  tab.on("pageerror", (e) => pageErrors.push(e.message));
  tab.on("console", (m) => m.type() === "error" && pageErrors.push(m.text()));
}
watchErrors(page);

let failed = false;
async function fail(what) {
  failed = true;
  await page.screenshot({ path: path.join(evidence, "failure.png") }).catch(() => {});
  throw new Error(what);
}

// --- The screen, through the editor's own F12 screenshots (kept in the page) ---

const { shot, hex, waitPixels } = screenSteps(() => page, fail, log, Timeout);

// Some pixel of the rectangle shows the colour ("!" before it: some pixel does not).
async function someIn(x1, y1, x2, y2, rgb) {
  const rgba = await shot();
  const not = rgb.startsWith("!"), want = not ? rgb.slice(1) : rgb;
  for (let y = y1; y <= y2; y++) for (let x = x1; x <= x2; x++) if ((hex(rgba, x, y) === want) !== not) return true;
  return false;
}

async function waitSome(what, x1, y1, x2, y2, rgb) {
  const deadline = Date.now() + Timeout;
  while (!(await someIn(x1, y1, x2, y2, rgb))) {
    if (Date.now() > deadline) await fail(`waited for ${what}: no pixel of ${x1},${y1}-${x2},${y2} shows ${rgb}`);
    await page.waitForTimeout(50);
  }
  log(what);
}

// --- The mouse, in screen pixels through the layout the page drew with ---

async function pagePoint(x, y) {
  return page.evaluate(([x, y]) => {
    const canvas = document.getElementById("screen");
    const r = canvas.getBoundingClientRect();
    const d = AnsimalPage.layout();
    const toCssX = r.width / canvas.width, toCssY = r.height / canvas.height;
    return [r.left + (d.x + ((x + 0.5) * d.w) / 640) * toCssX, r.top + (d.y + ((y + 0.5) * d.h) / 350) * toCssY];
  }, [x, y]);
}

async function move(x, y) {
  const [px, py] = await pagePoint(x, y);
  await page.mouse.move(px, py);
  await page.waitForTimeout(30);
}

async function click(x, y, hold = 120) {
  await move(x, y);
  await page.mouse.down();
  await page.waitForTimeout(hold);
  await page.mouse.up();
  await page.waitForTimeout(30);
}

// A click the main loop takes, repeated until the rectangle shows the colour (a click that
// comes while the program is busy drawing is read as press and release at once).
async function clickUntil(what, x, y, x1, y1, x2, y2, rgb) {
  for (let attempt = 1; attempt <= 3; attempt++) {
    await click(x, y);
    const deadline = Date.now() + 4000;
    do if (await someIn(x1, y1, x2, y2, rgb)) return log(what);
    while (Date.now() < deadline);
    log(`${what}: nothing yet after click ${attempt}`);
  }
  await fail(`${what}: three clicks at ${x},${y} and no pixel of ${x1},${y1}-${x2},${y2} shows ${rgb}`);
}

async function menuItem(menu, item) {
  const titleX = [20, 100, 170], x1 = [0, 55, 150], x2 = [80, 200, 295], y2 = [80, 80, 120];
  const m = menu - 1, top = 10 + 10 * item;
  await clickUntil(`menu ${menu} open`, titleX[m], 4, x2[m], y2[m] - 5, x2[m], y2[m] - 5, Light);
  await move(x1[m] + 10, top + 4);
  await waitSome(`item ${item} of menu ${menu} highlighted`, x1[m] + 1, top, x2[m] - 1, top + 7, Light);
  await click(x1[m] + 10, top + 4);
}

const clickCell = (cx, cy) =>
  clickUntil(`cursor at (${cx}, ${cy})`, 8 * cx + 4, 8 * cy + 14, 8 * cx, 8 * cy + 10, 8 * cx + 7, 8 * cy + 17, Light);
const fore = (n) => clickUntil(`foreground ${n}`, 465 + 18 * n + 8, 261, 465 + 18 * n + 3, 257, 465 + 18 * n + 12, 265, Darkest);
const back = (n) => clickUntil(`background ${n}`, 465 + 18 * n + 8, 276, 465 + 18 * n + 3, 272, 465 + 18 * n + 12, 280, Darkest);

async function type(text) {
  for (const c of text) {
    await page.keyboard.press(c);
    await page.waitForTimeout(20);
  }
}

async function key(name) {
  await page.keyboard.press(name);
  await page.waitForTimeout(40);
}

async function dismissAbout() {
  await waitPixels("About box shown", [630, 195, Dark]);
  await click(320, 140, 20);  // short: a button still down in the main loop is a press there
  await waitPixels("About box gone", [630, 195, Black]);
}

async function enterFileName(name) {
  await waitSome("file dialog open", 320, 84, 416, 97, White);
  await click(250, 62);  // the name field; it holds the mask "*.ans"
  for (let i = 0; i < 5; i++) await key("Backspace");
  await type(name);
  await key("Enter");
}

// Pixels of two pictures, decoded by the browser: the screen's rows from fromRow on against
// the picture's, leaving out one 8x8 canvas cell (the cursor mark) if asked. The screen is a
// PNG or, as "kept:N", the Nth frame the page presented.
async function comparePictures(screenPng, picturePng, fromRow, skipCell) {
  return page.evaluate(async ([a, b, fromRow, skip]) => {
    async function pixels(base64) {
      if (base64.startsWith("kept:")) return { w: 640, h: 350, data: AnsimalPage.keptFrames()[Number(base64.slice(5))] };
      const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
      const bitmap = await createImageBitmap(new Blob([bytes], { type: "image/png" }));
      const c = new OffscreenCanvas(bitmap.width, bitmap.height);
      const g = c.getContext("2d");
      g.drawImage(bitmap, 0, 0);
      return { w: bitmap.width, h: bitmap.height, data: g.getImageData(0, 0, bitmap.width, bitmap.height).data };
    }
    const s = await pixels(a), p = await pixels(b);
    let mismatches = 0, first = "";
    for (let y = 0; y < p.h; y++)
      for (let x = 0; x < p.w; x++) {
        const sy = y + fromRow;
        if (skip && x >> 3 === skip[0] && (sy - 10) >> 3 === skip[1]) continue;
        const i = (sy * s.w + x) * 4, j = (y * p.w + x) * 4;
        if (s.data[i] !== p.data[j] || s.data[i + 1] !== p.data[j + 1] || s.data[i + 2] !== p.data[j + 2]) {
          if (!mismatches) first = `${x},${sy}`;
          mismatches++;
        }
      }
    return { size: `${s.w}x${s.h} / ${p.w}x${p.h}`, mismatches, first };
  }, [typeof screenPng === "string" ? screenPng : screenPng.toString("base64"), picturePng.toString("base64"),
      fromRow, skipCell]);
}

// One F12 screenshot as the browser downloads it.
async function downloadedShot() {
  await page.evaluate(() => AnsimalPage.keepShots(false));
  const [download] = await Promise.all([page.waitForEvent("download", { timeout: Timeout }), page.keyboard.press("F12")]);
  const file = path.join(evidence, download.suggestedFilename());
  await download.saveAs(file);
  await page.evaluate(() => AnsimalPage.keepShots(true));
  return { name: download.suggestedFilename(), bytes: fs.readFileSync(file) };
}

async function startPage(how) {
  const started = Date.now();
  await how();
  await page.waitForFunction(() => typeof AnsimalPage !== "undefined" && AnsimalPage.presents() > 0, null, { timeout: Timeout });
  log(`first frame ${Date.now() - started} ms after the page was asked for`);
  await page.evaluate(() => AnsimalPage.keepShots(true));
}

// --- Two tabs, one C: ---

// A new tab of the page; one that is to be driven has its About box dismissed.
async function newTab(driven) {
  page = await context.newPage();
  watchErrors(page);
  await startPage(() => page.goto(url));
  if (driven) await dismissAbout();
  return page;
}

// Ctrl+S, the name, "Ansi", from a tab whose cursor is at (0, 0).
async function saveAs(name) {
  await type("x");
  await key("Control+s");
  await enterFileName(name);
  await waitPixels("format box open", [205, 145, Dark], [268, 140, Middle]);
  await click(290, 134);  // "Ansi"
  await waitPixels(`${name} saved`, [205, 145, Black], [444, 190, Black]);
}

async function filesOf(tab) {
  return (await tab.evaluate(() => AnsimalPage.filesOfC())).sort().join(" ");
}

// Tab B saves b.ans, then tab A, open since before that, saves a.ans: a fresh tab finds both
// besides the files of before; tab A's next folder listing shows a file B stored after; a file
// removed in one tab goes from C: alone.
async function twoTabs() {
  const a = await newTab(true), b = await newTab(true);
  const before = await filesOf(b);
  page = b;
  await saveAs("b.ans");
  page = a;
  await saveAs("a.ans");
  const fresh = await newTab(false);
  const all = [before, "/c/a.ans", "/c/b.ans"].join(" ").split(" ").sort().join(" ");
  if ((await filesOf(fresh)) !== all) await fail(`a fresh tab lists ${await filesOf(fresh)}, wanted ${all}`);
  log(`a fresh tab lists both tabs' saves: ${all}`);
  await b.evaluate(() => AnsimalPage.putFiles([new File(["c"], "c.ans")]));
  page = a;
  await key("Control+o");  // "Öffnen...": the dialog lists C:
  await waitSome("file dialog open", 320, 84, 416, 97, White);
  if (!(await filesOf(a)).includes("/c/c.ans")) await fail(`after its listing tab A holds ${await filesOf(a)}`);
  await click(400, 62);  // "Abbruch"
  await waitPixels("dialog gone", [205, 145, Black], [444, 190, Black]);
  log("tab A's next listing shows what tab B stored");
  await fresh.evaluate(() => AnsimalPage.removeFile("/c/hoch.ans"));
  await b.evaluate(() => AnsimalPage.syncC());
  const left = (all + " /c/c.ans").split(" ").filter((f) => f !== "/c/hoch.ans").sort().join(" ");
  for (const [name, tab] of [["B", b], ["fresh", fresh], ["another fresh", await newTab(false)]])
    if ((await filesOf(tab)) !== left) await fail(`after a removal tab ${name} holds ${await filesOf(tab)}, wanted ${left}`);
  log("a file removed in one tab goes from C: alone");
}

try {
  await page.addInitScript(() => (window.AnsimalKeepFrames = 60));
  await startPage(() => page.goto(url));

  // The main screen as start-up draws it is shown for a retrace before the About box zooms
  // open over it: one of the first frames the page presented is the golden picture.
  await waitPixels("About box shown", [630, 195, Dark]);
  const kept = await page.evaluate(() => AnsimalPage.keptFrames().length);
  let golden = null, frame = 0;
  for (; frame < kept; frame++) {
    golden = await comparePictures(`kept:${frame}`, fs.readFileSync(goldenPng), 0, null);
    if (!golden.mismatches) break;
  }
  if (frame === kept) await fail(`none of the first ${kept} frames is ${goldenPng}; the last differs from ${golden.first} on`);
  log(`frame ${frame} of the page is the golden main screen (${golden.size})`);
  await dismissAbout();
  const start = await downloadedShot();
  if (!/^ansimal-\d{3}\.png$/.test(start.name)) await fail(`the screenshot is named ${start.name}`);

  // F11 and Alt+Enter: the page's fullscreen, on and off again.
  for (const combo of ["F11", "Alt+Enter"]) {
    for (const on of [true, false]) {
      await page.keyboard.press(combo);
      await page.waitForFunction((on) => !!document.fullscreenElement === on, on, { timeout: Timeout })
        .catch(() => fail(`${combo} did not turn fullscreen ${on ? "on" : "off"}`));
    }
  }
  log("F11 and Alt+Enter turn the page's fullscreen on and off");

  // The 4:3 look first; Shift+F11 square pixels, each a whole number of output pixels.
  const look = await page.evaluate(() => AnsimalPage.layout());
  if (Math.abs(look.w / look.h - 4 / 3) > 0.01) await fail(`the first look is ${look.w}x${look.h}, not 4:3`);
  await page.keyboard.press("Shift+F11");
  await page.waitForFunction(() => AnsimalPage.layout().w % 640 === 0 && AnsimalPage.layout().h * 640 === AnsimalPage.layout().w * 350,
                             null, { timeout: Timeout }).catch(() => fail("Shift+F11 gave no whole-factor square pixels"));
  const square = await page.evaluate(() => AnsimalPage.layout());
  await page.keyboard.press("Shift+F11");
  await page.waitForFunction((w) => AnsimalPage.layout().w === w, look.w, { timeout: Timeout });
  log(`4:3 look ${look.w}x${look.h}; square pixels ${square.w}x${square.h}`);

  await clickCell(0, 0);
  await type("Hallo");
  await key("Enter");
  await fore(3);
  await back(4);
  await type("Welt!");

  await menuItem(1, 2);  // "Datei" > "Speichern"
  await enterFileName("bild.ans");
  await waitPixels("format box open", [205, 145, Dark], [268, 140, Middle]);
  await click(290, 134);  // "Ansi"
  await waitPixels("back at the canvas", [205, 145, Black], [444, 190, Black]);

  const files = await page.evaluate(() => AnsimalPage.filesOfC());
  if (files.length !== 1 || !/^\/c\/bild\.ans$/i.test(files[0])) await fail(`C: holds ${files}`);
  const saved = Buffer.from(await page.evaluate((f) => AnsimalPage.readFile(f), files[0]));
  if (!saved.equals(Buffer.from(Expected, "latin1"))) await fail(`the page's ${files[0]} holds ${JSON.stringify(saved.toString("latin1"))}`);
  // Durable as soon as the save is done: the browser's own store holds the bytes already.
  const stored = await page.evaluate((f) => new Promise((resolve, reject) => {
    const open = indexedDB.open("/c");
    open.onerror = () => reject(new Error("IndexedDB /c does not open"));
    open.onsuccess = () => {
      const get = open.result.transaction("FILE_DATA").objectStore("FILE_DATA").get(f);
      get.onsuccess = () => resolve(get.result && get.result.contents ? Array.from(get.result.contents) : null);
      get.onerror = () => reject(new Error("no record of " + f));
    };
  }), files[0]);
  if (!stored || !Buffer.from(stored).equals(saved)) await fail(`IndexedDB holds ${stored && Buffer.from(stored).toString("latin1")}`);
  const mode = await page.evaluate((f) => AnsimalPage.fileMode(f), files[0]);
  if (mode !== 0o644) await fail(`the saved file has mode ${mode.toString(8)}, wanted 644`);
  log(`${files[0]} holds the expected ${saved.length} bytes, mode 644, in IndexedDB too`);

  await page.click("#download");
  const [download] = await Promise.all([page.waitForEvent("download", { timeout: Timeout }),
                                        page.click("#files a")]);
  const downloaded = path.join(evidence, "downloaded-" + download.suggestedFilename());
  await download.saveAs(downloaded);
  if (!fs.readFileSync(downloaded).equals(saved)) await fail("the downloaded file differs from the saved one");
  log(`downloaded ${download.suggestedFilename()}: the same bytes`);
  await page.click("#download");  // closes the list again
  await page.locator("#screen").focus();

  await menuItem(1, 6);  // "Datei" > "Beenden"
  await waitPixels("quit question shown", [205, 145, Dark], [245, 140, Green]);
  await click(269, 134);  // "OK"; the goodbye box follows, about two seconds
  await page.waitForSelector("#ended", { state: "visible", timeout: Timeout });
  const endText = await page.textContent("#ended");
  if (endText !== "ansimal ist beendet. Neu laden, um wieder zu starten.") await fail(`the ended page says ${endText}`);
  log("the page says the editor has ended");

  await startPage(() => page.reload());
  await dismissAbout();
  await menuItem(1, 1);  // "Datei" > "Öffnen..."
  // "~" names the home folder, which no drive of the page holds: the dialog beeps.
  await enterFileName("~");
  await page.waitForFunction(() => AnsimalPage.tones().played.includes(500) && AnsimalPage.tones().sounded, null,
                             { timeout: Timeout }).catch(() => fail("no 500 Hz beep for a path no drive holds"));
  log("the beep sounds through WebAudio");
  await enterFileName("bild.ans");
  await waitPixels("back at the canvas", [205, 145, Black], [444, 190, Black]);
  await clickCell(79, 29);  // the cursor mark away from the picture, in a cell blank in both
  const reopened = await downloadedShot();
  const picture = path.join(evidence, "desktop-picture.png");
  fs.copyFileSync(downloaded, path.join(evidence, "bild.ans"));
  execFileSync(convertTool, [path.join(evidence, "bild.ans"), picture]);
  const same = await comparePictures(reopened.bytes, fs.readFileSync(picture), 10, [79, 29]);
  log(`reopened screen against the desktop's picture: ${same.size}, ${same.mismatches} pixels differ`);
  if (same.mismatches) await fail(`the reopened picture differs from the desktop's from ${same.first} on`);

  // "Datei hochladen" puts a file into the current folder; D: holds the shipped font modules.
  await page.setInputFiles("#upload", { name: "hoch.ans", mimeType: "application/octet-stream", buffer: Buffer.from("hoch") });
  await page.waitForFunction(() => AnsimalPage.filesOfC().includes("/c/hoch.ans"), null, { timeout: Timeout })
    .catch(() => fail("the uploaded file is not in C:"));
  const fonts = await page.evaluate(() => window.AnsimalFonts.map((n) => [n, AnsimalPage.readFile("/fonts/" + n).length]));
  for (const [name, size] of fonts)
    if (size !== fs.statSync(path.join(site, "fonts", name)).size) await fail(`D:\\${name} holds ${size} bytes`);
  if (!fonts.length) await fail("the page ships no font modules");
  log(`uploaded into C:; D: holds ${fonts.map(([n]) => n).join(", ")}`);
  await page.locator("#screen").focus();

  // A picture dropped onto the page lands in C: and opens.
  await page.evaluate(() => {
    const dt = new DataTransfer();
    dt.items.add(new File([new TextEncoder().encode("\x1b[31mRot\r\n")], "drop.ans"));
    document.dispatchEvent(new DragEvent("drop", { dataTransfer: dt, bubbles: true, cancelable: true }));
  });
  await waitSome("the dropped picture opened in red", 0, 10, 23, 17, "ff0000");
  const dropped = await page.evaluate(() => AnsimalPage.filesOfC());
  if (!dropped.includes("/c/drop.ans")) await fail(`after the drop C: holds ${dropped}`);

  // Text that comes without a key event of its own is typed as keys are: an input method's, a
  // dead key's (the browser composes ´ and e into é, as the desktop's input method does), one
  // pasted through the browser's menu, its line break as Enter. Ctrl+S then writes the dropped
  // picture's file at once.
  await clickCell(0, 3);
  await page.keyboard.insertText("\u00e4b");
  const cdp = await context.newCDPSession(page);
  await cdp.send("Input.dispatchKeyEvent", { type: "keyDown", key: "Dead", code: "Equal", windowsVirtualKeyCode: 221 });
  await cdp.send("Input.imeSetComposition", { text: "\u00b4", selectionStart: 1, selectionEnd: 1 });
  await cdp.send("Input.dispatchKeyEvent", { type: "keyUp", key: "Dead", code: "Equal", windowsVirtualKeyCode: 221 });
  await cdp.send("Input.insertText", { text: "\u00e9" });
  await page.evaluate(() => {
    const dt = new DataTransfer();
    dt.setData("text/plain", "x\ny");
    document.getElementById("keys").dispatchEvent(new ClipboardEvent("paste", { clipboardData: dt, bubbles: true, cancelable: true }));
  });
  await page.waitForTimeout(300);
  await page.keyboard.press("Control+S");
  const typedRow = [0x84, 0x62, 0x82, 0x78];  // äbéx in code page 437
  await page.waitForFunction((row) => {
    const b = AnsimalPage.readFile("/c/drop.ans");
    for (let i = 0; i + row.length <= b.length; i++)
      if (row.every((v, k) => b[i + k] === v)) return b.indexOf(0x79, i) > i;
    return false;
  }, typedRow, { timeout: Timeout }).catch(async () =>
    fail(`Ctrl+S wrote ${JSON.stringify(await page.evaluate(() => AnsimalPage.readFile("/c/drop.ans")))}`));
  await page.waitForFunction(() => !document.title.endsWith("*"), null, { timeout: Timeout })
    .catch(async () => fail(`after Ctrl+S the title is ${await page.title()}`));
  log("text without key events typed; Ctrl+S wrote the dropped picture's file");

  // The list of C:'s files shows what is uploaded while it is open, and closes on Escape, on a
  // press elsewhere and after a download.
  const listOpen = () => page.evaluate(() => !document.getElementById("files").hidden);
  const openList = async () => {
    await page.click("#download");
    await page.waitForFunction(() => !document.getElementById("files").hidden, null, { timeout: Timeout })
      .catch(() => fail("the list of C:'s files did not open"));
  };
  await openList();
  await page.setInputFiles("#upload", { name: "offen.ans", mimeType: "application/octet-stream", buffer: Buffer.from("offen") });
  await page.waitForFunction(() => document.getElementById("files").textContent.includes("C:\\offen.ans"), null, { timeout: Timeout })
    .catch(() => fail("a file uploaded while the list is open is not in it"));
  await page.keyboard.press("Escape");
  if (await listOpen()) await fail("Escape left the list open");
  await openList();
  await move(600, 200);
  await page.mouse.down();
  await page.mouse.up();
  if (await listOpen()) await fail("a press on the screen left the list open");
  await openList();
  const [fetched] = await Promise.all([page.waitForEvent("download", { timeout: Timeout }),
                                       page.click("#files a >> text=C:\\offen.ans")]);
  if (fetched.suggestedFilename() !== "offen.ans") await fail(`the list downloaded ${fetched.suggestedFilename()}`);
  if (await listOpen()) await fail("the list stayed open after a download");
  log("the list of C:'s files follows uploads and closes on Escape, a press elsewhere and a download");

  // A picture of 59 rows, dropped: PgDn shows rows 30-58, the wheel scrolls three rows a notch.
  // Rows 0-29 begin with a blank on blue, rows 30-58 with one on red, row 58 has one on green.
  let tall = "";
  for (let y = 0; y < 59; y++)
    tall += (y < 30 ? "\x1b[44m x" : "\x1b[41m \x1b[40mx") + (y === 58 ? "\x1b[42m \x1b[40mx" : "") + "\x1b[40m\r\n";
  await page.evaluate((text) => {
    const dt = new DataTransfer();
    dt.items.add(new File([new TextEncoder().encode(text)], "tall.ans"));
    document.dispatchEvent(new DragEvent("drop", { dataTransfer: dt, bubbles: true, cancelable: true }));
  }, tall);
  const Red = "ff0000", Blue = "0000ff";
  await waitPixels("the tall picture opened at its first rows", [4, 22, Blue], [4, 246, Blue]);
  await key("PageDown");
  await waitPixels("PgDn: rows 30-58", [4, 22, Red], [4, 238, Red], [20, 238, Green], [4, 246, Black]);
  const rows = await downloadedShot();
  fs.renameSync(path.join(evidence, rows.name), path.join(evidence, "rows-30-58.png"));
  await move(320, 130);
  await page.mouse.wheel(0, 100);
  await waitPixels("the wheel a notch down: three rows more", [20, 214, Green], [4, 222, Black]);
  await page.mouse.wheel(0, -100);
  await waitPixels("the wheel a notch up again", [20, 238, Green], [4, 22, Red]);

  // Ctrl+Shift+V pastes the desktop's text; a change not saved yet, so leaving asks first.
  await clickCell(5, 5);
  await page.evaluate(() => navigator.clipboard.writeText("Gr\u00fc\u00dfe"));
  await page.keyboard.press("Control+Shift+V");
  await waitSome("the desktop's text pasted, its fifth letter in cell (9, 5)", 8 * 9, 50, 8 * 9 + 7, 57, "!" + Black);
  // The page hears of the change at a retrace; a busy machine may take a while to get there.
  await page.waitForFunction(() => AnsimalPage.unsaved(), null, { timeout: Timeout })
    .catch(() => fail("the page never heard of the unsaved change"));
  let asked = "";
  page.once("dialog", async (d) => {
    asked = d.type();
    await d.accept();
  });
  await page.close({ runBeforeUnload: true });
  await page.waitForEvent("close", { timeout: Timeout }).catch(() => {});
  if (asked !== "beforeunload") await fail(`leaving with an unsaved change asked ${asked || "nothing"}`);
  log("leaving with an unsaved change asks first");
  await twoTabs();
  if (pageErrors.length) await fail(`the page reported: ${pageErrors.join("; ")}`);
} catch (e) {
  console.error(`FAIL: ${e.message}`);
  failed = true;
} finally {
  await context.close();
  server.close();
  fs.rmSync(profile, { recursive: true, force: true });
}
process.exit(failed ? 1 : 0);
