#!/usr/bin/env node
// A tiny static file server for the web page, on 127.0.0.1 only.
//   node scripts/tools/serve_static.mjs DIR [PORT]
// PORT 0 (the default) takes any free port. The first line on stdout is the
// address, e.g. http://127.0.0.1:8000/ ; scripts wait for it. Only files
// inside DIR are served (no "..", no symbolic link leading out of it);
// a folder serves its index.html. GET and HEAD only. Needs no packages.
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
  '.json': 'application/json',
  '.txt': 'text/plain; charset=utf-8',
  '.ico': 'image/x-icon',
  '.zip': 'application/zip',
};

const [dirArg, portArg = '0'] = process.argv.slice(2);
if (!dirArg || !/^\d+$/.test(portArg) || Number(portArg) > 65535) {
  process.stderr.write('usage: node serve_static.mjs DIR [PORT]\n');
  process.exit(2);
}
let root;
try {
  root = fs.realpathSync(dirArg);
  if (!fs.statSync(root).isDirectory()) throw new Error('not a folder');
} catch (e) {
  process.stderr.write(`serve_static: cannot serve '${dirArg}': ${e.message}\n`);
  process.exit(2);
}

function inside(file) {
  return file === root || file.startsWith(root + path.sep);
}

function refuse(res, status, text) {
  res.writeHead(status, { 'Content-Type': 'text/plain; charset=utf-8' });
  res.end(`${text}\n`);
}

// The file a request names, or a status to answer with instead.
function resolve(url) {
  let name;
  try {
    // Decoded after the query is cut off, so an encoded "/" or ".." is
    // judged as what it names on disk.
    name = decodeURIComponent(url.split(/[?#]/, 1)[0]);
  } catch {
    return { status: 400 };
  }
  if (name.includes('\0') || !name.startsWith('/')) return { status: 400 };
  let file = path.resolve(root, `.${name}`);
  if (!inside(file)) return { status: 403 };
  try {
    file = fs.realpathSync(file);
  } catch {
    return { status: 404 };
  }
  if (!inside(file)) return { status: 403 };
  let stat = fs.statSync(file);
  if (stat.isDirectory()) {
    file = path.join(file, 'index.html');
    try {
      stat = fs.statSync(file);
    } catch {
      return { status: 404 };
    }
  }
  if (!stat.isFile()) return { status: 404 };
  return { file, size: stat.size };
}

const server = http.createServer((req, res) => {
  if (req.method !== 'GET' && req.method !== 'HEAD') {
    res.setHeader('Allow', 'GET, HEAD');
    refuse(res, 405, 'method not allowed');
    return;
  }
  const found = resolve(req.url);
  if (found.status) {
    refuse(res, found.status, found.status === 403 ? 'forbidden' : found.status === 404 ? 'not found' : 'bad request');
    return;
  }
  const type = TYPES[path.extname(found.file).toLowerCase()] || 'application/octet-stream';
  res.writeHead(200, { 'Content-Type': type, 'Content-Length': found.size, 'Cache-Control': 'no-cache' });
  if (req.method === 'HEAD') {
    res.end();
    return;
  }
  const stream = fs.createReadStream(found.file);
  stream.on('error', () => res.destroy());
  stream.pipe(res);
});
server.on('error', (e) => {
  process.stderr.write(`serve_static: ${e.message}\n`);
  process.exit(1);
});
server.listen(Number(portArg), '127.0.0.1', () => {
  process.stdout.write(`http://127.0.0.1:${server.address().port}/\n`);
});
for (const signal of ['SIGTERM', 'SIGINT']) process.on(signal, () => process.exit(0));
