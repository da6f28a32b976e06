// Types of the ostrel package.

export type PixelFormat = 'rgb' | 'bgr' | 'rgba' | 'bgra' | 'gray';

/** The pixel formats: the library's code, bytes per pixel and the header's constant. */
export declare const FORMATS: Readonly<Record<PixelFormat, { code: number; bytes: number; c: string }>>;

/** Pixels in memory: rows `stride` bytes apart (default width x bytes per pixel), RGBA by default. */
export interface PixelFrame {
  data: ArrayBufferView | ArrayBuffer;
  width: number;
  height: number;
  stride?: number;
  format?: PixelFormat;
}

/** ImageData, pixels in memory, or anything a canvas can draw. */
export type Frame =
  | ImageDataLike
  | PixelFrame
  | DrawableSource;

export interface ImageDataLike {
  data: Uint8ClampedArray;
  width: number;
  height: number;
}

/**
 * Browser sources, read through a canvas of the detector's own: a <video>
 * (HTMLVideoElement), an <img>, a canvas or OffscreenCanvas, an ImageBitmap
 * or a VideoFrame. Described by shape, so the declarations need no DOM library.
 */
export type DrawableSource =
  | { videoWidth: number; videoHeight: number }
  | { naturalWidth: number; naturalHeight: number }
  | { displayWidth: number; displayHeight: number; codedWidth: number }
  | { width: number; height: number; getContext(kind: string, ...options: any[]): unknown }
  | { width: number; height: number; close(): void };

export interface Point {
  x: number;
  y: number;
}

/** findPattern's answer: whole-pixel corners, corner 0 beside the dot, counter-clockwise. */
export interface Pattern {
  outer: [Point, Point, Point, Point];
  inner: [Point, Point, Point, Point];
}

export interface Camera {
  fx: number;
  /** fx when left out. */
  fy?: number;
  cx: number;
  cy: number;
  /** k1, k2, p1, p2, k3; zeros when left out. */
  distortion?: number[];
}

export interface Pose {
  /** Row-major 3 x 3; camera x right, y down, z forward. */
  rotation: number[];
  /** In the unit of `side`. */
  translation: [number, number, number];
  /** Root mean square over the eight corners, in pixels. */
  reprojectionError: number;
}

export interface Marker {
  outer: [Point, Point, Point, Point];
  inner: [Point, Point, Point, Point];
  /** 0..1: how well the frame matches the printed marker here. */
  score: number;
  /** The id printed in the marker's inner square: 0 (the plain marker) to
   * MARKER_IDS - 1, or -1 when the marker is too small or blurred for its
   * cells to be read. */
  id: number;
  /** Present when detect() was given a camera and the printed side (null: no pose fits). */
  pose?: Pose | null;
}

/** Options of detect(); anything else is refused (OstrelError, ERRORS.ARGUMENT). */
export interface SearchOptions {
  /** 0..1, default 0.5: markers scoring below are not reported. */
  minScore?: number;
  /** Work units, -2^63 to 2^63 - 1: n > 0 at most n, 0 no limit, -n n units per pixel of the
   * frame; default -10 (ten units per pixel). */
  workBudget?: number | bigint;
  /** The most markers returned, 0 or more; at most the detector's own (the default). */
  maxMarkers?: number;
}

/** With a camera and the ring's printed outer side (above 0, in the unit the pose's translation
 * should use) each marker gets its pose; one without the other is refused. */
export type DetectOptions = SearchOptions &
  ({ camera: Camera; side: number } | { camera?: undefined; side?: undefined });

export interface DetectReport {
  budgetSpent: boolean;
  candidates: number;
  found: number;
  work: number;
}

/** The library's OSTREL_ERROR_ codes, by the name after OSTREL_ERROR_. */
export declare const ERRORS: Readonly<
  Record<'NULL' | 'FORMAT' | 'SIZE' | 'STRIDE' | 'NO_MEMORY' | 'ARGUMENT' | 'CAMERA', number>
>;

/** The most markers a detector keeps (createDetector's maxMarkers). */
export declare const MAX_MARKERS: number;

/** Every fault the package reports, a bad frame or option included. */
export declare class OstrelError extends Error {
  constructor(code: number, message: string, options?: { cause?: unknown });
  /** The library's negative OSTREL_ERROR_ code (one of ERRORS). */
  code: number;
}

export declare class Detector {
  readonly maxMarkers: number;
  findPattern(frame: Frame): Pattern | null;
  detect(frame: Frame, options?: DetectOptions): Marker[];
  report(): DetectReport;
  estimatePose(marker: Marker, camera: Camera, side: number): Pose | null;
  /** The pose of a board (its layout's markers, or readBoardLayout's answer) from every marker
   * whose id is on it; markers whose corners disagree with the rest are left out. Translation in
   * the board's unit, to its point (0, 0); null when none fits. */
  estimateBoardPose(markers: Marker[], board: BoardLayout | BoardMarker[], camera: Camera): Pose | null;
  memory(): number;
  dispose(): void;
}

export interface ModuleSettings {
  /** Where a browser finds ostrel.wasm (default: beside the package's module). */
  wasmUrl?: string | URL;
  /** The module's bytes, when the caller has them. */
  wasmBinary?: ArrayBuffer | Uint8Array;
}

export declare function createDetector(options?: {
  /** 1 to MAX_MARKERS, default 16: marker records the detector keeps. */
  maxMarkers?: number;
  module?: ModuleSettings;
}): Promise<Detector>;

/** The Emscripten module: the C functions as _name, _malloc, _free, ccall, cwrap, HEAPU8. */
export interface OstrelModule {
  HEAPU8: Uint8Array;
  _malloc(bytes: number): number;
  _free(pointer: number): void;
  ccall(name: string, returnType: string | null, argTypes: string[], args: unknown[]): any;
  cwrap(name: string, returnType: string | null, argTypes: string[]): (...args: any[]) => any;
  UTF8ToString(pointer: number): string;
  [name: `_${string}`]: any;
}

export declare function loadOstrel(settings?: ModuleSettings): Promise<OstrelModule>;

/** One marker of a board: its id, the centre of its outer square and its side, in the board's
 * plane (x right, y down as printed, from the page's top left corner). */
export interface BoardMarker {
  id: number;
  x: number;
  y: number;
  side: number;
}

/** A board's layout, as ostrel-marker --board writes it (board.json). */
export interface BoardLayout {
  /** "mm", or "px" for a picture. */
  unit: string;
  width?: number;
  height?: number;
  markers: BoardMarker[];
}

/** The camera file that ostrel-calibrate --json writes: a Camera for frames of width x height. */
export interface CameraFile extends Camera {
  fy: number;
  distortion: number[];
  width?: number;
  height?: number;
}

/** board.json's text, or the object JSON.parse made of it; throws OstrelError (ERRORS.ARGUMENT). */
export declare function readBoardLayout(file: string | object): BoardLayout;

/** The camera file's text, or the object JSON.parse made of it; throws OstrelError (ERRORS.ARGUMENT). */
export declare function readCameraFile(file: string | object): CameraFile;
