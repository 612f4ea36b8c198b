// A small static server for the browser build: the right content types (browsers compile
// WebAssembly as it streams in only when it is served as application/wasm), gzip for
// browsers that accept it, and validators: every file carries an ETag of its content and is
// revalidated on each use (no-cache), so a return visit moves only 304 answers and nothing is
// ever stale. Only files under the site folder are served.
//
//   node Web/serve.mjs [--root DIR] [--host ADDRESS] [--port N]
//
// Listens on 127.0.0.1:8080 by default; --host 0.0.0.0 lets a phone on the same network in.
// --port 0 takes any free port; the first line printed is always "Serving DIR at URL".
import { createServer } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
import { networkInterfaces } from 'node:os';
import { extname, join, normalize, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';
import { createHash } from 'node:crypto';
import { gzipSync } from 'node:zlib';

const contentTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.json': 'application/json',
  '.webmanifest': 'application/manifest+json',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
  '.ico': 'image/x-icon',
  '.txt': 'text/plain; charset=utf-8',
};
const compressible = new Set(['.html', '.js', '.mjs', '.css', '.json', '.webmanifest', '.wasm', '.data', '.svg', '.txt']);

export function parseArguments(argv) {
  const here = fileURLToPath(new URL('.', import.meta.url));
  const options = { root: resolve(here, '..', 'build-web', 'site'), host: '127.0.0.1', port: 8080, quiet: false };
  for (let i = 0; i < argv.length; ++i) {
    const name = argv[i];
    const value = () => {
      if (i + 1 >= argv.length) throw new Error(`${name} needs a value`);
      return argv[++i];
    };
    if (name === '--root') options.root = resolve(value());
    else if (name === '--host') options.host = value();
    else if (name === '--port') {
      const port = Number(value());
      if (!Number.isInteger(port) || port < 0 || port > 65535) throw new Error('--port needs a number from 0 to 65535');
      options.port = port;
    } else if (name === '--quiet') options.quiet = true;
    else if (name === '--help' || name === '-h') options.help = true;
    else throw new Error(`unknown option "${name}"`);
  }
  return options;
}

// Each file's bodies (plain and compressed) and its validator, kept until the file changes.
const fileCache = new Map();

async function body(file, info, gzip) {
  let cached = fileCache.get(file);
  if (!cached || cached.mtimeMs !== info.mtimeMs || cached.size !== info.size) {
    const plain = await readFile(file);
    const tag = createHash('sha256').update(plain).digest('base64url').slice(0, 22);
    cached = { mtimeMs: info.mtimeMs, size: info.size, plain, tag, gzip: null };
    fileCache.set(file, cached);
  }
  if (gzip && !cached.gzip) cached.gzip = gzipSync(cached.plain, { level: 9 });
  // A compressed body is another representation: another validator.
  return { data: gzip ? cached.gzip : cached.plain, etag: `"${cached.tag}${gzip ? '-gz' : ''}"` };
}

// Whether an If-None-Match header names this validator (or any, "*").
function matches(header, etag) {
  if (!header) return false;
  return header.split(',').map((t) => t.trim().replace(/^W\//, '')).some((t) => t === etag || t === '*');
}

// `onResponse(path, status, bytes)`, when given, hears of every answer with the bytes it put
// on the wire (status line, headers and body): what the tests count as transferred.
export function startServer({ root, host, port, quiet, onResponse }) {
  const rootPath = resolve(root);
  const server = createServer(async (request, response) => {
    if (onResponse) {
      // The header block as written (Node keeps it once sent) and the body's length.
      response.on('finish', () => {
        const head = typeof response._header === 'string' ? Buffer.byteLength(response._header) : 0;
        onResponse(new URL(request.url, 'http://localhost').pathname, response.statusCode, head + (response.bodyBytes || 0));
      });
    }
    try {
      const url = new URL(request.url, 'http://localhost');
      let relative = decodeURIComponent(url.pathname);
      if (relative.endsWith('/')) relative += 'index.html';
      const file = normalize(join(rootPath, relative));
      if (file !== rootPath && !file.startsWith(rootPath + sep)) {
        response.writeHead(403).end('Forbidden');
        return;
      }
      const info = await stat(file).catch(() => null);
      if (!info || !info.isFile()) {
        response.writeHead(404, { 'Content-Type': 'text/plain' }).end('Not found');
        return;
      }
      const extension = extname(file).toLowerCase();
      const gzip = compressible.has(extension) && /\bgzip\b/.test(request.headers['accept-encoding'] || '');
      const { data, etag } = await body(file, info, gzip);
      const headers = {
        'Cache-Control': 'no-cache',
        'ETag': etag,
        'X-Content-Type-Options': 'nosniff',
      };
      if (compressible.has(extension)) headers['Vary'] = 'Accept-Encoding';
      if (matches(request.headers['if-none-match'], etag)) {
        response.writeHead(304, headers);
        response.end();
        return;
      }
      headers['Content-Type'] = contentTypes[extension] || 'application/octet-stream';
      headers['Content-Length'] = data.length;
      if (gzip) headers['Content-Encoding'] = 'gzip';
      response.writeHead(200, headers);
      if (request.method !== 'HEAD') response.bodyBytes = data.length;
      response.end(request.method === 'HEAD' ? undefined : data);
    } catch (error) {
      if (!quiet) console.error(`serve: ${request.url}: ${error.message}`);
      if (!response.headersSent) response.writeHead(500).end('Server error');
    }
  });
  return new Promise((resolvePromise, reject) => {
    server.once('error', reject);
    server.listen(port, host, () => {
      const address = server.address();
      const shownHost = address.family === 'IPv6' ? `[${address.address}]` : address.address;
      resolvePromise({ server, url: `http://${shownHost}:${address.port}/`, port: address.port });
    });
  });
}

function lanAddresses() {
  const found = [];
  for (const entries of Object.values(networkInterfaces())) {
    for (const entry of entries || []) if (entry.family === 'IPv4' && !entry.internal) found.push(entry.address);
  }
  return found;
}

async function main() {
  let options;
  try {
    options = parseArguments(process.argv.slice(2));
  } catch (error) {
    console.error(`serve: ${error.message}`);
    process.exit(2);
  }
  if (options.help) {
    console.log('usage: node Web/serve.mjs [--root DIR] [--host ADDRESS] [--port N]');
    return;
  }
  const index = await stat(join(options.root, 'index.html')).catch(() => null);
  if (!index) {
    console.error(`serve: ${options.root} holds no index.html; build the page first (bash Tools/setup/web.sh)`);
    process.exit(1);
  }
  let started;
  try {
    started = await startServer(options);
  } catch (error) {
    console.error(`serve: cannot listen on ${options.host}:${options.port}: ${error.message}`);
    process.exit(1);
  }
  console.log(`Serving ${options.root} at ${started.url}`);
  if (options.host === '0.0.0.0' || options.host === '::') {
    for (const address of lanAddresses()) console.log(`  on this network: http://${address}:${started.port}/`);
  }
  console.log('Press Ctrl+C to stop.');
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) main();
