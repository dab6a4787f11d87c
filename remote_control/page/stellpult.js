// The remote page: shows the panel's plan and state as the panel sends
// them, and sends each tap as one action. Nothing here decides what a tap
// does; the panel does, exactly as for a click in its window.
"use strict";

const SVG = "http://www.w3.org/2000/svg";
const TWIPS_PER_PIXEL = 15;    // the window draws a line width of 7 as 7 pixels
const FINGER = 44;             // smallest touch target, in CSS pixels
const MIN_UNIT = 44;           // a grid unit, and so a track's touch strip, is never drawn smaller
const HEARTBEAT_MS = 500;      // until the panel's hello says otherwise
const SILENT_MS = 1500;        // no message for this long: the panel does not answer (within 2 s of a stall)
const STEPS = 28;

const page = {
  socket: null,
  plan: null,
  state: null,
  retryMs: 1000,
  retryTimer: 0,
  sentAway: false,
  refusal: "",  // the reason of the last refusal: says why the panel closed a connection
  elements: { sections: [], turnouts: [], tracks: [], routes: [] },
  heartbeatMs: HEARTBEAT_MS,
  silentMs: SILENT_MS,
  lastHeard: 0,       // performance.now() of the panel's last message
  silent: false,
  panelTime: 0,       // the panel's clock in its last hello or heartbeat ...
  panelTimeAt: 0,     // ... and when that arrived here
  pendingStep: [null, null],  // the step "+"/"−" asked for, until the next state
};

const $ = (selector, root = document) => root.querySelector(selector);
const $$ = (selector, root = document) => Array.from(root.querySelectorAll(selector));

// The panel's clock now, as far as its last heartbeat tells.
function panelNow() {
  return Math.round(page.panelTime + (performance.now() - page.panelTimeAt));
}

// Sends one action with what the page saw: the state's number and the time,
// so that the panel can refuse it when it arrives late. Nothing goes out
// while the panel does not answer, except "Alles aus". True when sent.
function send(message, always = false) {
  if (!page.socket || page.socket.readyState !== WebSocket.OPEN) return false;
  if (page.silent && !always) return false;
  const stamped = { ...message, at: panelNow() };
  if (page.state && page.state.revision !== undefined) stamped.seen = page.state.revision;
  page.socket.send(JSON.stringify(stamped));
  return true;
}

// ---- connection ------------------------------------------------------------

// A name for this page, the same on every connection it opens: the panel
// takes a reconnected page for the same phone, not for a silent one.
const PHONE_NAME = Array.from(crypto.getRandomValues(new Uint8Array(12)), (b) => b.toString(16).padStart(2, "0")).join("");

function socketUrl() {
  const path = location.pathname.endsWith("/") ? location.pathname : location.pathname + "/";
  return (location.protocol === "https:" ? "wss://" : "ws://") + location.host + path + "ws?phone=" + PHONE_NAME;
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
    page.lastHeard = performance.now();
    page.silent = false;
    setOnline(true, "verbunden");
  };
  socket.onmessage = (event) => {
    page.lastHeard = performance.now();
    if (page.silent) {
      page.silent = false;
      document.body.classList.remove("silent");
      setOnline(true, "verbunden");
    }
    receive(JSON.parse(event.data));
  };
  socket.onclose = (event) => {
    if (page.socket !== socket) return;
    page.socket = null;
    page.silent = false;
    document.body.classList.remove("silent");
    // Sent away for a code that is no longer valid, or from the wrong place:
    // trying again does not help.
    if (["wrong-code", "wrong-path", "wrong-origin"].includes(page.refusal)) {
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

// Both sides beat: the panel hears this page, and this page notices within
// SILENT_MS when the panel has gone quiet (stalled, or the Wi-Fi dropped).
// While it is quiet the page does not beat either: beats queued behind a
// stall would reach the panel all at once, as a flood.
setInterval(() => {
  if (!page.socket || page.socket.readyState !== WebSocket.OPEN || page.silent) return;
  page.socket.send('{"action":"heartbeat"}');
}, HEARTBEAT_MS);
setInterval(() => {
  if (!page.socket || page.socket.readyState !== WebSocket.OPEN || page.silent) return;
  if (performance.now() - page.lastHeard < page.silentMs) return;
  page.silent = true;
  document.body.classList.add("silent");
  $("#connection").className = "silent";
  $("#connection").textContent = "keine Antwort";
  page.pendingStep = [null, null];
  releaseSliders();
}, 100);

// A phone that wakes up does not wait for the next retry.
document.addEventListener("visibilitychange", () => {
  if (document.visibilityState === "visible" && !page.socket) connect();
});

function receive(message) {
  if (message.type === "hello" || message.type === "heartbeat") {
    page.panelTime = message.time;
    page.panelTimeAt = performance.now();
    if (message.type === "hello") {
      page.heartbeatMs = message.heartbeatMs || HEARTBEAT_MS;
      page.silentMs = message.silentMs || SILENT_MS;
      $("#notice").hidden = true;  // "too many phones" is over
    }
  } else if (message.type === "plan") {
    page.plan = message;
    drawPlan();
  } else if (message.type === "files") {
    page.files = message.files;
    showFiles();
  } else if (message.type === "state") {
    page.state = message;
    page.pendingStep = [null, null];
    showState();
  } else if (message.type === "ack") {
    // An action that changed nothing: the step shown is the panel's again.
    page.pendingStep = [null, null];
    if (page.state) showThrottles();
  } else if (message.type === "refused") {
    page.refusal = message.reason;
    // Too many phones: said until a place is free, not for a moment.
    notify(message.text, message.reason === "too-many-connections");
  }
}

let noticeTimer = 0;
function notify(text, lasting = false) {
  const notice = $("#notice");
  notice.textContent = text;
  notice.hidden = false;
  notice.classList.toggle("lasting", lasting);
  clearTimeout(noticeTimer);
  if (!lasting) noticeTimer = setTimeout(() => (notice.hidden = true), 4000);
}

// ---- throttles -------------------------------------------------------------

const DIRECTIONS = ["forward", "stop", "reverse"];

const CHOOSE_DIRECTION = "Erst eine Richtung wählen";

// Whether throttle t may be given a speed; says why not.
function mayDrive(t) {
  if (!page.state) return false;
  if (page.state.throttles[t].direction !== "stop") return true;
  notify(CHOOSE_DIRECTION);
  return false;
}

function sendStep(t, step) {
  if (!mayDrive(t)) return false;
  const sent = send({ action: "step", throttle: t, step });
  if (sent) page.pendingStep[t] = step;
  return sent;
}

// The slider: only the knob drags, and the step it shows is sent when the
// finger lets go; a tap anywhere else on the slider moves it one step
// towards the tap, so that a brushing thumb can never set full speed.
function setUpSlider(card, t) {
  const box = $(".slider-box", card);
  const slider = $(".slider", card);
  const shown = $(".stepvalue span", card);
  const KNOB = 44;
  let gesture = null;

  const vertical = () => getComputedStyle(slider).writingMode.startsWith("vertical");
  // Along the slider from the 0 end, in CSS pixels, and the whole travel of the knob's centre.
  const along = (event) => {
    const r = slider.getBoundingClientRect();
    return vertical() ? { pos: r.bottom - event.clientY, travel: r.height - KNOB } : { pos: event.clientX - r.left, travel: r.width - KNOB };
  };
  const knobAt = (value, travel) => KNOB / 2 + (value / STEPS) * travel;
  const stepAt = (pos, travel) => Math.max(0, Math.min(STEPS, Math.round(((pos - KNOB / 2) / travel) * STEPS)));

  box.addEventListener("pointerdown", (event) => {
    if (page.silent || !page.state) return;
    const { pos, travel } = along(event);
    const value = Number(slider.value);
    gesture = { id: event.pointerId, start: pos, drag: Math.abs(pos - knobAt(value, travel)) <= KNOB / 2 + 6 };
    slider.dataset.held = "1";
    box.setPointerCapture(event.pointerId);
    event.preventDefault();
  });
  box.addEventListener("pointermove", (event) => {
    if (!gesture || gesture.id !== event.pointerId || !gesture.drag) return;
    const { pos, travel } = along(event);
    slider.value = stepAt(pos, travel);
    shown.textContent = slider.value;
  });
  const end = (event, cancelled) => {
    if (!gesture || gesture.id !== event.pointerId) return;
    const { pos, travel } = along(event);
    const now = page.state ? page.state.throttles[t].step : 0;
    let target = null;
    if (!cancelled && gesture.drag) {
      target = Number(slider.value);
    } else if (!cancelled && Math.abs(pos - gesture.start) < 12) {
      const base = page.pendingStep[t] ?? now;
      const towards = pos > knobAt(base, travel) ? 1 : -1;
      target = Math.max(0, Math.min(STEPS, base + towards));
    }
    gesture = null;
    delete slider.dataset.held;
    if (target !== null && target !== now) sendStep(t, target);
    if (page.state) showThrottles();
  };
  box.addEventListener("pointerup", (event) => end(event, false));
  box.addEventListener("pointercancel", (event) => end(event, true));
  // The pointer events above do the work; a click listener makes the box a
  // tap target of its own, so that the browser's touch adjustment never
  // moves a tap on its edge to the "v/s/r" below.
  box.addEventListener("click", (event) => event.preventDefault());

  // The keyboard moves it one step (or a page) at a time, as in the window.
  slider.addEventListener("input", () => (shown.textContent = slider.value));
  slider.addEventListener("change", () => {
    if (slider.dataset.held) return;
    if (!sendStep(t, Number(slider.value)) && page.state) showThrottles();
  });
}

// A gesture cut short by a dead connection leaves the knob where the panel has it.
function releaseSliders() {
  for (const slider of $$(".slider")) delete slider.dataset.held;
  if (page.state) showThrottles();
}

function setUpThrottles() {
  const template = $("#throttle-card");
  for (const throttle of [0, 1]) {
    const card = template.content.firstElementChild.cloneNode(true);
    card.dataset.throttle = String(throttle);
    $(".caption", card).textContent = `Fahrregler ${throttle}`;
    card.setAttribute("aria-label", `Fahrregler ${throttle}`);
    if (throttle === 1) for (const button of $$(".directions button", card)) button.textContent = button.textContent.toUpperCase();
    template.before(card);
    for (const button of $$(".directions button", card)) {
      button.addEventListener("click", () => send({ action: "direction", throttle, direction: button.dataset.direction }));
    }
    setUpSlider(card, throttle);
    // "+" and "−" send the step they aim at, counted from the last one asked for
    // until the panel's next state shows it.
    for (const step of $$(".step", card)) {
      step.addEventListener("click", () => {
        if (!page.state) return;
        const now = page.pendingStep[throttle] ?? page.state.throttles[throttle].step;
        const next = Math.max(0, Math.min(STEPS, now + Number(step.dataset.by)));
        if (next !== now) sendStep(throttle, next);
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
  (plan.routes || []).forEach((r) => rect(r.button));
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
    const act = () => { remember(s.button); send({ action: "section", index: i }); };
    svg("line", { ...lineAttributes(s.line), class: "hit", "stroke-width": hitWidth }, hits).addEventListener("click", act);
    const button = makeButton(buttons, s.button, s.key, plan.sectionButton, `Abschnitt ${s.key}`, act);
    button.dataset.section = i;
    // What feeds the section, as a word on the button: no colour needed to tell.
    svg("text", { class: "state", "text-anchor": "middle", "dominant-baseline": "central" }, button);
    return { line, button };
  });
  page.elements.turnouts = plan.turnouts.map((t, i) => {
    const group = svg("g", {}, lines);
    const legs = [svg("line", lineAttributes(t.leg1), group), svg("line", lineAttributes(t.leg2), group)];
    const act = () => { remember(t.button); send({ action: "turnout", index: i }); };
    for (const leg of [t.leg1, t.leg2]) {
      svg("line", { ...lineAttributes(leg), class: "hit", "stroke-width": hitWidth }, hits).addEventListener("click", act);
    }
    const button = makeButton(buttons, t.button, t.key, "#f0f0f0", `Weiche ${t.key}`, act);
    button.dataset.turnout = i;
    return { group, legs, button };
  });
  page.elements.routes = drawRoutes(plan, buttons);
  page.planOpened = false;
  sizePlan();
  if (page.state) showState();
}

// Route buttons (panels before routes send none): the key, and under it
// "läuft" or "gestellt"; wider than the others, for the word.
function drawRoutes(plan, buttons) {
  return (plan.routes || []).map((r) => {
    const act = () => { remember(r.button); send({ action: "route", index: r.index }); };
    const label = r.name ? `Fahrstraße ${r.key} „${r.name}“` : `Fahrstraße ${r.key}`;
    const button = makeButton(buttons, r.button, r.key, "#f0f0f0", label, act);
    button.dataset.route = r.index;
    button.dataset.wide = "1";
    svg("text", { class: "state", "text-anchor": "middle", "dominant-baseline": "central" }, button);
    return { button, label };
  });
}

function showRoutes(state) {
  page.elements.routes.forEach((r, i) => {
    const route = (state.routes || [])[i];
    if (!route) return;
    const word = route.running ? "läuft" : route.set ? "gestellt" : "";
    r.button.dataset.status = route.running ? "running" : route.set ? "set" : "";
    r.button.querySelector("rect").setAttribute("fill",
      route.running ? page.plan.pulsingButton : route.set ? "#78e678" : "#f0f0f0");
    r.button.querySelector(".state").textContent = word;
    r.button.setAttribute("aria-label", word ? `${r.label}: ${word}` : r.label);
  });
}

// The middle of the element used last on the plan, in twips, kept in the
// browser per layout: the plan opens around it.
const FOCUS_KEY = "stellpult-plan-focus";
function remember(rect) {
  try {
    localStorage.setItem(FOCUS_KEY, JSON.stringify({ title: page.plan.title, x: rect[0] + rect[2] / 2, y: rect[1] + rect[3] / 2 }));
  } catch (error) { /* private mode: the plan opens at its middle */ }
}
function rememberedFocus() {
  try {
    const focus = JSON.parse(localStorage.getItem(FOCUS_KEY));
    if (focus && focus.title === page.plan.title && Number.isFinite(focus.x) && Number.isFinite(focus.y)) return focus;
  } catch (error) { /* nothing kept */ }
  return null;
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

// The scales the plan may take, in CSS pixels per twip: "fit" shows all of
// it in its box, "finger" draws a grid unit, and so a track's touch strip and
// a button, at a finger's size.
function planScales() {
  const drawing = $("#plan-drawing");
  const box = $("#plan-box");
  const width = Number(drawing.dataset.width), height = Number(drawing.dataset.height);
  const fit = Math.min((box.clientWidth - 2) / width, (box.clientHeight - 2) / height);
  const finger = MIN_UNIT / page.plan.gridUnit;
  return { fit, finger, most: Math.max(fit, 3 * finger) };
}

// Opens the plan: fitted when every target is a finger's size so, else at
// finger size around the element used last (or the middle).
function openPlan() {
  const { fit, finger } = planScales();
  if (fit >= finger) {
    setPlanScale(fit);
    return;
  }
  const drawing = $("#plan-drawing");
  const [left, top, width, height] = drawing.getAttribute("viewBox").split(" ").map(Number);
  const focus = rememberedFocus() || { x: left + width / 2, y: top + height / 2 };
  setPlanScale(finger);
  const box = $("#plan-box");
  box.scrollLeft = (focus.x - left) * finger - box.clientWidth / 2;
  box.scrollTop = (focus.y - top) * finger - box.clientHeight / 2;
}

// Draws the plan at this scale; the point of the box at (keepX, keepY), if
// given, stays where it is on the screen.
function setPlanScale(scale, keepX, keepY) {
  const plan = page.plan;
  const drawing = $("#plan-drawing");
  const box = $("#plan-box");
  const { fit, most } = planScales();
  scale = Math.max(fit, Math.min(most, scale));
  const before = page.scale || scale;
  const anchor = keepX === undefined ? null
    : { x: (box.scrollLeft + keepX) / before, y: (box.scrollTop + keepY) / before };
  page.scale = scale;
  const width = Number(drawing.dataset.width), height = Number(drawing.dataset.height);
  // Rounded up: a strip of one grid unit is never drawn under a finger's size.
  drawing.setAttribute("width", Math.ceil(width * scale));
  drawing.setAttribute("height", Math.ceil(height * scale));
  drawing.dataset.scale = scale;
  const side = Math.max(375, Math.min(1.8 * plan.gridUnit, FINGER / scale));
  for (const g of $$(".button", drawing)) {
    const cx = Number(g.dataset.cx), cy = Number(g.dataset.cy);
    const rect = g.querySelector("rect");
    const across = g.dataset.wide ? 2.6 * side : side;
    rect.setAttribute("x", cx - across / 2);
    rect.setAttribute("y", cy - side / 2);
    rect.setAttribute("width", across);
    rect.setAttribute("height", side);
    rect.setAttribute("rx", side / 8);
    rect.setAttribute("stroke-width", 1 / scale);
    const [text, state] = g.querySelectorAll("text");
    text.setAttribute("x", cx);
    text.setAttribute("y", state ? cy - side * 0.17 : cy);
    text.setAttribute("font-size", side * (state ? 0.46 : 0.6));
    if (state) {
      state.setAttribute("x", cx);
      state.setAttribute("y", cy + side * 0.27);
      state.setAttribute("font-size", side * 0.32);
    }
  }
  if (anchor) {
    box.scrollLeft = anchor.x * scale - keepX;
    box.scrollTop = anchor.y * scale - keepY;
  }
  if (page.state) showPlanState();
}

function sizePlan() {
  if (!page.plan || $("#plan-box").clientWidth === 0) return;
  if (!page.planOpened) {
    openPlan();
    page.planOpened = true;
  } else {
    setPlanScale(page.scale);
  }
}
window.addEventListener("resize", () => {
  page.planOpened = false;
  sizePlan();
});

// One finger pans the plan, two zoom it. A tap still reaches the button or
// track under it as a click.
function setUpPlanGestures() {
  const box = $("#plan-box");
  const fingers = new Map();
  let pinch = null;
  const spread = () => {
    const [a, b] = [...fingers.values()];
    return { d: Math.hypot(a.x - b.x, a.y - b.y), x: (a.x + b.x) / 2, y: (a.y + b.y) / 2 };
  };
  box.addEventListener("pointerdown", (event) => {
    if (event.pointerType === "mouse") return;  // the mouse scrolls the box as usual
    fingers.set(event.pointerId, { x: event.clientX, y: event.clientY });
    if (fingers.size === 2) pinch = { ...spread(), scale: page.scale };
  });
  box.addEventListener("pointermove", (event) => {
    const finger = fingers.get(event.pointerId);
    if (!finger) return;
    const dx = event.clientX - finger.x, dy = event.clientY - finger.y;
    finger.x = event.clientX;
    finger.y = event.clientY;
    if (pinch && fingers.size === 2) {
      const now = spread();
      const r = box.getBoundingClientRect();
      setPlanScale(pinch.scale * (now.d / Math.max(pinch.d, 1)), now.x - r.left, now.y - r.top);
    } else if (fingers.size === 1) {
      box.scrollLeft -= dx;
      box.scrollTop -= dy;
    }
  });
  const lift = (event) => {
    fingers.delete(event.pointerId);
    if (fingers.size < 2) pinch = null;
  };
  box.addEventListener("pointerup", lift);
  box.addEventListener("pointercancel", lift);
  // The box takes pointer input, so it takes a click too: the browser's
  // touch adjustment then never moves a tap in an empty part of the plan
  // onto "Ganzer Plan" or "Weichen nochmal stellen" below.
  box.addEventListener("click", () => {});
}

// The throttle feeding a section: "throttle" (0, 1 or null), or from the
// older "state" (0 off, 1 and 2 the throttles 0 and 1).
function feedingThrottle(section) {
  if (section.throttle !== undefined) return section.throttle;
  return section.state === 0 ? null : section.state - 1;
}

function showPlanState() {
  const state = page.state;
  page.elements.tracks.forEach((line, i) => line.setAttribute("stroke", state.tracks[i] || "#808080"));
  page.elements.sections.forEach((s, i) => {
    const section = state.sections[i];
    if (!section) return;
    const throttle = feedingThrottle(section);
    s.line.setAttribute("stroke", section.colour);
    s.button.dataset.throttle = throttle === null ? "" : throttle;
    s.button.querySelector("rect").setAttribute("fill", throttle === null ? "#ffffff" : section.colour);
    // What feeds it in words, as the window numbers the throttles.
    s.button.querySelector(".state").textContent = throttle === null ? "aus" : String(throttle);
    s.button.setAttribute("aria-label",
      `Abschnitt ${page.plan.sections[i].key}: ${throttle === null ? "aus" : `an Fahrregler ${throttle}`}`);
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
  showRoutes(state);
}

function showState() {
  showThrottles();
  if (page.plan) showPlanState();
  $("#port-warning").hidden = page.state.portOpen;
  // The window's orange lamp: the return wire saw a stage come back wrong.
  const chainFault = page.state.portOpen ? page.state.chainFault || "" : "";
  $("#chain-warning").hidden = chainFault === "";
  $("#chain-warning").textContent = "Kette gest\u00F6rt: " + chainFault;
  document.body.classList.toggle("chain-disturbed", chainFault !== "");
  document.body.classList.toggle("port-closed", !page.state.portOpen);
  showConfig();
}

// ---- config: port lamp, layout files, curve ---------------------------------

const LAMP_TEXTS = { open: "Schnittstelle offen", closed: "Schnittstelle nicht offen", lost: "Schnittstelle verloren", none: "Keine Schnittstelle gewählt" };

function showConfig() {
  const port = page.state.port;  // version 3
  if (port) {
    $("#port-lamp").classList.toggle("open", port.lamp === "open");
    $("#port-text").textContent = LAMP_TEXTS[port.lamp] + (port.reason ? `: ${port.reason}` : "");
  }
  if (page.files) showFiles();
  const curve = page.state.curve;
  if (curve) {
    const svgCurve = $("#curve");
    svgCurve.replaceChildren();
    const points = curve.map((value, step) => `${step * 10},${127 - value}`).join(" ");
    svg("polyline", { points, fill: "none", stroke: "#000", "stroke-width": 2, "vector-effect": "non-scaling-stroke" }, svgCurve);
  }
}

function showFiles() {
  const list = $("#files");
  list.replaceChildren();
  const chosen = page.state && page.state.layoutFile;
  for (const file of page.files) {
    const item = document.createElement("li");
    const button = document.createElement("button");
    button.type = "button";
    button.className = file.mark;
    button.dataset.name = file.name;
    button.setAttribute("aria-current", String(file.name === chosen));
    button.textContent = file.name;
    const note = file.mark === "warned" ? (file.warnings === 1 ? "1 Warnung" : `${file.warnings} Warnungen`)
      : file.mark === "unloadable" ? `Lädt nicht: ${file.reason}` : "";
    if (note) {
      const small = document.createElement("small");
      small.textContent = note;
      button.append(small);
    }
    button.addEventListener("click", () => send({ action: "choose-file", name: file.name }));
    item.append(button);
    list.append(item);
  }
}

// ---- views and commands ----------------------------------------------------

function showView(name) {
  for (const button of $$("#views button")) button.setAttribute("aria-pressed", String(button.dataset.view === name));
  for (const view of $$(".view")) view.classList.toggle("shown", view.id === name);
  sizePlan();
}

document.addEventListener("DOMContentLoaded", () => {
  for (const button of $$("#views button")) button.addEventListener("click", () => showView(button.dataset.view));
  // Tried whatever the connection's state; says so when it could not go out.
  $("#all-off").addEventListener("click", () => {
    if (!send({ action: "all-off" }, true)) notify("Keine Verbindung: bitte „Alles aus“ am Stellpult drücken");
  });
  $("#reset-turnouts").addEventListener("click", () => send({ action: "reset-turnouts" }));
  $("#save").addEventListener("click", () => send({ action: "save" }));
  $("#fit-plan").addEventListener("click", () => page.plan && setPlanScale(planScales().fit));
  setUpPlanGestures();
  setUpThrottles();
  connect();
});
