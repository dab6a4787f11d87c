// Load before the access code, on the loopback only and bounded in count
// and time: unfinished requests, endless headers, silent sockets and a
// WebSocket that floods binary frames without reading. Meanwhile the page
// must still load, the panel's memory stay small, and a coil pulse keep its
// length. Prints the measured memory and response.
//
// Environment as for browser_test.js: STELLPULT_PROGRAM, LAYOUT_DIR.
"use strict";
const assert = require("node:assert/strict");
const crypto = require("node:crypto");
const http = require("node:http");
const net = require("node:net");
const { PanelProcess, sleep, traceLines, waitFor } = require("./panel_process.js");

const UNFINISHED = 150;     // request lines that never end
const SILENT = 100;         // connections that send nothing
const ENDLESS_HEADERS = 6;  // each offers up to 16 MiB of one header
const HEADER_OFFER = 16 * 1024 * 1024;
const FLOOD_FRAMES = 20000; // binary frames on a WebSocket with the code, never read
const IDLE_MS = 5000;       // the panel's time for an unanswered connection
const LOAD_MS = 8000;

function getPage(url) {
  return new Promise((resolve) => {
    const started = process.hrtime.bigint();
    const request = http.get(url, { agent: false, timeout: 5000 }, (response) => {
      response.resume();
      response.on("end", () => resolve({ status: response.statusCode, ms: Number(process.hrtime.bigint() - started) / 1e6 }));
    });
    request.on("timeout", () => request.destroy(new Error("timeout")));
    request.on("error", () => resolve({ status: 0, ms: Number(process.hrtime.bigint() - started) / 1e6 }));
  });
}

// A raw connection that records when the panel ends it.
function open(port, onConnect) {
  const socket = net.connect({ host: "127.0.0.1", port });
  const record = { socket, connectedAt: 0, closedAt: 0, written: 0 };
  socket.on("connect", () => {
    record.connectedAt = Date.now();
    if (onConnect) onConnect(record);
  });
  socket.on("error", () => {});
  socket.on("close", () => (record.closedAt = Date.now()));
  return record;
}

function frame(opcode, payload) {
  const mask = crypto.randomBytes(4);
  const header = payload.length < 126 ? Buffer.from([0x80 | opcode, 0x80 | payload.length])
                                      : Buffer.from([0x80 | opcode, 0x80 | 126, payload.length >> 8, payload.length & 255]);
  const body = Buffer.from(payload);
  for (let i = 0; i < body.length; ++i) body[i] ^= mask[i % 4];
  return Buffer.concat([header, mask, body]);
}

// A WebSocket with the code, by hand: the handshake, then whatever is written.
function webSocket(port, path) {
  return new Promise((resolve, reject) => {
    const record = open(port, ({ socket }) => {
      socket.write(`GET ${path} HTTP/1.1\r\nHost: 127.0.0.1:${port}\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n` +
                   `Sec-WebSocket-Key: ${crypto.randomBytes(16).toString("base64")}\r\nSec-WebSocket-Version: 13\r\n\r\n`);
    });
    let received = Buffer.alloc(0);
    const onData = (data) => {
      received = Buffer.concat([received, data]);
      const end = received.indexOf("\r\n\r\n");
      if (end < 0) return;
      record.socket.off("data", onData);
      if (!received.subarray(0, 12).toString().includes("101")) reject(new Error(received.toString()));
      record.rest = received.subarray(end + 4);
      resolve(record);
    };
    record.socket.on("data", onData);
    record.socket.on("close", () => reject(new Error(`${path}: closed before the handshake`)));
  });
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const mib = (kib) => (kib / 1024).toFixed(1);

async function main() {
  const panel = new PanelProcess();
  try {
    const url = await panel.start();
    const port = panel.port;
    const quiet = [];
    for (let i = 0; i < 5; ++i) quiet.push(await getPage(url));
    assert.ok(quiet.every((r) => r.status === 200));
    const baseline = panel.residentKiB();

    // A phone with the code, to throw a turnout while the load runs.
    const phone = await webSocket(port, `/${panel.code}/ws`);
    phone.socket.on("data", () => {});

    const loadStart = Date.now();
    const unfinished = [], silent = [], endless = [];
    // In groups of 25, so that the kernel's listen backlog takes every one of
    // them: the panel is answerable for the connections it sees.
    for (let i = 0; i < UNFINISHED; ++i) {
      unfinished.push(open(port, ({ socket }) => socket.write("GET /" + "x".repeat(100))));
      if (i % 25 === 24) await sleep(20);
    }
    for (let i = 0; i < SILENT; ++i) {
      silent.push(open(port));
      if (i % 25 === 24) await sleep(20);
    }
    for (let i = 0; i < ENDLESS_HEADERS; ++i) {
      endless.push(open(port, (record) => {
        record.socket.write(`GET /${panel.code}/ HTTP/1.1\r\nHost: x\r\nX-Fill: `);
        const chunk = Buffer.alloc(64 * 1024, "a");
        const more = () => {
          while (record.written < HEADER_OFFER && !record.closedAt) {
            record.written += chunk.length;
            if (!record.socket.write(chunk)) return record.socket.once("drain", more);
          }
        };
        more();
      }));
    }
    const flood = await webSocket(port, `/${panel.code}/ws`);
    flood.socket.pause();  // never reads a reply
    for (let i = 0; i < FLOOD_FRAMES && !flood.closedAt; ++i) flood.socket.write(frame(0x2, "0123456789abcdef"));

    let peak = baseline;
    const responses = [];
    let pulseFrom = 0;
    while (Date.now() - loadStart < LOAD_MS) {
      peak = Math.max(peak, panel.residentKiB());
      responses.push(await getPage(url));
      if (!pulseFrom && Date.now() - loadStart > 1000) {
        pulseFrom = traceLines(panel.trace).length;
        phone.socket.write(frame(0x1, '{"action":"turnout","index":0}'));
      }
      await sleep(200);
    }
    peak = Math.max(peak, panel.residentKiB());

    // Turnout q's coil (output 33) from on to off, as the trace has it.
    const lines = traceLines(panel.trace).slice(pulseFrom);
    const on = lines.find((l) => l.image[32] === "1");
    const off = on && lines.find((l) => l.ms > on.ms && l.image[32] === "0");
    assert.ok(on && off, "the turnout's pulse under load");
    const pulseMs = off.ms - on.ms;

    const statuses = responses.map((r) => r.status);
    const times = responses.map((r) => r.ms);
    // The kernel's backlog keeps some in their handshake for a while; the
    // panel is answerable for those it took.
    const taken = [...unfinished, ...silent].filter((r) => r.connectedAt && r.connectedAt < loadStart + LOAD_MS - IDLE_MS - 1500);
    const keptLongest = Math.max(...taken.map((r) => (r.closedAt || Infinity) - r.connectedAt));
    console.log(`load: ${UNFINISHED} unfinished request lines, ${SILENT} silent connections, ` +
                `${ENDLESS_HEADERS} endless headers offering ${HEADER_OFFER / 1048576} MiB each, ` +
                `${FLOOD_FRAMES} binary frames on an unread WebSocket, for ${LOAD_MS / 1000} s`);
    console.log(`memory: ${mib(baseline)} MiB before, ${mib(peak)} MiB at most under the load (+${mib(peak - baseline)} MiB)`);
    console.log(`page under the load: ${responses.length} requests, all ${[...new Set(statuses)].join("/")}, ` +
                `median ${median(times).toFixed(1)} ms, slowest ${Math.max(...times).toFixed(1)} ms ` +
                `(quiet: median ${median(quiet.map((r) => r.ms)).toFixed(1)} ms)`);
    console.log(`header bytes written before the panel closed the connection: at most ${mib(Math.max(...endless.map((r) => r.written)) / 1024)} MiB of ${HEADER_OFFER / 1048576} MiB`);
    console.log(`unfinished and silent connections: ${taken.length} taken in time, each closed within ${(keptLongest / 1000).toFixed(1)} s; ` +
                `flooding WebSocket closed: ${flood.closedAt ? "yes" : "no"}`);
    console.log(`turnout pulse under the load: ${pulseMs.toFixed(0)} ms (5 ticks of 100 ms)`);

    assert.ok(statuses.every((s) => s === 200), "every page request under the load answered");
    assert.ok(Math.max(...times) < 2000, "the page within 2 s under the load");
    assert.ok(peak - baseline < 32 * 1024, "the panel's memory stays within 32 MiB of where it was");
    assert.ok(endless.every((r) => r.closedAt && r.written < HEADER_OFFER), "endless headers are cut off");
    assert.ok(taken.length >= 64 && keptLongest <= IDLE_MS + 1500, "unfinished and silent connections are closed");
    assert.ok(flood.closedAt, "a WebSocket that keeps breaking the limits is closed");
    assert.ok(pulseMs >= 400 && pulseMs <= 800, "the pulse keeps its length");
    assert.ok(!phone.closedAt, "the phone with the code stays connected");
    // The load is the panel's business, not its standard error's.
    const warnings = panel.warnings.split("\n").filter((line) => /QIODevice|QTcpSocket|QWebSocket/.test(line));
    console.log(`Qt warnings on standard error under the load: ${warnings.length}`);
    assert.deepEqual(warnings.slice(0, 5), [], "Qt warnings under the load");
    for (const r of [...unfinished, ...silent, ...endless, flood, phone]) r.socket.destroy();
    console.log("pre-code load test passed");
  } finally {
    await panel.close();
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
