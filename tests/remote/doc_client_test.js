// A client written from docs/fernbedienung-protokoll.md alone, against the
// real stellpult on the demo layout: it opens, reads the plan and the state
// by the documented members and indices, keeps to the direction rule,
// stamps its actions, and waits for the one answer each action gets.
//
// Environment: STELLPULT_PROGRAM, LAYOUT_DIR. Runs under
// node --experimental-websocket (Node 20) or any node with a WebSocket.
"use strict";
const assert = require("node:assert/strict");
const { PanelProcess, waitFor } = require("./panel_process.js");

class Client {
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
    // "still here", every heartbeatMs
    this.beat = setInterval(() => this.socket.send('{"action":"heartbeat"}'), this.hello.heartbeatMs);
  }
  // Sends one action with its stamp and waits for its answer: a state, an ack or a refusal.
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

async function main() {
  const panel = new PanelProcess();
  let client;
  try {
    client = new Client(await panel.start());
    await client.ready();
    assert.equal(client.hello.version, 3);
    const { plan, state } = client;
    assert.equal(state.throttles.length, 2);
    assert.equal(plan.sections.length, state.sections.length);
    assert.equal(plan.turnouts.length, state.turnouts.length);
    assert.equal(plan.tracks.length, state.tracks.length);
    // The demo's first agleis line is section a, its first weiche turnout q.
    assert.equal(plan.sections[0].key, "a");
    assert.equal(plan.turnouts[0].key, "q");
    assert.equal(state.sections[0].throttle, null);

    // The direction rule: a step on "s" is refused, with the text to show.
    let answer = await client.act({ action: "step", throttle: 1, step: 3 });
    assert.deepEqual([answer.type, answer.reason, answer.text], ["refused", "direction-first", "Erst eine Richtung wählen"]);
    answer = await client.act({ action: "direction", throttle: 1, direction: "forward" });
    assert.equal(answer.type, "state");
    assert.equal(answer.throttles[1].direction, "forward");
    answer = await client.act({ action: "step", throttle: 1, step: 3 });
    assert.equal(answer.throttles[1].step, 3);
    assert.match(answer.throttles[1].readout, /^3 \/ \d+$/);

    // A section by its throttle's number; the same again changes nothing and is acknowledged.
    answer = await client.act({ action: "section", index: 0, throttle: 1 });
    assert.deepEqual([answer.type, answer.sections[0].throttle, answer.sections[0].state], ["state", 1, 2]);
    answer = await client.act({ action: "section", index: 0, throttle: 1 });
    assert.deepEqual([answer.type, answer.action], ["ack", "section"]);
    answer = await client.act({ action: "turnout", index: 0, leg: 2 });
    assert.deepEqual([answer.type, answer.turnouts[0].leg], ["state", 2]);

    answer = await client.act({ action: "all-off" });
    assert.equal(answer.type, "state");
    assert.deepEqual(answer.throttles.map((t) => [t.direction, t.step]), [["stop", 0], ["stop", 0]]);
    assert.equal(answer.sections[0].throttle, null);
    assert.equal(client.messages.filter((m) => m.type === "refused").length, 1);
    console.log("client from the description passed");
  } finally {
    if (client) client.close();
    await panel.close();
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
