// The panel's page: the live picture of the panel, refreshed as soon as the
// last one has arrived (at most ten times a second); a press is a click, a
// button held down repeats, a move with the button down is a drag from where
// it began; requests go one after another so that a drag's steps arrive in
// order, and only the latest step waits while one is on its way. The server
// (panel/server.cpp) answers /api/...; every point it takes is in panel pixels.
"use strict";
const img = document.getElementById("panel");
const tip = document.getElementById("tooltip");
const night = document.getElementById("night");
const viewSelect = document.getElementById("view");
const statusText = document.getElementById("status");
let view = "";

function query(params) {
  const q = new URLSearchParams(params);
  if (view !== "") q.set("window", view);
  return q.toString();
}

// The panel pixel under the pointer, by the size of the last picture shown
// (not the picture's natural size, which is 0 while the next one loads).
function panelPoint(event) {
  const r = img.getBoundingClientRect();
  return { x: Math.floor((event.clientX - r.left) * Number(img.dataset.width) / r.width),
           y: Math.floor((event.clientY - r.top) * Number(img.dataset.height) / r.height) };
}

let pictures = 0;
async function refresh() {
  const started = performance.now();
  try {
    const response = await fetch("/api/panel.png?" + query({ night: night.checked ? 1 : 0 }), { cache: "no-store" });
    if (!response.ok) throw new Error(await response.text());
    const url = URL.createObjectURL(await response.blob());
    // Decoded aside first, so that the picture shown is swapped at once.
    const next = new Image();
    next.src = url;
    await next.decode();
    await new Promise((resolve) => { img.onload = resolve; img.src = url; });
    if (img.dataset.url) URL.revokeObjectURL(img.dataset.url);
    img.dataset.url = url;
    img.dataset.width = next.naturalWidth;
    img.dataset.height = next.naturalHeight;
    img.dataset.pictures = ++pictures;
    statusText.textContent = "live";
  } catch (error) {
    statusText.textContent = "no answer from the panel: " + error.message;
  }
  setTimeout(refresh, Math.max(0, 100 - (performance.now() - started)));
}

async function showEvents() {
  try {
    const events = await (await fetch("/api/events", { cache: "no-store" })).json();
    document.getElementById("event-count").textContent = events.total;
    const list = document.getElementById("events");
    list.replaceChildren(...events.recent.map((e) => {
      const item = document.createElement("li");
      item.textContent = e.id + " value " + e.value;
      return item;
    }));
  } catch (error) { /* the status line tells */ }
}

let queue = Promise.resolve();
let queuedDrag = null;
function post(kind, params) {
  queue = queue.then(() => fetch("/api/" + kind + "?" + query(params), { method: "POST" }))
               .catch(() => null).then(showEvents);
}
function drag(start, point) {
  if (queuedDrag) { queuedDrag.x = point.x; queuedDrag.y = point.y; return; }
  queuedDrag = { x0: start.x, y0: start.y, x: point.x, y: point.y };
  queue = queue.then(() => {
    const step = queuedDrag;
    queuedDrag = null;
    return fetch("/api/drag?" + query(step), { method: "POST" });
  }).catch(() => null).then(showEvents);
}

let pressed = null;
let repeatTimer = 0;
function holdRepeats() {
  post("repeat", pressed);
  repeatTimer = setTimeout(holdRepeats, 120);
}
function release() {
  pressed = null;
  clearTimeout(repeatTimer);
}
img.addEventListener("pointerdown", (event) => {
  if (event.button !== 0) return;
  event.preventDefault();
  img.setPointerCapture(event.pointerId);
  pressed = panelPoint(event);
  tip.style.display = "none";
  post("click", pressed);
  repeatTimer = setTimeout(holdRepeats, 400);
});
img.addEventListener("pointerup", release);
img.addEventListener("pointercancel", release);

let hoverAt = null;
let asking = false;
async function askTooltip() {
  if (asking || hoverAt === null) return;
  asking = true;
  const { point, clientX, clientY } = hoverAt;
  hoverAt = null;
  try {
    const answer = await (await fetch("/api/tooltip?" + query(point), { cache: "no-store" })).json();
    img.style.cursor = answer.cursor;
    const stage = tip.parentElement.getBoundingClientRect();
    tip.textContent = answer.tooltip || "";
    tip.style.display = answer.tooltip && !pressed ? "block" : "none";
    tip.style.left = (clientX - stage.left + 14) + "px";
    tip.style.top = (clientY - stage.top + 18) + "px";
  } catch (error) { /* the status line tells */ }
  asking = false;
  askTooltip();
}
img.addEventListener("pointermove", (event) => {
  const point = panelPoint(event);
  if (pressed) {
    if (point.x === pressed.x && point.y === pressed.y) return;
    clearTimeout(repeatTimer);
    drag(pressed, point);
    return;
  }
  hoverAt = { point, clientX: event.clientX, clientY: event.clientY };
  askTooltip();
});
img.addEventListener("pointerleave", () => { if (!pressed) tip.style.display = "none"; });

viewSelect.addEventListener("change", () => { view = viewSelect.value; });

async function start() {
  try {
    const info = await (await fetch("/api/info", { cache: "no-store" })).json();
    for (const w of info.windows) {
      const option = document.createElement("option");
      option.value = w.number;
      option.textContent = w.title;
      viewSelect.append(option);
    }
    if (info.window !== null) viewSelect.value = view = String(info.window);
    if (info.replay) {
      const replay = document.getElementById("replay");
      replay.textContent = "Replay: " + info.replay.text;
      replay.hidden = false;
    }
  } catch (error) { /* the status line tells */ }
  refresh();
  showEvents();
}
start();
