#!/usr/bin/env node
// Serves the package's folder over HTTP for the demo page:
//
//   ostrel-demo [--port N] [--host H]      (default 127.0.0.1:8080)
//
// then open http://127.0.0.1:8080/ (the page needs a secure context for the
// camera: localhost is one; a phone needs HTTPS or a tunnel to localhost).
import { createReadStream, statSync } from 'node:fs';
import { createServer } from 'node:http';
import { extname, join, normalize, sep } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = fileURLToPath(new URL('..', import.meta.url));
const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8', '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm', '.svg': 'image/svg+xml', '.json': 'application/json',
  '.png': 'image/png', '.jpg': 'image/jpeg', '.y4m': 'application/octet-stream',
  '.webm': 'video/webm', '.mp4': 'video/mp4',
};
// Browsers that ask for /favicon.ico before reading the page's icon link get the page's icon.
const aliases = { '/favicon.ico': '/demo/favicon.svg' };

function option(name, fallback) {
  const at = process.argv.indexOf(name);
  return at >= 0 && process.argv[at + 1] ? process.argv[at + 1] : fallback;
}
const port = Number(option('--port', process.env.PORT || 8080));
const host = option('--host', '127.0.0.1');

const server = createServer((request, response) => {
  let asked;
  try {
    asked = decodeURIComponent(new URL(request.url, 'http://x').pathname);
  } catch {
    response.writeHead(400).end('bad request');
    return;
  }
  const path = aliases[asked] ?? asked;
  if (path === '/') {
    response.writeHead(302, { Location: '/demo/' });
    response.end();
    return;
  }
  let file = normalize(join(root, path));
  if (!file.startsWith(root) && file + sep !== root) {
    response.writeHead(403).end('forbidden');
    console.error(`403 ${request.method} ${asked}`);
    return;
  }
  try {
    if (statSync(file).isDirectory()) file = join(file, 'index.html');
    const size = statSync(file).size;
    response.writeHead(200, { 'Content-Type': types[extname(file)] || 'application/octet-stream',
                              'Content-Length': size, 'Cache-Control': 'no-cache' });
    createReadStream(file).pipe(response);
  } catch {
    response.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found');
    console.error(`404 ${request.method} ${asked}`); // a missing file of the page shows here
  }
});
server.listen(port, host, () => {
  const address = server.address();
  console.log(`ostrel demo: http://${host}:${address.port}/`);
});
