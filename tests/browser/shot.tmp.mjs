import puppeteer from "puppeteer-core";
import { startServer } from "./serve.mjs";
const [standin, cfg, ...rest] = process.argv.slice(2);
const { server, address } = startServer(standin, ["panel", cfg, "serve"]);
const url = await address;
const browser = await puppeteer.launch({ executablePath: "/usr/bin/chromium", headless: true,
  args: ["--no-sandbox", "--disable-gpu", "--disable-background-networking", "--no-first-run"] });
try {
  for (const [w, h, q] of [[1280, 800, ""], [800, 1280, ""], [390, 844, ""], [390, 844, "?view=Tarvek_autopilot_S"], [800,1280,"?view=Main%20Panel"], [1280,800,"?view=Tarvek_EngRPM&night=1"]]) {
    const page = await browser.newPage();
    await page.emulate({ viewport: { width: w, height: h, isMobile: true, hasTouch: true, deviceScaleFactor: 2 }, userAgent: "Mozilla/5.0 (Linux; Android 14) Mobile" });
    page.on("console", m => console.log("console:", m.text())); page.on("pageerror", e => console.log("pageerror:", e.message)); await page.goto(url + q, { waitUntil: "load" });
    await page.waitForFunction(() => Number(document.getElementById("panel").dataset.pictures) >= 1, { timeout: 20000 });
    const m = await page.evaluate(() => ({ sw: document.documentElement.scrollWidth, cw: document.documentElement.clientWidth, canvas: document.getElementById("panel").getBoundingClientRect().toJSON() }));
    console.log(w, h, q, JSON.stringify(m));
    await page.screenshot({ path: `/tmp/shots/${w}x${h}${q.replace(/[^a-z0-9]/gi, "_")}.png` });
    await page.close();
  }
} finally { await browser.close(); server.kill("SIGTERM"); }
