// Byte offsets of the C records in the module's 32-bit memory, as the
// module's build checks them (web/module/layout.cpp).
export const IMAGE = { size: 20, pixels: 0, width: 4, height: 8, stride: 12, format: 16 };
export const OPTIONS = { size: 16, minScore: 0, workBudget: 8 };
export const MARKER = { size: 68, outer: 0, inner: 32, score: 64 };
export const REPORT = { size: 24, budgetSpent: 0, candidates: 4, found: 8, work: 16 };
export const CAMERA = { size: 72, fx: 0, fy: 8, cx: 16, cy: 24, distortion: 32 };
export const POSE = { size: 104, rotation: 0, translation: 72, reprojectionError: 96 };

// Pixel formats of ostrel_image and their bytes per pixel.
export const FORMATS = {
  rgb: { code: 0, bytes: 3 },
  bgr: { code: 1, bytes: 3 },
  rgba: { code: 2, bytes: 4 },
  bgra: { code: 3, bytes: 4 },
  gray: { code: 4, bytes: 1 },
};
