// The two files the command-line tools write, read into the records the
// detector takes: a board's layout (board.json, from ostrel-marker --board)
// for estimateBoardPose, and the camera file (ostrel-calibrate --json) for
// the camera of detect() and the poses. Each takes the file's JSON text or
// the object JSON.parse made of it; anything else is an OstrelError with
// ERRORS.ARGUMENT that says what is missing.
import { OstrelError } from './errors.js';
import { ERRORS, MARKER_IDS } from './layout.js';

const problem = (message) => new OstrelError(ERRORS.ARGUMENT, message);

function parsed(file, what, writer) {
  if (typeof file === 'string') {
    try {
      file = JSON.parse(file);
    } catch (cause) {
      throw new OstrelError(ERRORS.ARGUMENT, `not a ${what}: no JSON (${writer} writes one)`, { cause });
    }
  }
  if (file === null || typeof file !== 'object' || Array.isArray(file)) {
    throw problem(`not a ${what}: no JSON object (${writer} writes one)`);
  }
  return file;
}

const finite = (v) => typeof v === 'number' && Number.isFinite(v);

// { unit, width, height, markers: [{ id, x, y, side }] }: the centre of each
// marker's outer square and its side, x right and y down from the page's
// top left corner, in `unit` (mm, or px for a picture).
export function readBoardLayout(file) {
  const doc = parsed(file, 'board layout', 'ostrel-marker --board');
  if (!Array.isArray(doc.markers) || doc.markers.length === 0) throw problem('not a board layout: no "markers" list');
  const seen = new Set();
  const markers = doc.markers.map((m, i) => {
    const which = `marker ${i + 1} of the layout`;
    if (m === null || typeof m !== 'object' || !['id', 'x', 'y', 'side'].every((k) => finite(m[k]))) {
      throw problem(`${which} needs the numbers id, x, y and side`);
    }
    if (!Number.isInteger(m.id) || m.id < 0 || m.id >= MARKER_IDS) throw problem(`${which}: its id must be a whole number from 0 to ${MARKER_IDS - 1}`);
    if (seen.has(m.id)) throw problem(`${which}: id ${m.id} is on the board twice (each id once)`);
    if (!(m.side > 0)) throw problem(`${which}: its side must be above 0`);
    seen.add(m.id);
    return { id: m.id, x: m.x, y: m.y, side: m.side };
  });
  const layout = { unit: typeof doc.unit === 'string' ? doc.unit : '', markers };
  if (finite(doc.width) && finite(doc.height)) Object.assign(layout, { width: doc.width, height: doc.height });
  return layout;
}

// { fx, fy, cx, cy, distortion: [k1, k2, p1, p2, k3], width, height }: the
// camera for frames of width x height (both undefined when the file does
// not say).
export function readCameraFile(file) {
  const doc = parsed(file, 'camera file', 'ostrel-calibrate --json');
  if (!['fx', 'fy', 'cx', 'cy'].every((k) => finite(doc[k]))) throw problem('not a camera file: it needs the numbers fx, fy, cx and cy');
  if (!(doc.fx > 0 && doc.fy > 0)) throw problem("the camera's focal lengths fx and fy must be above 0");
  const k = doc.distortion ?? [];
  if (!Array.isArray(k) || k.length > 5 || !k.every(finite)) {
    throw problem("the camera's distortion is a list of up to five numbers: k1, k2, p1, p2, k3");
  }
  const camera = { fx: doc.fx, fy: doc.fy, cx: doc.cx, cy: doc.cy, distortion: [...k, 0, 0, 0, 0, 0].slice(0, 5) };
  if (Number.isInteger(doc.width) && Number.isInteger(doc.height) && doc.width > 0 && doc.height > 0) {
    Object.assign(camera, { width: doc.width, height: doc.height });
  }
  return camera;
}
