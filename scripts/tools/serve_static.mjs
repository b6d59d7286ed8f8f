#!/usr/bin/env node
// A tiny static file server for the web page, on 127.0.0.1 only.
//   node scripts/tools/serve_static.mjs DIR [PORT]
// PORT 0 (the default) takes any free port. The first line on stdout is the
// address, e.g. http://127.0.0.1:8000/ ; scripts wait for it. Only files
// inside DIR are served (no "..", no symbolic link leading out of it, a
// folder's index.html included); a folder serves its index.html, and a
// folder named without its closing "/" is redirected to it. GET and HEAD
// only; a request must name this server's own host (127.0.0.1 or localhost
// at its port), so a page from elsewhere cannot reach it through a name
// that a rebinding DNS points here. A connection that sends or reads
// nothing for IDLE_MS is closed. Needs no packages.
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { pipeline } from 'node:stream';

const IDLE_MS = 10000;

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

// Every answer says its type is the one given: no sniffing a text file
// into a script.
function answer(res, status, headers = {}) {
  res.writeHead(status, { 'X-Content-Type-Options': 'nosniff', ...headers });
}

function refuse(res, status, text) {
  answer(res, status, { 'Content-Type': 'text/plain; charset=utf-8' });
  res.end(`${text}\n`);
}

// The real path of FILE when it is inside the root, with what stat says of
// it; else a status. The file may go away at any moment (a rebuild).
function real(file) {
  try {
    file = fs.realpathSync(file);
  } catch {
    return { status: 404 };
  }
  if (!inside(file)) return { status: 403 };
  try {
    return { file, stat: fs.statSync(file) };
  } catch {
    return { status: 404 };
  }
}

// The file a request names, a redirect, or a status to answer with instead.
function resolve(url) {
  const [rawPath] = url.split(/[?#]/, 1);
  let name;
  try {
    // Decoded after the query is cut off, so an encoded "/" or ".." is
    // judged as what it names on disk.
    name = decodeURIComponent(rawPath);
  } catch {
    return { status: 400 };
  }
  if (name.includes('\0') || !name.startsWith('/')) return { status: 400 };
  const file = path.resolve(root, `.${name}`);
  if (!inside(file)) return { status: 403 };
  let found = real(file);
  if (found.status) return found;
  if (found.stat.isDirectory()) {
    // Relative links in a folder's page resolve against its "/".
    if (!rawPath.endsWith('/')) return { location: rawPath + '/' + url.slice(rawPath.length) };
    found = real(path.join(found.file, 'index.html'));
    if (found.status) return found;
  }
  if (!found.stat.isFile()) return { status: 404 };
  return { file: found.file, size: found.stat.size };
}

let port = 0;
function ownHost(host) {
  return host === `127.0.0.1:${port}` || host === `localhost:${port}`;
}

const server = http.createServer({ connectionsCheckingInterval: 1000 }, (req, res) => {
  if (!ownHost(req.headers.host)) {
    refuse(res, 421, 'misdirected request');
    return;
  }
  if (req.method !== 'GET' && req.method !== 'HEAD') {
    res.setHeader('Allow', 'GET, HEAD');
    refuse(res, 405, 'method not allowed');
    return;
  }
  const found = resolve(req.url);
  if (found.location) {
    answer(res, 301, { Location: found.location, 'Content-Length': 0 });
    res.end();
    return;
  }
  if (found.status) {
    refuse(res, found.status, found.status === 403 ? 'forbidden' : found.status === 404 ? 'not found' : 'bad request');
    return;
  }
  let stream;
  try {
    // Opened before the answer starts, so a file gone since its stat is a 404.
    stream = req.method === 'HEAD' ? null : fs.createReadStream(null, { fd: fs.openSync(found.file, 'r') });
  } catch {
    refuse(res, 404, 'not found');
    return;
  }
  const type = TYPES[path.extname(found.file).toLowerCase()] || 'application/octet-stream';
  answer(res, 200, { 'Content-Type': type, 'Content-Length': found.size, 'Cache-Control': 'no-cache' });
  if (!stream) {
    res.end();
    return;
  }
  // pipeline closes the file and the connection together when either fails
  // or the client goes away; a short file ends the answer short, not hung.
  pipeline(stream, res, () => {});
});
// A client that stalls (sends no headers, or reads nothing) loses its
// connection after IDLE_MS, so stalled clients cannot keep descriptors.
server.headersTimeout = IDLE_MS;
server.requestTimeout = IDLE_MS;
server.keepAliveTimeout = IDLE_MS / 2;
server.setTimeout(IDLE_MS, (socket) => socket.destroy());
server.on('clientError', (e, socket) => socket.destroy());
server.on('error', (e) => {
  process.stderr.write(`serve_static: ${e.message}\n`);
  process.exit(1);
});
server.listen(Number(portArg), '127.0.0.1', () => {
  port = server.address().port;
  process.stdout.write(`http://127.0.0.1:${port}/\n`);
});
for (const signal of ['SIGTERM', 'SIGINT']) process.on(signal, () => process.exit(0));
