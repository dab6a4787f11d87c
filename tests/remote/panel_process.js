// The real stellpult with --fernbedienung on the demo layout in a scratch
// folder, the simulated chain as its port: shared by the browser test and
// the load test. What reached the layout is read from the chain's trace file.
"use strict";
const { spawn } = require("node:child_process");
const fs = require("node:fs");
const net = require("node:net");
const os = require("node:os");
const path = require("node:path");

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function waitFor(what, holds, ms = 5000) {
  const end = Date.now() + ms;
  for (;;) {
    const value = await holds();
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await sleep(25);
  }
}

function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.on("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

// Trace lines "MS IMAGE", output 1 first; the opening's line is left out.
function traceLines(trace) {
  if (!fs.existsSync(trace)) return [];
  return fs.readFileSync(trace, "utf8").split("\n").filter((line) => /^\d/.test(line)).map((line) => {
    const [ms, image] = line.split(" ");
    return { ms: Number(ms), image };
  });
}
const latched = (trace) => traceLines(trace).map((line) => line.image);

class PanelProcess {
  constructor() {
    this.program = path.resolve(process.env.STELLPULT_PROGRAM);
    this.scratch = fs.mkdtempSync(path.join(os.tmpdir(), "stellpult-remote-"));
    const layoutDir = path.resolve(process.env.LAYOUT_DIR);
    for (const name of ["norvalde.txt", "paramet.txt"]) fs.copyFileSync(path.join(layoutDir, name), path.join(this.scratch, name));
    this.trace = path.join(this.scratch, "spur.log");
    this.printed = "";
    this.warnings = "";  // the panel's standard error, passed on and kept
  }

  async start(port) {
    this.port = port || this.port || (await freePort());
    this.printed = "";
    this.child = spawn(this.program, [`--fernbedienung=${this.port}`], {
      cwd: this.scratch,
      env: {
        ...process.env,
        QT_QPA_PLATFORM: "offscreen",
        STELLPULT_COM1: `sim:${this.trace}`,
        STELLPULT_DELAY_US: "0",
        XDG_CONFIG_HOME: path.join(this.scratch, "config"),
        XDG_RUNTIME_DIR: this.scratch,
      },
      stdio: ["ignore", "pipe", "pipe"],
    });
    this.child.stdout.on("data", (data) => (this.printed += data));
    this.child.stderr.on("data", (data) => {
      this.warnings += data;
      process.stderr.write(data);
    });
    // The one line the panel prints once it listens.
    const address = await waitFor("the address on stdout", () => this.printed.match(/^http:\/\/[^/]+:(\d+)\/([A-Z0-9]+)\/$/m), 20000);
    if (Number(address[1]) !== this.port) throw new Error(`listening on ${address[1]}, not ${this.port}`);
    this.code = address[2];
    // Only the loopback: whatever address the panel shows to phones.
    this.url = `http://127.0.0.1:${this.port}/${this.code}/`;
    await waitFor("the load's pulses to end", () => latched(this.trace).length >= 2);
    await sleep(700);
    return this.url;
  }

  // Resident memory of the panel's process, in KiB (Linux).
  residentKiB() {
    const status = fs.readFileSync(`/proc/${this.child.pid}/status`, "utf8");
    return Number(status.match(/^VmRSS:\s+(\d+)/m)[1]);
  }

  async stop(signal = "SIGTERM") {
    if (!this.child || this.child.exitCode !== null) return;
    const exited = new Promise((resolve) => this.child.on("exit", resolve));
    this.child.kill(signal);
    await exited;
  }

  async close() {
    await this.stop("SIGKILL");
    fs.rmSync(this.scratch, { recursive: true, force: true });
  }
}

module.exports = { PanelProcess, freePort, latched, traceLines, sleep, waitFor };
