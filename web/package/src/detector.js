// The detector object over the module's C functions. Each Detector owns one
// ostrel_detector, a block for the records the calls exchange and a pixel
// buffer in the module's memory that grows with the largest frame; once warm
// a frame costs one copy of its pixels and no allocation.
import { CAMERA, FORMATS, IMAGE, MARKER, OPTIONS, POSE, REPORT } from './layout.js';
import { FrameReader } from './frames.js';

export class OstrelError extends Error {
  constructor(code, message) {
    super(message);
    this.name = 'OstrelError';
    this.code = code;
  }
}

// Where each record lies in the detector's block (8-byte aligned where the
// record holds doubles or a 64-bit integer).
const AT = { options: 0, report: 16, camera: 40, pose: 112, image: 216, outX: 236, outY: 268, markers: 300 };

function points(view, at) {
  const corners = [];
  for (let i = 0; i < 4; ++i) {
    corners.push({ x: view.getFloat32(at + 8 * i, true), y: view.getFloat32(at + 8 * i + 4, true) });
  }
  return corners;
}

export class Detector {
  // Use createDetector(); `module` is a loaded Ostrel module.
  constructor(module, { maxMarkers = 16 } = {}) {
    this.module = module;
    this.maxMarkers = maxMarkers;
    this.features = {
      detector: typeof module._ostrel_detector_create === 'function',
      detect: typeof module._ostrel_detect === 'function',
      pose: typeof module._ostrel_estimate_pose === 'function',
    };
    this.reader = new FrameReader();
    this.block = module._malloc(AT.markers + MARKER.size * maxMarkers);
    this.pixels = 0;
    this.pixelBytes = 0;
    this.handle = this.features.detector ? module._ostrel_detector_create() : 0;
    this.initialisedSize = null; // the three functions' frame size, without a detector object
    if (!this.block || (this.features.detector && !this.handle)) {
      this.dispose();
      throw new OstrelError(-5, 'out of memory while creating the detector');
    }
  }

  view() {
    return new DataView(this.module.HEAPU8.buffer);
  }

  check(code) {
    if (code >= 0) return code;
    const text = this.features.detector ? this.module.UTF8ToString(this.module._ostrel_error_string(code))
                                        : `error ${code}`;
    throw new OstrelError(code, text);
  }

  alive() {
    if (!this.block) throw new Error('the detector has been disposed of');
  }

  // Copies the frame into the module's memory and fills the image record.
  stage(frame) {
    const { bytes, width, height, stride, format } = this.reader.read(frame);
    const used = stride * (height - 1) + width * format.bytes;
    if (used > this.pixelBytes) {
      if (this.pixels) this.module._free(this.pixels);
      this.pixels = this.module._malloc(used);
      this.pixelBytes = this.pixels ? used : 0;
      if (!this.pixels) throw new OstrelError(-5, 'out of memory for the frame');
    }
    this.module.HEAPU8.set(bytes.subarray(0, used), this.pixels);
    const view = this.view(), at = this.block + AT.image;
    view.setUint32(at + IMAGE.pixels, this.pixels, true);
    view.setInt32(at + IMAGE.width, width, true);
    view.setInt32(at + IMAGE.height, height, true);
    view.setInt32(at + IMAGE.stride, stride, true);
    view.setInt32(at + IMAGE.format, format.code, true);
    return { width, height, stride, format };
  }

  // findPattern's answer: { outer, inner } (four { x, y } each, whole
  // pixels, corner 0 beside the dot, counter-clockwise), or null.
  findPattern(frame) {
    this.alive();
    const staged = this.stage(frame);
    const m = this.module, outX = this.block + AT.outX, outY = this.block + AT.outY;
    let found;
    if (this.features.detector) {
      found = this.check(m._ostrel_find_pattern(this.handle, this.block + AT.image, outX, outY));
    } else {
      found = this.findWithThreeFunctions(staged, outX, outY);
    }
    if (found !== 1) return null;
    const view = this.view(), corner = (i) => ({ x: view.getInt32(outX + 4 * i, true), y: view.getInt32(outY + 4 * i, true) });
    return { outer: [0, 1, 2, 3].map(corner), inner: [4, 5, 6, 7].map(corner) };
  }

  // Libraries without the detector object take packed RGB frames of one
  // size through initOstrel and findPattern.
  findWithThreeFunctions({ width, height, stride, format }, outX, outY) {
    const heap = this.module.HEAPU8, n = format.bytes;
    const source = heap.slice(this.pixels, this.pixels + stride * (height - 1) + width * n);
    const swap = format === FORMATS.bgr || format === FORMATS.bgra;
    const rgb = new Uint8Array(width * height * 3);
    for (let y = 0; y < height; ++y) {
      for (let x = 0; x < width; ++x) {
        const from = y * stride + x * n, to = (y * width + x) * 3;
        if (n === 1) {
          rgb[to] = rgb[to + 1] = rgb[to + 2] = source[from];
        } else {
          rgb[to] = source[from + (swap ? 2 : 0)];
          rgb[to + 1] = source[from + 1];
          rgb[to + 2] = source[from + (swap ? 0 : 2)];
        }
      }
    }
    this.stage({ data: rgb, width, height, format: 'rgb' });
    const key = `${width}x${height}`;
    if (this.initialisedSize !== key) {
      this.module._initOstrel(width, height);
      this.initialisedSize = key;
    }
    return this.module._findPattern(outX, outY, this.pixels, width, height);
  }

  // Every printed marker in the frame, best first: { outer, inner, score }
  // with sub-pixel corners, and `pose` when options give a camera and the
  // printed side. Options: minScore, workBudget, maxMarkers, camera
  // ({ fx, fy, cx, cy, distortion }), side.
  detect(frame, options = {}) {
    this.alive();
    if (!this.features.detect) throw new OstrelError(-6, 'this build of the library has no ostrel_detect');
    this.stage(frame);
    const m = this.module, optionsAt = this.block + AT.options;
    m._ostrel_options_init(optionsAt);
    let view = this.view();
    if (options.minScore !== undefined) view.setFloat32(optionsAt + OPTIONS.minScore, options.minScore, true);
    if (options.workBudget !== undefined) view.setBigInt64(optionsAt + OPTIONS.workBudget, BigInt(options.workBudget), true);
    const capacity = Math.min(options.maxMarkers ?? this.maxMarkers, this.maxMarkers);
    const count = this.check(m._ostrel_detect(this.handle, this.block + AT.image, optionsAt, this.block + AT.markers, capacity));
    view = this.view();
    const markers = [];
    for (let i = 0; i < count; ++i) {
      const at = this.block + AT.markers + MARKER.size * i;
      markers.push({ outer: points(view, at + MARKER.outer), inner: points(view, at + MARKER.inner),
                     score: view.getFloat32(at + MARKER.score, true) });
    }
    if (options.camera && options.side) {
      for (let i = 0; i < markers.length; ++i) {
        markers[i].pose = this.poseAt(this.block + AT.markers + MARKER.size * i, options.camera, options.side);
      }
    }
    return markers;
  }

  // What the last detect() did: { budgetSpent, candidates, found, work }.
  report() {
    this.alive();
    if (!this.features.detect) return null;
    const at = this.block + AT.report;
    this.check(this.module._ostrel_detector_report(this.handle, at));
    const view = this.view();
    return { budgetSpent: view.getInt32(at + REPORT.budgetSpent, true) === 1,
             candidates: view.getInt32(at + REPORT.candidates, true),
             found: view.getInt32(at + REPORT.found, true),
             work: Number(view.getBigInt64(at + REPORT.work, true)) };
  }

  // The pose of a marker that detect() returned, or null when none fits.
  estimatePose(marker, camera, side) {
    this.alive();
    const at = this.block + AT.markers; // slot 0 is free again once detect() has returned
    const view = this.view();
    marker.outer.forEach((p, i) => { view.setFloat32(at + MARKER.outer + 8 * i, p.x, true); view.setFloat32(at + MARKER.outer + 8 * i + 4, p.y, true); });
    marker.inner.forEach((p, i) => { view.setFloat32(at + MARKER.inner + 8 * i, p.x, true); view.setFloat32(at + MARKER.inner + 8 * i + 4, p.y, true); });
    view.setFloat32(at + MARKER.score, marker.score ?? 1, true);
    return this.poseAt(at, camera, side);
  }

  poseAt(markerAt, camera, side) {
    if (!this.features.pose) throw new OstrelError(-6, 'this build of the library has no ostrel_estimate_pose');
    const cameraAt = this.block + AT.camera, poseAt = this.block + AT.pose;
    let view = this.view();
    view.setFloat64(cameraAt + CAMERA.fx, camera.fx, true);
    view.setFloat64(cameraAt + CAMERA.fy, camera.fy ?? camera.fx, true);
    view.setFloat64(cameraAt + CAMERA.cx, camera.cx, true);
    view.setFloat64(cameraAt + CAMERA.cy, camera.cy, true);
    for (let i = 0; i < 5; ++i) view.setFloat64(cameraAt + CAMERA.distortion + 8 * i, camera.distortion?.[i] ?? 0, true);
    const found = this.check(this.module._ostrel_estimate_pose(markerAt, cameraAt, side, poseAt));
    if (found !== 1) return null;
    view = this.view();
    const doubles = (from, n) => Array.from({ length: n }, (_, i) => view.getFloat64(poseAt + from + 8 * i, true));
    return { rotation: doubles(POSE.rotation, 9), translation: doubles(POSE.translation, 3),
             reprojectionError: view.getFloat64(poseAt + POSE.reprojectionError, true) };
  }

  // Bytes the detector holds in the module's memory.
  memory() {
    this.alive();
    const own = this.pixelBytes + AT.markers + MARKER.size * this.maxMarkers;
    return own + (this.features.detector ? Number(this.module._ostrel_detector_memory(this.handle)) : 0);
  }

  // Frees everything the detector holds; the object is unusable afterwards.
  dispose() {
    const m = this.module;
    if (this.handle) m._ostrel_detector_destroy(this.handle);
    if (!this.features.detector && this.initialisedSize) m._finishOstrel();
    if (this.pixels) m._free(this.pixels);
    if (this.block) m._free(this.block);
    this.handle = this.pixels = this.block = this.pixelBytes = 0;
    this.initialisedSize = null;
  }
}
