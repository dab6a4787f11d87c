// The panel without a screen, as a service runs it: an empty environment (no
// display variables, nothing of the desktop), the address and code read from
// its standard output, the layout driven through the page's protocol and
// read back from the simulated chain's trace; SIGHUP after the layout file
// changed; SIGTERM while a send runs; a port that is missing at start; at a
// terminal, every address listed; the usage naming the program called.
//
// Environment: STELLPULT_PROGRAM. Runs under node --experimental-websocket.
"use strict";
const assert = require("node:assert/strict");
const { spawn, spawnSync } = require("node:child_process");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const { freePort, latched, sleep, waitFor } = require("../remote/panel_process.js");

// Outputs 1-2 the turnout's coils, 3-4 the section's feeds, 17-24 throttle 0.
const kLayout = "bytes 4\nweiche 1 2 10 5 14 5 14 7 a\nagleis 3 4 2 2 8 2 b\nfreg 17 20 1\n";
// The same with a second turnout on outputs 5-6.
const kGrownLayout = kLayout + "weiche 5 6 20 5 24 5 24 7 c\n";
// Slow sends: the longest delay unit on 32 bytes, about 2.1 s a send.
const kSlowLayout = "bytes 32\nweiche 1 2 10 5 14 5 14 7 a\nagleis 3 4 2 2 8 2 b\nfreg 17 20 1\n";
const kLongestDelayUnit = "4000";

class Headless {
  constructor(layout, { delayUnit = "0", unplugged = false } = {}) {
    this.scratch = fs.mkdtempSync(path.join(os.tmpdir(), "stellpult-ohne-fenster-"));
    fs.writeFileSync(path.join(this.scratch, "anlage.txt"), layout);
    fs.writeFileSync(path.join(this.scratch, "paramet.txt"), " 0 \r\nanlage.txt\r\n");
    this.trace = path.join(this.scratch, "spur.log");
    if (unplugged) fs.writeFileSync(`${this.trace}.getrennt`, "\n");
    this.delayUnit = delayUnit;
    this.printed = "";
    this.errors = "";
  }

  async start() {
    this.port = await freePort();
    const home = path.join(this.scratch, "home");
    fs.mkdirSync(home, { mode: 0o700 });
    // Nothing else: no DISPLAY, WAYLAND_DISPLAY, QT_QPA_PLATFORM, not even PATH.
    this.environment = {
      HOME: home,
      XDG_RUNTIME_DIR: home,
      XDG_CONFIG_HOME: path.join(home, "config"),
      STELLPULT_COM1: `sim:${this.trace}`,
      STELLPULT_DELAY_US: this.delayUnit,
    };
    this.child = spawn(this.program(), ["--ohne-fenster", `--fernbedienung=${this.port}`, this.scratch], {
      cwd: "/",
      env: this.environment,
      stdio: ["ignore", "pipe", "pipe"],
    });
    this.ended = new Promise((resolve) => this.child.on("exit", (code, signal) => resolve({ code, signal, at: Date.now() })));
    this.child.stdout.on("data", (data) => (this.printed += data));
    this.child.stderr.on("data", (data) => (this.errors += data));
    const address = await waitFor("the address on stdout", () => this.printed.match(/^http:\/\/[^/]+:(\d+)\/([A-Z0-9]+)\/$/m), 20000);
    assert.equal(Number(address[1]), this.port);
    this.code = address[2];
    this.url = `http://127.0.0.1:${this.port}/${this.code}/`;
  }

  program() {
    return path.resolve(process.env.STELLPULT_PROGRAM);
  }

  async stop(signal = "SIGTERM") {
    const sent = Date.now();
    this.child.kill(signal);
    const end = await this.ended;
    return { ...end, ms: end.at - sent };
  }

  close() {
    if (this.child && this.child.exitCode === null && this.child.signalCode === null) this.child.kill("SIGKILL");
    fs.rmSync(this.scratch, { recursive: true, force: true });
  }
}

class Phone {
  constructor(url) {
    this.messages = [];
    this.socket = new WebSocket(url.replace(/^http/, "ws") + "ws");
    this.socket.onmessage = (event) => {
      const message = JSON.parse(event.data);
      this.messages.push(message);
      if (message.type === "hello" || message.type === "heartbeat") {
        this.time = message.time;
        this.timeAt = Date.now();
      }
      if (message.type === "hello") this.hello = message;
      if (message.type === "plan") this.plan = message;
      if (message.type === "state") this.state = message;
    };
  }
  async ready() {
    await waitFor("hello, plan and state", () => this.hello && this.plan && this.state);
    this.beat = setInterval(() => this.socket.send('{"action":"heartbeat"}'), this.hello.heartbeatMs);
  }
  async act(action) {
    const from = this.messages.length;
    const at = this.time + (Date.now() - this.timeAt);
    this.socket.send(JSON.stringify({ ...action, seen: this.state.revision, at }));
    return waitFor(`the answer to ${JSON.stringify(action)}`,
      () => this.messages.slice(from).find((m) => ["state", "ack", "refused"].includes(m.type)));
  }
  close() {
    clearInterval(this.beat);
    this.socket.close();
  }
}

const coils = (image, first) => image.substr(first - 1, 2);

async function drivenFromThePhone() {
  const panel = new Headless(kLayout);
  let phone;
  try {
    await panel.start();
    // The load's pulse on the first turnout, then its end.
    await waitFor("the load's pulse to end", () => latched(panel.trace).length >= 2);
    assert.match(panel.errors, /stellpult: anlage\.txt geladen, \d+ Warnung/);
    assert.match(panel.errors, /stellpult: COM1: geöffnet/);
    phone = new Phone(panel.url);
    await phone.ready();
    await waitFor("the phone in the log", () => /Telefon verbunden/.test(panel.errors));
    assert.ok(!panel.errors.includes(panel.code), "the code never goes into the log");

    // The load pulsed leg 1 ("01"); the throw pulses leg 2.
    const loaded = latched(panel.trace).length;
    let answer = await phone.act({ action: "turnout", index: 0, leg: 2 });
    assert.equal(answer.turnouts[0].leg, 2);
    await waitFor("the throw latched", () => latched(panel.trace).slice(loaded).some((image) => coils(image, 1) === "10"));
    answer = await phone.act({ action: "section", index: 0, throttle: 0 });
    assert.equal(answer.sections[0].throttle, 0);
    await waitFor("the section fed", () => latched(panel.trace).at(-1)[2] === "1");
    await phone.act({ action: "direction", throttle: 0, direction: "forward" });
    answer = await phone.act({ action: "step", throttle: 0, step: 1 });
    assert.equal(answer.throttles[0].step, 1);
    await waitFor("the throttle's bits", () => /1/.test(latched(panel.trace).at(-1).substr(16, 8)));

    // Only a file of the folder's list can be chosen.
    answer = await phone.act({ action: "choose-file", name: "fehlt.txt" });
    assert.deepEqual([answer.type, answer.reason], ["refused", "unknown-element"]);

    // The layout file grows a turnout; SIGHUP loads it afresh: the old image
    // cleared first, the throttles at 0, every turnout pulsed.
    const before = latched(panel.trace).length;
    fs.writeFileSync(path.join(panel.scratch, "anlage.txt"), kGrownLayout);
    panel.child.kill("SIGHUP");
    await waitFor("the new plan on the phone", () => phone.plan.turnouts.length === 2, 5000);
    await waitFor("the new turnout pulsed", () => latched(panel.trace).slice(before).some((image) => coils(image, 5) === "01"));
    assert.equal(latched(panel.trace)[before], "0".repeat(32), "the all-clear first");
    // The throttles are at 0 after a load.
    await waitFor("throttle 0 stopped", () => phone.state.throttles[0].step === 0);
    assert.equal((panel.errors.match(/anlage\.txt geladen/g) || []).length, 2, panel.errors);

    const end = await panel.stop("SIGTERM");
    assert.deepEqual([end.code, end.signal], [0, null]);
  } finally {
    if (phone) phone.close();
    panel.close();
  }
}

// A send of about 2.1 s is running when SIGTERM comes: the program ends
// within that send and 100 ms, with status 0, and the coil it pulsed is off.
async function quitDuringASend() {
  const panel = new Headless(kSlowLayout, { delayUnit: kLongestDelayUnit });
  try {
    await panel.start();
    await waitFor("the load's pulse to end", () => latched(panel.trace).length >= 2, 20000);
    const phone = new Phone(panel.url);
    await phone.ready();
    // A throw: once its coil is latched on, the pulse runs for 500 ms and
    // then its end is sent; the quit comes during that send.
    await phone.act({ action: "turnout", index: 0, leg: 2 });
    await waitFor("the coil on", () => latched(panel.trace).some((image) => coils(image, 1) === "10"), 10000);
    await sleep(800);
    phone.close();
    const end = await panel.stop("SIGTERM");
    assert.deepEqual([end.code, end.signal], [0, null]);
    assert.ok(end.ms <= 2100 + 100 + 400, `ended ${end.ms} ms after SIGTERM`);
    assert.equal(coils(latched(panel.trace).at(-1), 1), "00");
    console.log(`SIGTERM during a send: ended after ${end.ms} ms`);
  } finally {
    panel.close();
  }
}

// No adapter at start: the program runs, the log says so, and once the
// adapter is there it is opened and latched without anyone choosing it.
async function portMissingAtStart() {
  const panel = new Headless(kLayout, { unplugged: true });
  try {
    await panel.start();
    await waitFor("the missing port in the log", () => /stellpult: COM1: nicht geöffnet/.test(panel.errors));
    assert.equal(latched(panel.trace).length, 0);
    const phone = new Phone(panel.url);
    await phone.ready();
    fs.rmSync(`${panel.trace}.getrennt`);
    await waitFor("the port opened", () => /stellpult: COM1: geöffnet/.test(panel.errors), 5000);
    await waitFor("a latch", () => latched(panel.trace).length >= 1, 5000);
    phone.close();
    const end = await panel.stop("SIGINT");
    assert.deepEqual([end.code, end.signal], [0, null]);
  } finally {
    panel.close();
  }
}

// Refusals at start, each one line and its exit status: a second copy names
// the process that holds the lock; a folder that cannot be written.
async function refusedStarts() {
  const panel = new Headless(kLayout);
  try {
    await panel.start();
    const second = spawnSync(panel.program(), ["--ohne-fenster", panel.scratch],
      { env: { ...panel.environment, STELLPULT_COM1: `sim:${panel.trace}.zweite` }, timeout: 20000 });
    assert.equal(second.status, 1);
    const said = second.stderr.toString();
    assert.match(said, new RegExp(`^stellpult: \\S+ wurde bereits gestartet \\(Prozess ${panel.child.pid}\\)\n$`), said);
    assert.ok(!fs.existsSync(`${panel.trace}.zweite`), "no port opened");
  } finally {
    panel.close();
  }
  // Read-only to the panel's user (root writes anywhere: then as nobody).
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), "stellpult-nur-lesen-"));
  try {
    const home = path.join(scratch, "home");
    const folder = path.join(scratch, "anlage");
    fs.mkdirSync(home, { mode: 0o700 });
    fs.mkdirSync(folder);
    fs.writeFileSync(path.join(folder, "anlage.txt"), kLayout);
    fs.chmodSync(folder, 0o555);
    fs.chmodSync(scratch, 0o755);
    const asRoot = process.getuid() === 0;
    if (asRoot) fs.chownSync(home, 65534, 65534);
    const program = path.resolve(process.env.STELLPULT_PROGRAM);
    const [command, args] = asRoot
      ? ["setpriv", ["--reuid=65534", "--regid=65534", "--clear-groups", program, "--ohne-fenster", folder]]
      : [program, ["--ohne-fenster", folder]];
    const run = spawnSync(command, args, {
      env: { PATH: "/usr/bin:/bin", HOME: home, XDG_RUNTIME_DIR: home, XDG_CONFIG_HOME: home }, timeout: 20000 });
    const said = run.stderr.toString();
    assert.equal(run.status, 1, said);
    assert.match(said, /^stellpult: \S+: nicht beschreibbar \(.+\)\n$/, said);
  } finally {
    fs.rmSync(scratch, { recursive: true, force: true });
  }
}

// The usage, the version and a wrong call name the program called: the
// service's program says stellpult-ohne-fenster and leaves out what it does
// not take.
function callsNameTheProgram() {
  const program = path.resolve(process.env.STELLPULT_PROGRAM);
  const name = path.basename(program);
  const slim = name !== "stellpult";
  const run = (...args) => spawnSync(program, args, { env: {}, timeout: 20000, encoding: "utf8" });
  const help = run("--help");
  assert.equal(help.status, 0, help.stderr);
  assert.ok(help.stdout.startsWith(`Aufruf: ${name} [OPTION]... [ORDNER]\n`), help.stdout);
  assert.equal(/--bearbeiten/.test(help.stdout), !slim, help.stdout);
  assert.equal(/^ +--ohne-fenster/m.test(help.stdout), !slim, help.stdout);
  const version = run("--version");
  assert.match(version.stdout, new RegExp(`^${name} \\d+\\.\\d+\\.\\d+\n$`));
  const wrong = run("--bogus");
  assert.equal(wrong.status, 2);
  assert.ok(wrong.stderr.startsWith(`stellpult: unbekannte Option --bogus\nAufruf: ${name} `), wrong.stderr);
  const editor = slim ? run("--bearbeiten", "a.txt") : run("--ohne-fenster", "--bearbeiten", "a.txt");
  assert.equal(editor.status, 2);
  assert.match(editor.stderr, /^stellpult: --bearbeiten braucht ein Fenster[^\n]*\n$/);
}

// Started at a terminal: every address listed answers with the page, the
// first is the one on the line for scripts, the code and the QR code follow.
async function addressesAtATerminal() {
  const panel = new Headless(kLayout);
  const home = path.join(panel.scratch, "home");
  fs.mkdirSync(home, { mode: 0o700 });
  const pidFile = path.join(panel.scratch, "pid");
  const quote = (text) => `'${text.replaceAll("'", "'\\''")}'`;
  const port = await freePort();
  // script(1) gives the program a terminal; the shell's pid becomes the program's.
  const command = `echo $$ > ${quote(pidFile)}; exec ${quote(panel.program())} --ohne-fenster --fernbedienung=${port} ${quote(panel.scratch)}`;
  const child = spawn("script", ["-qec", command, "/dev/null"], {
    env: { PATH: process.env.PATH, SHELL: "/bin/sh", HOME: home, XDG_RUNTIME_DIR: home,
           XDG_CONFIG_HOME: home, STELLPULT_COM1: `sim:${panel.trace}`, STELLPULT_DELAY_US: "0" },
    stdio: ["pipe", "pipe", "pipe"],
  });
  let printed = "";
  child.stdout.on("data", (data) => (printed += data));
  try {
    await waitFor("the code at the terminal", () => /Zugangscode: +\S+/.test(printed), 20000);
    const text = printed.replaceAll("\r", "");
    const code = text.match(/Zugangscode: +(\S+)/)[1];
    const block = text.slice(text.indexOf("Fernbedienung:"), text.indexOf("Zugangscode:"));
    const listed = block.match(/http:\/\/\S+/g);
    assert.ok(listed && listed.length >= 1, text);
    assert.equal(listed[0], text.match(/^http:\/\/\S+$/m)[0], "the script's line first");
    assert.equal(new Set(listed).size, listed.length, "each address once");
    for (const url of listed) {
      assert.ok(url.endsWith(`:${port}/${code}/`), url);
      const answer = await fetch(url);
      assert.equal(answer.status, 200, url);
      await answer.text();
    }
    assert.match(text.slice(text.indexOf("Zugangscode:")), /[\u2580\u2584\u2588]/, "a QR code drawn");
  } finally {
    if (fs.existsSync(pidFile)) {
      const pid = Number(fs.readFileSync(pidFile, "utf8"));
      try { process.kill(pid, "SIGTERM"); } catch {}
      await waitFor("the panel to end", () => { try { process.kill(pid, 0); return false; } catch { return true; } }, 10000);
    }
    child.kill("SIGKILL");
    panel.close();
  }
}

async function main() {
  callsNameTheProgram();
  await addressesAtATerminal();
  await refusedStarts();
  await drivenFromThePhone();
  await quitDuringASend();
  await portMissingAtStart();
  console.log("the panel without a screen passed");
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
