// The demo page: runs the detector on every frame of the camera or of a
// picked video, or once on a picked picture, and draws what it finds with
// the colours of `ostrel-detect --overlay`, the marker's axes and a cube
// standing on it; with a board's layout picked (board.json, from
// ostrel-marker --board), the board's pose from all its markers: its
// outline and its axes. A picked camera file (ostrel-calibrate --json) is
// the camera of every pose, in place of the field of view.
//
// One loop follows the page's one <video> element whatever plays in it (the
// camera's stream or a picked video): starting a source never starts a
// second loop. window.ostrelDemo exposes the page's state to scripts (the
// browser test reads it): `calls` counts detector runs, `loops` the loops
// running (0 or 1), `last` holds the newest answer, `message` the last plain
// message shown, and `onFrame`, when set, is called with each frame's
// ImageData and answer (`last.board`: the board's pose, or null).
import { createDetector, readBoardLayout, readCameraFile } from '../src/index.js';

const $ = (id) => document.getElementById(id);
const view = $('view'), context = view.getContext('2d', { willReadFrequently: true });
const video = $('video'), stats = $('stats'), cameraButton = $('camera');
const demo = (window.ostrelDemo = { ready: false, error: null, message: null, calls: 0, loops: 0,
                                    frames: 0, last: null, onFrame: null });

// The colours of ostrel-detect --overlay (tools/detect/overlay.h).
const COLOURS = {
  outer: 'rgb(0, 200, 0)', inner: 'rgb(0, 110, 255)', pair: 'rgb(255, 210, 0)', origin: 'rgb(255, 0, 0)',
  axes: ['rgb(255, 0, 255)', 'rgb(0, 255, 255)', 'rgb(255, 128, 0)'], cube: '#fff', board: 'rgb(255, 255, 255)',
};

let board = null; // the picked board's layout (readBoardLayout's answer)
let calibrated = null; // the picked camera file's camera

let detector = null;
let source = null; // { kind: 'camera' | 'video' | 'picture', element }
let fileUrl = null; // the object URL of the picked file
// Bumped by every change of source: a start still waiting for the camera or
// a file when another source is chosen gives way to it.
let generation = 0;
let timings = []; // detector milliseconds of the latest frames
let frameTimes = []; // when the latest frames were shown

function fail(error) {
  demo.error = String(error && error.message ? error.message : error);
  stats.classList.add('message');
  stats.textContent = `Error: ${demo.error}`;
}

// A plain sentence for the user in place of the statistics.
function say(text) {
  demo.message = text;
  stats.classList.add('message');
  stats.textContent = text;
}

// ---- The one loop ------------------------------------------------------

// The loop runs once per new frame of the video element: the browser calls
// back for each frame it presents (a frame sought to while paused too).
// Where it cannot, the loop runs at each repaint that finds the video's time
// moved on (at most once per repaint, so a 60 Hz screen may see a 30 fps
// frame twice).
const loop = { handle: 0, byVideoFrames: 'requestVideoFrameCallback' in HTMLVideoElement.prototype, shown: -1 };

function scheduleNext() {
  loop.handle = loop.byVideoFrames ? video.requestVideoFrameCallback(step) : requestAnimationFrame(step);
}

function step() {
  loop.handle = 0;
  const fresh = loop.byVideoFrames || video.currentTime !== loop.shown;
  loop.shown = video.currentTime;
  try {
    if (fresh) processFrame();
  } catch (error) {
    fail(error);
  }
  scheduleNext();
}

function startLoop() {
  if (loop.handle) return; // already following the video element
  demo.loops += 1;
  loop.shown = -1;
  scheduleNext();
}

function stopLoop() {
  if (!loop.handle) return;
  if (loop.byVideoFrames) video.cancelVideoFrameCallback(loop.handle);
  else cancelAnimationFrame(loop.handle);
  loop.handle = 0;
  demo.loops -= 1;
}

// ---- Drawing -----------------------------------------------------------

function camera() {
  if (calibrated) return calibrated;
  const fov = Number($('fov').value) || 60;
  const f = view.width / 2 / Math.tan((fov * Math.PI) / 360);
  return { fx: f, fy: f, cx: (view.width - 1) / 2, cy: (view.height - 1) / 2 };
}

// The printed side in metres, or 0 when the field holds no usable side.
function printedSide() {
  const side = Number($('side').value) / 100;
  return Number.isFinite(side) && side > 0 ? side : 0;
}

// A point of the marker's frame (x towards corner 3, y towards corner 1, z
// into the sheet) on the picture, or null behind the camera.
function project(pose, cam, [x, y, z]) {
  const r = pose.rotation, t = pose.translation;
  const X = r[0] * x + r[1] * y + r[2] * z + t[0];
  const Y = r[3] * x + r[4] * y + r[5] * z + t[1];
  const Z = r[6] * x + r[7] * y + r[8] * z + t[2];
  return Z > 0 ? { x: (cam.fx * X) / Z + cam.cx, y: (cam.fy * Y) / Z + cam.cy } : null;
}

// Canvas pixels per CSS pixel, so that lines keep their width on the
// screen however much the picture is scaled to fit.
function pixelScale() {
  const shown = view.getBoundingClientRect().width;
  return shown > 0 ? view.width / shown : 1;
}

function line(points, colour, width, closed = false) {
  if (points.some((p) => !p)) return;
  context.strokeStyle = colour;
  context.lineWidth = width;
  context.beginPath();
  points.forEach((p, i) => (i ? context.lineTo(p.x, p.y) : context.moveTo(p.x, p.y)));
  if (closed) context.closePath();
  context.stroke();
}

// A cube standing on the ring's inner square (half the printed side), out
// of the sheet towards the camera.
function drawCube(pose, cam, side, px) {
  const h = side / 4;
  const base = [[-h, -h], [-h, h], [h, h], [h, -h]];
  const bottom = base.map(([x, y]) => project(pose, cam, [x, y, 0]));
  const top = base.map(([x, y]) => project(pose, cam, [x, y, -2 * h]));
  const edges = [[...top, top[0]], ...bottom.map((p, i) => [p, top[i]])];
  // A dark rim under each white edge keeps it visible on white paper too.
  for (const [colour, width] of [['rgba(0, 0, 0, 0.6)', 4 * px], [COLOURS.cube, 2 * px]]) {
    for (const edge of edges) line(edge, colour, width);
  }
}

// The marker's id, as ostrel-detect's overlay writes it: under its outer
// square, "id ?" when its cells could not be read.
function labelId(marker, px) {
  if (marker.id === undefined) return;
  const bottom = Math.max(...marker.outer.map((p) => p.y));
  const middle = marker.outer.reduce((sum, p) => sum + p.x, 0) / 4;
  const text = marker.id >= 0 ? `id ${marker.id}` : 'id ?';
  context.font = `bold ${Math.round(16 * px)}px sans-serif`;
  context.textAlign = 'center';
  context.textBaseline = 'top';
  context.lineWidth = 3 * px;
  context.strokeStyle = 'rgba(0, 0, 0, 0.7)';
  context.strokeText(text, middle, bottom + 6 * px);
  context.fillStyle = COLOURS.outer;
  context.fillText(text, middle, bottom + 6 * px);
}

function drawMarker(marker, px) {
  line(marker.outer, COLOURS.outer, 2 * px, true);
  line(marker.inner, COLOURS.inner, 2 * px, true);
  for (let i = 0; i < 4; ++i) line([marker.outer[i], marker.inner[i]], COLOURS.pair, 1.5 * px);
  const first = marker.outer[0];
  context.strokeStyle = COLOURS.origin;
  context.lineWidth = 2.5 * px;
  context.beginPath();
  context.arc(first.x, first.y, 7 * px, 0, 2 * Math.PI);
  context.stroke();
  labelId(marker, px);
  if (!marker.pose) return;
  const cam = camera(), side = printedSide(), half = side / 2;
  drawCube(marker.pose, cam, side, px);
  const origin = project(marker.pose, cam, [0, 0, 0]);
  [[half, 0, 0], [0, half, 0], [0, 0, half]].forEach((end, axis) => {
    line([origin, project(marker.pose, cam, end)], COLOURS.axes[axis], 3 * px);
  });
}

// The board's extent: its page when the layout says, else its markers'
// squares with their quiet zones.
function boardExtent(layout) {
  if (layout.width && layout.height) return { left: 0, top: 0, right: layout.width, bottom: layout.height };
  const q = (m) => 0.75 * m.side;
  return {
    left: Math.min(...layout.markers.map((m) => m.x - q(m))), right: Math.max(...layout.markers.map((m) => m.x + q(m))),
    top: Math.min(...layout.markers.map((m) => m.y - q(m))), bottom: Math.max(...layout.markers.map((m) => m.y + q(m))),
  };
}

// The board's outline (its page, in the board's plane) and its axes from
// the middle of its markers, a marker's side long.
function drawBoard(pose, px) {
  const cam = camera(), e = boardExtent(board);
  const corners = [[e.left, e.top], [e.right, e.top], [e.right, e.bottom], [e.left, e.bottom]];
  const outline = corners.map(([x, y]) => project(pose, cam, [x, y, 0]));
  line(outline, 'rgba(0, 0, 0, 0.6)', 5 * px, true);
  line(outline, COLOURS.board, 3 * px, true);
  const m = board.markers, length = m[0].side;
  const x = m.reduce((s, k) => s + k.x, 0) / m.length, y = m.reduce((s, k) => s + k.y, 0) / m.length;
  const origin = project(pose, cam, [x, y, 0]);
  [[x + length, y, 0], [x, y + length, 0], [x, y, length]].forEach((end, axis) => {
    line([origin, project(pose, cam, end)], COLOURS.axes[axis], 4 * px);
  });
}

// ---- Statistics --------------------------------------------------------

function describe(markers) {
  if (!markers.length) return 'no marker';
  const shown = markers.slice(0, 3).map((m) => {
    const parts = [`score ${m.score.toFixed(2)}`];
    if (m.pose) parts.push(`${(Math.hypot(...m.pose.translation) * 100).toFixed(1)} cm away`);
    if (m.id !== undefined) parts.push(`id ${m.id}`);
    return parts.join(', ');
  });
  const more = markers.length > 3 ? `; ${markers.length - 3} more` : '';
  return `${markers.length} marker${markers.length > 1 ? 's' : ''}: ${shown.join('; ')}${more}` +
      (markers.length && printedSide() === 0 ? ' (no pose: give the printed side)' : '');
}

// A live source (the camera, a playing video) shows the mean time and the
// frames per second; a picture or a paused video the time of its one call.
function showStats(markers, ms, live) {
  stats.classList.remove('message');
  demo.message = null;
  const size = `${view.width}×${view.height}`;
  if (!live) {
    const what = source.kind === 'picture' ? 'picture' : 'paused video';
    stats.textContent = `${size} ${what} · detector ${ms.toFixed(2)} ms (a warm call) · ${describe(markers)}`;
    return null;
  }
  const now = performance.now();
  frameTimes.push(now);
  while (frameTimes.length > 1 && now - frameTimes[0] > 1000) frameTimes.shift();
  const mean = timings.reduce((a, b) => a + b, 0) / timings.length;
  const fps = frameTimes.length > 1 ? ((frameTimes.length - 1) * 1000) / (now - frameTimes[0]) : null;
  stats.textContent = `${size} · detector ${mean.toFixed(2)} ms/frame` +
      (fps === null ? '' : ` · ${fps.toFixed(1)} fps`) + ` · ${describe(markers)}`;
  return fps;
}

// The board's part of the statistics: its distance, in the layout's unit.
function describeBoard(pose) {
  if (!board) return '';
  if (!pose) return ' · board: no pose';
  const distance = Math.hypot(...pose.translation), unit = board.unit || 'units';
  return ` · board ${distance.toFixed(0)} ${unit} away, ${pose.reprojectionError.toFixed(2)} px`;
}

// ---- One frame ---------------------------------------------------------

function findMarkers(image) {
  demo.calls += 1;
  const side = printedSide();
  return detector.detect(image, side ? { camera: camera(), side } : {});
}

function processFrame() {
  if (!source) return;
  const element = source.element, still = source.kind === 'picture';
  const live = source.kind === 'camera' || (source.kind === 'video' && !video.paused);
  const width = still ? element.naturalWidth : element.videoWidth;
  const height = still ? element.naturalHeight : element.videoHeight;
  if (!width || !height) return;
  if (view.width !== width || view.height !== height) {
    view.width = width;
    view.height = height;
  }
  context.drawImage(element, 0, 0, width, height);
  const image = context.getImageData(0, 0, width, height);
  // A picture is found once: its time is that of a second, warm call, not
  // of the first call's growing of the detector's buffers.
  if (still) findMarkers(image);
  const start = performance.now();
  const markers = findMarkers(image);
  const ms = performance.now() - start;
  if (live) {
    timings.push(ms);
    if (timings.length > 30) timings.shift();
  }
  const px = pixelScale();
  markers.forEach((marker) => drawMarker(marker, px));
  const boardPose = board ? detector.estimateBoardPose(markers, board, camera()) : null;
  if (boardPose) drawBoard(boardPose, px);
  demo.frames += 1;
  const fps = showStats(markers, ms, live);
  if (board) stats.textContent += describeBoard(boardPose);
  demo.last = { frame: demo.frames, kind: source.kind, width, height, ms, fps, markers, board: boardPose };
  if (demo.onFrame) demo.onFrame(image, demo.last);
  if (source.kind === 'video') showTime();
}

// ---- Sources -----------------------------------------------------------

function clearPicture() {
  context.clearRect(0, 0, view.width, view.height);
  demo.last = null;
}

// Ends whatever plays or shows: the camera's tracks stop, a picked file's
// URL is let go.
function stopSource() {
  generation += 1;
  stopLoop();
  const stream = video.srcObject;
  if (stream) stream.getTracks().forEach((track) => track.stop());
  video.srcObject = null;
  video.pause();
  video.removeAttribute('src');
  video.load();
  if (fileUrl) URL.revokeObjectURL(fileUrl);
  fileUrl = null;
  source = null;
  timings = [];
  frameTimes = [];
  $('playback').hidden = true;
  cameraButton.textContent = 'Camera';
  cameraButton.classList.remove('on');
}

// The browser's reasons for giving no camera, in plain words.
function cameraTrouble(error) {
  switch (error && error.name) {
    case 'NotFoundError':
    case 'OverconstrainedError':
      return 'No camera was found. Connect one, or pick a picture or a video.';
    case 'NotAllowedError':
    case 'SecurityError':
      return 'The camera was not allowed. Allow it in the browser\'s settings for this page, or pick a file.';
    case 'NotReadableError':
    case 'AbortError':
      return 'The camera could not be opened: another program may be using it.';
    default:
      return `The camera could not be opened (${error && error.message ? error.message : error}).`;
  }
}

function cameraConstraints() {
  const choice = $('facing').value;
  const wanted = choice.startsWith('device:') ? { deviceId: { exact: choice.slice(7) } }
                                              : { facingMode: { ideal: choice } };
  return { audio: false, video: { ...wanted, width: { ideal: 1280 }, height: { ideal: 720 } } };
}

// Once the camera is allowed, the browser names the cameras: each one joins
// the choice after front and back.
async function listCameras() {
  const select = $('facing');
  const devices = (await navigator.mediaDevices.enumerateDevices()).filter((d) => d.kind === 'videoinput' && d.deviceId);
  if (devices.length < 2) return;
  for (const device of devices) {
    const value = `device:${device.deviceId}`;
    if ([...select.options].some((o) => o.value === value)) continue;
    select.add(new Option(device.label || `Camera ${select.options.length - 1}`, value));
  }
}

async function startCamera() {
  stopSource();
  clearPicture();
  const mine = generation;
  if (!navigator.mediaDevices || !navigator.mediaDevices.getUserMedia) {
    say('The camera needs a secure page: open the demo on localhost or over HTTPS, or pick a file.');
    return;
  }
  cameraButton.disabled = true;
  stats.textContent = 'Opening the camera…';
  let stream;
  try {
    stream = await navigator.mediaDevices.getUserMedia(cameraConstraints());
  } catch (error) {
    if (mine === generation) say(cameraTrouble(error));
    return;
  } finally {
    cameraButton.disabled = false;
  }
  if (mine !== generation) {
    stream.getTracks().forEach((track) => track.stop());
    return;
  }
  video.srcObject = stream;
  source = { kind: 'camera', element: video };
  cameraButton.textContent = 'Stop camera';
  cameraButton.classList.add('on');
  try {
    await video.play();
  } catch (error) {
    if (mine === generation) throw error;
  }
  if (mine !== generation) return;
  startLoop();
  listCameras().catch(() => {});
}

function stopCamera() {
  stopSource();
  stats.classList.remove('message');
  stats.textContent = 'Camera stopped: start it again or pick a file.';
}

function unreadable(file) {
  stopSource();
  clearPicture();
  say(`"${file.name}" is not a picture or video this browser can open.`);
}

async function openPicture(file, mine) {
  const picture = new Image();
  fileUrl = URL.createObjectURL(file);
  picture.src = fileUrl;
  await picture.decode();
  if (mine !== generation) return;
  source = { kind: 'picture', element: picture };
  processFrame();
}

async function openVideo(file, mine) {
  fileUrl = URL.createObjectURL(file);
  video.loop = true;
  video.src = fileUrl;
  await new Promise((resolve, reject) => {
    video.addEventListener('loadeddata', resolve, { once: true });
    video.addEventListener('error', () => reject(video.error), { once: true });
  });
  if (mine !== generation) return;
  source = { kind: 'video', element: video };
  $('playback').hidden = false;
  $('seek').max = String(Number.isFinite(video.duration) ? video.duration : 0);
  await video.play();
  if (mine !== generation) return;
  showTime();
  startLoop();
}

async function openFile(file) {
  stopSource();
  const mine = generation, asVideo = file.type.startsWith('video/');
  try {
    await (asVideo ? openVideo(file, mine) : openPicture(file, mine));
  } catch {
    if (mine === generation) unreadable(file);
  }
}

// ---- A picked video's controls -----------------------------------------

const clock = (s) => `${Math.floor(s / 60)}:${String(Math.floor(s % 60)).padStart(2, '0')}`;

function showTime() {
  $('play').textContent = video.paused ? 'Play' : 'Pause';
  const duration = Number.isFinite(video.duration) ? video.duration : 0;
  if (document.activeElement !== $('seek')) $('seek').value = String(video.currentTime);
  $('time').textContent = `${clock(video.currentTime)} / ${clock(duration)}`;
}

function wirePlayback() {
  $('play').addEventListener('click', () => {
    if (source?.kind !== 'video') return;
    if (video.paused) video.play().catch(fail);
    else video.pause();
  });
  $('seek').addEventListener('input', () => {
    if (source?.kind === 'video') video.currentTime = Number($('seek').value);
  });
  for (const event of ['play', 'pause', 'timeupdate']) video.addEventListener(event, () => source?.kind === 'video' && showTime());
}

// ---- The page ----------------------------------------------------------

// A still picture or a paused video is found again as soon as the side or
// the field of view changes; a playing source takes them at its next frame.
function redrawStill() {
  if (source?.kind === 'picture' || (source?.kind === 'video' && video.paused)) processFrame();
}

async function main() {
  detector = await createDetector();
  demo.ready = true;
  stats.textContent = 'Ready: start the camera or pick a file.';
  cameraButton.addEventListener('click', () => {
    if (source?.kind === 'camera') stopCamera();
    else startCamera().catch(fail);
  });
  $('facing').addEventListener('change', () => {
    if ($('facing').value === 'user') $('mirror').checked = true, view.classList.add('mirrored');
    if (source?.kind === 'camera') startCamera().catch(fail);
  });
  $('mirror').addEventListener('change', () => view.classList.toggle('mirrored', $('mirror').checked));
  $('file').addEventListener('change', (event) => {
    const file = event.target.files[0];
    event.target.value = ''; // the same file picked again is a new choice
    if (file) openFile(file).catch(fail);
  });
  for (const id of ['side', 'fov']) $(id).addEventListener('input', redrawStill);
  // A board's layout or a camera file: read, kept, and the still redrawn;
  // one that cannot be read says why and keeps the one before.
  const readJson = (id, use) => $(id).addEventListener('change', async (event) => {
    const file = event.target.files[0];
    event.target.value = '';
    if (!file) return;
    try {
      use(await file.text());
      redrawStill();
    } catch (error) {
      say(`"${file.name}": ${error.message}`);
    }
  });
  readJson('board', (text) => { board = readBoardLayout(text); demo.board = board; });
  readJson('calibration', (text) => { calibrated = readCameraFile(text); demo.camera = calibrated; });
  wirePlayback();
  // The printable files are there when the package was built beside the
  // native ostrel-marker.
  for (const id of ['marker', 'printable-board', 'board-layout']) {
    fetch($(id).href, { method: 'HEAD' }).then((r) => { if (!r.ok) $(id).hidden = true; },
                                               () => { $(id).hidden = true; });
  }
  if (new URLSearchParams(location.search).get('start') === 'camera') await startCamera();
}

main().catch(fail);
