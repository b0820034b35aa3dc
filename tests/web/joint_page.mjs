// The page joined to a room of a real ansimal-server, in headless Chromium: it says so in its
// title, what is typed on it reaches the room, and a change and a cursor of another member
// (a plain WebSocket client inside the same browser) show on its screen.
// usage: node joint_page.mjs SITE_DIR CHROMIUM SERVER_TOOL EVIDENCE_DIR
// As one member among editors that a test started (it starts no server then): once GO_FILE is
// there it types TEXT at (10, 7) and then at (10, ROW), and once DONE_FILE is there it writes the
// screen (640 x 350, RGBA) to OUT_FILE when it has stood still for a moment.
//        node joint_page.mjs SITE_DIR CHROMIUM --member PORT ROOM KEY ROW TEXT GO_FILE DONE_FILE OUT_FILE
import { chromium } from "playwright-core";
import { screenSteps } from "./screen_steps.mjs";
import { serveSite } from "./site_server.mjs";
import { spawn } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import readline from "node:readline";

const [site, browserPath, serverTool, ...rest] = process.argv.slice(2);
const member = serverTool === "--member";
const [memberPort, memberRoom, memberKey, memberRow, memberText, goFile, doneFile, outFile] = rest;
const evidence = member ? path.join(os.tmpdir(), `ansimal-page-member-${process.pid}`) : rest[0];
const Timeout = 60000;
const Dark = "514528", Black = "000000", Green = "00ff00", Red = "ff0000";
fs.rmSync(evidence, { recursive: true, force: true });
fs.mkdirSync(evidence, { recursive: true });
const log = (text) => console.log(`[${new Date().toISOString().slice(11, 23)}] ${text}`);

// --- The server, on a port of the system's choosing, its rooms in a fresh folder ---

const rooms = fs.mkdtempSync(path.join(os.tmpdir(), "ansimal-page-rooms-"));
const server = member ? null : spawn(serverTool, ["--listen", "127.0.0.1:0", "--rooms", rooms], { stdio: ["ignore", "pipe", "inherit"] });
const port = member
  ? Number(memberPort)
  : Number(/127\.0\.0\.1:(\d+)/.exec(await new Promise((resolve) =>
      readline.createInterface({ input: server.stdout }).once("line", resolve)))[1]);
log(`server on port ${port}`);

// --- The site, on the loopback only ---

const { server: web, url: siteUrl } = await serveSite(site);
const roomUrl = `ws://127.0.0.1:${port}/${member ? memberRoom : "seite"}`;
const url = `${siteUrl}#join=${roomUrl}&key=${member ? memberKey : "schluessel"}`;

const profile = fs.mkdtempSync(path.join(os.tmpdir(), "ansimal-chromium-"));
const context = await chromium.launchPersistentContext(profile, {
  executablePath: browserPath,
  headless: true,
  chromiumSandbox: process.getuid() !== 0,
  viewport: { width: 1280, height: 1000 },
  args: ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
         "--disable-component-update", "--disable-sync", "--force-color-profile=srgb"],
});
const page = context.pages()[0] || (await context.newPage());
const pageErrors = [];
page.on("pageerror", (e) => pageErrors.push(e.message));

async function fail(what) {
  await page.screenshot({ path: path.join(evidence, "failure.png") }).catch(() => {});
  throw new Error(what);
}

const { shot, hex, waitPixels } = screenSteps(() => page, fail, log, Timeout);

async function waitFor(what, fn, arg) {
  await page.waitForFunction(fn, arg, { timeout: Timeout }).catch(() => fail(`waited for ${what}`));
  log(what);
}

async function click(x, y, hold = 120) {
  const [px, py] = await page.evaluate(([x, y]) => {
    const canvas = document.getElementById("screen");
    const r = canvas.getBoundingClientRect();
    const d = AnsimalPage.layout();
    return [r.left + ((d.x + ((x + 0.5) * d.w) / 640) * r.width) / canvas.width,
            r.top + ((d.y + ((y + 0.5) * d.h) / 350) * r.height) / canvas.height];
  }, [x, y]);
  await page.mouse.move(px, py);
  await page.waitForTimeout(30);
  await page.mouse.down();
  await page.waitForTimeout(hold);
  await page.mouse.up();
  await page.waitForTimeout(30);
}

async function start() {
  await page.goto(url);
  await page.waitForFunction(() => typeof AnsimalPage !== "undefined" && AnsimalPage.presents() > 0, null, { timeout: Timeout });
  await page.evaluate(() => AnsimalPage.keepShots(true));
  await waitPixels("About box shown", [630, 195, Dark]);
  await click(320, 140, 20);
  await waitPixels("About box gone", [630, 195, Black]);
}

async function typeAt(x, y, text) {
  await click(x * 8 + 4, y * 8 + 14);
  for (const c of text) {
    await page.keyboard.press(c);
    await page.waitForTimeout(20);
  }
}

const until = async (what, file) => {
  const deadline = Date.now() + Timeout;
  while (!fs.existsSync(file)) {
    if (Date.now() > deadline) await fail(`waited for ${what}`);
    await page.waitForTimeout(20);
  }
  log(what);
};

// One member among the test's editors: types, then leaves its settled screen.
async function asMember() {
  await start();
  await waitFor("joined", () => document.title.includes("verbunden"));
  await until("the others are ready", goFile);
  await typeAt(10, 7, memberText);
  await typeAt(10, Number(memberRow), memberText);
  await until("every change is in", doneFile);
  let last = await shot();
  for (let still = 0; still < 10; ) {
    await page.waitForTimeout(50);
    const now = await shot();
    still = now.equals(last) ? still + 1 : 0;
    last = now;
  }
  fs.writeFileSync(outFile + ".part", last);
  fs.renameSync(outFile + ".part", outFile);
}

// The page with a plain client beside it, on a server of its own.
async function withOtherClient() {
  await start();
  await waitFor("the title says joined, alone in the room", () => document.title.includes("Raum seite: verbunden, 1 im Raum"));

  // Another member: a plain client in the same browser.
  await page.evaluate((roomUrl) => {
    window.other = { messages: [], ws: new WebSocket(roomUrl) };
    other.ws.onopen = () => other.ws.send("join schluessel 00000000000000ee 0");
    other.ws.onmessage = (e) => other.messages.push(...String(e.data).split("\n"));
  }, roomUrl);
  await waitFor("the title counts two", () => document.title.includes("verbunden, 2 im Raum"));

  await typeAt(2, 3, "Web");
  // "W", "e", "b" at (2..4, 3), each ordered by the server and sent on to the other member.
  await waitFor("what the page typed reached the other member", () => {
    const cells = other.messages.filter((m) => m.startsWith("ordered ")).map((m) => m.split(" ").slice(5).join(" "));
    return ["2 3 87 ", "3 3 101 ", "4 3 98 "].every((c) => cells.some((m) => m.startsWith(c)));
  });

  // The other member's change: a full block in green on blue at (10, 5), and its cursor at (20, 8).
  await page.evaluate(() => other.ws.send("change 1 1 10 5 219 2 4 0"));
  await waitPixels("the other member's change shown", [10 * 8 + 4, 5 * 8 + 14, Green]);
  await page.evaluate(() => other.ws.send("cursor 20 8"));
  // A frame XORed onto the black cell: its edge changes colour, its middle stays.
  await waitPixels("the other member's cursor framed", [20 * 8, 8 * 8 + 10, Red], [20 * 8 + 4, 8 * 8 + 14, Black]);
}

let ok = false;
try {
  await (member ? asMember() : withOtherClient());
  if (pageErrors.length) await fail(`page errors: ${pageErrors.join("; ")}`);
  ok = true;
} finally {
  await context.close().catch(() => {});
  web.close();
  if (server) server.kill("SIGTERM");
  fs.rmSync(profile, { recursive: true, force: true });
  fs.rmSync(rooms, { recursive: true, force: true });
  if (member) fs.rmSync(evidence, { recursive: true, force: true });
}
log(ok ? "joint page: passed" : "joint page: FAILED");
process.exit(ok ? 0 : 1);
