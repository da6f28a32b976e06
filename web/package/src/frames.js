// Turns what a page or a Node program holds into the pixels of one frame:
// ImageData (RGBA), typed arrays with a size, stride and format, and
// anything a canvas can draw (video, canvas, image, bitmap, VideoFrame).
// A frame the library could not take is refused here with the code the
// library gives for the same fault.
import { OstrelError } from './errors.js';
import { ERRORS, FORMATS } from './layout.js';

// The library's frame sizes: 1 to 65535 pixels each way.
const MAX_SIDE = 65535;

function formatOf(name = 'rgba') {
  const key = typeof name === 'string' ? name.toLowerCase() : '';
  if (!Object.hasOwn(FORMATS, key)) {
    throw new OstrelError(ERRORS.FORMAT,
        `unknown pixel format "${name}" (use ${Object.keys(FORMATS).join(', ')})`);
  }
  return FORMATS[key];
}

function asBytes(data) {
  if (ArrayBuffer.isView(data)) return new Uint8Array(data.buffer, data.byteOffset, data.byteLength);
  if (data instanceof ArrayBuffer) return new Uint8Array(data);
  throw new OstrelError(ERRORS.ARGUMENT, 'frame data must be a typed array or an ArrayBuffer');
}

// A drawable source's size, or null when it is not one.
function drawableSize(source) {
  if (typeof source !== 'object' || source === null) return null;
  if ('videoWidth' in source) return { width: source.videoWidth, height: source.videoHeight };
  if ('displayWidth' in source && 'codedWidth' in source) {
    return { width: source.displayWidth, height: source.displayHeight }; // VideoFrame
  }
  if ('naturalWidth' in source) return { width: source.naturalWidth, height: source.naturalHeight };
  const drawable = (typeof HTMLCanvasElement !== 'undefined' && source instanceof HTMLCanvasElement) ||
      (typeof OffscreenCanvas !== 'undefined' && source instanceof OffscreenCanvas) ||
      (typeof ImageBitmap !== 'undefined' && source instanceof ImageBitmap);
  return drawable ? { width: source.width, height: source.height } : null;
}

const isSide = (n) => Number.isInteger(n) && n >= 1 && n <= MAX_SIDE;

// One canvas per reader, reused frame after frame, that turns drawable
// sources into RGBA pixels.
export class FrameReader {
  constructor() {
    this.canvas = null;
    this.context = null;
  }

  draw(source, width, height) {
    try {
      if (!this.canvas) {
        this.canvas = typeof OffscreenCanvas !== 'undefined' ? new OffscreenCanvas(width, height)
                                                           : document.createElement('canvas');
      }
      if (this.canvas.width !== width || this.canvas.height !== height || !this.context) {
        this.canvas.width = width;
        this.canvas.height = height;
        this.context = this.canvas.getContext('2d', { willReadFrequently: true });
      }
      this.context.drawImage(source, 0, 0, width, height);
      return this.context.getImageData(0, 0, width, height);
    } catch (error) {
      // A broken picture, or one of another origin that the page may not read.
      throw new OstrelError(ERRORS.ARGUMENT, `the source cannot be read: ${error.message}`, { cause: error });
    }
  }

  // { bytes, width, height, stride, format } for any accepted frame.
  read(frame) {
    if (frame === null || frame === undefined) throw new OstrelError(ERRORS.NULL, 'no frame');
    const size = drawableSize(frame);
    if (size) {
      if (!isSide(size.width) || !isSide(size.height)) {
        throw new OstrelError(ERRORS.SIZE, `the source has no picture of a usable size (${size.width}×${size.height})`);
      }
      frame = this.draw(frame, size.width, size.height);
    }
    const data = typeof frame === 'object' ? frame.data ?? frame.pixels : undefined;
    if (data === undefined) {
      throw new OstrelError(ERRORS.ARGUMENT,
          'a frame is ImageData, { data, width, height[, stride, format] } or a video, canvas or image');
    }
    const format = formatOf(frame.format);
    const { width, height } = frame;
    if (!isSide(width) || !isSide(height)) {
      throw new OstrelError(ERRORS.SIZE, `frame width and height must be whole numbers from 1 to ${MAX_SIDE}`);
    }
    const row = width * format.bytes;
    const stride = frame.stride === undefined ? row : frame.stride;
    if (!Number.isInteger(stride) || stride < row || stride > 0x7fffffff) {
      throw new OstrelError(ERRORS.STRIDE, `stride must be a whole number of bytes, at least a row's ${row}`);
    }
    const bytes = asBytes(data);
    if (bytes.length < stride * (height - 1) + row) {
      throw new OstrelError(ERRORS.ARGUMENT, 'frame data is shorter than its rows');
    }
    return { bytes, width, height, stride, format };
  }
}
