// The npm package's own rules, under plain Node (node:test):
//
//   node package_test.mjs <package folder> <frames folder of ostrel_answers>
//
// - its error codes and pixel formats are the header's;
// - every fault (a bad frame, a bad option, a pose without its camera or
//   side) is an OstrelError with the library's code;
// - each option's default is the one applied, and values outside its range
//   are refused;
// - the camera's fy reaches the pose;
// - maxMarkers caps the answers, and no call writes past the marker records;
// - the board's pose: the markers whose id is on the board, a misread marker
//   left out, every bad argument refused; board.json and the camera file
//   read, and junk refused with the reason.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import test from 'node:test';
import { fileURLToPath } from 'node:url';

import { readPpm } from './ppm.mjs';

const [packageFolder, framesFolder] = process.argv.slice(2);
if (!packageFolder || !framesFolder) {
  console.error('usage: node package_test.mjs <package folder> <frames folder>');
  process.exit(2);
}
const ostrel = await import(`${packageFolder}/src/index.js`);
const { createDetector, loadOstrel, readBoardLayout, readCameraFile, ERRORS, FORMATS, MARKER_IDS, MAX_MARKERS,
        OstrelError } = ostrel;
const header = readFileSync(fileURLToPath(new URL('../../include/ostrel/detector.h', import.meta.url)), 'utf8');
const wasmBytes = readFileSync(`${packageFolder}/dist/ostrel.wasm`);
// Where a detector's marker records end in its block.
const { BLOCK } = await import(`${packageFolder}/src/detector.js`);
const { MARKER } = await import(`${packageFolder}/src/layout.js`);

const frame = (name) => ({ ...readPpm(`${framesFolder}/${name}.ppm`), format: 'rgb' });
const oneMarker = frame('marker_320x240_0');

function throwsCode(call, code, what) {
  assert.throws(call, (error) => {
    assert.ok(error instanceof OstrelError, `${what}: ${error?.name} (${error?.message}) is not an OstrelError`);
    assert.equal(error.code, code, `${what}: code ${error.code} (${error.message})`);
    return true;
  }, what);
}

async function rejectsCode(promise, code, what) {
  await assert.rejects(promise, (error) => {
    assert.ok(error instanceof OstrelError, `${what}: ${error?.name} is not an OstrelError`);
    assert.equal(error.code, code, `${what}: code ${error.code} (${error.message})`);
    return true;
  }, what);
}

// Frames of several markers: the 320 x 240 marker frames laid side by side,
// `columns` to a row, each tile's marker whole inside its tile.
const markerTiles = ['marker_320x240_0', 'marker_320x240_2', 'marker_320x240_3', 'marker_320x240_4',
  'marker_320x240_5', 'marker_320x240_6', 'marker_320x240_7', 'marker_320x240_8', 'marker_320x240_9',
  'marker_320x240_10', 'marker_320x240_11', 'marker_320x240_14', 'marker_320x240_16',
  'marker_320x240_17', 'marker_320x240_18', 'marker_320x240_19', 'marker_320x240_20',
  'marker_320x240_21', 'marker_320x240_22', 'marker_320x240_23'];

function tiled(names, columns) {
  const tiles = names.map(frame), { width: w, height: h } = tiles[0];
  const width = w * columns, height = h * Math.ceil(tiles.length / columns);
  const data = new Uint8Array(width * height * 3).fill(128);
  tiles.forEach((tile, i) => {
    const left = (i % columns) * w, top = Math.floor(i / columns) * h;
    for (let y = 0; y < h; ++y) data.set(tile.data.subarray(y * w * 3, (y + 1) * w * 3), ((top + y) * width + left) * 3);
  });
  return { data, width, height, format: 'rgb' };
}

// A frame whose marker has a dark blot of `radius` (share of the inner
// side) at the middle of its inner square: the larger, the lower the score.
function blotted(source, marker, radius) {
  const cx = marker.inner.reduce((s, p) => s + p.x, 0) / 4, cy = marker.inner.reduce((s, p) => s + p.y, 0) / 4;
  const r = radius * Math.hypot(marker.inner[0].x - marker.inner[1].x, marker.inner[0].y - marker.inner[1].y);
  const data = Uint8Array.from(source.data);
  for (let y = 0; y < source.height; ++y) {
    for (let x = 0; x < source.width; ++x) {
      if ((x - cx) ** 2 + (y - cy) ** 2 < r * r) data.fill(20, 3 * (y * source.width + x), 3 * (y * source.width + x) + 3);
    }
  }
  return { ...source, data };
}

test('the error codes and pixel formats are those of detector.h, every one', () => {
  const fromHeader = (pattern) => Object.fromEntries([...header.matchAll(pattern)].map((m) => [m[1], Number(m[2])]));
  assert.deepEqual({ ...ERRORS }, fromHeader(/OSTREL_ERROR_(\w+)\s*=\s*(-?\d+)/g));
  const formats = fromHeader(/(OSTREL_\w+8)\s*=\s*(\d+)/g);
  assert.deepEqual(Object.fromEntries(Object.values(FORMATS).map((f) => [f.c, f.code])), formats);
});

test('the marker record: 72 bytes, the score at byte 64 and the id at 68; the header\'s number of ids', async () => {
  assert.equal(MARKER.size, 72);
  assert.equal(MARKER.at.score, 64);
  assert.equal(MARKER.at.id, 68);
  assert.equal(MARKER_IDS, Number(header.match(/#define OSTREL_MARKER_IDS (\d+)/)[1]));
  const detector = await createDetector();
  const [marker] = detector.detect(oneMarker);
  assert.equal(marker.id, 0, 'the plain marker is id 0');
});

test('every fault is an OstrelError with the library\'s code', async () => {
  const detector = await createDetector();
  const camera = { fx: 400, cx: 159.5, cy: 119.5 };
  const bytes = oneMarker.data;
  const frames = [
    ['no frame', null, ERRORS.NULL],
    ['an undefined frame', undefined, ERRORS.NULL],
    ['a frame without data', { width: 4, height: 4 }, ERRORS.ARGUMENT],
    ['a plain array for data', { data: [1, 2, 3], width: 1, height: 1, format: 'rgb' }, ERRORS.ARGUMENT],
    ['a number for a frame', 42, ERRORS.ARGUMENT],
    ['an unknown format', { data: bytes, width: 320, height: 240, format: 'yuv' }, ERRORS.FORMAT],
    ['a format that is not a name', { data: bytes, width: 320, height: 240, format: 2 }, ERRORS.FORMAT],
    ['a format named after an object\'s property', { data: bytes, width: 320, height: 240, format: 'constructor' }, ERRORS.FORMAT],
    ['width 0', { data: bytes, width: 0, height: 240, format: 'rgb' }, ERRORS.SIZE],
    ['a fractional width', { data: bytes, width: 319.5, height: 240, format: 'rgb' }, ERRORS.SIZE],
    ['a negative height', { data: bytes, width: 320, height: -1, format: 'rgb' }, ERRORS.SIZE],
    ['a width above 65535', { data: new Uint8Array(65536), width: 65536, height: 1, format: 'gray' }, ERRORS.SIZE],
    ['a width given as text', { data: bytes, width: '320', height: 240, format: 'rgb' }, ERRORS.SIZE],
    ['a stride below a row', { data: bytes, width: 320, height: 240, stride: 959, format: 'rgb' }, ERRORS.STRIDE],
    ['a fractional stride', { data: bytes, width: 320, height: 240, stride: 960.5, format: 'rgb' }, ERRORS.STRIDE],
    ['data shorter than its rows', { data: bytes.subarray(1), width: 320, height: 240, format: 'rgb' }, ERRORS.ARGUMENT],
    ['a video without a picture yet', { videoWidth: 0, videoHeight: 0 }, ERRORS.SIZE],
    ['a video that cannot be drawn here', { videoWidth: 64, videoHeight: 48 }, ERRORS.ARGUMENT],
  ];
  for (const [what, bad, code] of frames) {
    throwsCode(() => detector.detect(bad), code, `detect: ${what}`);
    throwsCode(() => detector.findPattern(bad), code, `findPattern: ${what}`);
  }
  const options = [
    ['options that are not an object', 5, ERRORS.ARGUMENT],
    ['null options', null, ERRORS.ARGUMENT],
    ['an unknown option', { minscore: 0.5 }, ERRORS.ARGUMENT],
    ['side without camera', { side: 0.1 }, ERRORS.ARGUMENT],
    ['camera without side', { camera }, ERRORS.ARGUMENT],
    ['side 0', { camera, side: 0 }, ERRORS.ARGUMENT],
    ['a side that is not a number', { camera, side: '0.1' }, ERRORS.ARGUMENT],
    ['a camera without cy', { camera: { fx: 400, cx: 159.5 }, side: 0.1 }, ERRORS.CAMERA],
    ['fx 0', { camera: { ...camera, fx: 0 }, side: 0.1 }, ERRORS.CAMERA],
    ['a negative fy', { camera: { ...camera, fy: -400 }, side: 0.1 }, ERRORS.CAMERA],
    ['fx given as text', { camera: { ...camera, fx: '400' }, side: 0.1 }, ERRORS.CAMERA],
    ['six distortion terms', { camera: { ...camera, distortion: [0, 0, 0, 0, 0, 0] }, side: 0.1 }, ERRORS.CAMERA],
    ['a distortion term that is not finite', { camera: { ...camera, distortion: [NaN] }, side: 0.1 }, ERRORS.CAMERA],
  ];
  for (const [what, bad, code] of options) throwsCode(() => detector.detect(oneMarker, bad), code, `detect: ${what}`);
  const marker = detector.detect(oneMarker)[0];
  const poses = [
    ['no marker', [null, camera, 0.1], ERRORS.NULL],
    ['three corners', [{ ...marker, outer: marker.outer.slice(0, 3) }, camera, 0.1], ERRORS.ARGUMENT],
    ['a corner that is not a number', [{ ...marker, inner: [...marker.inner.slice(0, 3), { x: 'a', y: 1 }] }, camera, 0.1], ERRORS.ARGUMENT],
    ['a corner that is not finite', [{ ...marker, inner: [...marker.inner.slice(0, 3), { x: NaN, y: 1 }] }, camera, 0.1], ERRORS.ARGUMENT],
    ['no camera', [marker, undefined, 0.1], ERRORS.CAMERA],
    ['no side', [marker, camera, undefined], ERRORS.ARGUMENT],
    ['a negative side', [marker, camera, -0.1], ERRORS.ARGUMENT],
  ];
  for (const [what, args, code] of poses) throwsCode(() => detector.estimatePose(...args), code, `estimatePose: ${what}`);
  await rejectsCode(createDetector({ maxMarker: 4 }), ERRORS.ARGUMENT, 'createDetector: an unknown option');
  await rejectsCode(createDetector(7), ERRORS.ARGUMENT, 'createDetector: options that are not an object');
  detector.dispose();
  for (const [what, call] of [['detect', () => detector.detect(oneMarker)], ['findPattern', () => detector.findPattern(oneMarker)],
                              ['report', () => detector.report()], ['memory', () => detector.memory()],
                              ['estimatePose', () => detector.estimatePose(marker, camera, 0.1)]]) {
    throwsCode(call, ERRORS.NULL, `${what} after dispose()`);
  }
});

test('minScore: default 0.5, range 0 to 1', async () => {
  const detector = await createDetector();
  const marker = detector.detect(oneMarker)[0];
  // Blots that bring the marker's score just above and just below 0.5.
  const scored = [];
  for (let radius = 0.2; radius <= 0.4; radius += 0.005) {
    const blot = blotted(oneMarker, marker, radius);
    const found = detector.detect(blot, { minScore: 0 });
    if (found.length === 1) scored.push({ blot, score: found[0].score });
  }
  const above = scored.filter((s) => s.score >= 0.5).sort((a, b) => a.score - b.score)[0];
  const below = scored.filter((s) => s.score < 0.5).sort((a, b) => b.score - a.score)[0];
  assert.ok(above && below && above.score < 0.6 && below.score > 0.4,
            `blots score ${above?.score} and ${below?.score}, not close enough to 0.5 on either side`);
  assert.equal(detector.detect(above.blot).length, 1, `the default reports a marker scoring ${above.score}`);
  assert.equal(detector.detect(below.blot).length, 0, `the default refuses a marker scoring ${below.score}`);
  assert.equal(detector.detect(below.blot, { minScore: below.score }).length, 1);
  assert.equal(detector.detect(oneMarker, { minScore: 1 }).length, 0);
  for (const bad of [-0.01, -1e-9, 1.01, 1 + 1e-9, NaN, Infinity, '0.5', null]) {
    throwsCode(() => detector.detect(oneMarker, { minScore: bad }), ERRORS.ARGUMENT, `minScore ${bad}`);
  }
  detector.dispose();
});

test('workBudget: default ten units per pixel (-10), range -2^63 to 2^63 - 1', async () => {
  const detector = await createDetector();
  // 1600 x 1200: a tile of rings in a grid at the start of each row, plain
  // grey after it: the frame passes and the dark runs take less than two
  // units a pixel, the rings' candidates (each charges its outline, its
  // sides and its hole) take the whole past four, and less than ten.
  const row = ['stress_ring_grid_32', ...Array(4).fill('uniform')];
  const busy = tiled([].concat(...Array(5).fill(row)), 5);
  const pixels = 1600 * 1200;
  const reportWith = (options) => (detector.detect(busy, options), detector.report());
  const unlimited = reportWith({ workBudget: 0 });
  assert.ok(!unlimited.budgetSpent && unlimited.work > 4 * pixels && unlimited.work < 8 * pixels,
    `the frame takes ${unlimited.work} units`);
  const beforeCandidates = reportWith({ workBudget: pixels + 1 });
  assert.ok(beforeCandidates.candidates === 0 && beforeCandidates.work < 2 * pixels - 100_000,
    `the frame passes and the runs take ${beforeCandidates.work} units`);
  const byDefault = reportWith({});
  assert.deepEqual(byDefault, unlimited, 'the default budget lets the search finish');
  assert.deepEqual(byDefault, reportWith({ workBudget: -10 }));
  assert.deepEqual(byDefault, reportWith({ workBudget: -10n }));
  // Two units a pixel stop it part way, as a count of as many units does.
  const twoPerPixel = reportWith({ workBudget: -2 });
  assert.ok(twoPerPixel.budgetSpent, 'two units a pixel stop the search');
  assert.deepEqual(twoPerPixel, reportWith({ workBudget: 2 * pixels }));
  assert.deepEqual(twoPerPixel, reportWith({ workBudget: BigInt(2 * pixels) }));
  for (const other of [2 * pixels - 100_000, 2 * pixels + 100_000]) {
    assert.notDeepEqual(twoPerPixel, reportWith({ workBudget: other }), `budget ${other} stops elsewhere`);
  }
  assert.deepEqual(reportWith({ workBudget: 2n ** 63n - 1n }), unlimited);
  assert.deepEqual(reportWith({ workBudget: -(2n ** 63n) }), unlimited, 'too many units per pixel to count');
  for (const bad of [2n ** 63n, 2 ** 63, -(2n ** 63n) - 1n, -(2 ** 64), 2n ** 64n, 1.5, NaN, '1000', null]) {
    throwsCode(() => detector.detect(oneMarker, { workBudget: bad }), ERRORS.ARGUMENT, `workBudget ${bad}`);
  }
  detector.dispose();
});

test('maxMarkers: the detector\'s default 16, range 1 to MAX_MARKERS; per call 0 or more', async () => {
  const many = tiled(markerTiles, 5);
  const everything = await createDetector({ maxMarkers: 20 });
  const all = everything.detect(many, { workBudget: 0 });
  assert.equal(all.length, 20, 'every tile\'s marker is found');
  everything.dispose();
  const detector = await createDetector();
  assert.equal(detector.maxMarkers, 16);
  assert.deepEqual(detector.detect(many, { workBudget: 0 }), all.slice(0, 16));
  assert.equal(detector.report().found, 20);
  assert.deepEqual(detector.detect(many, { workBudget: 0, maxMarkers: 0 }), []);
  for (const bad of [-1, 1.5, NaN, '4', null]) {
    throwsCode(() => detector.detect(oneMarker, { maxMarkers: bad }), ERRORS.ARGUMENT, `per-call maxMarkers ${bad}`);
  }
  detector.dispose();
  for (const bad of [0, -1, MAX_MARKERS + 1, 2.5, '16']) {
    await rejectsCode(createDetector({ maxMarkers: bad }), ERRORS.ARGUMENT, `createDetector maxMarkers ${bad}`);
  }
  for (const good of [1, MAX_MARKERS]) (await createDetector({ maxMarkers: good })).dispose();
});

test('a per-call maxMarkers above or below the detector\'s own caps the answers within the records', async () => {
  const many = tiled(markerTiles.slice(0, 6), 3);
  const reference = await createDetector({ maxMarkers: 6 });
  const all = reference.detect(many);
  assert.equal(all.length, 6);
  reference.dispose();
  // [the detector's own, per call, expected], each case on a module of its
  // own. The bytes after the detector's records (the allocator's and the
  // next allocation's) must come through the call as they were: a warm-up
  // call of the same frame first, so that the call leaves what is not the
  // records as it found it.
  const cases = [[2, 6, 2], [2, 100, 2], [4, 2, 2], [4, 3, 3], [6, 6, 6], [3, undefined, 3], [5, 0, 0]];
  for (const [own, perCall, expected] of cases) {
    const detector = await createDetector({ maxMarkers: own, module: { wasmBinary: wasmBytes } });
    const options = perCall === undefined ? {} : { maxMarkers: perCall };
    const what = `detector of ${own}, call of ${perCall}`;
    const heap = () => detector.module.HEAPU8;
    detector.detect(many, { ...options, maxMarkers: 0 });
    const end = detector.block + BLOCK.markers + MARKER.size * own;
    const after = heap().slice(end, end + 4096);
    const found = detector.detect(many, options);
    assert.deepEqual(heap().slice(end, end + 4096), after, `${what}: written past the records`);
    assert.deepEqual(found, all.slice(0, expected), what);
    assert.equal(detector.report().found, 6, what);
    detector.dispose();
  }
});

test('the camera\'s fy reaches the pose: the C library\'s ostrel_estimate_pose for that camera', async () => {
  const detector = await createDetector();
  const module = await loadOstrel();
  const camera = { fx: 400, fy: 460, cx: 161.5, cy: 117.5, distortion: [-0.05, 0.01, 0.001, -0.002, 0] };
  const side = 0.1;
  const [marker] = detector.detect(oneMarker, { camera, side });
  // The C call on records written here, by detector.h's layout.
  const at = module._malloc(256), view = new DataView(module.HEAPU8.buffer);
  const markerAt = at, cameraAt = at + 72, poseAt = at + 144;
  [...marker.outer, ...marker.inner].forEach((p, i) => {
    view.setFloat32(markerAt + 8 * i, p.x, true);
    view.setFloat32(markerAt + 8 * i + 4, p.y, true);
  });
  view.setFloat32(markerAt + 64, marker.score, true);
  [camera.fx, camera.fy, camera.cx, camera.cy, ...camera.distortion].forEach((v, i) => view.setFloat64(cameraAt + 8 * i, v, true));
  assert.equal(module._ostrel_estimate_pose(markerAt, cameraAt, side, poseAt), 1);
  const doubles = (from, n) => Array.from({ length: n }, (_, i) => view.getFloat64(poseAt + from + 8 * i, true));
  const expected = { rotation: doubles(0, 9), translation: doubles(72, 3), reprojectionError: doubles(96, 1)[0] };
  module._free(at);
  assert.deepEqual(marker.pose, expected, 'detect()');
  assert.deepEqual(detector.estimatePose(marker, camera, side), expected, 'estimatePose()');
  // And fy matters here: the same corners with fy = fx give another pose.
  const square = { ...camera, fy: camera.fx };
  assert.notDeepEqual(detector.estimatePose(marker, square, side).translation, expected.translation);
  // Left out, fy is fx and the distortion none.
  const { fy, distortion, ...bare } = camera;
  assert.deepEqual(detector.estimatePose(marker, bare, side),
                   detector.estimatePose(marker, { ...square, distortion: [0, 0, 0, 0, 0] }, side));
  assert.equal(detector.detect(oneMarker)[0].pose, undefined, 'no camera, no pose');
  detector.dispose();
});

// The answers' board (ostrel-marker --board 4x3 --size 40 --gap 10 on A4) as
// board.json lists it, and the camera of its frames.
const boardJson = JSON.stringify({
  unit: 'mm', columns: 4, rows: 3, side: 40, gap: 10, width: 297, height: 210,
  markers: [0, 1, 2].flatMap((row) => [0, 1, 2, 3].map((column) => (
    { id: 4 * row + column, x: 43.5 + 70 * column, y: 35 + 70 * row, side: 40 }))),
});
const boardCamera = { fx: 560, fy: 561, cx: 322.5, cy: 236.5, distortion: [-0.2, 0.05, 0, 0, 0] };

test('the board\'s pose: the markers whose id is on the board, a misread one left out', async () => {
  const detector = await createDetector();
  const board = readBoardLayout(boardJson);
  assert.equal(board.unit, 'mm');
  assert.equal(board.markers.length, 12);
  const markers = detector.detect(frame('board_640x480_0'));
  assert.ok(markers.filter((m) => m.id >= 0 && m.id < 12).length >= 8, `${markers.length} markers`);
  const pose = detector.estimateBoardPose(markers, board, boardCamera);
  assert.ok(pose && pose.reprojectionError < 0.5, JSON.stringify(pose));
  // The layout's markers alone do as well; strangers and markers without an
  // id change nothing.
  assert.deepEqual(detector.estimateBoardPose(markers, board.markers, boardCamera), pose);
  const strangers = [...markers, { ...markers[0], id: 200 }, { outer: markers[1].outer, inner: markers[1].inner }];
  assert.deepEqual(detector.estimateBoardPose(strangers, board, boardCamera), pose);
  // A marker read as another id of the board is left out.
  const misread = markers.map((m, i) => (i === 0 ? { ...m, id: (m.id + 5) % 12 } : m));
  const kept = detector.estimateBoardPose(misread, board, boardCamera);
  assert.ok(kept && kept.reprojectionError < 0.5, JSON.stringify(kept));
  const turn = kept.rotation.reduce((s, v, i) => s + (v - pose.rotation[i]) ** 2, 0);
  assert.ok(Math.sqrt(turn) < 2e-3, `the rotation moved by ${Math.sqrt(turn)}`);
  // None of the board's: no pose.
  assert.equal(detector.estimateBoardPose(markers.map((m) => ({ ...m, id: m.id + 100 })), board, boardCamera), null);
  assert.equal(detector.estimateBoardPose([], board, boardCamera), null);
  detector.dispose();
});

test('the board\'s pose refuses every bad argument with its code', async () => {
  const detector = await createDetector();
  const markers = detector.detect(frame('board_640x480_1'));
  const board = readBoardLayout(boardJson).markers;
  const twice = board.map((m, i) => (i === 3 ? { ...m, id: 7 } : m));
  const cases = [
    ['markers that are not an array', () => detector.estimateBoardPose(null, board, boardCamera), ERRORS.ARGUMENT],
    ['an empty board', () => detector.estimateBoardPose(markers, [], boardCamera), ERRORS.ARGUMENT],
    ['a board that is not a list', () => detector.estimateBoardPose(markers, 7, boardCamera), ERRORS.ARGUMENT],
    ['a fractional id', () => detector.estimateBoardPose(markers, [{ ...board[0], id: 0.5 }], boardCamera), ERRORS.ARGUMENT],
    ['a board marker without a side', () => detector.estimateBoardPose(markers, [{ id: 1, x: 0, y: 0 }], boardCamera), ERRORS.ARGUMENT],
    ['an id held twice', () => detector.estimateBoardPose(markers, twice, boardCamera), ERRORS.ARGUMENT],
    ['an id above 255', () => detector.estimateBoardPose(markers, [{ ...board[0], id: 256 }], boardCamera), ERRORS.ARGUMENT],
    ['a side of 0', () => detector.estimateBoardPose(markers, [{ ...board[0], side: 0 }], boardCamera), ERRORS.ARGUMENT],
    ['a NaN x', () => detector.estimateBoardPose(markers, [{ ...board[0], x: NaN }], boardCamera), ERRORS.ARGUMENT],
    ['a marker without corners', () => detector.estimateBoardPose([{ id: 1 }], board, boardCamera), ERRORS.ARGUMENT],
    ['a NaN corner', () => detector.estimateBoardPose([{ ...markers[0], outer: [{ x: NaN, y: 0 }, ...markers[0].outer.slice(1)] }], board, boardCamera), ERRORS.ARGUMENT],
    ['no camera', () => detector.estimateBoardPose(markers, board, null), ERRORS.CAMERA],
    ['fx 0', () => detector.estimateBoardPose(markers, board, { ...boardCamera, fx: 0 }), ERRORS.CAMERA],
  ];
  for (const [what, call, code] of cases) throwsCode(call, code, what);
  detector.dispose();
});

test('board.json and the camera file are read, and junk refused with the reason', () => {
  const layout = readBoardLayout(JSON.parse(boardJson));
  assert.deepEqual(layout.markers[5], { id: 5, x: 113.5, y: 105, side: 40 });
  assert.equal(layout.width, 297);
  const camera = readCameraFile('{"width": 640, "height": 480, "fx": 560, "fy": 561, "cx": 322.5, "cy": 236.5, "distortion": [-0.2, 0.05], "rms": 0.08}');
  assert.deepEqual(camera, { fx: 560, fy: 561, cx: 322.5, cy: 236.5, distortion: [-0.2, 0.05, 0, 0, 0], width: 640, height: 480 });
  const refusals = [
    [() => readBoardLayout('not json'), 'no JSON'],
    [() => readBoardLayout('[1, 2]'), 'no JSON object'],
    [() => readBoardLayout('{"markers": []}'), 'no "markers" list'],
    [() => readBoardLayout('{"markers": [{"id": 1, "x": 0, "y": 0}]}'), 'needs the numbers id, x, y and side'],
    [() => readBoardLayout('{"markers": [{"id": 1, "x": 0, "y": 0, "side": 4}, {"id": 1, "x": 9, "y": 0, "side": 4}]}'), 'id 1 is on the board twice'],
    [() => readBoardLayout('{"markers": [{"id": 300, "x": 0, "y": 0, "side": 4}]}'), 'from 0 to 255'],
    [() => readCameraFile('{"fx": 1, "fy": 1, "cx": 0}'), 'needs the numbers fx, fy, cx and cy'],
    [() => readCameraFile('{"fx": 0, "fy": 1, "cx": 0, "cy": 0}'), 'must be above 0'],
    [() => readCameraFile('{"fx": 1, "fy": 1, "cx": 0, "cy": 0, "distortion": [1, 2, 3, 4, 5, 6]}'), 'up to five numbers'],
  ];
  for (const [call, reason] of refusals) {
    assert.throws(call, (error) => error instanceof OstrelError && error.code === ERRORS.ARGUMENT && error.message.includes(reason), reason);
  }
});
