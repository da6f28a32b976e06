// The detector object over the module's C functions. Each Detector owns one
// ostrel_detector, a block for the records the calls exchange and a pixel
// buffer in the module's memory that grows with the largest frame; once warm
// a frame costs one copy of its pixels and no allocation. Every fault comes
// out as an OstrelError with the library's code, and every argument is
// checked before anything is written into the module's memory.
import { OstrelError } from './errors.js';
import { FrameReader } from './frames.js';
import { BOARD_MARKER, CAMERA, ERRORS, IMAGE, MARKER, OPTIONS, POSE, REPORT, readField, writeField } from './layout.js';

// The most marker records one detector keeps: more markers than any frame
// holds, in a block far below the module's memory limit.
export const MAX_MARKERS = 65536;
const INT64_MAX = 2n ** 63n - 1n;
const INT64_MIN = -(2n ** 63n);
const OPTION_NAMES = ['minScore', 'workBudget', 'maxMarkers', 'camera', 'side'];

const alignUp = (at, align) => Math.ceil(at / align) * align;

// Where each record lies in the detector's block, each aligned as its C
// record is; the marker records come last, as many as the detector keeps.
export const BLOCK = (() => {
  const corners = { size: 8 * 4, align: 4 }; // int32_t[8] of ostrel_find_pattern
  const parts = [['options', OPTIONS], ['report', REPORT], ['camera', CAMERA], ['pose', POSE],
                 ['image', IMAGE], ['outX', corners], ['outY', corners]];
  const at = {};
  let end = 0;
  for (const [name, { size, align }] of parts) {
    at[name] = alignUp(end, align);
    end = at[name] + size;
  }
  at.markers = alignUp(end, MARKER.align);
  return Object.freeze(at);
})();

// The fields of a marker record beyond its corners (score, and whatever
// the record gains), as the marker's properties: snake_case to camelCase.
const MARKER_VALUES = MARKER.fields.filter((f) => f.name !== 'outer' && f.name !== 'inner')
    .map((f) => [f.name, f.name.replace(/_(.)/g, (_, c) => c.toUpperCase())]);

const argument = (message) => new OstrelError(ERRORS.ARGUMENT, message);

function points(flat) {
  return [0, 1, 2, 3].map((i) => ({ x: flat[2 * i], y: flat[2 * i + 1] }));
}

function flatten(corners, what) {
  const flat = Array.isArray(corners) && corners.length === 4 ? corners.flatMap((p) => [p?.x, p?.y]) : [];
  if (flat.length !== 8 || !flat.every((v) => typeof v === 'number')) {
    throw argument(`a marker's ${what} corners are four { x, y } of numbers`);
  }
  return flat;
}

function checkCount(value, what, least) {
  if (!Number.isInteger(value) || value < least || value > MAX_MARKERS) {
    throw argument(`${what} must be a whole number from ${least} to ${MAX_MARKERS}`);
  }
}

function checkOptions(options) {
  if (options === null || typeof options !== 'object') throw argument('detect options must be an object');
  for (const key of Object.keys(options)) {
    if (!OPTION_NAMES.includes(key)) throw argument(`unknown option "${key}" (options: ${OPTION_NAMES.join(', ')})`);
  }
  const { minScore, workBudget, maxMarkers, camera, side } = options;
  if (minScore !== undefined && !(typeof minScore === 'number' && minScore >= 0 && minScore <= 1)) {
    throw argument('minScore must be a number from 0 to 1');
  }
  if (workBudget !== undefined) {
    const whole = typeof workBudget === 'bigint' || Number.isInteger(workBudget);
    if (!whole || BigInt(workBudget) < INT64_MIN || BigInt(workBudget) > INT64_MAX) {
      throw argument('workBudget must be a whole number from -2^63 to 2^63 - 1: n > 0 work units, ' +
        '0 no limit, -n n units per pixel of the frame');
    }
  }
  if (maxMarkers !== undefined && !(Number.isInteger(maxMarkers) && maxMarkers >= 0)) {
    throw argument('maxMarkers must be a whole number, 0 or more');
  }
  if ((camera === undefined) !== (side === undefined)) {
    throw argument('a pose needs both the camera and the printed side: give both or neither');
  }
  if (camera !== undefined) checkPoseArguments(camera, side);
}

function checkPoseArguments(camera, side) {
  checkCamera(camera);
  if (!(typeof side === 'number' && Number.isFinite(side) && side > 0)) {
    throw argument('side (the printed outer side of the ring) must be a number above 0');
  }
}

function checkCamera(camera) {
  if (camera === null || typeof camera !== 'object') throw new OstrelError(ERRORS.CAMERA, 'the camera must be { fx, fy?, cx, cy, distortion? }');
  for (const key of ['fx', 'cx', 'cy']) {
    if (typeof camera[key] !== 'number') throw new OstrelError(ERRORS.CAMERA, `the camera's ${key} must be a number`);
  }
  if (camera.fy !== undefined && typeof camera.fy !== 'number') throw new OstrelError(ERRORS.CAMERA, "the camera's fy must be a number");
  const k = camera.distortion;
  if (k !== undefined && !(Array.isArray(k) && k.length <= 5 && k.every((v) => typeof v === 'number'))) {
    throw new OstrelError(ERRORS.CAMERA, "the camera's distortion is up to five numbers: k1, k2, p1, p2, k3");
  }
}

export class Detector {
  // Use createDetector(); `module` is a loaded Ostrel module.
  constructor(module, { maxMarkers = 16 } = {}) {
    checkCount(maxMarkers, 'maxMarkers', 1);
    this.module = module;
    this.maxMarkers = maxMarkers;
    this.reader = new FrameReader();
    this.pixels = 0;
    this.pixelBytes = 0;
    this.block = module._malloc(BLOCK.markers + MARKER.size * maxMarkers);
    this.handle = module._ostrel_detector_create();
    if (!this.block || !this.handle) {
      this.dispose();
      throw new OstrelError(ERRORS.NO_MEMORY, 'out of memory while creating the detector');
    }
  }

  view() {
    return new DataView(this.module.HEAPU8.buffer);
  }

  check(code) {
    if (code >= 0) return code;
    throw new OstrelError(code, this.module.UTF8ToString(this.module._ostrel_error_string(code)));
  }

  alive() {
    if (!this.block) throw new OstrelError(ERRORS.NULL, 'the detector has been disposed of');
  }

  markerAt(i) {
    return this.block + BLOCK.markers + MARKER.size * i;
  }

  // Copies the frame into the module's memory and fills the image record.
  stage(frame) {
    const { bytes, width, height, stride, format } = this.reader.read(frame);
    const used = stride * (height - 1) + width * format.bytes;
    if (used > this.pixelBytes) {
      if (this.pixels) this.module._free(this.pixels);
      this.pixels = this.module._malloc(used);
      this.pixelBytes = this.pixels ? used : 0;
      if (!this.pixels) throw new OstrelError(ERRORS.NO_MEMORY, 'out of memory for the frame');
    }
    this.module.HEAPU8.set(bytes.subarray(0, used), this.pixels);
    const view = this.view(), at = this.block + BLOCK.image;
    const values = { pixels: this.pixels, width, height, stride, format: format.code };
    for (const [name, value] of Object.entries(values)) writeField(view, at, IMAGE, name, value);
  }

  // findPattern's answer: { outer, inner } (four { x, y } each, whole
  // pixels, corner 0 beside the dot, counter-clockwise), or null.
  findPattern(frame) {
    this.alive();
    this.stage(frame);
    const outX = this.block + BLOCK.outX, outY = this.block + BLOCK.outY;
    const found = this.check(this.module._ostrel_find_pattern(this.handle, this.block + BLOCK.image, outX, outY));
    if (found !== 1) return null;
    const view = this.view(), corner = (i) => ({ x: view.getInt32(outX + 4 * i, true), y: view.getInt32(outY + 4 * i, true) });
    return { outer: [0, 1, 2, 3].map(corner), inner: [4, 5, 6, 7].map(corner) };
  }

  // Every printed marker in the frame, best first: { outer, inner, score }
  // with sub-pixel corners, and `pose` when options give a camera and the
  // printed side. Options: minScore, workBudget, maxMarkers (at most the
  // detector's own), camera ({ fx, fy, cx, cy, distortion }) with side.
  detect(frame, options = {}) {
    this.alive();
    checkOptions(options);
    this.stage(frame);
    const m = this.module, optionsAt = this.block + BLOCK.options;
    m._ostrel_options_init(optionsAt);
    let view = this.view();
    if (options.minScore !== undefined) writeField(view, optionsAt, OPTIONS, 'min_score', options.minScore);
    if (options.workBudget !== undefined) writeField(view, optionsAt, OPTIONS, 'work_budget', options.workBudget);
    const capacity = Math.min(options.maxMarkers ?? this.maxMarkers, this.maxMarkers);
    const count = this.check(m._ostrel_detect(this.handle, this.block + BLOCK.image, optionsAt,
                                              this.markerAt(0), capacity));
    view = this.view();
    const markers = [];
    for (let i = 0; i < count; ++i) markers.push(this.readMarker(view, this.markerAt(i)));
    if (options.camera !== undefined) {
      for (let i = 0; i < count; ++i) markers[i].pose = this.poseAt(this.markerAt(i), options.camera, options.side);
    }
    return markers;
  }

  readMarker(view, at) {
    const marker = { outer: points(readField(view, at, MARKER, 'outer')),
                     inner: points(readField(view, at, MARKER, 'inner')) };
    for (const [field, property] of MARKER_VALUES) marker[property] = readField(view, at, MARKER, field);
    return marker;
  }

  // What the last detect() did: { budgetSpent, candidates, found, work }.
  report() {
    this.alive();
    const at = this.block + BLOCK.report;
    this.check(this.module._ostrel_detector_report(this.handle, at));
    const view = this.view(), field = (name) => readField(view, at, REPORT, name);
    return { budgetSpent: field('budget_spent') === 1, candidates: field('candidates'),
             found: field('found'), work: field('work') };
  }

  // The pose of a marker (as detect() returns them), or null when none fits.
  estimatePose(marker, camera, side) {
    this.alive();
    if (marker === null || typeof marker !== 'object') throw new OstrelError(ERRORS.NULL, 'no marker');
    const outer = flatten(marker.outer, 'outer'), inner = flatten(marker.inner, 'inner');
    checkPoseArguments(camera, side);
    const at = this.markerAt(0); // slot 0 is free again once detect() has returned
    const view = this.view();
    writeField(view, at, MARKER, 'outer', outer);
    writeField(view, at, MARKER, 'inner', inner);
    for (const [field, property] of MARKER_VALUES) writeField(view, at, MARKER, field, marker[property] ?? 0);
    return this.poseAt(at, camera, side);
  }

  poseAt(markerAt, camera, side) {
    this.stageCamera(camera);
    return this.readPose(this.module._ostrel_estimate_pose(markerAt, this.block + BLOCK.camera, side,
                                                           this.block + BLOCK.pose));
  }

  stageCamera(camera) {
    const view = this.view(), cameraAt = this.block + BLOCK.camera;
    const values = { fx: camera.fx, fy: camera.fy ?? camera.fx, cx: camera.cx, cy: camera.cy,
                     distortion: camera.distortion ?? [] };
    for (const [name, value] of Object.entries(values)) writeField(view, cameraAt, CAMERA, name, value);
  }

  // The pose record after a pose call that returned `code`, or null.
  readPose(code) {
    if (this.check(code) !== 1) return null;
    const view = this.view(), poseAt = this.block + BLOCK.pose;
    const field = (name) => readField(view, poseAt, POSE, name);
    return { rotation: field('rotation'), translation: field('translation'),
             reprojectionError: field('reprojection_error') };
  }

  // The pose of a board (its layout: [{ id, x, y, side }], as board.json
  // lists them, or readBoardLayout's answer) from every marker whose id is
  // on it, or null when none fits. Markers whose corners disagree with the
  // rest are left out (ostrel_estimate_board_pose in detector.h says how).
  estimateBoardPose(markers, board, camera) {
    this.alive();
    if (!Array.isArray(markers)) throw argument('markers must be an array of markers (as detect() returns them)');
    const layout = board?.markers ?? board;
    if (!Array.isArray(layout) || layout.length === 0) {
      throw argument('the board is a non-empty array of { id, x, y, side } (board.json\'s markers)');
    }
    for (const m of layout) {
      if (m === null || typeof m !== 'object' || !Number.isInteger(m.id) ||
          !['x', 'y', 'side'].every((k) => typeof m[k] === 'number')) {
        throw argument("each of the board's markers is { id, x, y, side }: a whole id and three numbers");
      }
    }
    const records = markers.map((m) => {
      if (m === null || typeof m !== 'object') throw argument('a marker must be an object');
      return { outer: flatten(m.outer, 'outer'), inner: flatten(m.inner, 'inner'), marker: m };
    });
    checkCamera(camera);
    const m = this.module;
    const at = m._malloc(Math.max(1, MARKER.size * records.length + BOARD_MARKER.size * layout.length));
    if (!at) throw new OstrelError(ERRORS.NO_MEMORY, 'out of memory for the board');
    try {
      // Board records first: their doubles keep their 8-byte alignment.
      const boardAt = at, markersAt = at + BOARD_MARKER.size * layout.length;
      const view = this.view();
      layout.forEach((b, i) => {
        for (const name of ['id', 'x', 'y', 'side']) writeField(view, boardAt + BOARD_MARKER.size * i, BOARD_MARKER, name, b[name]);
      });
      records.forEach((r, i) => {
        const recordAt = markersAt + MARKER.size * i;
        writeField(view, recordAt, MARKER, 'outer', r.outer);
        writeField(view, recordAt, MARKER, 'inner', r.inner);
        // A marker without an id is none of the board's.
        for (const [field, property] of MARKER_VALUES) {
          writeField(view, recordAt, MARKER, field, r.marker[property] ?? (property === 'id' ? -1 : 0));
        }
      });
      this.stageCamera(camera);
      return this.readPose(m._ostrel_estimate_board_pose(markersAt, records.length, boardAt, layout.length,
                                                         this.block + BLOCK.camera, this.block + BLOCK.pose));
    } finally {
      m._free(at);
    }
  }

  // Bytes the detector holds in the module's memory.
  memory() {
    this.alive();
    return this.pixelBytes + BLOCK.markers + MARKER.size * this.maxMarkers +
        Number(this.module._ostrel_detector_memory(this.handle));
  }

  // Frees everything the detector holds; the object is unusable afterwards.
  dispose() {
    const m = this.module;
    if (this.handle) m._ostrel_detector_destroy(this.handle);
    if (this.pixels) m._free(this.pixels);
    if (this.block) m._free(this.block);
    this.handle = this.pixels = this.block = this.pixelBytes = 0;
  }
}
