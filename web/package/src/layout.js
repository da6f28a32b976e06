// The C records of include/ostrel/detector.h as the module's 32-bit memory
// lays them out, described once: each record lists its fields in the order
// of their C declaration, and the offsets and sizes follow from C's
// alignment rules. The module's build turns this file into compile-time
// checks against the header (web/module/layout_check.mjs), so a field added
// on one side and not the other stops the build. Adding a field is one line
// here, in its place in the C declaration.

// C scalar types: bytes (which are also their alignment in WebAssembly's
// 32-bit memory), and the C type the build's check compares with.
export const TYPES = Object.freeze({
  i32: { bytes: 4, c: 'int32_t' },
  i64: { bytes: 8, c: 'int64_t' },
  f32: { bytes: 4, c: 'float' },
  f64: { bytes: 8, c: 'double' },
  ptr: { bytes: 4, c: 'const uint8_t *' },
});

const alignUp = (at, align) => Math.ceil(at / align) * align;

// { name, size, align, fields: [{ name, type, count, offset }], at: { field: offset } }
function record(name, declaration) {
  let end = 0, align = 1;
  const fields = [], at = {};
  for (const [field, type, count = 1] of declaration) {
    const { bytes } = TYPES[type];
    const offset = alignUp(end, bytes);
    fields.push(Object.freeze({ name: field, type, count, offset }));
    at[field] = offset;
    end = offset + bytes * count;
    align = Math.max(align, bytes);
  }
  return Object.freeze({ name, size: alignUp(end, align), align, fields: Object.freeze(fields),
                         at: Object.freeze(at) });
}

export const IMAGE = record('ostrel_image', [
  ['pixels', 'ptr'], ['width', 'i32'], ['height', 'i32'], ['stride', 'i32'], ['format', 'i32'],
]);
export const OPTIONS = record('ostrel_options', [['min_score', 'f32'], ['work_budget', 'i64']]);
export const MARKER = record('ostrel_marker', [
  ['outer', 'f32', 8], ['inner', 'f32', 8], ['score', 'f32'], ['id', 'i32'],
]);

// The number of marker ids (OSTREL_MARKER_IDS): a marker's id is 0 (the
// plain marker) to MARKER_IDS - 1, or -1 when its cells cannot be read.
export const MARKER_IDS = 256;
export const REPORT = record('ostrel_detect_report', [
  ['budget_spent', 'i32'], ['candidates', 'i32'], ['found', 'i32'], ['work', 'i64'],
]);
export const CAMERA = record('ostrel_camera', [
  ['fx', 'f64'], ['fy', 'f64'], ['cx', 'f64'], ['cy', 'f64'], ['distortion', 'f64', 5],
]);
export const POSE = record('ostrel_pose', [
  ['rotation', 'f64', 9], ['translation', 'f64', 3], ['reprojection_error', 'f64'],
]);

export const BOARD_MARKER = record('ostrel_board_marker', [
  ['id', 'i32'], ['x', 'f64'], ['y', 'f64'], ['side', 'f64'],
]);

export const RECORDS = Object.freeze([IMAGE, OPTIONS, MARKER, REPORT, CAMERA, POSE, BOARD_MARKER]);

// Pixel formats of ostrel_image: the header's constant and bytes per pixel.
export const FORMATS = Object.freeze({
  rgb: Object.freeze({ code: 0, bytes: 3, c: 'OSTREL_RGB8' }),
  bgr: Object.freeze({ code: 1, bytes: 3, c: 'OSTREL_BGR8' }),
  rgba: Object.freeze({ code: 2, bytes: 4, c: 'OSTREL_RGBA8' }),
  bgra: Object.freeze({ code: 3, bytes: 4, c: 'OSTREL_BGRA8' }),
  gray: Object.freeze({ code: 4, bytes: 1, c: 'OSTREL_GRAY8' }),
});

// The header's OSTREL_ERROR_ codes, by the name after OSTREL_ERROR_.
export const ERRORS = Object.freeze({
  NULL: -1,
  FORMAT: -2,
  SIZE: -3,
  STRIDE: -4,
  NO_MEMORY: -5,
  ARGUMENT: -6,
  CAMERA: -7,
});

// Reads and writes one field of a record at `base` in a DataView of the
// module's memory; an array field as a plain array of numbers.
const ACCESS = {
  i32: ['getInt32', 'setInt32'], i64: ['getBigInt64', 'setBigInt64'], f32: ['getFloat32', 'setFloat32'],
  f64: ['getFloat64', 'setFloat64'], ptr: ['getUint32', 'setUint32'],
};

function fieldOf(recordOf, name) {
  return recordOf.fields.find((f) => f.name === name);
}

export function readField(view, base, recordOf, name) {
  const field = fieldOf(recordOf, name);
  const [get] = ACCESS[field.type], bytes = TYPES[field.type].bytes;
  const one = (i) => {
    const value = view[get](base + field.offset + bytes * i, true);
    return typeof value === 'bigint' ? Number(value) : value;
  };
  return field.count === 1 ? one(0) : Array.from({ length: field.count }, (_, i) => one(i));
}

export function writeField(view, base, recordOf, name, value) {
  const field = fieldOf(recordOf, name);
  const [, set] = ACCESS[field.type], bytes = TYPES[field.type].bytes;
  const values = field.count === 1 ? [value] : value;
  for (let i = 0; i < field.count; ++i) {
    const v = values[i] ?? 0;
    view[set](base + field.offset + bytes * i, field.type === 'i64' ? BigInt(v) : v, true);
  }
}
