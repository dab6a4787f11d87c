// The remote page in a real browser: the real stellpult with
// --fernbedienung on the demo layout, the simulated chain as its port, and
// headless Chromium at phone size (360 x 740 upright, 844 x 390 sideways)
// tapping the page. What reached the layout is read from the chain's trace.
//
// Environment: STELLPULT_PROGRAM, LAYOUT_DIR (norvalde.txt, paramet.txt),
// CHROMIUM, NODE_PATH with puppeteer-core; SCREENSHOT_DIR to keep pictures.
// Prints the time the page takes to show a panel that stopped answering.
"use strict";
const path = require("node:path");
const assert = require("node:assert/strict");
const { PanelProcess, latched, sleep, waitFor } = require("./panel_process.js");
const { UPRIGHT, SIDEWAYS, launch, phone } = require("./phone_browser.js");

const FINGER = 44;
const throttle0 = '.throttle[data-throttle="0"]';

const text = (page, selector) => page.$eval(selector, (e) => e.textContent);
const readout = (page) => text(page, `${throttle0} .readout`);

// Every control the finger can reach in the view shown, with its size in CSS pixels.
function touchTargets(page) {
  return page.evaluate(() => {
    const shown = (e) => e.getClientRects().length > 0 && getComputedStyle(e).visibility !== "hidden";
    const targets = [];
    for (const e of document.querySelectorAll("button, input, .slider-box, #plan-drawing .button")) {
      if (!shown(e) || e.closest("[hidden]") || e.closest(".view:not(.shown)")) continue;
      if (e.matches("input.slider")) continue;  // drawn only; its box takes the finger
      const r = e.getBoundingClientRect();
      targets.push({ what: e.getAttribute("aria-label") || e.textContent.trim() || e.className, width: r.width, height: r.height });
    }
    // A track's touch strip is as wide as its stroke, drawn at the plan's scale.
    const drawing = document.querySelector("#plan-drawing");
    if (shown(drawing)) {
      const scale = drawing.getBoundingClientRect().width / drawing.viewBox.baseVal.width;
      for (const hit of drawing.querySelectorAll(".hit")) {
        const width = Number(hit.getAttribute("stroke-width")) * scale;
        targets.push({ what: "track strip", width, height: width });
      }
    }
    return targets;
  });
}

function assertFingerSized(targets, where) {
  assert.ok(targets.length > 0, where);
  const small = targets.filter((t) => t.width < FINGER - 0.5 || t.height < FINGER - 0.5);
  assert.deepEqual(small, [], `${where}: touch targets under ${FINGER} x ${FINGER}`);
}

// A point on the slider's groove at fraction `f` of its length from the 0 end.
async function groovePoint(page, f) {
  return page.$eval(`${throttle0} .slider`, (slider, f) => {
    const r = slider.getBoundingClientRect();
    const vertical = getComputedStyle(slider).writingMode.startsWith("vertical");
    const knob = 44;
    return vertical ? { x: r.left + r.width / 2, y: r.bottom - knob / 2 - f * (r.height - knob) }
                    : { x: r.left + knob / 2 + f * (r.width - knob), y: r.top + r.height / 2 };
  }, f);
}

// At one screen size: the touch targets, the tap on the groove, the drag of the knob.
async function sliderAndTargets(page, panel, where) {
  assertFingerSized(await touchTargets(page), `${where}, Regler`);
  await page.tap('#views button[data-view="plan"]');
  await page.waitForSelector('#plan-drawing g[data-section="0"]', { visible: true });
  assertFingerSized(await touchTargets(page), `${where}, Gleisplan`);
  await page.tap('#views button[data-view="throttles"]');
  await page.waitForSelector(`${throttle0} .slider`, { visible: true });

  // The direction first: without one, "+" says so and sends nothing.
  const before = latched(panel.trace).length;
  await page.tap(`${throttle0} .step[data-by="1"]`);
  await waitFor("the hint to choose a direction", async () => /Richtung/.test(await text(page, "#notice")));
  await page.tap(`${throttle0} button[data-direction="forward"]`);
  await waitFor("v pressed", () => page.$eval(`${throttle0} button[data-direction="forward"]`, (e) => e.getAttribute("aria-pressed") === "true"));
  assert.equal(latched(panel.trace).length, before, "no image for a direction at step 0, nor for a refused +");

  // A tap on the groove near full speed: one step, never a jump.
  const top = await groovePoint(page, 0.95);
  await page.touchscreen.tap(top.x, top.y);
  await waitFor("one step from the tap on the groove", async () => (await readout(page)) === "1 / 5");
  await sleep(300);
  assert.equal(await readout(page), "1 / 5");
  assert.ok(latched(panel.trace).slice(before).every((image) => image.slice(0, 8) !== "01111111"), "no full-speed image");

  // Only the knob drags; the step it shows is the one sent on release.
  const latchedBefore = latched(panel.trace).length;
  const knob = await groovePoint(page, 1 / 28);
  const far = await groovePoint(page, 0.6);
  await page.touchscreen.touchStart(knob.x, knob.y);
  for (let i = 1; i <= 10; ++i) {
    await page.touchscreen.touchMove(knob.x + ((far.x - knob.x) * i) / 10, knob.y + ((far.y - knob.y) * i) / 10);
  }
  await sleep(100);
  const shownWhileDragging = Number(await page.$eval(`${throttle0} .slider`, (e) => e.value));
  assert.equal(latched(panel.trace).length, latchedBefore, "nothing sent while the finger is down");
  assert.ok(shownWhileDragging > 10 && shownWhileDragging < 24, `dragged to ${shownWhileDragging}`);
  await page.touchscreen.touchEnd();
  await waitFor("the dragged step on the panel", async () => (await readout(page)).startsWith(`${shownWhileDragging} /`));
  await sleep(200);
  assert.equal(latched(panel.trace).length, latchedBefore + 1, "one image for the whole drag");

  await page.tap("#all-off");
  await waitFor("every output clear", () => /^0+$/.test(latched(panel.trace).at(-1)));
  await waitFor("throttle 0 at 0", async () => (await readout(page)) === "0 / 0");
}

async function main() {
  const panel = new PanelProcess();
  let browser;
  try {
    const url = await panel.start();
    const code = panel.code;
    browser = await launch();
    const problems = [];
    const page = await phone(browser, UPRIGHT, url, problems);
    assert.equal(await text(page, "#title"), "Bahnhof Norvalde mit Nebenbahn");
    // Upright, steps and directions lie in the lower half, where a thumb reaches.
    for (const selector of [`${throttle0} .step[data-by="1"]`, `${throttle0} button[data-direction="forward"]`]) {
      const top = await page.$eval(selector, (e) => e.getBoundingClientRect().top);
      assert.ok(top > UPRIGHT.height / 2, `${selector} at ${top}`);
    }
    const before = latched(panel.trace).length;

    // "v", then "+": Curve[1] = 5 with the direction clear.
    await page.tap(`${throttle0} button[data-direction="forward"]`);
    await waitFor("v pressed", () => page.$eval(`${throttle0} button[data-direction="forward"]`, (e) => e.getAttribute("aria-pressed") === "true"));
    assert.equal(latched(panel.trace).length, before);
    await page.tap(`${throttle0} .step[data-by="1"]`);
    await waitFor("the read-out 1 / 5", async () => (await readout(page)) === "1 / 5");
    let image = await waitFor("the step's image", () => latched(panel.trace).length > before && latched(panel.trace).at(-1));
    assert.equal(image.slice(0, 8), "01010000", `throttle 0's bits: ${image}`);
    // The slider, moved one step by its key: Curve[2] = 9.
    await page.focus(`${throttle0} .slider`);
    await page.keyboard.press("ArrowUp");
    await waitFor("the read-out 2 / 9", async () => (await readout(page)) === "2 / 9");
    await waitFor("the slider's image", () => latched(panel.trace).at(-1).slice(0, 8) === "01001000");
    if (process.env.SCREENSHOT_DIR) {
      await page.tap(`${throttle0} .step[data-by="1"]`);
      await waitFor("step 3", async () => (await readout(page)).startsWith("3 /"));
      await page.tap(`${throttle0} .readout`);  // no button left pressed in the picture
      await page.screenshot({ path: path.join(process.env.SCREENSHOT_DIR, "fernbedienung-regler.png") });
    }

    // The plan: a tap on section a feeds it from throttle 0 (bit 17) and the
    // button says so, as the window numbers the throttles; a tap on turnout q
    // throws it to leg 2 (bit 33).
    await page.tap('#views button[data-view="plan"]');
    await page.waitForSelector('#plan-drawing g[data-section="0"]', { visible: true });
    assert.equal(await text(page, '#plan-drawing g[data-section="0"] .state'), "aus");
    await page.tap('#plan-drawing g[data-section="0"]');
    image = await waitFor("section a on throttle 0", () => latched(panel.trace).at(-1)[16] === "1" && latched(panel.trace).at(-1));
    assert.equal(image[17], "0");
    await waitFor("section a labelled 0", async () => (await text(page, '#plan-drawing g[data-section="0"] .state')) === "0");
    // Off, throttle 0 and throttle 1 each say so on the button, at 3:1 contrast at least.
    await page.tap('#plan-drawing g[data-section="1"]');
    await page.tap('#plan-drawing g[data-section="1"]');
    await waitFor("section b labelled 1", async () => (await text(page, '#plan-drawing g[data-section="1"] .state')) === "1");
    const labels = await page.$$eval("#plan-drawing g[data-section]", (buttons) => buttons.map((g) => {
      const luminance = (colour) => {
        const [r, g2, b] = colour.match(/\d+/g).slice(0, 3).map((v) => {
          const c = Number(v) / 255;
          return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
        });
        return 0.2126 * r + 0.7152 * g2 + 0.0722 * b;
      };
      const fill = luminance(getComputedStyle(g.querySelector("rect")).fill);
      const ink = luminance(getComputedStyle(g.querySelector(".state")).fill);
      return { word: g.querySelector(".state").textContent, contrast: (Math.max(fill, ink) + 0.05) / (Math.min(fill, ink) + 0.05) };
    }));
    assert.deepEqual([...new Set(labels.map((l) => l.word))].sort(), ["0", "1", "aus"]);
    assert.ok(labels.every((l) => l.contrast >= 3), JSON.stringify(labels));
    await page.tap('#plan-drawing g[data-turnout="0"]');
    image = await waitFor("turnout q's coil for leg 2", () => latched(panel.trace).at(-1)[32] === "1" && latched(panel.trace).at(-1));
    assert.equal(image[33], "0");
    await waitFor("turnout q shown pulsing on leg 2", () =>
      page.$eval('#plan-drawing g[data-turnout="0"]', (g) => g.dataset.leg === "2" && g.dataset.pulsing === "true"));
    await waitFor("the pulse's end", () => latched(panel.trace).at(-1)[32] === "0", 2000);
    await waitFor("turnout q shown idle", () => page.$eval('#plan-drawing g[data-turnout="0"]', (g) => g.dataset.pulsing === "false"));
    if (process.env.SCREENSHOT_DIR) {
      await page.screenshot({ path: path.join(process.env.SCREENSHOT_DIR, "fernbedienung-gleisplan.png") });
    }

    // Route u (the second route line): turnout w to leg 2 (bit 35), sections a
    // and c on throttle 1; the button says "läuft", then "gestellt".
    await page.tap('#plan-drawing g[data-route="1"]');
    image = await waitFor("route u's coil", () => latched(panel.trace).at(-1)[34] === "1" && latched(panel.trace).at(-1));
    assert.equal(image[17], "1");
    await waitFor("route u set", async () => (await text(page, '#plan-drawing g[data-route="1"] .state')) === "gestellt");
    assert.equal(await page.$eval('#plan-drawing g[data-route="1"]', (g) => g.dataset.status), "set");

    // "Alles aus" from the plan view: every output clear, throttle 0 on stop.
    await page.tap("#all-off");
    await waitFor("every output clear", () => /^0+$/.test(latched(panel.trace).at(-1)));
    await page.tap('#views button[data-view="throttles"]');
    await waitFor("throttle 0 on stop", () => page.$eval(`${throttle0} button[data-direction="stop"]`, (e) => e.getAttribute("aria-pressed") === "true"));
    assert.equal(await readout(page), "0 / 0");

    // Upright and sideways: touch targets, the tap on the groove, the drag.
    await sliderAndTargets(page, panel, "360 x 740");
    const sideways = await phone(browser, SIDEWAYS, url, problems);
    await sliderAndTargets(sideways, panel, "844 x 390");
    if (process.env.SCREENSHOT_DIR) {
      await sideways.tap(`${throttle0} button[data-direction="forward"]`);
      await sideways.tap(`${throttle0} .step[data-by="1"]`);
      await waitFor("step 1 sideways", async () => (await readout(sideways)) === "1 / 5");
      await sideways.tap(`${throttle0} .readout`);
      await sideways.$eval("#notice", (e) => (e.hidden = true));  // the hint of the check above is over
      await sideways.screenshot({ path: path.join(process.env.SCREENSHOT_DIR, "fernbedienung-quer.png") });
      await sideways.tap("#all-off");
      await waitFor("throttle 0 at 0", async () => (await readout(sideways)) === "0 / 0");
    }
    await sideways.close();
    assert.deepEqual(problems, []);

    // A panel that stops answering (stalled here; a Wi-Fi dropout looks the
    // same): taps sent before the page notices arrive late and are refused;
    // the page says "keine Antwort" and greys all but "Alles aus".
    await page.tap(`${throttle0} button[data-direction="forward"]`);
    await waitFor("v pressed", () => page.$eval(`${throttle0} button[data-direction="forward"]`, (e) => e.getAttribute("aria-pressed") === "true"));
    const stalledAt = latched(panel.trace).length;
    panel.child.kill("SIGSTOP");
    const stopped = Date.now();
    for (let i = 0; i < 6; ++i) await page.tap(`${throttle0} .step[data-by="1"]`);
    await waitFor("keine Antwort", async () => (await text(page, "#connection")) === "keine Antwort", 5000);
    const noticedMs = Date.now() - stopped;
    assert.ok(await page.$eval("main", (e) => getComputedStyle(e).pointerEvents === "none"), "controls greyed");
    assert.ok(await page.$eval("#all-off", (e) => getComputedStyle(e).pointerEvents !== "none"), "Alles aus still there");
    await page.tap(`${throttle0} .step[data-by="1"]`);  // greyed: nothing goes out
    if (process.env.SCREENSHOT_DIR) {
      await page.screenshot({ path: path.join(process.env.SCREENSHOT_DIR, "fernbedienung-keine-antwort.png") });
    }
    await sleep(500);
    panel.child.kill("SIGCONT");
    await waitFor("verbunden again", async () => (await text(page, "#connection")) === "verbunden", 5000);
    await sleep(500);
    assert.equal(await readout(page), "0 / 0", "the late taps did not run");
    assert.equal(latched(panel.trace).length, stalledAt, "nothing reached the layout");
    console.log(`the page showed "keine Antwort" ${noticedMs} ms after the panel stopped answering`);

    // Without the code, or with a wrong one: a refusal on a page a phone can read, never the remote page.
    for (const wrong of [`http://127.0.0.1:${panel.port}/`, `http://127.0.0.1:${panel.port}/${code.slice(0, -1)}/`, `http://127.0.0.1:${panel.port}/ABCDEFGHJK/`]) {
      const other = await browser.newPage();
      await other.setViewport({ ...UPRIGHT, isMobile: true, hasTouch: true });
      const refused = await other.goto(wrong);
      assert.equal(refused.status(), 403, wrong);
      const body = await other.$eval("body", (e) => e.innerText);
      assert.match(body, /Zugangscode fehlt oder ist falsch/);
      assert.match(body, /QR-Code/);
      assert.ok(await other.$eval("p", (e) => parseFloat(getComputedStyle(e).fontSize) >= 16));
      assert.equal(await other.$("#all-off"), null);
      await other.close();
    }
    // The right code with a wrong path: its own reason.
    const lost = await browser.newPage();
    const missing = await lost.goto(`${url}gibtsnicht`);
    assert.equal(missing.status(), 404);
    assert.match(await lost.$eval("body", (e) => e.innerText), /Zugangscode stimmt/);
    await lost.close();

    // A panel that goes away shows as a lost connection; started again (the
    // same code, kept per user), the page comes back by itself.
    await panel.stop();
    await waitFor("the lost connection", () => page.$eval("#connection", (e) => e.classList.contains("lost")));
    await panel.start();
    await waitFor("the page connected again", () => page.$eval("#connection", (e) => e.classList.contains("online")), 10000);
    console.log("browser test passed");
  } finally {
    if (browser) await browser.close();
    await panel.close();
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
