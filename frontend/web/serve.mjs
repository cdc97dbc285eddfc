// Serves the folder to deploy on localhost: `node serve.mjs FOLDER [PORT]`
// prints the page's address. Port 0 (the default for tests) takes a free one.
// Nothing outside the folder is served; a file's gzip copy beside it (FILE.gz)
// goes to a browser that accepts gzip, the file itself to others.
import { createServer } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
import { extname, join, normalize, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';

const kTypes = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.mjs': 'text/javascript',
  '.wasm': 'application/wasm', '.png': 'image/png', '.css': 'text/css',
  '.jsonl': 'application/jsonl', '.mod': 'audio/x-mod',
};

// Whether Accept-Encoding takes gzip: named, or as "*", with a weight above 0.
function acceptsGzip(request) {
  return (request.headers['accept-encoding'] || '').split(',').some((entry) => {
    const [name, ...settings] = entry.split(';').map((part) => part.trim().toLowerCase());
    const weight = settings.find((setting) => setting.startsWith('q='));
    return (name === 'gzip' || name === '*') && (!weight || Number(weight.slice(2)) > 0);
  });
}

async function isDirectory(file) {
  try {
    return (await stat(file)).isDirectory();
  } catch {
    return false;
  }
}

// Resolves with the server and its address once it listens.
export function serve(folder, port = 0) {
  const root = resolve(folder);
  const server = createServer(async (request, response) => {
    const url = new URL(request.url, 'http://localhost');
    const path = decodeURIComponent(url.pathname);
    let file = normalize(join(root, path));
    if (file !== root && !file.startsWith(root + '/')) {
      response.writeHead(403).end();
      return;
    }
    if (await isDirectory(file)) {
      // A folder's address without its slash would resolve the page's files
      // beside the folder.
      if (!path.endsWith('/')) {
        response.writeHead(301, { Location: url.pathname + '/' + url.search }).end();
        return;
      }
      file = join(file, 'index.html');
    }
    const headers = { 'Content-Type': kTypes[extname(file)] || 'application/octet-stream',
                      'Cache-Control': 'no-cache', Vary: 'Accept-Encoding' };
    try {
      let body;
      if (acceptsGzip(request)) {
        body = await readFile(file + '.gz').catch(() => null);
        if (body) headers['Content-Encoding'] = 'gzip';
      }
      body ??= await readFile(file);
      response.writeHead(200, headers);
      response.end(body);
    } catch {
      response.writeHead(404).end();
    }
  });
  return new Promise((done, fail) => {
    server.once('error', fail);
    server.listen(port, '127.0.0.1', () => {
      done({ server, url: `http://127.0.0.1:${server.address().port}/` });
    });
  });
}

if (import.meta.url === pathToFileURL(process.argv[1]).href) {
  const [folder = '.', port = '8080'] = process.argv.slice(2);
  try {
    const { url } = await serve(folder, Number(port));
    console.log(`The Quorvane release in the browser: ${url} (Ctrl-C stops the server)`);
  } catch (error) {
    const why = error.code === 'EADDRINUSE' ? `port ${port} is in use`
      : error.code === 'EACCES' ? `port ${port} is not allowed` : error.message;
    console.error(`serve.mjs: ${why}; choose another with WEB_PORT (make serve-web WEB_PORT=8081)`);
    process.exit(1);
  }
}
