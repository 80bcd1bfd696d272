// The panel's page: the live picture of the panel, pushed by the server over
// a WebSocket (/api/live) as tiles of what changed since the last frame,
// drawn onto a canvas as large as the screen holds it; a press is a click, a
// button or a finger held down repeats, a move while pressed is a drag from
// where it began; a finger reaches the mouse area nearest it within a
// fingertip (FINGER CSS pixels across). Requests go one after another so that
// a drag's steps arrive in order, and only the latest step waits while one is
// on its way. The view (the whole panel, a window, a gauge alone) comes from
// ?view=NAME or the last one chosen on this device. The server
// (panel/server.cpp, the messages in panel/live.h) answers /api/...; every
// point it takes is in panel pixels.
"use strict";
const canvas = document.getElementById("panel");
// Pixels are put onto it at every message: kept in memory.
const context = canvas.getContext("2d", { willReadFrequently: true });
const tip = document.getElementById("tooltip");
const night = document.getElementById("night");
const viewSelect = document.getElementById("view");
const statusText = document.getElementById("status");
const panelStatus = document.getElementById("panel-status");
const stage = document.getElementById("stage");
const bar = document.getElementById("bar");
let view = "";

function query(params) {
  const q = new URLSearchParams(params);
  q.set("view", view);
  return q.toString();
}

// What this device chose last, kept across reloads.
const saved = {
  get(name) { try { return localStorage.getItem("panel." + name); } catch (error) { return null; } },
  set(name, value) { try { localStorage.setItem("panel." + name, value); } catch (error) { /* private mode */ } },
};

// The picture as large as the space below the bar holds it (all of the
// screen in full screen), its proportions kept, never wider than the page;
// again whenever what stands above it changes size.
function fit() {
  if (!canvas.width || !canvas.height) return;
  const fullscreen = document.body.classList.contains("fullscreen");
  const width = document.documentElement.clientWidth;
  // Below what stands above it on the page (the bar, a replay's controls).
  const above = fullscreen ? 0 : stage.getBoundingClientRect().top + window.scrollY;
  const height = window.innerHeight - above;
  const scale = Math.min(width / canvas.width, Math.max(height, 120) / canvas.height);
  canvas.style.width = Math.floor(canvas.width * scale) + "px";
  canvas.style.height = Math.floor(canvas.height * scale) + "px";
  stage.style.height = fullscreen ? height + "px" : "";
}
window.addEventListener("resize", fit);
const above = new ResizeObserver(() => fit());
for (const element of [bar, document.getElementById("replay-controls")]) if (element) above.observe(element);
window.addEventListener("orientationchange", fit);

// The panel pixel under the pointer, by the size of the picture shown.
function panelPoint(event) {
  const r = canvas.getBoundingClientRect();
  return { x: Math.floor((event.clientX - r.left) * canvas.width / r.width),
           y: Math.floor((event.clientY - r.top) * canvas.height / r.height) };
}

// The tiles' pixels in the picture that holds them, decoded as they are
// (opaque, it covers what the scratch canvas held; the canvas only grows).
const scratch = new OffscreenCanvas(1, 1);
const scratchContext = scratch.getContext("2d", { willReadFrequently: true });
function packedPixels(atlas) {
  if (scratch.width < atlas.width || scratch.height < atlas.height) {
    scratch.width = Math.max(scratch.width, atlas.width);
    scratch.height = Math.max(scratch.height, atlas.height);
  }
  scratchContext.drawImage(atlas, 0, 0);
  return scratchContext.getImageData(0, 0, atlas.width, atlas.height).data;
}

// The picture the page shows, kept as pixels: a message's tiles are written
// (or their differences added, each channel modulo 256) here, then put onto
// the canvas, which is never read back.
let shown = null;
function drawTiles(atlas, tiles, differences) {
  const packed = packedPixels(atlas);
  const pixels = shown.data, row = shown.width * 4, packedRow = atlas.width * 4;
  for (const tile of tiles) {
    for (let y = 0; y < tile.height; ++y) {
      let from = (tile.packedY + y) * packedRow + tile.packedX * 4;
      let to = (tile.y + y) * row + tile.x * 4;
      if (!differences) {
        pixels.set(packed.subarray(from, from + tile.width * 4), to);
        continue;
      }
      for (let x = 0; x < tile.width; ++x, from += 4, to += 4) {
        pixels[to] = (pixels[to] + packed[from]) & 255;
        pixels[to + 1] = (pixels[to + 1] + packed[from + 1]) & 255;
        pixels[to + 2] = (pixels[to + 2] + packed[from + 2]) & 255;
      }
    }
    context.putImageData(shown, 0, 0, tile.x, tile.y, tile.width, tile.height);
  }
}

// One message of the server (panel/live.h): its tiles, packed in one
// picture, decoded aside, then drawn at once, so that a frame shows whole.
// Each message drawn is answered, and only then does the server send the
// next.
const MESSAGE_VERSION = 3, DIFFERENCES = 2;
let pictures = 0;
async function draw(data) {
  const bytes = new DataView(data);
  if (bytes.getUint8(0) !== MESSAGE_VERSION) return;
  const differences = (bytes.getUint8(1) & DIFFERENCES) !== 0;
  const width = bytes.getUint16(2, true), height = bytes.getUint16(4, true);
  const frame = bytes.getUint32(6, true);
  const tileCount = bytes.getUint16(10, true), statusBytes = bytes.getUint16(12, true);
  const status = new TextDecoder().decode(new Uint8Array(data, 14, statusBytes));
  let at = 14 + statusBytes;
  const tiles = [];
  for (let i = 0; i < tileCount; ++i, at += 12)
    tiles.push({ x: bytes.getUint16(at, true), y: bytes.getUint16(at + 2, true),
                 width: bytes.getUint16(at + 4, true), height: bytes.getUint16(at + 6, true),
                 packedX: bytes.getUint16(at + 8, true), packedY: bytes.getUint16(at + 10, true) });
  const size = bytes.getUint32(at, true);
  const atlas = size > 0 ? await createImageBitmap(new Blob([new Uint8Array(data, at + 4, size)], { type: "image/png" }),
                                                  { colorSpaceConversion: "none", premultiplyAlpha: "none" })
                         : null;
  if (canvas.width !== width || canvas.height !== height) {
    canvas.width = width;
    canvas.height = height;
    fit();
  }
  if (!shown || shown.width !== width || shown.height !== height) shown = new ImageData(width, height);
  if (atlas) {
    drawTiles(atlas, tiles, differences);
    atlas.close();
  }
  canvas.dataset.width = width;
  canvas.dataset.height = height;
  canvas.dataset.frame = frame;
  canvas.dataset.pictures = ++pictures;
  if (panelStatus.textContent !== status) { // no layout at every frame
    panelStatus.textContent = status;
    panelStatus.hidden = status === "";
  }
  canvas.dispatchEvent(new CustomEvent("panelframe", { detail: { frame, bytes: data.byteLength, tiles: tileCount } }));
}

// The live picture of the view and lighting chosen; a new one when either
// changes, and again a second after the server went away.
let socket = null;
let drawing = Promise.resolve();
function connect() {
  if (socket) {
    socket.onclose = null;
    socket.close();
  }
  const url = new URL("api/live?" + query({ night: night.checked ? 1 : 0 }), location.href);
  url.protocol = location.protocol === "https:" ? "wss:" : "ws:";
  const live = socket = new WebSocket(url);
  live.binaryType = "arraybuffer";
  live.onopen = () => { statusText.textContent = "live"; };
  live.onmessage = (event) => {
    drawing = drawing.then(() => (live === socket ? draw(event.data) : null)).catch((error) => {
      statusText.textContent = "cannot show the picture: " + error.message;
    }).then(() => { if (live.readyState === WebSocket.OPEN) live.send("drawn"); });
  };
  live.onclose = () => {
    statusText.textContent = "no answer from the panel";
    setTimeout(() => { if (live === socket) connect(); }, 1000);
  };
}
night.addEventListener("change", () => {
  saved.set("night", night.checked ? "1" : "0");
  connect();
});

async function showEvents() {
  try {
    const events = await (await fetch("/api/events", { cache: "no-store" })).json();
    document.getElementById("event-count").textContent = events.total;
    const list = document.getElementById("events");
    list.replaceChildren(...events.recent.map((e) => {
      const item = document.createElement("li");
      item.textContent = e.text;
      item.title = "key event " + e.id + ", value " + e.value;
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
function drag(start, point, reach) {
  if (queuedDrag) { queuedDrag.x = point.x; queuedDrag.y = point.y; return; }
  queuedDrag = { x0: start.x, y0: start.y, x: point.x, y: point.y, reach };
  queue = queue.then(() => {
    const step = queuedDrag;
    queuedDrag = null;
    return fetch("/api/drag?" + query(step), { method: "POST" });
  }).catch(() => null).then(showEvents);
}

// A fingertip: a touch this many CSS pixels across still reaches a mouse
// area smaller on the screen; it must move this far before it drags.
const FINGER = 44, FINGER_STILL = 8;
let pressed = null;
let repeatTimer = 0;
function holdRepeats() {
  post("repeat", pressed.at);
  repeatTimer = setTimeout(holdRepeats, 120);
}
function release() {
  pressed = null;
  clearTimeout(repeatTimer);
}
canvas.addEventListener("pointerdown", (event) => {
  const finger = event.pointerType !== "mouse";
  if (!finger && event.button !== 0) return;
  event.preventDefault();
  canvas.setPointerCapture(event.pointerId);
  const r = canvas.getBoundingClientRect();
  const reach = finger ? Math.round(FINGER / 2 * canvas.width / r.width) : 0;
  const at = panelPoint(event);
  if (reach > 0) at.reach = reach;
  pressed = { at, reach, finger, clientX: event.clientX, clientY: event.clientY, dragging: false };
  tip.style.display = "none";
  post("click", at);
  repeatTimer = setTimeout(holdRepeats, 400);
});
canvas.addEventListener("pointerup", release);
canvas.addEventListener("pointercancel", release);
canvas.addEventListener("contextmenu", (event) => event.preventDefault());
// A listener for clicks marks the picture as a thing to touch: a browser
// that moves a tap onto the nearest control would else move a tap near the
// picture's edge onto the control beside it.
canvas.addEventListener("click", () => {});

let hoverAt = null;
let asking = false;
async function askTooltip() {
  if (asking || hoverAt === null) return;
  asking = true;
  const { point, clientX, clientY } = hoverAt;
  hoverAt = null;
  try {
    const answer = await (await fetch("/api/tooltip?" + query(point), { cache: "no-store" })).json();
    canvas.style.cursor = answer.cursor;
    const box = stage.getBoundingClientRect();
    tip.textContent = answer.tooltip || "";
    tip.style.display = answer.tooltip && !pressed ? "block" : "none";
    tip.style.left = Math.min(clientX - box.left + 14, box.width - tip.offsetWidth - 4) + "px";
    tip.style.top = (clientY - box.top + 18) + "px";
  } catch (error) { /* the status line tells */ }
  asking = false;
  askTooltip();
}
canvas.addEventListener("pointermove", (event) => {
  const point = panelPoint(event);
  if (pressed) {
    // A finger that stays about where it pressed still presses (and holds).
    if (pressed.finger && !pressed.dragging &&
        Math.hypot(event.clientX - pressed.clientX, event.clientY - pressed.clientY) < FINGER_STILL) return;
    if (point.x === pressed.at.x && point.y === pressed.at.y && !pressed.dragging) return;
    pressed.dragging = true;
    clearTimeout(repeatTimer);
    drag(pressed.at, point, pressed.reach);
    return;
  }
  if (event.pointerType !== "mouse") return; // a finger does not hover
  hoverAt = { point, clientX: event.clientX, clientY: event.clientY };
  askTooltip();
});
canvas.addEventListener("pointerleave", () => { if (!pressed) tip.style.display = "none"; });

// The view chosen: kept on this device and in the page's address, so that a
// reload or a bookmark shows it again.
function choose(name) {
  view = name;
  viewSelect.value = name;
  saved.set("view", name);
  const address = new URL(location.href);
  address.searchParams.set("view", name);
  history.replaceState(null, "", address);
  connect();
}
viewSelect.addEventListener("change", () => choose(viewSelect.value));

// Full screen where the browser has it: the picture alone, a button to leave.
const fullscreenButton = document.getElementById("fullscreen");
const leaveButton = document.getElementById("leave-fullscreen");
const root = document.documentElement;
const enter = root.requestFullscreen || root.webkitRequestFullscreen;
const leave = document.exitFullscreen || document.webkitExitFullscreen;
function fullscreenChanged() {
  const on = Boolean(document.fullscreenElement || document.webkitFullscreenElement);
  document.body.classList.toggle("fullscreen", on);
  leaveButton.hidden = !on;
  fit();
}
if (enter && (document.fullscreenEnabled || document.webkitFullscreenEnabled)) {
  fullscreenButton.hidden = false;
  fullscreenButton.addEventListener("click", () => { Promise.resolve(enter.call(root)).catch(() => null); });
  leaveButton.addEventListener("click", () => { Promise.resolve(leave.call(document)).catch(() => null); });
  document.addEventListener("fullscreenchange", fullscreenChanged);
  document.addEventListener("webkitfullscreenchange", fullscreenChanged);
}

async function start() {
  const asked = new URLSearchParams(location.search);
  night.checked = (asked.get("night") ?? saved.get("night")) === "1";
  // The list of events is open where there is room for it.
  document.getElementById("event-list").open = window.matchMedia("(min-width: 900px) and (min-height: 700px)").matches;
  let info = null;
  try {
    const answer = await fetch("/api/info", { cache: "no-store" });
    info = await answer.json();
    if (!answer.ok) throw new Error(info.error || answer.statusText);
  } catch (error) {
    statusText.textContent = error.message;
    return;
  }
  const groups = { window: "Windows", gauge: "Gauges alone" };
  const options = {};
  for (const v of info.views) {
    if (v.kind === "panel") continue;
    if (!options[v.kind]) {
      options[v.kind] = document.createElement("optgroup");
      options[v.kind].label = groups[v.kind] || v.kind;
      viewSelect.append(options[v.kind]);
    }
    const option = document.createElement("option");
    option.value = v.name;
    option.textContent = v.title;
    options[v.kind].append(option);
  }
  const known = (name) => name !== null && info.views.some((v) => v.name.toLowerCase() === name.toLowerCase());
  const named = (name) => info.views.find((v) => v.name.toLowerCase() === name.toLowerCase()).name;
  const byServer = info.view || (info.window !== null ? (info.windows.find((w) => w.number === info.window) || {}).title : "");
  const wanted = asked.get("view");
  if (wanted !== null && !known(wanted)) statusText.textContent = "no view named " + wanted;
  view = known(wanted) ? named(wanted) : known(saved.get("view")) ? named(saved.get("view")) : byServer || "";
  viewSelect.value = view;
  if (wanted !== null && known(wanted)) saved.set("view", view);
  if (info.source) {
    const source = document.getElementById("source");
    source.textContent = info.source;
    source.hidden = false;
  }
  if (info.replay) {
    const replay = document.getElementById("replay");
    replay.textContent = "Replay: " + info.replay.text;
    replay.hidden = false;
  }
  connect();
  showEvents();
}
start();
