// What the browser player's tests share: a static server for the page and
// the test's files on 127.0.0.1, Debian's Chromium, headless, driven by
// playwright-core, and Debian's Firefox ESR, headless, driven by puppeteer-core
// over WebDriver BiDi (neither downloads a browser of its own).
import { createServer } from 'node:http';
import { readFile, mkdtemp, rm } from 'node:fs/promises';
import { join, extname, normalize } from 'node:path';
import { tmpdir } from 'node:os';
import { createRequire } from 'node:module';

const require = createRequire(import.meta.url);
const { chromium } = require('../../web/node_modules/playwright-core');
const puppeteer = require('../../web/node_modules/puppeteer-core');

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  '.mjs': 'text/javascript',
  '.css': 'text/css',
  '.wasm': 'application/wasm',
};

// Serves `site` at /, `files` at /files/ and the test module's page (beside
// the site, in web-test) at /test/.
export async function serve(site, files) {
  const tests = join(site, '../web-test');
  const server = createServer(async (request, response) => {
    const path = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    const [root, rest] = path.startsWith('/files/')
      ? [files, path.slice(7)]
      : path.startsWith('/test/')
        ? [tests, path.slice(6) || 'index.html']
        : [site, path.slice(1) || 'index.html'];
    const local = normalize(join(root, rest));
    if (!local.startsWith(normalize(root))) {
      response.writeHead(403).end();
      return;
    }
    try {
      const body = await readFile(local);
      response.writeHead(200, { 'content-type': TYPES[extname(local)] || 'application/octet-stream' });
      response.end(body);
    } catch {
      response.writeHead(404).end();
    }
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address();
  return { url: `http://127.0.0.1:${port}/`, close: () => new Promise((r) => server.close(r)) };
}

// `device`: the context's viewport, scale, touch and the like, as playwright
// takes them (a phone's, for instance).
export async function launch({ locale = 'en-US', device = {} } = {}) {
  const profile = await mkdtemp(join(tmpdir(), 'recplay-chromium-'));
  const context = await chromium.launchPersistentContext(profile, {
    ...device,
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    locale,
    args: [
      '--no-sandbox',
      '--disable-gpu',
      '--disable-quic',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
      '--autoplay-policy=no-user-gesture-required',
      `--lang=${locale}`,
    ],
  });
  return {
    context,
    async close() {
      await context.close();
      await rm(profile, { recursive: true, force: true });
    },
  };
}

// Firefox ESR with a profile of its own (puppeteer makes and removes it);
// its pages' API is puppeteer's: waitForFunction(fn, options, ...args).
export async function launchFirefox() {
  return puppeteer.launch({
    browser: 'firefox',
    protocol: 'webDriverBiDi',
    executablePath: process.env.FIREFOX || '/usr/bin/firefox-esr',
    headless: true,
    extraPrefsFirefox: { 'media.autoplay.default': 0, 'intl.accept_languages': 'en-US' },
  });
}
