// The remote page in a real browser: the real stellpult with
// --fernbedienung on the demo layout, the simulated chain as its port, and
// headless Chromium at phone size tapping the page. What reached the
// layout is read from the chain's trace file.
//
// Environment: STELLPULT_PROGRAM, LAYOUT_DIR (norvalde.txt, paramet.txt),
// CHROMIUM, NODE_PATH with puppeteer-core; SCREENSHOT_DIR to keep pictures.
"use strict";
const { spawn } = require("node:child_process");
const fs = require("node:fs");
const net = require("node:net");
const os = require("node:os");
const path = require("node:path");
const assert = require("node:assert/strict");
const puppeteer = require("puppeteer-core");

const program = path.resolve(process.env.STELLPULT_PROGRAM);
const layoutDir = path.resolve(process.env.LAYOUT_DIR);
const chromium = process.env.CHROMIUM || "/usr/bin/chromium";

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

// Latched images, output 1 first.
function latched(trace) {
  if (!fs.existsSync(trace)) return [];
  return fs.readFileSync(trace, "utf8").split("\n").filter(Boolean).map((line) => line.split(" ")[1]);
}

async function main() {
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), "stellpult-browser-"));
  for (const name of ["norvalde.txt", "paramet.txt"]) fs.copyFileSync(path.join(layoutDir, name), path.join(scratch, name));
  const trace = path.join(scratch, "spur.log");
  const port = await freePort();
  let printed = "";
  const start = () => {
    const child = spawn(program, [`--fernbedienung=${port}`], {
      cwd: scratch,
      env: {
        ...process.env,
        QT_QPA_PLATFORM: "offscreen",
        STELLPULT_COM1: `sim:${trace}`,
        STELLPULT_DELAY_US: "0",
        XDG_CONFIG_HOME: path.join(scratch, "config"),
        XDG_RUNTIME_DIR: scratch,
      },
      stdio: ["ignore", "pipe", "inherit"],
    });
    child.stdout.on("data", (data) => (printed += data));
    return child;
  };
  let panel = start();
  let browser;
  try {
    // The one line the panel prints once it listens.
    const address = await waitFor("the address on stdout", () => printed.match(/^http:\/\/[^/]+:(\d+)\/([A-Z0-9]+)\/$/m), 20000);
    assert.equal(Number(address[1]), port);
    const code = address[2];
    // Only the loopback: whatever address the panel shows to phones.
    const url = `http://127.0.0.1:${port}/${code}/`;
    await waitFor("the load's pulses to end", () => latched(trace).length >= 2);
    await sleep(700);

    browser = await puppeteer.launch({
      executablePath: chromium,
      headless: true,
      args: ["--no-sandbox", "--disable-gpu", "--no-proxy-server", "--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1"],
    });
    const page = await browser.newPage();
    await page.setViewport({ width: 390, height: 844, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
    const problems = [];
    // Everything the page needs comes from the panel itself.
    page.on("request", (request) => {
      if (!request.url().startsWith(`http://127.0.0.1:${port}/${code}/`)) problems.push(`fetched ${request.url()}`);
    });
    page.on("pageerror", (error) => problems.push(String(error)));
    page.on("console", (message) => message.type() === "error" && problems.push(message.text()));

    const response = await page.goto(url);
    assert.equal(response.status(), 200);
    await page.waitForSelector("#connection.online");
    await page.waitForSelector('.throttle[data-throttle="0"]:not([hidden])');
    assert.equal(await page.$eval("#title", (e) => e.textContent), "Bahnhof Norvalde mit Nebenbahn");
    const throttle0 = '.throttle[data-throttle="0"]';
    const text = (selector) => page.$eval(selector, (e) => e.textContent);
    const before = latched(trace).length;

    // "v": no image while the slider is at 0; one step up sends Curve[1] = 5 with the direction clear.
    await page.tap(`${throttle0} button[data-direction="forward"]`);
    await waitFor("v pressed", () => page.$eval(`${throttle0} button[data-direction="forward"]`, (e) => e.getAttribute("aria-pressed") === "true"));
    assert.equal(latched(trace).length, before);
    await page.tap(`${throttle0} .step[data-by="1"]`);
    await waitFor("the read-out 1 / 5", async () => (await text(`${throttle0} .readout`)) === "1 / 5");
    let image = await waitFor("the step's image", () => latched(trace).length > before && latched(trace).at(-1));
    assert.equal(image.slice(0, 8), "01010000", `throttle 0's bits: ${image}`);
    // The slider, moved one step by its key: Curve[2] = 9.
    await page.focus(`${throttle0} .slider`);
    await page.keyboard.press("ArrowUp");
    await waitFor("the read-out 2 / 9", async () => (await text(`${throttle0} .readout`)) === "2 / 9");
    image = await waitFor("the slider's image", () => latched(trace).at(-1).slice(0, 8) === "01001000" && latched(trace).at(-1));
    if (process.env.SCREENSHOT_DIR) {
      await page.tap(`${throttle0} .step[data-by="1"]`);
      await waitFor("step 3", async () => (await text(`${throttle0} .readout`)).startsWith("3 /"));
      await page.tap(`${throttle0} .readout`);  // no button left pressed in the picture
      await page.screenshot({ path: path.join(process.env.SCREENSHOT_DIR, "fernbedienung-regler.png") });
    }

    // The plan: a tap on section a feeds it from throttle 0 (bit 17), a tap on turnout q throws it to leg 2 (bit 33).
    await page.tap('#views button[data-view="plan"]');
    await page.waitForSelector('#plan-drawing g[data-section="0"]', { visible: true });
    await page.tap('#plan-drawing g[data-section="0"]');
    image = await waitFor("section a on throttle 0", () => latched(trace).at(-1)[16] === "1" && latched(trace).at(-1));
    assert.equal(image[17], "0");
    await waitFor("section a drawn cyan", () =>
      page.$eval('#plan-drawing g[data-section="0"]', (g) => g.dataset.state === "1"));
    await page.tap('#plan-drawing g[data-turnout="0"]');
    image = await waitFor("turnout q's coil for leg 2", () => latched(trace).at(-1)[32] === "1" && latched(trace).at(-1));
    assert.equal(image[33], "0");
    await waitFor("turnout q shown pulsing on leg 2", () =>
      page.$eval('#plan-drawing g[data-turnout="0"]', (g) => g.dataset.leg === "2" && g.dataset.pulsing === "true"));
    await waitFor("the pulse's end", () => latched(trace).at(-1)[32] === "0", 2000);
    await waitFor("turnout q shown idle", () =>
      page.$eval('#plan-drawing g[data-turnout="0"]', (g) => g.dataset.pulsing === "false"));
    if (process.env.SCREENSHOT_DIR) {
      await page.screenshot({ path: path.join(process.env.SCREENSHOT_DIR, "fernbedienung-gleisplan.png") });
    }

    // "Alles aus" from the plan view: every output clear, throttle 0 on stop.
    await page.tap("#all-off");
    await waitFor("every output clear", () => /^0+$/.test(latched(trace).at(-1)));
    await page.tap('#views button[data-view="throttles"]');
    await waitFor("throttle 0 on stop", () => page.$eval(`${throttle0} button[data-direction="stop"]`, (e) => e.getAttribute("aria-pressed") === "true"));
    assert.equal(await text(`${throttle0} .readout`), "0 / 0");
    assert.deepEqual(problems, []);

    // Without the code, or with a wrong one: a refusal, never the page.
    for (const wrong of [`http://127.0.0.1:${port}/`, `http://127.0.0.1:${port}/${code.slice(0, -1)}/`, `http://127.0.0.1:${port}/ABCDEFGHJK/`]) {
      const other = await browser.newPage();
      const refused = await other.goto(wrong);
      assert.equal(refused.status(), 403, wrong);
      const body = await other.$eval("body", (e) => e.innerText);
      assert.match(body, /Zugangscode fehlt oder ist falsch/);
      assert.equal(await other.$("#all-off"), null);
      await other.close();
    }

    // A panel that goes away shows as a lost connection; started again (the
    // same code, kept per user), the page comes back by itself.
    panel.kill("SIGTERM");
    await waitFor("the lost connection", () => page.$eval("#connection", (e) => e.classList.contains("lost")));
    await new Promise((resolve) => (panel.exitCode === null ? panel.on("exit", resolve) : resolve()));
    printed = "";
    panel = start();
    await waitFor("the panel listening again", () => printed.includes(`/${code}/`), 20000);
    await waitFor("the page connected again", () => page.$eval("#connection", (e) => e.classList.contains("online")), 10000);
    console.log("browser test passed");
  } finally {
    if (browser) await browser.close();
    if (panel.exitCode === null) panel.kill("SIGKILL");
    fs.rmSync(scratch, { recursive: true, force: true });
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
