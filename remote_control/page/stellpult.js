// The remote page: shows the panel's plan and state as the panel sends
// them, and sends each tap as one action. Nothing here decides what a tap
// does; the panel does, exactly as for a click in its window.
"use strict";

const SVG = "http://www.w3.org/2000/svg";
const TWIPS_PER_PIXEL = 15;    // the window draws a line width of 7 as 7 pixels
const FINGER = 28;             // smallest button, in CSS pixels
const MIN_UNIT = 10;           // a grid unit is never drawn smaller, in CSS pixels

const page = {
  socket: null,
  plan: null,
  state: null,
  retryMs: 1000,
  retryTimer: 0,
  sentAway: false,
  refusal: "",  // the reason of the last refusal: says why the panel closed a connection
  elements: { sections: [], turnouts: [], tracks: [] },
};

const $ = (selector, root = document) => root.querySelector(selector);
const $$ = (selector, root = document) => Array.from(root.querySelectorAll(selector));

function send(message) {
  if (page.socket && page.socket.readyState === WebSocket.OPEN) page.socket.send(JSON.stringify(message));
}

// ---- connection ------------------------------------------------------------

function socketUrl() {
  const path = location.pathname.endsWith("/") ? location.pathname : location.pathname + "/";
  return (location.protocol === "https:" ? "wss://" : "ws://") + location.host + path + "ws";
}

function setOnline(online, text) {
  document.body.classList.toggle("offline", !online);
  const badge = $("#connection");
  badge.className = online ? "online" : "lost";
  badge.textContent = text;
}

function connect() {
  clearTimeout(page.retryTimer);
  if (page.sentAway || (page.socket && page.socket.readyState <= WebSocket.OPEN)) return;
  const socket = new WebSocket(socketUrl());
  page.socket = socket;
  socket.onopen = () => {
    page.retryMs = 1000;
    page.refusal = "";
    setOnline(true, "verbunden");
  };
  socket.onmessage = (event) => receive(JSON.parse(event.data));
  socket.onclose = (event) => {
    if (page.socket !== socket) return;
    page.socket = null;
    // Sent away for a code that is no longer valid: only a new scan helps.
    if (page.refusal === "wrong-code") {
      page.sentAway = true;
      setOnline(false, "abgewiesen");
      $("#sent-away-text").textContent =
        event.reason || "Zugangscode ungültig, bitte den QR-Code am Stellpult neu scannen";
      $("#sent-away").hidden = false;
      return;
    }
    setOnline(false, "Verbindung verloren – neuer Versuch …");
    const wait = page.refusal === "too-many-connections" ? 5000 : page.retryMs;
    page.retryMs = Math.min(page.retryMs * 2, 5000);
    page.retryTimer = setTimeout(connect, wait);
  };
}

// A phone that wakes up does not wait for the next retry.
document.addEventListener("visibilitychange", () => {
  if (document.visibilityState === "visible" && !page.socket) connect();
});

function receive(message) {
  if (message.type === "plan") {
    page.plan = message;
    drawPlan();
  } else if (message.type === "state") {
    page.state = message;
    showState();
  } else if (message.type === "refused") {
    page.refusal = message.reason;
    notify(message.text);
  }
}

let noticeTimer = 0;
function notify(text) {
  const notice = $("#notice");
  notice.textContent = text;
  notice.hidden = false;
  clearTimeout(noticeTimer);
  noticeTimer = setTimeout(() => (notice.hidden = true), 4000);
}

// ---- throttles -------------------------------------------------------------

const DIRECTIONS = ["forward", "stop", "reverse"];

function setUpThrottles() {
  const template = $("#throttle-card");
  for (const throttle of [0, 1]) {
    const card = template.content.firstElementChild.cloneNode(true);
    card.dataset.throttle = String(throttle);
    if (throttle === 1) for (const button of $$(".directions button", card)) button.textContent = button.textContent.toUpperCase();
    template.before(card);
    for (const button of $$(".directions button", card)) {
      button.addEventListener("click", () => send({ action: "direction", throttle, direction: button.dataset.direction }));
    }
    const slider = $(".slider", card);
    // As the window's slider: one step sent when the finger lets go.
    slider.addEventListener("pointerdown", () => (slider.dataset.held = "1"));
    // A touch that moved nothing ends without a change: show the panel's step again.
    const release = () => {
      delete slider.dataset.held;
      if (page.state) showThrottles();
    };
    slider.addEventListener("pointerup", () => setTimeout(release, 0));
    slider.addEventListener("pointercancel", release);
    slider.addEventListener("input", () => ($(".stepvalue span", card).textContent = slider.value));
    slider.addEventListener("change", () => {
      delete slider.dataset.held;
      send({ action: "step", throttle, step: Number(slider.value) });
    });
    for (const step of $$(".step", card)) {
      step.addEventListener("click", () => {
        const now = page.state ? page.state.throttles[throttle].step : 0;
        const next = Math.max(0, Math.min(28, now + Number(step.dataset.by)));
        if (next !== now) send({ action: "step", throttle, step: next });
      });
    }
  }
}

function showThrottles() {
  const state = page.state;
  let any = false;
  for (const card of $$(".throttle")) {
    const t = Number(card.dataset.throttle);
    const throttle = state.throttles[t];
    card.hidden = !throttle.shown;
    any = any || throttle.shown;
    $(".readout", card).textContent = throttle.readout;
    DIRECTIONS.forEach((name, d) => {
      const button = $(`.directions button[data-direction="${name}"]`, card);
      button.setAttribute("aria-pressed", String(throttle.direction === name));
      if (page.plan) button.textContent = page.plan.captions[t][d];
    });
    const slider = $(".slider", card);
    // A knob under a finger is left alone until it is let go.
    if (!slider.dataset.held) {
      slider.value = throttle.step;
      $(".stepvalue span", card).textContent = throttle.step;
    }
  }
  $("#no-throttles").hidden = any;
}

// ---- plan ------------------------------------------------------------------

function svg(name, attributes, parent) {
  const element = document.createElementNS(SVG, name);
  for (const [key, value] of Object.entries(attributes)) element.setAttribute(key, value);
  if (parent) parent.appendChild(element);
  return element;
}

function bounds(plan) {
  const xs = [], ys = [];
  const line = (l) => { xs.push(l[0], l[2]); ys.push(l[1], l[3]); };
  const rect = (r) => { xs.push(r[0], r[0] + r[2]); ys.push(r[1], r[1] + r[3]); };
  plan.tracks.forEach(line);
  plan.sections.forEach((s) => { line(s.line); rect(s.button); });
  plan.turnouts.forEach((t) => { line(t.leg1); line(t.leg2); rect(t.button); });
  if (xs.length === 0) return [0, 0, plan.width, plan.height];
  const margin = plan.gridUnit / 2;
  const left = Math.min(...xs) - margin, top = Math.min(...ys) - margin;
  return [left, top, Math.max(...xs) + margin - left, Math.max(...ys) + margin - top];
}

function drawPlan() {
  const plan = page.plan;
  $("#title").textContent = plan.title;
  document.title = plan.title + " – Fernbedienung";
  const drawing = $("#plan-drawing");
  drawing.replaceChildren();
  const [left, top, width, height] = bounds(plan);
  drawing.setAttribute("viewBox", `${left} ${top} ${width} ${height}`);
  drawing.dataset.width = width;
  drawing.dataset.height = height;

  const lineAttributes = (l) => ({ x1: l[0], y1: l[1], x2: l[2], y2: l[3] });
  const wide = 7 * TWIPS_PER_PIXEL;
  const lines = svg("g", { "stroke-linecap": "butt" }, drawing);
  const hits = svg("g", {}, drawing);
  const buttons = svg("g", {}, drawing);
  const hitWidth = plan.gridUnit;

  page.elements.tracks = plan.tracks.map((l) => svg("line", { ...lineAttributes(l), "stroke-width": wide }, lines));
  page.elements.sections = plan.sections.map((s, i) => {
    const line = svg("line", { ...lineAttributes(s.line), "stroke-width": wide }, lines);
    const act = () => send({ action: "section", index: i });
    svg("line", { ...lineAttributes(s.line), class: "hit", "stroke-width": hitWidth }, hits).addEventListener("click", act);
    const button = makeButton(buttons, s.button, s.key, plan.sectionButton, `Abschnitt ${s.key}`, act);
    button.dataset.section = i;
    return { line, button };
  });
  page.elements.turnouts = plan.turnouts.map((t, i) => {
    const group = svg("g", {}, lines);
    const legs = [svg("line", lineAttributes(t.leg1), group), svg("line", lineAttributes(t.leg2), group)];
    const act = () => send({ action: "turnout", index: i });
    for (const leg of [t.leg1, t.leg2]) {
      svg("line", { ...lineAttributes(leg), class: "hit", "stroke-width": hitWidth }, hits).addEventListener("click", act);
    }
    const button = makeButton(buttons, t.button, t.key, "#f0f0f0", `Weiche ${t.key}`, act);
    button.dataset.turnout = i;
    return { group, legs, button };
  });
  sizePlan();
  if (page.state) showState();
}

function makeButton(parent, rect, key, fill, label, act) {
  const [x, y, w, h] = rect;
  const g = svg("g", { class: "button", role: "button", tabindex: "0", "aria-label": label }, parent);
  g.dataset.cx = x + w / 2;
  g.dataset.cy = y + h / 2;
  svg("rect", { fill, stroke: "#303030" }, g);
  const text = svg("text", { "text-anchor": "middle", "dominant-baseline": "central" }, g);
  text.textContent = key;
  g.addEventListener("click", act);
  g.addEventListener("keydown", (event) => {
    if (event.key === "Enter" || event.key === " ") { event.preventDefault(); act(); }
  });
  return g;
}

// Fits the plan into its box, but never so small that a finger misses
// (then the box scrolls); the buttons grow to a finger's size where the plan leaves room.
function sizePlan() {
  const plan = page.plan;
  if (!plan) return;
  const drawing = $("#plan-drawing");
  const box = $("#plan-box");
  const width = Number(drawing.dataset.width), height = Number(drawing.dataset.height);
  const fit = Math.min((box.clientWidth - 2) / width, (box.clientHeight - 2) / height);
  const scale = Math.max(fit, MIN_UNIT / plan.gridUnit);
  page.scale = scale;
  drawing.setAttribute("width", Math.floor(width * scale));
  drawing.setAttribute("height", Math.floor(height * scale));
  const side = Math.max(375, Math.min(1.8 * plan.gridUnit, FINGER / scale));
  for (const g of $$(".button", drawing)) {
    const cx = Number(g.dataset.cx), cy = Number(g.dataset.cy);
    const rect = g.querySelector("rect");
    rect.setAttribute("x", cx - side / 2);
    rect.setAttribute("y", cy - side / 2);
    rect.setAttribute("width", side);
    rect.setAttribute("height", side);
    rect.setAttribute("rx", side / 8);
    rect.setAttribute("stroke-width", 1 / scale);
    const text = g.querySelector("text");
    text.setAttribute("x", cx);
    text.setAttribute("y", cy);
    text.setAttribute("font-size", side * 0.6);
  }
  if (page.state) showPlanState();
}
window.addEventListener("resize", sizePlan);

function showPlanState() {
  const state = page.state;
  page.elements.tracks.forEach((line, i) => line.setAttribute("stroke", state.tracks[i] || "#808080"));
  page.elements.sections.forEach((s, i) => {
    const section = state.sections[i];
    if (!section) return;
    s.line.setAttribute("stroke", section.colour);
    s.button.dataset.state = section.state;
  });
  page.elements.turnouts.forEach((t, i) => {
    const turnout = state.turnouts[i];
    if (!turnout) return;
    t.legs.forEach((leg, l) => {
      leg.setAttribute("stroke", turnout.colours[l]);
      // As wide as in the window relative to the plan, but never thinner than a pixel.
      leg.setAttribute("stroke-width", Math.max(turnout.widths[l] * TWIPS_PER_PIXEL, 1.2 / (page.scale || 1)));
    });
    t.group.appendChild(t.legs[turnout.leg - 1]);  // the active leg on top
    t.button.dataset.leg = turnout.leg;
    t.button.dataset.pulsing = turnout.pulsing;
    t.button.querySelector("rect").setAttribute("fill", turnout.pulsing ? page.plan.pulsingButton : "#f0f0f0");
  });
}

function showState() {
  showThrottles();
  if (page.plan) showPlanState();
  $("#port-warning").hidden = page.state.portOpen;
}

// ---- views and commands ----------------------------------------------------

function showView(name) {
  for (const button of $$("#views button")) button.setAttribute("aria-pressed", String(button.dataset.view === name));
  for (const view of $$(".view")) view.classList.toggle("shown", view.id === name);
  sizePlan();
}

document.addEventListener("DOMContentLoaded", () => {
  for (const button of $$("#views button")) button.addEventListener("click", () => showView(button.dataset.view));
  $("#all-off").addEventListener("click", () => send({ action: "all-off" }));
  $("#reset-turnouts").addEventListener("click", () => send({ action: "reset-turnouts" }));
  setUpThrottles();
  connect();
});
