// The package's detector per frame under Node, on the frames of
// ostrel_frame_timer:  node node_bench.mjs <package folder> <frames folder> [repeats]
import { readFileSync } from 'node:fs';

const [packageFolder, folder, repeats = '20'] = process.argv.slice(2);
const { createDetector } = await import(`${packageFolder}/src/index.js`);
const { parsePpm, timeFrames } = await import(`${packageFolder}/demo/bench.js`);
const names = readFileSync(`${folder}/frames.txt`, 'utf8').split('\n').filter(Boolean);
const frames = names.map((name) => parsePpm(readFileSync(`${folder}/${name}.ppm`)));
const detector = await createDetector();
console.log(timeFrames(detector, frames, Number(repeats)).join('\n'));
detector.dispose();
