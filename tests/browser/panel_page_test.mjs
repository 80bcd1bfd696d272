// The panel's web page in a real browser: Debian's chromium, driven by
// puppeteer-core, against a `standin panel ... serve` that this test starts
// on the loopback address and stops. Nothing here downloads a browser.
//
//   node panel_page_test.mjs STANDIN PANEL_CFG MODULE_DIR...
//
// The panel is tests/fixtures/panels/test_panel.cfg: 471 x 300 panel pixels,
// the engine RPM gauge in the bottom left window and the test gauge, twice
// its size, at (211, 30) in the other (its click area at (231, 70) to
// (290, 149), its drag area at (351, 70) to (390, 269), its lamp at (351, 40)).
// The page shows the picture the server pushes to it; two pages at once see
// each other's clicks.
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import assert from "node:assert/strict";
import { launchChromium, startServer } from "./serve.mjs";

const [standin, panelCfg, ...moduleDirs] = process.argv.slice(2);
if (!standin || !panelCfg) {
  console.error("usage: node panel_page_test.mjs STANDIN PANEL_CFG MODULE_DIR...");
  process.exit(2);
}


// Starts the server on a free loopback port; resolves with its address.
function startTestServer() {
  return startServer(standin, ["panel", panelCfg, "serve", ...moduleDirs.flatMap((dir) => ["--modules", dir])]);
}

// The client point over the middle of a panel pixel, however the page scales
// the picture (by the size of the picture it shows, as the page does).
async function clientPoint(page, x, y) {
  return page.$eval("#panel", (canvas, [x, y]) => {
    const r = canvas.getBoundingClientRect();
    return { x: r.left + (x + 0.5) * r.width / Number(canvas.dataset.width),
             y: r.top + (y + 0.5) * r.height / Number(canvas.dataset.height) };
  }, [x, y]);
}

// The colour of a panel pixel in the picture the page shows now.
async function pixel(page, x, y) {
  return page.$eval("#panel", (canvas, [x, y]) =>
    Array.from(canvas.getContext("2d").getImageData(x, y, 1, 1).data.slice(0, 3)), [x, y]);
}

// Waits until a pushed picture shows the pixel as the test wants it
// (`wanted` is the source of a function of [r, g, b]).
async function pixelBecomes(page, x, y, wanted) {
  await page.waitForFunction((x, y, wanted) => {
    const canvas = document.getElementById("panel");
    if (canvas.width === 0) return false;
    const rgb = Array.from(canvas.getContext("2d").getImageData(x, y, 1, 1).data.slice(0, 3));
    return (0, eval)(wanted)(rgb);
  }, { timeout: 10000, polling: 50 }, x, y, wanted);
}

// Pixels of the picture the page shows that differ from the server's own
// picture of the panel now (the day view of every window).
async function pixelsUnlikeServers(page, url) {
  const png = Buffer.from(await (await fetch(url + "api/panel.png")).arrayBuffer()).toString("base64");
  return page.evaluate(async (png) => {
    const bytes = Uint8Array.from(atob(png), (c) => c.charCodeAt(0));
    const picture = await createImageBitmap(new Blob([bytes], { type: "image/png" }),
                                            { colorSpaceConversion: "none", premultiplyAlpha: "none" });
    const canvas = document.getElementById("panel");
    if (picture.width !== canvas.width || picture.height !== canvas.height) return -1;
    const scratch = new OffscreenCanvas(picture.width, picture.height).getContext("2d");
    scratch.drawImage(picture, 0, 0);
    const wanted = scratch.getImageData(0, 0, picture.width, picture.height).data;
    const shown = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
    let differ = 0;
    for (let i = 0; i < wanted.length; i += 4)
      differ += wanted[i] !== shown[i] || wanted[i + 1] !== shown[i + 1] || wanted[i + 2] !== shown[i + 2];
    return differ;
  }, png);
}

async function pictureCount(page) {
  return page.$eval("#panel", (canvas) => Number(canvas.dataset.pictures || 0));
}

async function hover(page, x, y) {
  const p = await clientPoint(page, x, y);
  await page.mouse.move(p.x, p.y);
}

async function tooltipAfterHover(page, x, y) {
  await page.mouse.move(1, 1);
  await hover(page, x, y);
  await new Promise((resolve) => setTimeout(resolve, 400));
  return page.$eval("#tooltip", (tip) => (tip.style.display === "block" ? tip.textContent : null));
}

async function eventsShown(page, text) {
  await page.waitForFunction((text) => [...document.querySelectorAll("#events li")].some((li) => li.textContent === text),
                             { timeout: 10000 }, text);
}

const brightness = ([r, g, b]) => r + g + b;

const { server, address, exited, output } = startTestServer();
const profile = mkdtempSync(path.join(tmpdir(), "panel-browser-"));
let browser;
let failed = false;
try {
  const url = await address;
  browser = await launchChromium(profile);
  const pageErrors = [];
  const pictureRequests = [];
  async function openPage() {
    const page = await browser.newPage();
    page.on("pageerror", (error) => pageErrors.push(error.message));
    page.on("request", (request) => { if (request.url().includes("panel.png")) pictureRequests.push(request.url()); });
    await page.setViewport({ width: 900, height: 700 });
    await page.goto(url, { waitUntil: "load" });
    await page.waitForFunction(() => Number(document.getElementById("panel").dataset.pictures) >= 1, { timeout: 20000 });
    return page;
  }
  // Two pages at once, each with the live picture pushed to it: the whole
  // panel.
  const page = await openPage();
  const other = await openPage();
  for (const p of [page, other]) {
    const size = await p.$eval("#panel", (canvas) => [Number(canvas.dataset.width), Number(canvas.dataset.height)]);
    assert.deepEqual(size, [471, 300], "the picture is the whole panel");
    assert.deepEqual(await pixel(p, 260, 60), [220, 40, 40], "the test gauge's red quarter where its box puts it");
    assert.equal(await p.$eval("#status", (e) => e.textContent), "live");
    assert.equal(await p.$eval("#panel-status", (e) => e.hidden), true, "no status line unless the panel has one");
  }

  // Tooltips of the gauge under the pointer, none over the empty screen.
  await page.bringToFront();
  assert.equal(await tooltipAfterHover(page, 300, 200), "Fixture");
  assert.equal(await tooltipAfterHover(page, 85, 215), "Engine RPM");
  assert.equal(await tooltipAfterHover(page, 50, 50), null);

  // A click on the click area of one page: its key event, and the lamp
  // lights on both pages, pushed to each.
  assert.ok(brightness(await pixel(page, 370, 50)) < 400, "the lamp is dark before the click");
  const pushedBefore = await pictureCount(other);
  let p = await clientPoint(page, 260, 110);
  await page.mouse.click(p.x, p.y);
  await eventsShown(page, "key event 0x11 value 0");
  for (const shown of [page, other]) await pixelBecomes(shown, 370, 50, "([r, g]) => g > 200 && r < 100");
  assert.ok(await pictureCount(other) > pushedBefore, "the other page was pushed the lit lamp");
  await other.close();

  // A drag on the drag area from (360, 100) down to the middle of the test
  // gauge's pixel row 70 (panel 170 and 171): the area's y in the gauge's
  // own pixels, 50 at the end.
  p = await clientPoint(page, 360, 100);
  await page.mouse.move(p.x, p.y);
  await page.mouse.down();
  p = await clientPoint(page, 360, 170.5);
  await page.mouse.move(p.x, p.y, { steps: 6 });
  await page.mouse.up();
  await eventsShown(page, "key event 0x13 value 50");
  const count = await page.$eval("#event-count", (e) => Number(e.textContent));
  assert.ok(count >= 2, "the click's and the drag's events are counted");

  // What the page shows, built from the differences pushed to it since it
  // joined, is the server's picture pixel for pixel once the panel rests.
  let differ = -1;
  for (let i = 0; i < 50 && differ !== 0; ++i) {
    await new Promise((resolve) => setTimeout(resolve, 200));
    differ = await pixelsUnlikeServers(page, url);
  }
  assert.equal(differ, 0, "pixels of the page unlike the server's picture");

  // Night: a live picture of its own, the test window's surface darker.
  const [dr, dg, db] = await pixel(page, 176, 5);
  await page.click("#night");
  await pixelBecomes(page, 176, 5, `([r, g, b]) => r + g + b < ${(dr + dg + db) / 2}`);
  await page.click("#night");
  await pixelBecomes(page, 176, 5, `([r, g, b]) => r === ${dr} && g === ${dg} && b === ${db}`);

  // The picture scaled down by the page: a click still reaches the area,
  // the tooltip still names the gauge.
  await page.setViewport({ width: 360, height: 500 });
  await page.waitForFunction(() => document.getElementById("panel").getBoundingClientRect().width < 400,
                             { timeout: 5000 }).catch(() => null);
  const shown = await page.$eval("#panel", (canvas) => canvas.getBoundingClientRect().width);
  assert.ok(shown < 400, `the picture is shown smaller (${shown} pixels wide)`);
  assert.equal(await tooltipAfterHover(page, 300, 200), "Fixture");
  // The count shown may still catch up with the drag's last steps: the click
  // shows as one more event than the server had, its own the newest.
  const total = await (await fetch(url + "api/events")).json().then((events) => events.total);
  p = await clientPoint(page, 260, 110);
  await page.mouse.click(p.x, p.y);
  await page.waitForFunction((total) => Number(document.getElementById("event-count").textContent) === total + 1,
                             { timeout: 10000 }, total);
  await eventsShown(page, "key event 0x11 value 0");

  // One window alone: its own picture.
  await page.select("#view", "Test");
  await page.waitForFunction(() => document.getElementById("panel").dataset.width === "300", { timeout: 10000 });
  assert.deepEqual(pictureRequests, [], "the page asks for no picture: they are pushed");
  assert.deepEqual(pageErrors, [], "the page ran without errors");
  console.log("the panel's page works in the browser");
} catch (error) {
  failed = true;
  console.error(error.stack || error);
  console.error("server output:\n" + output());
} finally {
  if (browser) await browser.close();
  rmSync(profile, { recursive: true, force: true });
  server.kill("SIGTERM");
  const { code, signal } = await exited;
  if (code !== 0) {
    failed = true;
    console.error(`the server did not stop cleanly: exit ${code}, signal ${signal}\n` + output());
  } else if (!/stopped\n$/.test(output())) {
    failed = true;
    console.error("the server did not say it stopped:\n" + output());
  }
}
process.exit(failed ? 1 : 0);
