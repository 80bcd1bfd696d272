// `standin panel ... serve` started for a browser test or benchmark on a free
// loopback port: its address once it serves, its output, and its end; and
// the browser that tests it.
import { spawn } from "node:child_process";
import { existsSync } from "node:fs";

export function startServer(standin, args) {
  const server = spawn(standin, [...args, "--port", "0"], { stdio: ["ignore", "pipe", "pipe"] });
  let output = "";
  server.stdout.on("data", (chunk) => (output += chunk));
  server.stderr.on("data", (chunk) => (output += chunk));
  const exited = new Promise((resolve) => server.on("exit", (code, signal) => resolve({ code, signal })));
  const address = new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error("the server did not start:\n" + output)), 30000);
    server.stdout.on("data", () => {
      const match = output.match(/serving the panel on (http:\/\/127\.0\.0\.1:\d+\/)/);
      if (match) {
        clearTimeout(timer);
        resolve(match[1]);
      }
    });
    exited.then(({ code }) => reject(new Error(`the server ended (${code}) before serving:\n` + output)));
  });
  return { server, address, exited, output: () => output };
}

// Debian's chromium, headless, driven by puppeteer-core, with its profile in
// `profile`; a test that cannot have it says why and exits 1.
export async function launchChromium(profile) {
  const CHROMIUM = "/usr/bin/chromium";
  let puppeteer;
  try {
    puppeteer = (await import("puppeteer-core")).default;
  } catch (error) {
    console.error("puppeteer-core is not installed: run scripts/deps.sh (npm ci in tests/browser)\n" + error.message);
    process.exit(1);
  }
  if (!existsSync(CHROMIUM)) {
    console.error(`no browser at ${CHROMIUM}: run scripts/deps.sh (Debian's chromium)`);
    process.exit(1);
  }
  return puppeteer.launch({
    executablePath: CHROMIUM,
    headless: true,
    userDataDir: profile,
    // Chromium's sandbox cannot start as root; only then is it left out.
    args: ["--headless", "--disable-gpu", "--disable-background-networking",
           "--disable-component-update", "--disable-sync", "--no-first-run", "--disable-dev-shm-usage",
           `--user-data-dir=${profile}`, ...(process.getuid?.() === 0 ? ["--no-sandbox"] : [])],
  });
}
