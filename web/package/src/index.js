// ostrel: finds the printed square marker in camera frames, in browsers,
// workers and Node, through the library's WebAssembly build.
//
//   import { createDetector } from 'ostrel';
//   const detector = await createDetector();
//   const markers = detector.detect(imageData, { camera, side: 0.1 });
//   const board = detector.estimateBoardPose(markers, readBoardLayout(boardJson), camera);
//   detector.dispose();
import { Detector, MAX_MARKERS } from './detector.js';
import { OstrelError } from './errors.js';
import { ERRORS } from './layout.js';
import { loadModule } from './load_module.js';

export { Detector, MAX_MARKERS, OstrelError };
export { ERRORS, FORMATS, MARKER_IDS } from './layout.js';
export { readBoardLayout, readCameraFile } from './files.js';

// A detector on the shared module (loaded on first use). `module` settings
// load a module of its own instead: { wasmUrl } for a browser that serves
// ostrel.wasm elsewhere, { wasmBinary } for bytes at hand.
export async function createDetector(options = {}) {
  if (options === null || typeof options !== 'object') {
    throw new OstrelError(ERRORS.ARGUMENT, 'createDetector takes { maxMarkers, module }');
  }
  for (const key of Object.keys(options)) {
    if (key !== 'maxMarkers' && key !== 'module') {
      throw new OstrelError(ERRORS.ARGUMENT, `unknown option "${key}" (options: maxMarkers, module)`);
    }
  }
  const { maxMarkers, module = {} } = options;
  return new Detector(await loadModule(module), { maxMarkers });
}

// The loaded module itself, for calling the C functions directly with
// ccall/cwrap, _malloc and _free.
export function loadOstrel(settings = {}) {
  return loadModule(settings);
}
