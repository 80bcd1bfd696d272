// The panel's live page as its users see it: headless Chromium pages on the
// loopback address against `standin panel panel.cfg serve`, flying a
// recorded flight from minute one, with 1, 2, 4 and 8 pages at once. For
// each count: the distinct pictures a second each page shows (messages that
// arrived more than GAP_MS after the one before; and for the page in front,
// the only one headless Chromium animates, animation frames that put a new
// picture on its canvas), messages and bytes a second each receives, the
// server's CPU (in all, and per frame it made), and click-to-visible: from
// the lamp-test click on a page until a picture pushed to that page shows
// the annunciator's lamps lit. First, with GAUGE_BENCH given, the floor the
// server's frame is held against: the same frames served in one process,
// against comparing and encoding exactly the pixels that changed
// (gauge-bench's "live/served frame" row).
//
//   node live_page_bench.mjs STANDIN PANEL_CFG MODULE_DIR RECORDING [GAUGE_BENCH [SECONDS]]
//
// A benchmark, not a test: it prints figures and checks nothing. It stops the
// server and the browser it started.
import { spawnSync } from "node:child_process";
import { createRequire } from "node:module";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { loadavg, tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { startServer } from "../tests/browser/serve.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const puppeteer = createRequire(path.join(here, "../tests/browser/package.json"))("puppeteer-core");
const [standin, panelCfg, moduleDir, recording, gaugeBench = "", seconds = "10"] = process.argv.slice(2);
if (!recording) {
  console.error("usage: node live_page_bench.mjs STANDIN PANEL_CFG MODULE_DIR RECORDING [GAUGE_BENCH [SECONDS]]");
  process.exit(2);
}
const MEASURE_MS = Number(seconds) * 1000;
const PAGES = [1, 2, 4, 8];
const CLICKS = 15;
const GAP_MS = 5; // messages closer than this show as one picture
const TICKS_PER_SECOND = 100; // /proc/<pid>/stat counts CPU time in these

function cpuSeconds(pid) {
  const fields = readFileSync(`/proc/${pid}/stat`, "utf8").split(") ")[1].split(" ");
  return (Number(fields[11]) + Number(fields[12])) / TICKS_PER_SECOND; // utime, stime
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted.length ? sorted[Math.floor(sorted.length / 2)] : NaN;
};

// The served frame and its floor, measured in one process by gauge-bench.
function servedAgainstFloor() {
  if (!gaugeBench) return null;
  const run = spawnSync(gaugeBench, ["--benchmark_filter=live/served", "--benchmark_format=json"],
                        { encoding: "utf8", maxBuffer: 1 << 24 });
  if (run.status !== 0) {
    console.error(`${gaugeBench} failed: ${run.stderr}`);
    return null;
  }
  const row = JSON.parse(run.stdout).benchmarks.find((b) => b.name.startsWith("live/served"));
  return row && { served: row.served_ms, floor: row.floor_ms, changed: row.changed_pixels,
                  repainted: row.repainted_pixels };
}

// Counts what the page draws: messages drawn, distinct pictures (arrivals
// more than GAP_MS apart, and animation frames in which a new picture was
// put on the canvas), the frames the server numbered; `lit` becomes the time
// the annunciator's box first shows brighter than `threshold` after
// `armed`. The box is read back only while `sampling` (the clicks), so that
// counting pictures costs the page nothing.
function watch(box, gap) {
  const canvas = document.getElementById("panel");
  const context = canvas.getContext("2d");
  window.live = { messages: 0, arrivals: 0, shown: 0, bytes: 0, first: 0, last: 0, sampling: false,
                  brightness: 0, threshold: Infinity, armed: 0, lit: 0 };
  let lastArrival = -Infinity, fresh = false;
  const onFrame = () => {
    if (fresh) live.shown += 1;
    fresh = false;
    requestAnimationFrame(onFrame);
  };
  requestAnimationFrame(onFrame);
  canvas.addEventListener("panelframe", (event) => {
    const now = performance.now();
    live.messages += 1;
    if (now - lastArrival > gap) live.arrivals += 1;
    lastArrival = now;
    fresh = true;
    live.bytes += event.detail.bytes;
    if (!live.first) live.first = event.detail.frame;
    live.last = event.detail.frame;
    if (!live.sampling) return;
    const data = context.getImageData(box.x, box.y, box.width, box.height).data;
    let sum = 0;
    for (let i = 0; i < data.length; i += 4) sum += data[i] + data[i + 1] + data[i + 2];
    live.brightness = sum / (data.length / 4);
    if (live.armed && !live.lit && live.brightness > live.threshold) live.lit = performance.now();
  });
}

async function clickLampTest(page, point) {
  return page.evaluate(async (point) => {
    live.lit = 0;
    live.armed = performance.now();
    const answer = await fetch(`/api/click?x=${point.x}&y=${point.y}`, { method: "POST" });
    return answer.text();
  }, point);
}

async function waitFor(page, condition, arg) {
  await page.waitForFunction(condition, { timeout: 10000, polling: 10 }, arg);
}

const range = (values, digits) => values.length > 1
  ? `${Math.min(...values).toFixed(digits)}-${Math.max(...values).toFixed(digits)}`
  : values[0].toFixed(digits);

console.log(`load average before: ${loadavg().map((l) => l.toFixed(2)).join(", ")}`);
const floor = servedAgainstFloor();
if (floor)
  console.log(`served frame in one process ${floor.served.toFixed(2)} ms, floor (comparing and encoding exactly ` +
              `the ${floor.changed.toFixed(0)} pixels that changed) ${floor.floor.toFixed(2)} ms: ` +
              `${(floor.served / floor.floor).toFixed(1)} x; ${floor.repainted.toFixed(0)} pixels painted again a frame`);

// The server, flying the recording from minute one for each count of pages,
// so that every count sees the same stretch of the flight.
async function startFlying() {
  const started = startServer(standin, ["panel", panelCfg, "serve", "--modules", moduleDir,
                                        "--replay", recording, "--start", "60"]);
  const url = await started.address;
  const info = await (await fetch(url + "api/info")).json();
  return { ...started, url, info };
}

const profile = mkdtempSync(path.join(tmpdir(), "panel-bench-"));
let browser, flying;
try {
  browser = await puppeteer.launch({
    executablePath: "/usr/bin/chromium",
    headless: true,
    userDataDir: profile,
    args: ["--headless", "--no-sandbox", "--disable-gpu", "--disable-background-networking",
           "--disable-component-update", "--disable-sync", "--no-first-run", "--disable-dev-shm-usage",
           "--disable-background-timer-throttling", "--disable-renderer-backgrounding",
           "--disable-backgrounding-occluded-windows", `--user-data-dir=${profile}`],
  });
  console.log(`flying ${path.basename(recording)} from minute one for each count; ${MEASURE_MS / 1000} s a count`);
  console.log(`pages | pictures shown/s each (arrivals > ${GAP_MS} ms apart) | the front page's animation frames ` +
              "with a new picture/s | messages/s each | KB/s each | server CPU: of a core, per frame" +
              (floor ? ", x floor" : "") + " | click-to-visible median (min-max)");
  const perFrame = {};
  for (const count of PAGES) {
    flying = await startFlying();
    const { server, url, info } = flying;
    const annunciator = info.gauges.find((g) => g.module === "Tarvek_annunciator");
    const box = { x: annunciator.x, y: annunciator.y, width: annunciator.width, height: annunciator.height };
    const lampTest = { x: box.x + Math.floor(box.width / 2), y: box.y + Math.floor(box.height / 2) };
    const pages = [];
    while (pages.length < count) {
      const page = await browser.newPage();
      await page.setViewport({ width: 2100, height: 1000 });
      await page.goto(url, { waitUntil: "load" });
      await waitFor(page, () => Number(document.getElementById("panel").dataset.pictures) >= 1);
      await page.evaluate(watch, box, GAP_MS);
      pages.push(page);
    }
    await pages[0].bringToFront(); // the page animated, and clicked
    await new Promise((resolve) => setTimeout(resolve, 1000));

    // Pictures, bytes and CPU over the same stretch.
    for (const page of pages)
      await page.evaluate(() => Object.assign(live, { messages: 0, arrivals: 0, shown: 0, bytes: 0, first: 0, last: 0 }));
    const cpuBefore = cpuSeconds(server.pid);
    const started = performance.now();
    await new Promise((resolve) => setTimeout(resolve, MEASURE_MS));
    const elapsed = (performance.now() - started) / 1000;
    const cpu = (cpuSeconds(server.pid) - cpuBefore) / elapsed;
    const counted = await Promise.all(pages.map((page) => page.evaluate(() => ({ ...live }))));
    const shown = counted.map((c) => c.shown / elapsed);
    const arrivals = counted.map((c) => c.arrivals / elapsed);
    const messages = counted.map((c) => c.messages / elapsed);
    const kbps = counted.map((c) => c.bytes / 1024 / elapsed);
    // The frames the server made meanwhile, by their numbers.
    const frames = Math.max(...counted.map((c) => c.last - c.first)) / elapsed;
    const msPerFrame = (1000 * cpu) / frames;
    perFrame[count] = msPerFrame;

    // Click-to-visible on the first page: the lamp test on, then off again.
    const page = pages[0];
    await page.evaluate(() => { live.sampling = true; live.brightness = 0; });
    await waitFor(page, () => live.brightness > 0);
    const dark = await page.evaluate(() => live.brightness);
    await clickLampTest(page, lampTest);
    await new Promise((resolve) => setTimeout(resolve, 500));
    const lit = await page.evaluate(() => live.brightness);
    const threshold = (dark + lit) / 2;
    await page.evaluate((t) => { live.threshold = t; }, threshold);
    const delays = [];
    for (let i = 0; i < CLICKS; ++i) {
      await clickLampTest(page, lampTest); // off
      await waitFor(page, (t) => live.brightness < t, threshold);
      await new Promise((resolve) => setTimeout(resolve, 100 + Math.random() * 100));
      await clickLampTest(page, lampTest); // on
      await waitFor(page, () => live.lit > 0);
      delays.push(await page.evaluate(() => live.lit - live.armed));
    }
    await clickLampTest(page, lampTest); // off, as it began
    await page.evaluate(() => { live.sampling = false; });
    console.log(`${count} | ${range(arrivals, 1)} | ${shown[0].toFixed(1)} | ${range(messages, 1)} | ${range(kbps, 0)} | ` +
                `${(100 * cpu).toFixed(1)} %, ${msPerFrame.toFixed(2)} ms` +
                (floor ? `, ${(msPerFrame / floor.floor).toFixed(1)} x` : "") +
                ` | ${median(delays).toFixed(0)} ms (${Math.min(...delays).toFixed(0)}-${Math.max(...delays).toFixed(0)})`);
    for (const page of pages) await page.close();
    server.kill("SIGTERM");
    await flying.exited;
    flying = null;
  }
  console.log(`server CPU per frame, ${PAGES.at(-1)} pages against 1: ` +
              `${(perFrame[PAGES.at(-1)] / perFrame[1]).toFixed(2)} x`);
  console.log(`load average after: ${loadavg().map((l) => l.toFixed(2)).join(", ")}`);
} catch (error) {
  console.error(error.stack || error);
  process.exitCode = 1;
} finally {
  if (browser) await browser.close();
  rmSync(profile, { recursive: true, force: true });
  if (flying) flying.server.kill("SIGTERM");
}
