// The panel's page on touch screens, in Debian's chromium with touch
// emulation (puppeteer-core), against `standin panel panel/panel.cfg serve`
// started here on a free port and stopped at the end:
// - at 1280 x 800, 800 x 1280 and 390 x 844 the whole panel spans the width
//   and nothing scrolls sideways;
// - ?view=Tarvek_autopilot_S fills a phone's width, a tap on its AP button
//   lights the lamp and a tap just beside the button (within a fingertip)
//   still reaches it; the view is kept across reloads;
// - served with --lan, a request without the pairing key is refused, the
//   printed address with it opens the page, which keeps the key as a cookie
//   and drops it from its address.
//
//   node tablet_page_test.mjs STANDIN PANEL_CFG MODULE_DIR
import { spawn } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import assert from "node:assert/strict";
import { launchChromium, startServer } from "./serve.mjs";

const [standin, panelCfg, moduleDir] = process.argv.slice(2);
if (!moduleDir) {
  console.error("usage: node tablet_page_test.mjs STANDIN PANEL_CFG MODULE_DIR");
  process.exit(2);
}

// The autopilot's AP button in its own pixels (gauges/autopilot/Tarvek_autopilot_S.h).
const AP_BUTTON = { x: 9, y: 56, width: 22, height: 13 };
const SCREENS = [
  { name: "landscape tablet", width: 1280, height: 800 },
  { name: "portrait tablet", width: 800, height: 1280 },
  { name: "phone", width: 390, height: 844 },
];

const pageErrors = [];
async function touchPage(browser, screen) {
  const page = await browser.newPage();
  page.on("pageerror", (error) => pageErrors.push(error.message));
  await page.emulate({
    viewport: { width: screen.width, height: screen.height, deviceScaleFactor: 2, isMobile: true, hasTouch: true },
    userAgent: "Mozilla/5.0 (Linux; Android 14; Tablet) AppleWebKit/537.36 (KHTML, like Gecko) Mobile Safari/537.36",
  });
  return page;
}

async function showing(page, url) {
  await page.goto(url, { waitUntil: "load" });
  await page.waitForFunction(() => Number(document.getElementById("panel").dataset.pictures) >= 1, { timeout: 20000 });
}

// Where the picture lies on the screen, its size in panel pixels, and
// whether the page scrolls sideways.
async function layout(page) {
  return page.evaluate(() => {
    const canvas = document.getElementById("panel");
    const r = canvas.getBoundingClientRect();
    return { left: r.left, right: r.right, top: r.top, bottom: r.bottom, width: r.width,
             pixels: [Number(canvas.dataset.width), Number(canvas.dataset.height)],
             screen: document.documentElement.clientWidth, scrolls: document.documentElement.scrollWidth };
  });
}

// How many pixels of a box of the shown picture (panel pixels) glow green,
// as a lit lamp does.
function greenPixels(box) {
  const data = document.getElementById("panel").getContext("2d").getImageData(box.x, box.y, box.width, box.height).data;
  let green = 0;
  for (let i = 0; i < data.length; i += 4) green += data[i + 1] > 150 && data[i + 1] > data[i] + 60;
  return green;
}

async function tapAt(page, x, y) {
  const p = await page.$eval("#panel", (canvas, [x, y]) => {
    const r = canvas.getBoundingClientRect();
    return { x: r.left + x * r.width / canvas.width, y: r.top + y * r.height / canvas.height };
  }, [x, y]);
  await page.touchscreen.tap(p.x, p.y);
}

// Starts the server with --lan: resolves with the address this machine opens.
function startLanServer() {
  const server = spawn(standin, ["panel", panelCfg, "serve", "--modules", moduleDir, "--lan", "--port", "0"],
                       { stdio: ["ignore", "pipe", "pipe"] });
  let output = "";
  server.stdout.on("data", (chunk) => (output += chunk));
  server.stderr.on("data", (chunk) => (output += chunk));
  const address = new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error("the server did not start:\n" + output)), 30000);
    server.stdout.on("data", () => {
      const match = output.match(/on this machine: (http:\/\/127\.0\.0\.1:\d+\/)\?key=([A-Za-z0-9_-]+)/);
      if (match) {
        clearTimeout(timer);
        resolve({ url: match[1], key: match[2] });
      }
    });
    server.on("exit", (code) => reject(new Error(`the server ended (${code}) before serving:\n` + output)));
  });
  return { server, address, output: () => output };
}

const profile = mkdtempSync(path.join(tmpdir(), "panel-tablet-"));
const { server, address } = startServer(standin, ["panel", panelCfg, "serve", "--modules", moduleDir]);
let lan = null;
let browser;
try {
  const url = await address;
  browser = await launchChromium(profile);

  // The whole panel across the width of every screen, nothing to scroll sideways.
  const whole = await (await fetch(url + "api/info?view=")).json();
  for (const screen of SCREENS) {
    const page = await touchPage(browser, screen);
    await showing(page, url + "?view=");
    const shown = await layout(page);
    assert.ok(shown.scrolls <= shown.screen, `${screen.name}: the page scrolls sideways (${shown.scrolls} > ${shown.screen})`);
    assert.deepEqual(shown.pixels, [whole.width, whole.height], `${screen.name}: the whole panel`);
    assert.ok(shown.left >= 0 && shown.right <= shown.screen + 0.5, `${screen.name}: the picture within the screen`);
    assert.ok(shown.width >= shown.screen - 2, `${screen.name}: the picture spans the width (${shown.width} of ${shown.screen})`);
    assert.ok(shown.bottom <= screen.height + 0.5, `${screen.name}: the picture within the screen's height`);
    await page.close();
  }

  // A phone showing the autopilot alone: it fills the width, and a tap lights AP.
  const phone = await touchPage(browser, SCREENS[2]);
  await showing(phone, url + "?view=Tarvek_autopilot_S");
  const shown = await layout(phone);
  assert.ok(shown.scrolls <= shown.screen, "the phone does not scroll sideways");
  assert.ok(shown.width >= shown.screen - 2, `the autopilot fills the phone's width (${shown.width} of ${shown.screen})`);
  const scale = shown.pixels[0] / 250; // the gauge alone, a whole multiple of its own pixels
  assert.ok(Number.isInteger(scale) && scale >= 2, `the autopilot drawn at ${scale} times its pixels`);
  const button = { x: AP_BUTTON.x * scale, y: AP_BUTTON.y * scale, width: AP_BUTTON.width * scale,
                   height: AP_BUTTON.height * scale };
  assert.equal(await phone.evaluate(greenPixels, button), 0, "the AP lamp dark at first");
  await tapAt(phone, button.x + button.width / 2, button.y + button.height / 2);
  await phone.waitForFunction(`(${greenPixels})(${JSON.stringify(button)}) > 40`, { timeout: 10000, polling: 50 });
  assert.equal(await phone.$eval("#events li:last-child", (li) => li.textContent), "autopilot",
               "the key event listed by its name");

  // Just beside the button, within a fingertip but outside its area: still the button.
  await tapAt(phone, button.x + button.width / 2, button.y + button.height + 3 * scale);
  await phone.waitForFunction(`(${greenPixels})(${JSON.stringify(button)}) === 0`, { timeout: 10000, polling: 50 });

  // The view is kept across a reload, without ?view= in the address.
  await showing(phone, url);
  assert.equal((await layout(phone)).pixels[0], 250 * scale, "the autopilot still shown after a reload");
  assert.equal(await phone.$eval("#view", (select) => select.value), "Tarvek_autopilot_S");
  await phone.close();

  // --lan: the pairing key.
  lan = startLanServer();
  const { url: lanUrl, key } = await lan.address;
  assert.ok(key.length >= 22, "a key of 128 bits at least");
  assert.match(lan.output(), /[\u2580\u2584\u2588]/, "the address drawn as a QR code");
  for (const target of ["", "api/info", "api/panel.png", `api/info?key=${key.slice(0, -1)}x`]) {
    const answer = await fetch(lanUrl + target, { redirect: "manual" });
    assert.equal(answer.status, 403, `/${target} without the key is refused`);
  }
  const refused = await fetch(lanUrl + "api/info", { headers: { cookie: "panel_key=wrong" } });
  assert.equal(refused.status, 403, "a wrong cookie is refused");
  const tablet = await touchPage(browser, SCREENS[0]);
  await showing(tablet, `${lanUrl}?key=${key}&view=Throttle%20Quadrant`);
  assert.equal(new URL(tablet.url()).searchParams.get("key"), null, "the key leaves the page's address");
  assert.equal(new URL(tablet.url()).searchParams.get("view"), "Throttle Quadrant", "the rest of the address stays");
  const cookie = (await tablet.cookies()).find((c) => c.name === "panel_key");
  assert.ok(cookie && cookie.httpOnly && cookie.sameSite === "Strict", "the key kept as an HttpOnly, strict cookie");
  assert.equal(await tablet.evaluate(() => document.cookie), "", "the page's scripts cannot read it");
  assert.deepEqual((await layout(tablet)).pixels, [375, 318], "the throttle quadrant shown, the key in its cookie");
  // A page without the cookie cannot open the live picture either.
  const stranger = await browser.createBrowserContext();
  const strangerPage = await stranger.newPage();
  await strangerPage.goto(lanUrl, { waitUntil: "load" });
  assert.equal(await strangerPage.evaluate(() => document.body.innerText.includes("pairing key")), true,
               "a page without the key is told what it lacks");
  await stranger.close();
  await tablet.close();
  assert.deepEqual(pageErrors, [], "no errors on the pages");
  console.log("tablet page test: passed");
} catch (error) {
  console.error(error.stack || error);
  process.exitCode = 1;
} finally {
  if (browser) await browser.close();
  rmSync(profile, { recursive: true, force: true });
  server.kill("SIGTERM");
  if (lan) lan.server.kill("SIGTERM");
}
