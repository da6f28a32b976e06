// Loads the WebAssembly module once per page or process. Browsers and
// workers fetch ostrel.wasm from beside the module script; Node reads the
// bytes from the package's own folder and hands them over, because the
// generated loader can neither fetch a file path nor use Node's modules from
// an ES module.
import createOstrelModule from '../dist/ostrel.mjs';

const wasmUrl = new URL('../dist/ostrel.wasm', import.meta.url);

function runsInNode() {
  return typeof process === 'object' && typeof process.versions === 'object' &&
      typeof process.versions.node === 'string' && typeof window === 'undefined';
}

async function moduleSettings(overrides) {
  if (overrides.wasmBinary) return overrides;
  if (runsInNode()) {
    const { readFile } = await import('node:fs/promises');
    return { ...overrides, wasmBinary: await readFile(wasmUrl) };
  }
  const base = overrides.wasmUrl ? new URL(overrides.wasmUrl, location.href) : wasmUrl;
  return { ...overrides, locateFile: (name) => (name.endsWith('.wasm') ? base.href : name) };
}

let shared = null;

// The module with the given settings, or the shared one when none are given.
export function loadModule(overrides = {}) {
  const fresh = Object.keys(overrides).length > 0;
  if (!fresh && shared) return shared;
  const loading = moduleSettings(overrides).then((settings) => createOstrelModule(settings));
  if (!fresh) {
    shared = loading;
    loading.catch(() => { shared = null; });
  }
  return loading;
}
