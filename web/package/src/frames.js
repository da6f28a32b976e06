// Turns what a page or a Node program holds into the pixels of one frame:
// ImageData (RGBA), typed arrays with a size, stride and format, and
// anything a canvas can draw (video, canvas, image, bitmap, VideoFrame).
import { FORMATS } from './layout.js';

function formatOf(name) {
  const format = FORMATS[String(name || 'rgba').toLowerCase()];
  if (!format) {
    throw new TypeError(`unknown pixel format "${name}" (use ${Object.keys(FORMATS).join(', ')})`);
  }
  return format;
}

function asBytes(data) {
  if (data instanceof Uint8Array || data instanceof Uint8ClampedArray) {
    return new Uint8Array(data.buffer, data.byteOffset, data.byteLength);
  }
  if (ArrayBuffer.isView(data)) return new Uint8Array(data.buffer, data.byteOffset, data.byteLength);
  if (data instanceof ArrayBuffer) return new Uint8Array(data);
  throw new TypeError('frame data must be a typed array or an ArrayBuffer');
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

// One canvas per reader, reused frame after frame, that turns drawable
// sources into RGBA pixels.
export class FrameReader {
  constructor() {
    this.canvas = null;
    this.context = null;
  }

  draw(source, width, height) {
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
  }

  // { bytes, width, height, stride, format } for any accepted frame.
  read(frame) {
    if (!frame) throw new TypeError('no frame');
    const size = drawableSize(frame);
    if (size) {
      if (!size.width || !size.height) throw new RangeError('the source has no picture yet');
      frame = this.draw(frame, size.width, size.height);
    }
    const data = frame.data ?? frame.pixels;
    if (data === undefined) {
      throw new TypeError('a frame is ImageData, { data, width, height[, stride, format] } or a video, canvas or image');
    }
    const format = formatOf(frame.format);
    const width = frame.width | 0, height = frame.height | 0;
    const stride = frame.stride === undefined ? width * format.bytes : frame.stride | 0;
    const bytes = asBytes(data);
    if (width < 1 || height < 1) throw new RangeError('frame width and height must be at least 1');
    if (stride < width * format.bytes) throw new RangeError('stride is less than a row of pixels');
    if (bytes.length < stride * (height - 1) + width * format.bytes) {
      throw new RangeError('frame data is shorter than its rows');
    }
    return { bytes, width, height, stride, format };
  }
}
