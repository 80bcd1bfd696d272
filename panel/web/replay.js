// A replay's controls on the panel's page: play and pause, the speed, a seek
// bar over the whole recording with its approaches and landings marked, and
// the recording's clock. The server (panel/server.cpp) answers /api/replay
// with the replay's state (404: the panel flies no replay, and the controls
// stay hidden), asked a few times a second; each control is a POST there
// (?play, ?pause, ?speed=N, ?seek=SECONDS), answered with the state after
// it. That the replay ended, or is paused, the status line says.
"use strict";
(() => {
  const controls = document.getElementById("replay-controls");
  const playButton = document.getElementById("replay-play");
  const speedSelect = document.getElementById("replay-speed");
  const clockText = document.getElementById("replay-clock");
  const seekBar = document.getElementById("replay-seek");
  const markList = document.getElementById("replay-marks");
  const goTo = document.getElementById("replay-goto");
  const ASK_EVERY_MS = 250;

  function clock(seconds) {
    const s = Math.max(0, Math.round(seconds));
    const two = (n) => String(n).padStart(2, "0");
    return `${Math.floor(s / 3600)}:${two(Math.floor(s / 60) % 60)}:${two(s % 60)}`;
  }

  let state = null;
  let seeking = false; // a finger or the pointer holds the seek bar
  let shownMarks = "";
  function showClock(time) {
    clockText.textContent = clock(time) + " / " + clock(state.length);
  }

  // The marks once, where the bar's thumb stands at their time; the same
  // moments in the list to go to.
  function showMarks(marks) {
    const text = JSON.stringify(marks) + state.length;
    if (text === shownMarks) return;
    shownMarks = text;
    markList.replaceChildren(...marks.map((mark) => {
      const line = document.createElement("span");
      line.className = mark.kind;
      line.style.setProperty("--at", state.length > 0 ? mark.t / state.length : 0);
      return line;
    }));
    goTo.replaceChildren(new Option("Go to\u2026", ""), ...marks.map((mark) =>
      new Option(`${clock(mark.t)} ${mark.label}`, String(mark.t))));
    goTo.hidden = marks.length === 0;
  }

  function show(next) {
    state = next;
    controls.hidden = false;
    const playing = state.playing && !state.ended;
    playButton.textContent = playing ? "Pause" : "Play";
    playButton.setAttribute("aria-pressed", String(playing));
    controls.dataset.ended = String(state.ended);
    const speed = String(state.speed);
    if (![...speedSelect.options].some((o) => o.value === speed)) speedSelect.add(new Option(speed + "\u00d7", speed));
    speedSelect.value = speed;
    seekBar.max = String(state.length);
    if (!seeking) {
      seekBar.value = String(state.time);
      showClock(state.time);
    }
    showMarks(state.marks);
  }

  // The state, or null without a replay; a control refused throws its reason.
  async function ask(control) {
    const response = await fetch("/api/replay" + (control ? "?" + control : ""),
                                 control ? { method: "POST" } : { cache: "no-store" });
    if (response.status === 404) return null;
    const answer = await response.json();
    if (!response.ok) throw new Error(answer.error);
    return answer;
  }

  // Controls go one after another; a state asked before the last control
  // was answered is not shown (it would jump back).
  let queue = Promise.resolve();
  let controlsSent = 0;
  function send(control) {
    ++controlsSent;
    queue = queue.then(() => ask(control)).then((answer) => { if (answer) show(answer); })
                 .catch((error) => { clockText.textContent = error.message; });
  }

  playButton.addEventListener("click", () => {
    if (state) send(state.playing && !state.ended ? "pause" : "play");
  });
  speedSelect.addEventListener("change", () => send("speed=" + speedSelect.value));
  seekBar.addEventListener("input", () => {
    seeking = true;
    showClock(Number(seekBar.value));
  });
  seekBar.addEventListener("change", () => {
    seeking = false;
    send("seek=" + seekBar.value);
  });
  seekBar.addEventListener("blur", () => { seeking = false; });
  goTo.addEventListener("change", () => {
    if (goTo.value !== "") send("seek=" + goTo.value);
    goTo.value = "";
  });

  async function poll() {
    const sent = controlsSent;
    try {
      const answer = await ask("");
      if (answer === null) return; // no replay: nothing to ask again
      if (sent === controlsSent) show(answer);
    } catch (error) { /* the page's own status line says the server is gone */ }
    setTimeout(poll, ASK_EVERY_MS);
  }
  poll();
})();
