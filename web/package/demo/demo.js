// The demo page: runs the detector on every frame of the camera or of a
// picked file, draws what it finds and how long it took.
//
// window.ostrelDemo exposes the page's state to scripts (the browser test
// reads it): `last` holds the newest frame's answer, and `onFrame`, when
// set, is called with each frame's ImageData and answer.
import { createDetector } from '../src/index.js';

const $ = (id) => document.getElementById(id);
const view = $('view'), context = view.getContext('2d', { willReadFrequently: true });
const video = $('video'), stats = $('stats');
const demo = (window.ostrelDemo = { ready: false, error: null, frames: 0, last: null, onFrame: null });

let detector = null;
let source = null; // { element, width(), height(), live }
let timings = []; // detector milliseconds of the latest frames
let frameTimes = []; // when the latest frames were shown

function fail(error) {
  demo.error = String(error && error.message ? error.message : error);
  stats.textContent = `Error: ${demo.error}`;
}

function camera() {
  const width = view.width, fov = Number($('fov').value) || 60;
  const f = width / 2 / Math.tan((fov * Math.PI) / 360);
  return { fx: f, fy: f, cx: (width - 1) / 2, cy: (view.height - 1) / 2 };
}

// The answer for one frame, as markers with the corners the overlay draws.
function findMarkers(image) {
  const side = Number($('side').value) / 100, withPose = detector.features.pose && side > 0;
  if (detector.features.detect) return detector.detect(image, withPose ? { camera: camera(), side } : {});
  // Without the trustworthy detection: findPattern's whole-pixel corners.
  const pattern = detector.findPattern(image);
  if (!pattern) return [];
  const marker = { ...pattern, score: 1 };
  if (withPose) marker.pose = detector.estimatePose(marker, camera(), side);
  return [marker];
}

function project(pose, cam, [x, y, z]) {
  const r = pose.rotation, t = pose.translation;
  const X = r[0] * x + r[1] * y + r[2] * z + t[0];
  const Y = r[3] * x + r[4] * y + r[5] * z + t[1];
  const Z = r[6] * x + r[7] * y + r[8] * z + t[2];
  return { x: (cam.fx * X) / Z + cam.cx, y: (cam.fy * Y) / Z + cam.cy };
}

function path(points, colour, width) {
  context.strokeStyle = colour;
  context.lineWidth = width;
  context.beginPath();
  points.forEach((p, i) => (i ? context.lineTo(p.x, p.y) : context.moveTo(p.x, p.y)));
  context.closePath();
  context.stroke();
}

function drawMarker(marker) {
  const scale = Math.max(1, view.width / 640);
  path(marker.outer, '#0f0', 2 * scale);
  path(marker.inner, '#0a0', 1.5 * scale);
  const first = marker.outer[0];
  context.fillStyle = '#f0f';
  context.beginPath();
  context.arc(first.x, first.y, 5 * scale, 0, 2 * Math.PI);
  context.fill();
  if (marker.pose) {
    const cam = camera(), half = Number($('side').value) / 200;
    const origin = project(marker.pose, cam, [0, 0, 0]);
    const axes = [[[half, 0, 0], '#f33'], [[0, half, 0], '#3f3'], [[0, 0, -half], '#39f']];
    for (const [end, colour] of axes) {
      const tip = project(marker.pose, cam, end);
      context.strokeStyle = colour;
      context.lineWidth = 3 * scale;
      context.beginPath();
      context.moveTo(origin.x, origin.y);
      context.lineTo(tip.x, tip.y);
      context.stroke();
    }
  }
}

function showStats(markers) {
  const now = performance.now();
  frameTimes.push(now);
  while (frameTimes.length > 1 && now - frameTimes[0] > 1000) frameTimes.shift();
  const ms = timings.reduce((a, b) => a + b, 0) / timings.length;
  const fps = frameTimes.length > 1 ? ((frameTimes.length - 1) * 1000) / (now - frameTimes[0]) : 0;
  const found = markers.length ? `${markers.length} marker${markers.length > 1 ? 's' : ''}` +
      (markers[0].pose ? `, ${(markers[0].pose.translation[2] * 100).toFixed(1)} cm away` : '') : 'no marker';
  stats.textContent = `${view.width}×${view.height} · detector ${ms.toFixed(2)} ms/frame · ${fps.toFixed(1)} fps · ${found}` +
      (detector.features.detect ? '' : ' (findPattern)');
}

function processFrame() {
  const width = source.width(), height = source.height();
  if (!width || !height) return;
  if (view.width !== width || view.height !== height) {
    view.width = width;
    view.height = height;
  }
  context.drawImage(source.element, 0, 0, width, height);
  const image = context.getImageData(0, 0, width, height);
  const start = performance.now();
  const markers = findMarkers(image);
  const ms = performance.now() - start;
  timings.push(ms);
  if (timings.length > 30) timings.shift();
  markers.forEach(drawMarker);
  demo.frames += 1;
  demo.last = { frame: demo.frames, width, height, ms, markers,
                method: detector.features.detect ? 'detect' : 'findPattern' };
  if (demo.onFrame) demo.onFrame(image, demo.last);
  showStats(markers);
}

// Runs processFrame for every new frame of a playing video.
function follow(element) {
  const step = () => {
    if (source?.element !== element) return;
    try {
      processFrame();
    } catch (error) {
      fail(error);
    }
    if ('requestVideoFrameCallback' in element) element.requestVideoFrameCallback(step);
    else requestAnimationFrame(step);
  };
  if ('requestVideoFrameCallback' in element) element.requestVideoFrameCallback(step);
  else requestAnimationFrame(step);
}

function stopCamera() {
  const stream = video.srcObject;
  if (stream) stream.getTracks().forEach((track) => track.stop());
  video.srcObject = null;
}

async function startCamera() {
  stopCamera();
  const stream = await navigator.mediaDevices.getUserMedia({
    audio: false, video: { facingMode: 'environment', width: { ideal: 1280 }, height: { ideal: 720 } } });
  video.srcObject = stream;
  await video.play();
  source = { element: video, width: () => video.videoWidth, height: () => video.videoHeight };
  follow(video);
}

async function openFile(file) {
  stopCamera();
  const url = URL.createObjectURL(file);
  if (file.type.startsWith('video/')) {
    video.src = url;
    await video.play();
    source = { element: video, width: () => video.videoWidth, height: () => video.videoHeight };
    follow(video);
    return;
  }
  const picture = new Image();
  picture.src = url;
  await picture.decode();
  source = { element: picture, width: () => picture.naturalWidth, height: () => picture.naturalHeight };
  processFrame();
}

async function main() {
  detector = await createDetector();
  demo.ready = true;
  demo.features = detector.features;
  stats.textContent = 'Ready: start the camera or pick a file.';
  $('camera').addEventListener('click', () => startCamera().catch(fail));
  $('file').addEventListener('change', (event) => {
    if (event.target.files[0]) openFile(event.target.files[0]).catch(fail);
  });
  for (const id of ['side', 'fov']) $(id).addEventListener('change', () => source && !('videoWidth' in source.element) && processFrame());
  fetch($('marker').href, { method: 'HEAD' }).then((r) => { if (!r.ok) $('marker').hidden = true; }, () => { $('marker').hidden = true; });
  if (new URLSearchParams(location.search).get('start') === 'camera') await startCamera();
}

main().catch(fail);
