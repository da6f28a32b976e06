// Reads the binary PPM frames that ostrel_answers writes.
import { readFileSync } from 'node:fs';

export function readPpm(path) {
  const bytes = readFileSync(path);
  const header = bytes.subarray(0, 64).toString('latin1').match(/^P6\s+(\d+)\s+(\d+)\s+255\s/);
  if (!header) throw new Error(`not an 8-bit binary PPM: ${path}`);
  return { width: Number(header[1]), height: Number(header[2]), data: bytes.subarray(header[0].length) };
}

export function frameNames(folder) {
  return readFileSync(`${folder}/frames.txt`, 'utf8').split('\n').filter((name) => name);
}
