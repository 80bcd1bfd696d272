// A replay steered from the panel's page in a real browser: Debian's
// chromium, driven by puppeteer-core, emulating a phone held upright (390 x
// 844 CSS pixels, touch), against a `standin panel ... serve --replay` that
// this test starts on the loopback address and stops.
//
//   node replay_page_test.mjs STANDIN PANEL_CFG MODULE_DIR...
//
// The recording is written here: six minutes of ADS-B rows, level flight
// towards a runway, a final down its glide path, the touchdown, the roll and
// a taxi. The page shows its approach and its landing on the seek bar; it is
// paused, sought (on the bar and from the list of marks), sped up, played on
// and seen to end.
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import assert from "node:assert/strict";
import { launchChromium, startServer } from "./serve.mjs";

const [standin, panelCfg, ...moduleDirs] = process.argv.slice(2);
if (!standin || !panelCfg) {
  console.error("usage: node replay_page_test.mjs STANDIN PANEL_CFG MODULE_DIR...");
  process.exit(2);
}

// The recording: rows every 5 s. A point `metres` along a course from
// another, on a flat earth (a few kilometres).
const EARTH_M = 6371000, FEET = 0.3048, KNOT = 1852 / 3600;
function along(from, course, metres) {
  const c = course * Math.PI / 180;
  return { lat: from.lat + (metres * Math.cos(c)) / EARTH_M * 180 / Math.PI,
           lon: from.lon + (metres * Math.sin(c)) / (EARTH_M * Math.cos(from.lat * Math.PI / 180)) * 180 / Math.PI };
}
function recording() {
  const touchdown = { lat: 50.0, lon: 5.0 }, course = 250, fieldFt = 400, slope = Math.tan(3 * Math.PI / 180);
  const finalM = 12000, finalFt = fieldFt + finalM * slope / FEET;
  const rows = [];
  const row = (t, p, altitude, kt, fpm) =>
    rows.push({ timestamp: (1.7e9 + t) * 1000, latitude: p.lat, longitude: p.lon, altitude, groundspeed: kt, vertical_rate: fpm });
  // Level at the final's height for a minute, then down the glide path at
  // 120 kt, then the roll from 110 kt to 20 kt in 40 s, then a taxi.
  const levelS = 60, finalS = finalM / (120 * KNOT);
  let t = 0;
  for (; t < levelS; t += 5) row(t, along(touchdown, course + 180, finalM + (levelS - t) * 120 * KNOT), finalFt, 120, 0);
  for (; t < levelS + finalS; t += 5) {
    const left = finalM - (t - levelS) * 120 * KNOT;
    row(t, along(touchdown, course + 180, left), fieldFt + left * slope / FEET, 120, -(finalFt - fieldFt) / finalS * 60);
  }
  const touched = t;
  let rolled = 0;
  for (; t < touched + 40; t += 5) {
    const s = t - touched, kt = 110 - s * 90 / 40;
    rolled = s * (110 + kt) / 2 * KNOT;
    row(t, along(touchdown, course, rolled), 0, kt, 0);
  }
  for (const taxied = t; t <= taxied + 60; t += 5) row(t, along(touchdown, course, rolled + (t - taxied) * 15 * KNOT), 0, 15, 0);
  return JSON.stringify(rows);
}

const dir = mkdtempSync(path.join(tmpdir(), "replay-page-"));
const flight = path.join(dir, "final.json");
writeFileSync(flight, recording());
// The browser first: without one, nothing is left running.
const profile = mkdtempSync(path.join(tmpdir(), "replay-browser-"));
const browser = await launchChromium(profile);
const { server, address, exited, output } = startServer(standin, [
  "panel", panelCfg, "serve", "--replay", flight, "--navdata", "none", // its runway made up: no database knows it
  ...moduleDirs.flatMap((d) => ["--modules", d])]);

async function replayState(url) {
  return (await fetch(url + "api/replay")).json();
}

// Waits until the server's replay state passes `check`; returns it.
async function stateBecomes(url, what, check, timeout = 20000) {
  const until = Date.now() + timeout;
  for (;;) {
    const state = await replayState(url);
    if (check(state)) return state;
    if (Date.now() > until) throw new Error(`the replay never became ${what}: ${JSON.stringify(state).slice(0, 200)}`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

async function textBecomes(page, selector, wanted) {
  await page.waitForFunction((selector, wanted) => document.querySelector(selector)?.textContent === wanted,
                             { timeout: 20000, polling: 50 }, selector, wanted);
}

const clock = (seconds) => {
  const s = Math.round(seconds);
  return `${Math.floor(s / 3600)}:${String(Math.floor(s / 60) % 60).padStart(2, "0")}:${String(s % 60).padStart(2, "0")}`;
};

let failed = false;
try {
  const url = await address;
  const page = await browser.newPage();
  const pageErrors = [];
  page.on("pageerror", (error) => pageErrors.push(error.message));
  await page.setViewport({ width: 390, height: 844, isMobile: true, hasTouch: true, deviceScaleFactor: 2 });
  await page.goto(url, { waitUntil: "load" });
  await page.waitForFunction(() => !document.getElementById("replay-controls").hidden &&
                             document.querySelectorAll("#replay-marks span").length > 0, { timeout: 20000 });

  // The seek bar over the whole recording, its approach and its landing
  // marked where the bar's thumb stands at their times.
  const start = await replayState(url);
  assert.ok(start.length > 300 && start.length < 420, `about six minutes long (${start.length} s)`);
  assert.deepEqual(start.marks.map((m) => m.kind), ["approach", "landing"]);
  assert.ok(start.marks[0].t > 40 && start.marks[0].t < 80, `the final begins after a minute (${start.marks[0].t} s)`);
  assert.equal(start.marks[0].label, "approach 1 to the 250\u00b0 localizer");
  const geometry = await page.evaluate(() => {
    const box = (e) => { const r = e.getBoundingClientRect(); return { left: r.left, right: r.right, width: r.width, height: r.height }; };
    const bar = document.getElementById("replay-seek");
    const thumb = parseFloat(getComputedStyle(document.getElementById("replay-controls")).getPropertyValue("--thumb"));
    return {
      targets: ["replay-play", "replay-speed", "replay-goto", "replay-seek"].map((id) => ({ id, ...box(document.getElementById(id)) })),
      controls: box(document.getElementById("replay-controls")),
      overflow: document.getElementById("replay-controls").scrollWidth - document.getElementById("replay-controls").clientWidth,
      viewport: document.documentElement.clientWidth,
      bar: box(bar),
      thumb,
      marks: [...document.querySelectorAll("#replay-marks span")].map((m) => {
        const r = m.getBoundingClientRect();
        return (r.left + r.right) / 2;
      }),
    };
  });
  for (const target of geometry.targets) {
    assert.ok(target.height >= 44 && target.width >= 44, `${target.id} is big enough to touch (${target.width} x ${target.height})`);
    assert.ok(target.right <= geometry.viewport + 0.5, `${target.id} is on the screen (right edge ${target.right})`);
  }
  assert.ok(geometry.overflow <= 0, "the controls fit their row");
  for (const [k, mark] of start.marks.entries()) {
    const wanted = geometry.bar.left + geometry.thumb / 2 + (geometry.bar.width - geometry.thumb) * mark.t / start.length;
    assert.ok(Math.abs(geometry.marks[k] - wanted) < 2, `the ${mark.kind} marked at ${geometry.marks[k]}, wanted ${wanted}`);
  }

  // Paused with a tap: the clock stops, the status line says so.
  await page.tap("#replay-play");
  const paused = await stateBecomes(url, "paused", (s) => !s.playing);
  await textBecomes(page, "#panel-status", "replay paused");
  await textBecomes(page, "#replay-play", "Play");
  await new Promise((resolve) => setTimeout(resolve, 1000));
  assert.equal((await replayState(url)).time, paused.time, "the clock stands while paused");
  await textBecomes(page, "#replay-clock", `${clock(paused.time)} / ${clock(start.length)}`);

  // Sought from the list, to the final's start: still paused there.
  await page.select("#replay-goto", String(start.marks[0].t));
  const atFinal = await stateBecomes(url, "at the final", (s) => s.time === start.marks[0].t);
  assert.equal(atFinal.playing, false, "a seek keeps the replay paused");
  await textBecomes(page, "#replay-clock", `${clock(start.marks[0].t)} / ${clock(start.length)}`);

  // Sought again with a tap three quarters along the bar.
  const quarter = 0.75;
  const x = geometry.bar.left + geometry.thumb / 2 + (geometry.bar.width - geometry.thumb) * quarter;
  const y = await page.$eval("#replay-seek", (e) => { const r = e.getBoundingClientRect(); return r.top + r.height / 2; });
  await page.touchscreen.tap(x, y);
  const sought = await stateBecomes(url, "sought", (s) => Math.abs(s.time - quarter * start.length) <= 3);
  assert.equal(sought.playing, false, "still paused");
  await textBecomes(page, "#replay-clock", `${clock(sought.time)} / ${clock(start.length)}`);

  // Sixteen times faster, played on with a tap: the clock runs to the end,
  // where the panel holds and the status line says the replay ended.
  await page.select("#replay-speed", "16");
  await stateBecomes(url, "16 times faster", (s) => s.speed === 16);
  await page.tap("#replay-play");
  await stateBecomes(url, "playing on", (s) => s.playing && s.time > sought.time);
  const ended = await stateBecomes(url, "ended", (s) => s.ended, 30000);
  assert.equal(ended.time, ended.length, "the clock stops at the end");
  await textBecomes(page, "#panel-status", "replay ended");
  await textBecomes(page, "#replay-play", "Play");
  await textBecomes(page, "#replay-clock", `${clock(start.length)} / ${clock(start.length)}`);
  assert.deepEqual(pageErrors, [], "the page ran without errors");
  if (!/standin: replay ended\n/.test(output())) throw new Error("the server did not say the replay ended");
  console.log("a replay is paused, sought, sped up and played to its end from the page");
} catch (error) {
  failed = true;
  console.error(error.stack || error);
  console.error("server output:\n" + output());
} finally {
  await browser.close();
  rmSync(profile, { recursive: true, force: true });
  rmSync(dir, { recursive: true, force: true });
  server.kill("SIGTERM");
  const { code, signal } = await exited;
  if (code !== 0) {
    failed = true;
    console.error(`the server did not stop cleanly: exit ${code}, signal ${signal}\n` + output());
  }
}
process.exit(failed ? 1 : 0);
