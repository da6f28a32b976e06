// Times the package's detector per frame on the benchmark frames that
// ostrel_frame_timer writes (binary PPM), in the browser (bench.html) and
// under Node (web/bench/node_bench.mjs), with lines in the timer's format:
// "time <call> <size> <median ms> <mean ms>". Each call includes handing the
// RGBA pixels (a page's ImageData) to the module.

export function parsePpm(buffer) {
  const bytes = new Uint8Array(buffer);
  const head = new TextDecoder('latin1').decode(bytes.subarray(0, 64));
  const match = head.match(/^P6\s+(\d+)\s+(\d+)\s+255\s/);
  if (!match) throw new Error('not an 8-bit binary PPM');
  const width = Number(match[1]), height = Number(match[2]);
  const rgb = bytes.subarray(match[0].length), data = new Uint8ClampedArray(width * height * 4);
  for (let i = 0, j = 0; j < data.length; i += 3, j += 4) {
    data[j] = rgb[i]; data[j + 1] = rgb[i + 1]; data[j + 2] = rgb[i + 2]; data[j + 3] = 255;
  }
  return { data, width, height }; // shaped like ImageData
}

export function timeFrames(detector, frames, repeats = 20, batch = 5) {
  const times = new Map(); // "call size" -> milliseconds
  const calls = [['find_pattern_rgba', (image) => detector.findPattern(image)],
                 ['detect_rgba', (image) => detector.detect(image)]];
  // Half a second of every call first: the engine compiles the module's hot
  // functions again, optimised, only once they have run for a while.
  for (const [, run] of calls) {
    for (const start = performance.now(); performance.now() - start < 500;) run(frames[0]);
  }
  for (const image of frames) {
    const size = `${image.width}x${image.height}`;
    for (const [call, run] of calls) {
      for (let i = 0; i < 3; ++i) run(image);
      const key = `${call} ${size}`;
      if (!times.has(key)) times.set(key, []);
      // Each sample times a batch of calls: a page's clock may tick only
      // every 0.1 ms.
      for (let i = 0; i < repeats; ++i) {
        const start = performance.now();
        for (let j = 0; j < batch; ++j) run(image);
        times.get(key).push((performance.now() - start) / batch);
      }
    }
  }
  return [...times].sort().map(([key, values]) => {
    values.sort((a, b) => a - b);
    const mean = values.reduce((a, b) => a + b, 0) / values.length;
    return `time ${key} ${values[values.length >> 1].toFixed(3)} ${mean.toFixed(3)}`;
  });
}

async function runPage() {
  const { createDetector } = await import('../src/index.js');
  const out = document.getElementById('out');
  const state = (window.ostrelBench = { done: false, lines: [], error: null });
  try {
    const folder = new URL('../bench-frames/', location.href);
    const names = (await (await fetch(new URL('frames.txt', folder))).text()).split('\n').filter(Boolean);
    const frames = [];
    for (const name of names) frames.push(parsePpm(await (await fetch(new URL(`${name}.ppm`, folder))).arrayBuffer()));
    out.textContent = `timing ${frames.length} frames…`;
    await new Promise((resolve) => setTimeout(resolve, 50));
    const detector = await createDetector();
    const repeats = Number(new URLSearchParams(location.search).get('repeats') || 20);
    state.lines = timeFrames(detector, frames, repeats);
    detector.dispose();
    out.textContent = state.lines.join('\n');
  } catch (error) {
    state.error = String(error);
    out.textContent = `Error: ${error} (the frames come from scripts/web_bench.sh)`;
  }
  state.done = true;
}

if (typeof document !== 'undefined' && document.getElementById('out')) runPage();
