// Prints the package's answers on the frames of ostrel_answers, in the
// driver's own line format, so that they can be compared byte for byte with
// the native library's lines for the same calls:
//
//   node js_answers.mjs <package folder | package name> <frames folder>
//
// (a name, such as ostrel, imports the package as a project that installed
// it does.)
// The frames go in through the package's JavaScript in every layout it
// accepts (findPattern), and as RGB (detect); poses are taken of
// findPattern's corners and of every detected marker, and the board's pose
// of every frame's markers (the calibration, which the package does not
// offer, is the native lines' alone).
import { frameNames, readPpm } from './ppm.mjs';

const [packageFolder, framesFolder] = process.argv.slice(2);
const specifier = /^[./]/.test(packageFolder) ? `${packageFolder}/src/index.js` : packageFolder;
const { createDetector, loadOstrel } = await import(specifier);
const detector = await createDetector();
const module = await loadOstrel();
const out = [];

const hex = (word, digits) => word.toString(16).padStart(digits, '0');
const scratch = new DataView(new ArrayBuffer(8));
const floatBits = (v) => (scratch.setFloat32(0, v, true), hex(scratch.getUint32(0, true), 8));
const doubleBits = (v) => (scratch.setFloat64(0, v, true), hex(scratch.getBigUint64(0, true), 16));

function cornersLine(what, pattern) {
  const corners = pattern ? [...pattern.outer, ...pattern.inner] : Array(8).fill({ x: 0, y: 0 });
  return `${what} ${pattern ? 1 : 0} ${corners.map((p) => `${p.x},${p.y}`).join(' ')}`;
}

// The layouts of the driver: channel order, bytes per pixel and padding.
const layouts = [['rgb', 3, 0], ['bgr', 3, 5], ['rgba', 4, 0], ['bgra', 4, 8], ['gray', 1, 3]];

function relayout({ width, height, data }, [format, n, padding]) {
  const stride = width * n + padding, bytes = new Uint8Array(stride * height).fill(0xa5);
  for (let i = 0; i < width * height; ++i) {
    const r = data[3 * i], g = data[3 * i + 1], b = data[3 * i + 2];
    const at = Math.floor(i / width) * stride + (i % width) * n;
    const pixel = { rgb: [r, g, b], bgr: [b, g, r], rgba: [r, g, b, 0x5a], bgra: [b, g, r, 0x5a], gray: [g] }[format];
    bytes.set(pixel, at);
  }
  return { data: bytes, width, height, stride, format };
}

function defaultBudget() {
  const at = module._malloc(16);
  module._ostrel_options_init(at);
  const budget = new DataView(module.HEAPU8.buffer).getBigInt64(at + 8, true);
  module._free(at);
  return budget;
}

function poseLine(pose) {
  const p = pose ?? { rotation: Array(9).fill(0), translation: [0, 0, 0], reprojectionError: 0 };
  return `  pose ${pose ? 1 : 0} ${[...p.rotation, ...p.translation, p.reprojectionError].map(doubleBits).join(' ')}`;
}

// The driver's board: ostrel-marker --board 4x3 --size 40 --gap 10 on A4.
const board = [0, 1, 2].flatMap((row) => [0, 1, 2, 3].map((column) => (
  { id: 4 * row + column, x: 43.5 + 70 * column, y: 35 + 70 * row, side: 40 })));

function boardLines(frame, markers) {
  for (const k1 of [0, -0.2]) {
    const camera = { fx: 560, fy: 561, cx: (frame.width - 1) / 2, cy: (frame.height - 1) / 2,
                     distortion: [k1, k1 ? 0.05 : 0, 0, 0, 0] };
    const pose = detector.estimateBoardPose(markers, board, camera);
    out.push(poseLine(pose).replace('  pose', k1 ? '  board distorted' : '  board pinhole'));
  }
}

// The camera of the driver's poses.
function cameraOf(frame) {
  return { fx: 1.2 * frame.width, fy: 1.2 * frame.width, cx: (frame.width - 1) / 2,
           cy: (frame.height - 1) / 2, distortion: [-0.05, 0, 0, 0, 0] };
}

function detectLines(frame, camera) {
  for (const budget of [defaultBudget(), 250000n]) {
    const markers = detector.detect({ ...frame, format: 'rgb' }, { workBudget: budget, maxMarkers: 16, camera, side: 0.1 });
    const r = detector.report();
    out.push(`detect budget ${budget}: ${markers.length} spent ${r.budgetSpent ? 1 : 0} candidates ${r.candidates} found ${r.found} work ${r.work}`);
    for (const m of markers) {
      const corners = [...m.outer, ...m.inner].map((p) => `${floatBits(p.x)},${floatBits(p.y)}`);
      out.push(`  marker id ${m.id} score ${floatBits(m.score)} ${corners.join(' ')}`);
      out.push(poseLine(m.pose));
    }
    boardLines(frame, markers);
  }
}

for (const name of frameNames(framesFolder)) {
  const frame = readPpm(`${framesFolder}/${name}.ppm`);
  out.push(`frame ${name} ${frame.width}x${frame.height}`);
  // The pose of findPattern's whole-pixel corners, as the driver takes it.
  const pattern = detector.findPattern({ ...frame, format: 'rgb' });
  if (pattern) out.push(poseLine(detector.estimatePose({ ...pattern, score: 1 }, cameraOf(frame), 0.1)));
  for (const layout of layouts) out.push(cornersLine(`find_pattern ${layout[0]}`, detector.findPattern(relayout(frame, layout))));
  detectLines(frame, cameraOf(frame));
}
detector.dispose();
process.stdout.write(out.join('\n') + '\n');
