// `standin panel ... serve` started for a browser test or benchmark on a free
// loopback port: its address once it serves, its output, and its end.
import { spawn } from "node:child_process";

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
