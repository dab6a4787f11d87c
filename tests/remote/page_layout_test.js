// The remote page under a finger: at 360 x 740 and 844 x 390, with
// Chromium's touch emulation and a fingertip's contact area.
// - No control moves while the page is shown: after every kind of notice
//   each control is where it was, and a tap at its middle and at each of
//   its edges reaches that control and no neighbour.
// - The plan opens so that every target is a finger's size, around the
//   element used last; sideways it gets at least half the screen's height;
//   two fingers zoom it, "Ganzer Plan" fits it again.
//
// Environment as for browser_test.js; SCREENSHOT_DIR to keep pictures.
"use strict";
const path = require("node:path");
const assert = require("node:assert/strict");
const { PanelProcess, sleep, waitFor } = require("./panel_process.js");
const { UPRIGHT, SIDEWAYS, launch, phone, fingerTap } = require("./phone_browser.js");

const FINGER = 44;
const EDGE = 2;  // a tap this far inside a control's edge

// Every control of the view shown, numbered in data-probe, with its box.
function controls(page) {
  return page.evaluate(() => {
    const shown = (e) => e.getClientRects().length > 0 && !e.closest("[hidden]") && !e.closest(".view:not(.shown)");
    const all = [...document.querySelectorAll("button, .slider-box")].filter(shown);
    return all.map((e, i) => {
      e.dataset.probe = String(i);
      const r = e.getBoundingClientRect();
      const name = (e.closest(".throttle") ? `Fahrregler ${e.closest(".throttle").dataset.throttle} ` : "") +
        (e.getAttribute("aria-label") || e.textContent.trim() || e.className);
      return { probe: String(i), name, left: r.left, top: r.top, right: r.right, bottom: r.bottom };
    });
  });
}

// From now on a click is recorded (the control it reached) instead of acting.
function recordClicks(page, on) {
  return page.evaluate((on) => {
    if (!window.probeClicks) {
      window.probeClicks = [];
      const stop = (event) => {
        if (!window.probing) return;
        if (event.type === "click") window.probeClicks.push(event.target.closest("[data-probe]")?.dataset.probe ?? "none");
        event.stopPropagation();
        event.preventDefault();
      };
      for (const type of ["click", "pointerdown", "pointerup"]) window.addEventListener(type, stop, true);
    }
    window.probing = on;
    window.probeClicks = [];
  }, on);
}

// The middle and a point just inside each edge.
function tapPoints(c) {
  const x = (c.left + c.right) / 2, y = (c.top + c.bottom) / 2;
  return [
    ["middle", x, y], ["top edge", x, c.top + EDGE], ["bottom edge", x, c.bottom - EDGE],
    ["left edge", c.left + EDGE, y], ["right edge", c.right - EDGE, y],
  ];
}

// Each tap reaches the control under it.
async function tapEveryControl(page, list, where) {
  const missed = [];
  await recordClicks(page, true);
  for (const c of list) {
    for (const [point, x, y] of tapPoints(c)) {
      await page.evaluate(() => (window.probeClicks = []));
      await fingerTap(page, x, y);
      const reached = await waitFor("the click", () => page.evaluate(() => window.probeClicks[0]), 2000).catch(() => "nothing");
      if (reached !== c.probe) missed.push(`${c.name}, ${point}: reached ${list.find((o) => o.probe === reached)?.name ?? reached}`);
    }
  }
  await recordClicks(page, false);
  assert.deepEqual(missed, [], `${where}: taps that missed their control`);
}

const box = (c) => [c.left, c.top, c.right, c.bottom].map((v) => Math.round(v * 2) / 2).join(",");

function assertNothingMoved(before, after, where) {
  const moved = after.map((c, i) => box(c) !== box(before[i]) && `${c.name}: ${box(before[i])} -> ${box(c)}`).filter(Boolean);
  assert.equal(after.length, before.length, `${where}: controls came or went`);
  assert.deepEqual(moved, [], `${where}: controls moved`);
}

// The kinds of notice, each brought about as in use; `undo` ends a lasting one.
const NOTICES = [
  {
    name: "Erst eine Richtung wählen, Fahrregler 1 on S",
    view: "throttles",
    async show(page) {
      await page.tap('.throttle[data-throttle="1"] .step[data-by="1"]');
      await waitFor("the notice", () => page.$eval("#notice", (e) => !e.hidden && /Erst eine Richtung wählen/.test(e.textContent)));
    },
  },
  {
    name: "the notice gone after its time",
    view: "throttles",
    async show(page) {
      await waitFor("the notice gone", () => page.$eval("#notice", (e) => e.hidden), 6000);
    },
  },
  {
    name: "a refusal from the panel",
    async show(page) {
      await page.evaluate(() => page.socket.send('{"action":"fly"}'));
      await waitFor("the refusal", () => page.$eval("#notice", (e) => !e.hidden && /Unbekannte Aktion/.test(e.textContent)));
    },
  },
  {
    name: "no port open at the panel",
    async show(page) {
      await page.evaluate(() => receive({ ...page.state, portOpen: false }));
      await waitFor("the warning", () => page.$eval("#port-warning", (e) => !e.hidden));
    },
    undo: (page) => page.evaluate(() => receive({ ...page.state, portOpen: true })),
  },
  {
    name: "the chain disturbed, as the window's orange lamp",
    async show(page) {
      await page.evaluate(() => receive({ ...page.state, chainFault: "Register 3, Stufe 5 kam als 0 zur\u00FCck" }));
      await waitFor("the warning", () =>
        page.$eval("#chain-warning", (e) => !e.hidden && e.textContent === "Kette gest\u00F6rt: Register 3, Stufe 5 kam als 0 zur\u00FCck"));
    },
    undo: (page) => page.evaluate(() => receive({ ...page.state, chainFault: "" })),
  },
  {
    name: "too many phones, said until a place is free",
    async show(page) {
      await page.evaluate(() => receive({ type: "refused", reason: "too-many-connections", text: "Zu viele Geräte verbunden" }));
    },
    undo: (page) => page.evaluate(() => receive({ type: "hello", time: page.panelTime })),
  },
  {
    name: "keine Antwort, the panel stopped",
    greyed: true,
    async show(page, panel) {
      panel.child.kill("SIGSTOP");
      await waitFor("keine Antwort", () => page.$eval("#connection", (e) => e.textContent === "keine Antwort"));
    },
    async undo(page, panel) {
      panel.child.kill("SIGCONT");
      await waitFor("verbunden", () => page.$eval("#connection", (e) => e.textContent === "verbunden"), 3000);
    },
  },
];

async function showView(page, view) {
  await page.tap(`#views button[data-view="${view}"]`);
  await waitFor(`the ${view} view`, () => page.$eval(`#${view}`, (e) => e.classList.contains("shown")));
}

async function noticesMoveNothing(page, panel, size) {
  for (const view of ["throttles", "plan"]) {
    await showView(page, view);
    await sleep(300);
    const where = `${size.width} x ${size.height}, ${view}`;
    const before = await controls(page);
    await tapEveryControl(page, before, `${where}, no notice`);
    for (const notice of NOTICES) {
      if (notice.view && notice.view !== view) continue;
      await notice.show(page, panel);
      const after = await controls(page);
      assertNothingMoved(before, after, `${where}, ${notice.name}`);
      if (!notice.greyed) await tapEveryControl(page, after, `${where}, ${notice.name}`);
      if (notice.undo) await notice.undo(page, panel);
      if (process.env.SCREENSHOT_DIR && notice === NOTICES[0] && size === UPRIGHT) {
        await page.screenshot({ path: path.join(process.env.SCREENSHOT_DIR, "fernbedienung-hinweis.png") });
      }
    }
  }
}

// The plan's box, the drawing's scale (CSS pixels per twip) and how much of the drawing shows.
function planView(page) {
  return page.evaluate(() => {
    const box = document.querySelector("#plan-box");
    const drawing = document.querySelector("#plan-drawing");
    const b = box.getBoundingClientRect(), d = drawing.getBoundingClientRect();
    const buttons = [...drawing.querySelectorAll(".button")].map((g) => {
      const r = g.getBoundingClientRect();
      return { section: g.dataset.section, width: r.width, height: r.height,
        inside: r.left >= b.left && r.right <= b.right && r.top >= b.top && r.bottom <= b.bottom };
    });
    return { height: b.height, scale: d.width / drawing.viewBox.baseVal.width,
      whole: d.width <= b.width && d.height <= b.height, buttons };
  });
}

async function planFits(browser, url, size, problems) {
  const where = `${size.width} x ${size.height}`;
  const page = await phone(browser, size, url, problems);
  await showView(page, "plan");
  let plan = await planView(page);
  if (size === SIDEWAYS) assert.ok(plan.height >= size.height / 2, `${where}: the plan box is ${plan.height} px high`);
  // Opened at a scale where every button and track strip takes a finger.
  const unit = await page.evaluate(() => page.plan.gridUnit);
  assert.ok(unit * plan.scale >= FINGER - 1e-6, `${where}: a track strip is ${unit * plan.scale} px`);
  const small = plan.buttons.filter((b) => b.width < FINGER - 1e-6 || b.height < FINGER - 1e-6);
  assert.deepEqual(small, [], `${where}: buttons under a finger's size`);

  // The section used last is in view when the page opens again.
  const last = await page.evaluate(() => page.plan.sections.length - 1);
  await page.$eval(`#plan-drawing g[data-section="${last}"]`, (g) => g.scrollIntoView({ block: "center", inline: "center" }));
  await page.tap(`#plan-drawing g[data-section="${last}"]`);
  await waitFor("the section on", () => page.$eval(`#plan-drawing g[data-section="${last}"] .state`, (e) => e.textContent !== "aus"));
  await page.reload();
  await page.waitForSelector("#connection.online");
  await showView(page, "plan");
  plan = await planView(page);
  assert.ok(plan.buttons.find((b) => b.section === String(last)).inside, `${where}: the section used last is out of view`);

  // Two fingers spread: larger; "Ganzer Plan": all of it in the box.
  const before = plan.scale;
  const client = await page.target().createCDPSession();
  const b = await page.$eval("#plan-box", (e) => { const r = e.getBoundingClientRect(); return { x: r.left + r.width / 2, y: r.top + r.height / 2 }; });
  const fingers = (d) => [{ x: b.x - d, y: b.y, id: 1 }, { x: b.x + d, y: b.y, id: 2 }];
  await client.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: fingers(20) });
  for (let d = 25; d <= 80; d += 5) await client.send("Input.dispatchTouchEvent", { type: "touchMove", touchPoints: fingers(d) });
  await client.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
  plan = await planView(page);
  assert.ok(plan.scale > before * 1.5, `${where}: the pinch zoomed from ${before} to ${plan.scale}`);
  await page.tap("#fit-plan");
  plan = await planView(page);
  assert.ok(plan.whole, `${where}: "Ganzer Plan" shows all of it`);
  if (process.env.SCREENSHOT_DIR) {
    await page.screenshot({ path: path.join(process.env.SCREENSHOT_DIR, `fernbedienung-ganzer-plan-${size === UPRIGHT ? "hoch" : "quer"}.png`) });
  }
  // Off again, for the next size.
  await page.evaluate((last) => send({ action: "section", index: last, throttle: null }), last);
  await page.close();
}

async function main() {
  const panel = new PanelProcess();
  let browser;
  try {
    const url = await panel.start();
    browser = await launch();
    const problems = [];
    for (const size of [UPRIGHT, SIDEWAYS]) {
      const page = await phone(browser, size, url, problems);
      await noticesMoveNothing(page, panel, size);
      await page.close();
      await planFits(browser, url, size, problems);
    }
    assert.deepEqual(problems, []);
    console.log("page layout test passed");
  } finally {
    if (browser) await browser.close();
    await panel.close();
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
