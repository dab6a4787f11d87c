// The page in a real browser as the whole face of the panel without a
// screen: stellpult --ohne-fenster in an empty environment, headless
// Chromium at phone size on its "Config" view. The port's lamp and the curve
// are shown, another layout file is chosen from the list (the old one's
// outputs cleared first, the new plan drawn), and "Speichern" keeps the
// choice in paramet.txt.
//
// Environment: STELLPULT_PROGRAM, CHROMIUM, NODE_PATH with puppeteer-core.
"use strict";
const assert = require("node:assert/strict");
const { spawn } = require("node:child_process");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const { freePort, latched, waitFor } = require("./panel_process.js");
const { UPRIGHT, launch, phone } = require("./phone_browser.js");

const kFirst = "titel Erster Plan\nbytes 1\nweiche 1 2 10 5 14 5 14 7 a\nagleis 3 4 2 2 8 2 b\nfreg 5 20 1\n";
const kSecond = "titel Zweiter Plan\nbytes 1\nweiche 3 4 10 5 14 5 14 7 c\n";

async function main() {
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), "stellpult-ohne-fenster-page-"));
  fs.writeFileSync(path.join(scratch, "anlage.txt"), kFirst);
  fs.writeFileSync(path.join(scratch, "zweite.txt"), kSecond);
  fs.writeFileSync(path.join(scratch, "paramet.txt"), " 0 \r\nanlage.txt\r\n");
  const trace = path.join(scratch, "spur.log");
  const port = await freePort();
  const child = spawn(path.resolve(process.env.STELLPULT_PROGRAM), ["--ohne-fenster", `--fernbedienung=${port}`, scratch], {
    cwd: "/",
    env: { HOME: scratch, XDG_RUNTIME_DIR: scratch, XDG_CONFIG_HOME: path.join(scratch, "config"),
           STELLPULT_COM1: `sim:${trace}`, STELLPULT_DELAY_US: "0" },
    stdio: ["ignore", "pipe", "inherit"],
  });
  let printed = "";
  child.stdout.on("data", (data) => (printed += data));
  let browser;
  try {
    const address = await waitFor("the address", () => printed.match(/^http:\/\/[^/]+:\d+\/([A-Z0-9]+)\/$/m), 20000);
    const url = `http://127.0.0.1:${port}/${address[1]}/`;
    await waitFor("the load's pulse to end", () => latched(trace).length >= 2);
    browser = await launch();
    const problems = [];
    const page = await phone(browser, UPRIGHT, url, problems);
    await page.click('nav button[data-view="config"]');
    await page.waitForSelector("#config.shown");

    assert.match(await page.$eval("#port-text", (e) => e.textContent), /^Schnittstelle offen/);
    assert.equal(await page.$eval("#curve polyline", (e) => e.getAttribute("points").split(" ").length), 29);
    const files = () => page.$$eval("#files button", (buttons) => buttons.map((b) => [b.dataset.name, b.getAttribute("aria-current")]));
    await waitFor("the list", async () => (await files()).length === 3);
    assert.deepEqual(await files(), [["anlage.txt", "true"], ["paramet.txt", "false"], ["zweite.txt", "false"]]);

    const before = latched(trace).length;
    await page.click('#files button[data-name="zweite.txt"]');
    await waitFor("the second plan", async () => (await page.$eval("#title", (e) => e.textContent)) === "Zweiter Plan", 5000);
    await waitFor("the choice marked", async () => (await files())[2][1] === "true");
    // Another file: the old outputs cleared first, then the new turnout pulsed.
    await waitFor("the new turnout pulsed", () => latched(trace).slice(before).some((image) => image.substr(2, 2) === "01"));
    assert.equal(latched(trace)[before], "00000000");
    // Not kept until "Speichern".
    assert.match(fs.readFileSync(path.join(scratch, "paramet.txt"), "latin1"), /anlage\.txt/);
    await page.click("#save");
    await waitFor("paramet.txt with the choice", () => /zweite\.txt/.test(fs.readFileSync(path.join(scratch, "paramet.txt"), "latin1")));
    assert.deepEqual(problems, []);
    console.log("the page chose another layout file of the panel without a screen");
  } finally {
    if (browser) await browser.close();
    child.kill("SIGKILL");
    fs.rmSync(scratch, { recursive: true, force: true });
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
