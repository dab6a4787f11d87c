// A panel that stands still (SIGSTOP) under a phone driving a train, for
// 70 s and for 15 s: while the page shows "keine Antwort" it sends nothing
// but "Alles aus"; once the panel runs again it goes on without a flood
// refusal, on the same connection, and the train it drives is not stopped
// for a silence that was the panel's own. "Alles aus" tapped during the
// stall runs when the panel goes on. Prints what the page showed.
//
// Environment as for browser_test.js; SCREENSHOT_DIR to keep pictures.
"use strict";
const path = require("node:path");
const assert = require("node:assert/strict");
const { PanelProcess, latched, sleep, waitFor } = require("./panel_process.js");
const { UPRIGHT, launch, phone } = require("./phone_browser.js");

const throttle0 = '.throttle[data-throttle="0"]';
const STOP_AFTER_SILENCE_MS = 3000;  // the panel's kStopThrottleAfterSilenceMs

const badge = (page) => page.$eval("#connection", (e) => e.textContent);
const readout = (page) => page.$eval(`${throttle0} .readout`, (e) => e.textContent);

// Every WebSocket frame the page sends and receives, with the time it was seen.
async function watchFrames(page) {
  const frames = { sent: [], received: [], opened: 0 };
  const client = await page.target().createCDPSession();
  await client.send("Network.enable");
  client.on("Network.webSocketCreated", () => ++frames.opened);
  client.on("Network.webSocketFrameSent", (e) => frames.sent.push({ at: Date.now(), data: e.response.payloadData }));
  client.on("Network.webSocketFrameReceived", (e) => frames.received.push({ at: Date.now(), data: e.response.payloadData }));
  return frames;
}

async function stall(page, panel, frames, seconds, duringStall) {
  const stoppedAt = Date.now();
  panel.child.kill("SIGSTOP");
  await waitFor("keine Antwort", async () => (await badge(page)) === "keine Antwort", 5000);
  const silentAt = Date.now();
  if (duringStall) await duringStall();
  await sleep(seconds * 1000 - (Date.now() - stoppedAt));
  const shownWhileStopped = { badge: await badge(page), readout: await readout(page) };
  if (process.env.SCREENSHOT_DIR && seconds >= 60) {
    await page.screenshot({ path: path.join(process.env.SCREENSHOT_DIR, `fernbedienung-stillstand-${seconds}s.png`) });
  }
  const resumedAt = Date.now();
  panel.child.kill("SIGCONT");
  await waitFor("verbunden again", async () => (await badge(page)) === "verbunden", 5000);
  const heardAt = Date.now();
  // Longer than a silent phone's throttle is let run.
  await sleep(STOP_AFTER_SILENCE_MS + 2000);

  const sentWhileSilent = frames.sent.filter((f) => f.at > silentAt + 150 && f.at < resumedAt).map((f) => JSON.parse(f.data).action);
  assert.ok(sentWhileSilent.every((action) => action === "all-off"), `${seconds} s: sent while silent: ${sentWhileSilent}`);
  const refusedAfter = frames.received.filter((f) => f.at >= resumedAt && /"refused"/.test(f.data)).map((f) => JSON.parse(f.data).reason);
  assert.ok(!refusedAfter.includes("flood"), `${seconds} s: refused after the stall: ${refusedAfter}`);
  assert.ok(frames.sent.some((f) => f.at > heardAt && /heartbeat/.test(f.data)), `${seconds} s: no heartbeat after the stall`);
  assert.equal(frames.opened, 1, `${seconds} s: the page connected again`);
  return { shownWhileStopped, sentWhileSilent, refusedAfter, heardAfterMs: heardAt - resumedAt };
}

async function main() {
  const panel = new PanelProcess();
  let browser;
  try {
    const url = await panel.start();
    browser = await launch();
    const problems = [];
    const page = await phone(browser, UPRIGHT, url, problems);
    const frames = await watchFrames(page);
    // Reloaded under the watch: every frame of the connection is seen.
    await page.reload();
    await page.waitForSelector("#connection.online");
    await page.waitForSelector(`${throttle0}:not([hidden])`);

    // A train at step 4.
    await page.tap(`${throttle0} button[data-direction="forward"]`);
    await waitFor("v pressed", () => page.$eval(`${throttle0} button[data-direction="forward"]`, (e) => e.getAttribute("aria-pressed") === "true"));
    for (let i = 1; i <= 4; ++i) {
      await page.tap(`${throttle0} .step[data-by="1"]`);
      await waitFor(`step ${i}`, async () => (await readout(page)).startsWith(`${i} /`));
    }
    const driving = latched(panel.trace).at(-1).slice(0, 8);

    const long = await stall(page, panel, frames, 70);
    assert.ok((await readout(page)).startsWith("4 /"), "the train was stopped after the 70 s stall");
    assert.equal(latched(panel.trace).at(-1).slice(0, 8), driving, "throttle 0's bits changed");
    console.log(`70 s stall: while stopped the page showed "${long.shownWhileStopped.badge}" with the read-out ` +
                `"${long.shownWhileStopped.readout}"; it sent ${long.sentWhileSilent.length} messages while silent; ` +
                `"verbunden" ${long.heardAfterMs} ms after the panel went on; refusals after: [${long.refusedAfter}]; ` +
                `read-out ${STOP_AFTER_SILENCE_MS + 2000} ms later: "${await readout(page)}"`);

    // 15 s, with "Alles aus" tapped during the stall: it alone goes out, and runs late.
    const short = await stall(page, panel, frames, 15, async () => {
      await sleep(2000);
      await page.tap("#all-off");
    });
    assert.deepEqual(short.sentWhileSilent, ["all-off"]);
    await waitFor("every output clear", () => /^0+$/.test(latched(panel.trace).at(-1)));
    assert.equal(await readout(page), "0 / 0");
    console.log(`15 s stall: sent while silent [${short.sentWhileSilent}]; refusals after: [${short.refusedAfter}]`);
    assert.deepEqual(problems, []);
    console.log("stall test passed");
  } finally {
    if (browser) await browser.close();
    await panel.close();
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
