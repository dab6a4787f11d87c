// Headless Chromium as a phone for the remote page: shared by the browser
// tests. A finger's tap goes through Chromium's touch emulation with a
// contact area, so that its touch adjustment acts as on a real phone.
"use strict";
const assert = require("node:assert/strict");
const puppeteer = require("puppeteer-core");

const UPRIGHT = { width: 360, height: 740 };
const SIDEWAYS = { width: 844, height: 390 };
// The radius of a fingertip's contact area, in CSS pixels.
const FINGER_RADIUS = 12;

function launch() {
  return puppeteer.launch({
    executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
    headless: true,
    args: ["--no-sandbox", "--disable-gpu", "--no-proxy-server", "--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1"],
  });
}

// The page at phone size, connected, with throttle 0 shown. Problems (other
// fetches, script errors) are collected in `problems`.
async function phone(browser, size, url, problems) {
  const page = await browser.newPage();
  await page.setViewport({ ...size, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
  // Everything the page needs comes from the panel itself.
  page.on("request", (request) => {
    if (!request.url().startsWith(url)) problems.push(`fetched ${request.url()}`);
  });
  page.on("pageerror", (error) => problems.push(String(error)));
  page.on("console", (message) => message.type() === "error" && problems.push(message.text()));
  const response = await page.goto(url);
  assert.equal(response.status(), 200);
  await page.waitForSelector("#connection.online");
  await page.waitForSelector('.throttle[data-throttle="0"]:not([hidden])');
  return page;
}

// A fingertip's tap at (x, y): touch start and end with a contact area.
async function fingerTap(page, x, y, radius = FINGER_RADIUS) {
  if (!page.fingerSession) page.fingerSession = await page.target().createCDPSession();
  const point = { x, y, radiusX: radius, radiusY: radius, force: 1 };
  await page.fingerSession.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [point] });
  await page.fingerSession.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
}

module.exports = { UPRIGHT, SIDEWAYS, FINGER_RADIUS, launch, phone, fingerTap };
