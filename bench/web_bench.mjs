// The page's figures in headless Chromium, as JSON on standard output: the first frame after
// the page starts, the retrace pacing while boxes zoom open, key to the frame that shows it,
// the CPU of every browser process while the editor waits, and what the page weighs.
// usage: node web_bench.mjs SITE_DIR CHROMIUM
import { chromium } from "playwright-core";
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import zlib from "node:zlib";

const [site, browserPath] = process.argv.slice(2);
const RetraceMs = 1000 / 70;
const Loads = 7, Keys = 40, IdleSeconds = 5, Zooms = 6;
const median = (a) => [...a].sort((x, y) => x - y)[Math.floor(a.length / 2)];
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

const types = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm" };
const server = http.createServer((req, res) => {
  let file = path.join(site, path.normalize(decodeURIComponent(new URL(req.url, "http://h").pathname)));
  if (file.endsWith(path.sep)) file += "index.html";
  fs.readFile(file, (err, data) => {
    res.writeHead(err ? 404 : 200, { "Content-Type": types[path.extname(file)] || "application/octet-stream" });
    res.end(err ? undefined : data);
  });
});
await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
const url = `http://127.0.0.1:${server.address().port}/`;

const browserServer = await chromium.launchServer({
  executablePath: browserPath,
  chromiumSandbox: process.getuid() !== 0,  // without its sandbox only where it cannot have one
  args: ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
         "--disable-component-update", "--disable-sync"],
});
const browser = await chromium.connect(browserServer.wsEndpoint());
const page = await browser.newPage({ viewport: { width: 1280, height: 1000 } });

// CPU seconds of the browser and every process below it, from /proc.
function treeCpuSeconds(root) {
  const children = new Map();
  const cpu = new Map();
  for (const pid of fs.readdirSync("/proc").filter((n) => /^\d+$/.test(n))) {
    let stat;
    try {
      stat = fs.readFileSync(`/proc/${pid}/stat`, "utf8");
    } catch {
      continue;
    }
    const f = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
    const ppid = Number(f[1]);
    if (!children.has(ppid)) children.set(ppid, []);
    children.get(ppid).push(Number(pid));
    cpu.set(Number(pid), Number(f[11]) + Number(f[12]));
  }
  let ticks = 0;
  const todo = [root];
  while (todo.length) {
    const pid = todo.pop();
    ticks += cpu.get(pid) || 0;
    todo.push(...(children.get(pid) || []));
  }
  return ticks / 100;  // USER_HZ
}

async function load() {
  await page.goto(url);
  await page.waitForFunction(() => typeof AnsimalPage !== "undefined" && AnsimalPage.presents() > 0);
  return page.evaluate(() => AnsimalPage.presentTimes()[0]);
}

// The About box is up once the screen stops changing; a click in it closes it.
async function waitQuiet(ms) {
  let seen = -1;
  for (;;) {
    const n = await page.evaluate(() => AnsimalPage.presents());
    if (n === seen) return;
    seen = n;
    await sleep(ms);
  }
}

async function clickScreen(x, y) {
  const [px, py] = await page.evaluate(([x, y]) => {
    const c = document.getElementById("screen"), r = c.getBoundingClientRect(), d = AnsimalPage.layout();
    return [r.left + ((d.x + ((x + 0.5) * d.w) / 640) * r.width) / c.width,
            r.top + ((d.y + ((y + 0.5) * d.h) / 350) * r.height) / c.height];
  }, [x, y]);
  await page.mouse.move(px, py);
  await sleep(40);
  await page.mouse.down();
  await sleep(40);
  await page.mouse.up();
}

const firstFrames = [];
for (let i = 0; i < Loads; i++) firstFrames.push(await load());

// Boxes zooming open: Datei > About, again and again. Frames one retrace apart are the
// zoom's; their spacing is the pacing.
await waitQuiet(300);
await clickScreen(320, 140);
await waitQuiet(300);
for (let i = 0; i < Zooms; i++) {
  await clickScreen(20, 4);
  await waitQuiet(150);
  await clickScreen(10, 10 + 10 * 4 + 4);
  await waitQuiet(300);
  await clickScreen(320, 150);
  await waitQuiet(300);
}
const times = await page.evaluate(() => AnsimalPage.presentTimes());
const gaps = [];
for (let i = 1; i < times.length; i++) {
  const gap = times[i] - times[i - 1];
  if (gap > 0.5 * RetraceMs && gap < 1.5 * RetraceMs) gaps.push(gap);
}
const meanGap = gaps.reduce((a, b) => a + b, 0) / gaps.length;

// Keys on the canvas, at every phase of the retrace.
await clickScreen(100, 100);
await waitQuiet(200);
const before = (await page.evaluate(() => AnsimalPage.keyToFrame())).length;
for (let i = 0; i < Keys; i++) {
  await sleep(30 + ((i * 37) % 60));
  await page.keyboard.press("a");
}
await sleep(200);
const latencies = (await page.evaluate(() => AnsimalPage.keyToFrame())).slice(before);

// Waiting for input.
await waitQuiet(300);
const root = browserServer.process().pid;
const cpuBefore = treeCpuSeconds(root), wallBefore = performance.now();
await sleep(IdleSeconds * 1000);
const idleCpu = (treeCpuSeconds(root) - cpuBefore) / ((performance.now() - wallBefore) / 1000);

const gz = (name) => zlib.gzipSync(fs.readFileSync(path.join(site, name)), { level: 9 }).length;
const weights = Object.fromEntries(["ansimal.wasm", "ansimal.js", "page.js", "index.html"].map((n) => [n, gz(n)]));

await browser.close();
await browserServer.close();
server.close();
console.log(JSON.stringify({
  first_frame_ms: median(firstFrames), first_frame_max_ms: Math.max(...firstFrames), loads: Loads,
  pacing_mean_ms: meanGap, pacing_error_percent: (100 * (meanGap - RetraceMs)) / RetraceMs,
  pacing_gaps: gaps.length, pacing_max_ms: Math.max(...gaps),
  key_median_ms: median(latencies), key_max_ms: Math.max(...latencies), keys: latencies.length,
  idle_cpu_percent: 100 * idleCpu, idle_seconds: IdleSeconds, cores: os.cpus().length,
  gzip_bytes: weights,
}));
