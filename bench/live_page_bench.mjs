// The panel's live page as its users see it: headless Chromium pages on the
// loopback address against `standin panel panel.cfg serve`, flying a
// recorded flight, with 1, 2 and 4 pages at once. For each count: pictures a
// second each page draws, bytes a second each receives, the server's CPU
// time per page, and click-to-visible: from the lamp-test click on a page
// until a picture pushed to that page shows the annunciator's lamps lit.
//
//   node live_page_bench.mjs STANDIN PANEL_CFG MODULE_DIR RECORDING [SECONDS]
//
// A benchmark, not a test: it prints figures and checks nothing. It stops the
// server and the browser it started.
import { createRequire } from "node:module";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { startServer } from "../tests/browser/serve.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const puppeteer = createRequire(path.join(here, "../tests/browser/package.json"))("puppeteer-core");
const [standin, panelCfg, moduleDir, recording, seconds = "10"] = process.argv.slice(2);
if (!recording) {
  console.error("usage: node live_page_bench.mjs STANDIN PANEL_CFG MODULE_DIR RECORDING [SECONDS]");
  process.exit(2);
}
const MEASURE_MS = Number(seconds) * 1000;
const CLICKS = 15;
const TICKS_PER_SECOND = 100; // /proc/<pid>/stat counts CPU time in these

function cpuSeconds(pid) {
  const fields = readFileSync(`/proc/${pid}/stat`, "utf8").split(") ")[1].split(" ");
  return (Number(fields[11]) + Number(fields[12])) / TICKS_PER_SECOND; // utime, stime
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted.length ? sorted[Math.floor(sorted.length / 2)] : NaN;
};

// Counts what the page draws; `lit` becomes the time the annunciator's box
// first shows brighter than `threshold` after `armed`. The box is read back
// only while `sampling` (the clicks), so that counting pictures costs the
// page nothing.
function watch(box) {
  const canvas = document.getElementById("panel");
  const context = canvas.getContext("2d");
  window.live = { pictures: 0, bytes: 0, sampling: false, brightness: 0, threshold: Infinity, armed: 0, lit: 0 };
  canvas.addEventListener("panelframe", (event) => {
    live.pictures += 1;
    live.bytes += event.detail.bytes;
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

const profile = mkdtempSync(path.join(tmpdir(), "panel-bench-"));
const { server, address } = startServer(standin, ["panel", panelCfg, "serve", "--modules", moduleDir,
                                                  "--replay", recording, "--start", "60"]);
let browser;
try {
  const url = await address;
  const info = await (await fetch(url + "api/info")).json();
  const annunciator = info.gauges.find((g) => g.module === "Tarvek_annunciator");
  const box = { x: annunciator.x, y: annunciator.y, width: annunciator.width, height: annunciator.height };
  const lampTest = { x: box.x + Math.floor(box.width / 2), y: box.y + Math.floor(box.height / 2) };
  browser = await puppeteer.launch({
    executablePath: "/usr/bin/chromium",
    headless: true,
    userDataDir: profile,
    args: ["--headless", "--no-sandbox", "--disable-gpu", "--disable-background-networking",
           "--disable-component-update", "--disable-sync", "--no-first-run", "--disable-dev-shm-usage",
           "--disable-background-timer-throttling", "--disable-renderer-backgrounding",
           "--disable-backgrounding-occluded-windows", `--user-data-dir=${profile}`],
  });
  console.log(`panel ${info.width} x ${info.height}, flying ${path.basename(recording)}; ${MEASURE_MS / 1000} s a count`);
  console.log("pages | pictures/s each | KB/s each | server CPU per page | click-to-visible median (min-max)");
  const pages = [];
  for (const count of [1, 2, 4]) {
    while (pages.length < count) {
      const page = await browser.newPage();
      await page.setViewport({ width: 2100, height: 1000 });
      await page.goto(url, { waitUntil: "load" });
      await waitFor(page, () => Number(document.getElementById("panel").dataset.pictures) >= 1);
      await page.evaluate(watch, box);
      pages.push(page);
    }
    await new Promise((resolve) => setTimeout(resolve, 1000));

    // Pictures, bytes and CPU over the same stretch.
    for (const page of pages) await page.evaluate(() => { live.pictures = 0; live.bytes = 0; });
    const cpuBefore = cpuSeconds(server.pid);
    const started = performance.now();
    await new Promise((resolve) => setTimeout(resolve, MEASURE_MS));
    const elapsed = (performance.now() - started) / 1000;
    const cpu = (cpuSeconds(server.pid) - cpuBefore) / elapsed;
    const counted = await Promise.all(pages.map((page) => page.evaluate(() => ({ ...live }))));
    const fps = counted.map((c) => c.pictures / elapsed);
    const kbps = counted.map((c) => c.bytes / 1024 / elapsed);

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
    const range = (values, digits) => values.length > 1
      ? `${Math.min(...values).toFixed(digits)}-${Math.max(...values).toFixed(digits)}`
      : values[0].toFixed(digits);
    console.log(`${count} | ${range(fps, 1)} | ${range(kbps, 0)} | ${(100 * cpu / count).toFixed(1)} % of a core ` +
                `(${(100 * cpu).toFixed(0)} % in all) | ${median(delays).toFixed(0)} ms ` +
                `(${Math.min(...delays).toFixed(0)}-${Math.max(...delays).toFixed(0)})`);
  }
} catch (error) {
  console.error(error.stack || error);
  process.exitCode = 1;
} finally {
  if (browser) await browser.close();
  rmSync(profile, { recursive: true, force: true });
  server.kill("SIGTERM");
}
