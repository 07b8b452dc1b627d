// What the browser tests share: a `trovix serve` of its own for each test, and one Debian chromium
// driven by playwright-core, started as a person's browser would be, with a fresh profile.

import { spawn, spawnSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";

const here = path.dirname(fileURLToPath(import.meta.url));
export const root = path.resolve(here, "../..");
export const trovix = process.env.TROVIX || path.join(root, "build/default/tools/trovix/trovix");

// A served copy of a fixture form (or a new form without one), in a folder of its own (dir; the
// copy is file). extra are more options of serve. stop() interrupts the server and resolves with
// its exit code and what it wrote on standard error.
export async function serve(fixture, extra = []) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "trovix-serve-"));
  const args = ["serve", "--port", "0", ...extra];
  let file = null;
  if (fixture) {
    file = path.join(dir, path.basename(fixture));
    fs.copyFileSync(path.join(here, "fixtures", fixture), file);
    args.splice(1, 0, file);
  }
  const child = spawn(trovix, args, { stdio: ["ignore", "pipe", "pipe"], cwd: dir });
  let stderr = "";
  child.stderr.on("data", (chunk) => (stderr += chunk));
  const exited = new Promise((done) => child.on("exit", (code, signal) => done({ code, signal, stderr })));
  const url = await new Promise((done, fail) => {
    let out = "";
    child.stdout.on("data", (chunk) => {
      out += chunk;
      const line = out.indexOf("\n");
      if (line >= 0) done(out.slice(0, line));
    });
    exited.then((end) => fail(new Error("trovix serve ended early: " + JSON.stringify(end))));
  });
  return {
    url,
    dir,
    file,
    async state() {
      const reply = await fetch(url + "state");
      return reply.json();
    },
    // Stops the server; the folder goes unless keep is set (the caller then removes it).
    async stop(keep = false) {
      child.kill("SIGINT");
      const end = await exited;
      if (!keep) fs.rmSync(dir, { recursive: true, force: true });
      return end;
    },
  };
}

function chromiumOnPath() {
  const found = spawnSync("sh", ["-c", "command -v chromium"], { encoding: "utf8" }).stdout.trim();
  if (!found) throw new Error("chromium is not on PATH (scripts/setup.sh installs it)");
  return found;
}

export async function browser() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "trovix-chromium-"));
  const args = ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
    "--disable-component-update", "--disable-sync"];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: chromiumOnPath(),
    headless: true,
    args,
    viewport: { width: 1000, height: 700 },
    deviceScaleFactor: 1,
  });
  return {
    context,
    async close() {
      await context.close();
      fs.rmSync(profile, { recursive: true, force: true });
    },
  };
}

// Runs the tool to its end: its exit code and what it printed.
export function runTrovix(args) {
  const run = spawnSync(trovix, args, { encoding: "utf8" });
  return { code: run.status, stdout: run.stdout, stderr: run.stderr };
}

// Polls until check() gives something truthy; fails with what it last saw.
export async function until(check, what, timeoutMs = 20000) {
  const end = Date.now() + timeoutMs;
  let last;
  for (;;) {
    last = await check();
    if (last) return last;
    if (Date.now() > end) throw new Error("timed out waiting for " + what + "; last saw " + JSON.stringify(last));
    await new Promise((done) => setTimeout(done, 25));
  }
}

// Where a point of the form's client area is on the page, from the form's state.
export async function clientPoint(page, state, x, y) {
  const box = await page.locator("#form").boundingBox();
  const left = (state.width - state.clientWidth) / 2;
  const top = state.height - state.clientHeight - left;
  return { x: box.x + left + x, y: box.y + top + y };
}
