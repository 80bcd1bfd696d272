// The panel's page: the live picture of the panel, pushed by the server over
// a WebSocket (/api/live) as tiles of what changed since the last frame,
// drawn onto a canvas; a press is a click, a button held down repeats, a
// move with the button down is a drag from where it began; requests go one
// after another so that a drag's steps arrive in order, and only the latest
// step waits while one is on its way. The server (panel/server.cpp, the
// messages in panel/live.h) answers /api/...; every point it takes is in
// panel pixels.
"use strict";
const canvas = document.getElementById("panel");
// Pixels are put onto it at every message: kept in memory.
const context = canvas.getContext("2d", { willReadFrequently: true });
const tip = document.getElementById("tooltip");
const night = document.getElementById("night");
const viewSelect = document.getElementById("view");
const statusText = document.getElementById("status");
const panelStatus = document.getElementById("panel-status");
let view = "";

function query(params) {
  const q = new URLSearchParams(params);
  if (view !== "") q.set("window", view);
  return q.toString();
}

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
night.addEventListener("change", connect);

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
canvas.addEventListener("pointerdown", (event) => {
  if (event.button !== 0) return;
  event.preventDefault();
  canvas.setPointerCapture(event.pointerId);
  pressed = panelPoint(event);
  tip.style.display = "none";
  post("click", pressed);
  repeatTimer = setTimeout(holdRepeats, 400);
});
canvas.addEventListener("pointerup", release);
canvas.addEventListener("pointercancel", release);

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
    const stage = tip.parentElement.getBoundingClientRect();
    tip.textContent = answer.tooltip || "";
    tip.style.display = answer.tooltip && !pressed ? "block" : "none";
    tip.style.left = (clientX - stage.left + 14) + "px";
    tip.style.top = (clientY - stage.top + 18) + "px";
  } catch (error) { /* the status line tells */ }
  asking = false;
  askTooltip();
}
canvas.addEventListener("pointermove", (event) => {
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
canvas.addEventListener("pointerleave", () => { if (!pressed) tip.style.display = "none"; });

viewSelect.addEventListener("change", () => {
  view = viewSelect.value;
  connect();
});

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
  connect();
  showEvents();
}
start();
