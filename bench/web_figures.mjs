// The browser player's figures, in Debian's headless Chromium (prints them,
// asserts nothing): the time from choosing the demo file to its first picture,
// the self-playing HTML page's size and its times to the poster and to
// playing, the WebAssembly decoder's time against the native one's on the same
// files (as a ratio), and the tab's memory while a long 1920 x 1080 recording plays.
//   node bench/web_figures.mjs     (after scripts/web and the default build)
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, writeFileSync, rmSync, statSync } from 'node:fs';
import { gzipSync } from 'node:zlib';
import { join, resolve, dirname } from 'node:path';
import { tmpdir } from 'node:os';
import { fileURLToPath } from 'node:url';
import { serve, launch } from '../tests/web/harness.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const build = process.env.RECPLAY_BUILD || join(root, 'build/default');
const site = process.env.RECPLAY_WEB || join(root, 'build/web');
const walker = join(build, 'bench/decode_walk');
const files = mkdtempSync(join(tmpdir(), 'recplay-web-figures-'));
const demo = join(files, 'demo.exe');
const long = join(files, 'long1080.exe');
writeFileSync(demo, readFileSync(join(build, 'demo/demo.rec')));
execFileSync(walker, ['write', long, '3000']);

// The native walks first, while no browser runs beside them. glibc hands the
// large buffers of each picture back to the system when they are freed and
// maps them again (a page fault a page) where WebAssembly's allocator keeps
// them: the walk is also timed with glibc keeping them (decode_walk's own
// default), for the decoding alone.
const native = {}, nativeKept = {};
const walkMs = (args) => Number(/native walk: ([\d.]+)/.exec(execFileSync(walker, args).toString())[1]);
for (const path of [demo, long]) {
  native[path] = walkMs([path, '--fresh-memory']);
  nativeKept[path] = walkMs([path]);
}

const server = await serve(site, files);
const browser = await launch();
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

// ---- a fresh page each time: loading it to its module being ready (fetched,
// compiled, started), then choosing the demo file to its first picture
const firstPicture = [], ready = [];
for (let run = 0; run < 5; ++run) {
  const page = await browser.context.newPage();
  await page.goto(server.url);
  await page.waitForFunction(() => window.recplayPage.ready > 0);
  ready.push(await page.evaluate(() => window.recplayPage.ready));
  await page.setInputFiles('#file', demo);
  await page.waitForFunction(() => window.recplayPage.firstPicture > 0);
  firstPicture.push(await page.evaluate(() => window.recplayPage.firstPicture - window.recplayPage.chosen));
  await page.close();
}
console.log(`the page loaded to its module ready: median ${median(ready).toFixed(1)} ms ` +
  `(${ready.map((t) => t.toFixed(1)).join(', ')})`);
console.log(`choosing the demo file to its first picture: median ${median(firstPicture).toFixed(1)} ms ` +
  `(${firstPicture.map((t) => t.toFixed(1)).join(', ')})`);

// ---- the self-playing page (rectool export -o X.html), opened from disk
const script = readFileSync(join(site, 'recplay-player.js'));
console.log(`recplay-player.js: ${script.length} bytes, ${gzipSync(script, { level: 9 }).length} gzip-compressed`);
for (const [name, path] of [['the demo', demo], ['the 1920 x 1080 recording', long]]) {
  const html = `${path}.html`;
  execFileSync(join(build, 'tools/rectool/rectool'), ['export', path, '-o', html]);
  const size = statSync(html).size, recording = statSync(path).size;
  const poster = [], playing = [];
  for (let run = 0; run < 5; ++run) {
    const page = await browser.context.newPage();
    await page.goto(`file://${html}`);
    await page.waitForFunction(() => window.recplayPage?.element?.firstPicture > 0, null, { timeout: 20000 });
    const t = await page.evaluate(() => ({
      poster: performance.getEntriesByName('first-contentful-paint')[0]?.startTime ?? NaN,
      playing: window.recplayPage.element.firstPicture,
    }));
    poster.push(t.poster);
    playing.push(t.playing);
    await page.close();
  }
  console.log(`${name} as one HTML page: ${size} bytes, the recording ${recording}, overhead ${size - recording}; ` +
    `opening it to the poster: median ${median(poster).toFixed(1)} ms, to playing: median ${median(playing).toFixed(1)} ms`);
}

// ---- decoding: every record of section 0, best of 5 in the page (native: best of 3)
const tests = await browser.context.newPage();
await tests.goto(`${server.url}test/`);
await tests.waitForFunction(() => window.recplayTest !== undefined);
for (const [name, path] of [['demo, 640 x 400, 110 frames', demo], ['1920 x 1080, 3000 frames', long]]) {
  const bytes = readFileSync(path).toString('base64');
  const wasm = await tests.evaluate((b64) => {
    const m = window.recplayTest.module;
    const file = Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
    const at = m._malloc(file.length);
    m.HEAPU8.set(file, at);
    let best = Infinity;
    for (let run = 0; run < 5; ++run) best = Math.min(best, m._rp_test_walk(at, file.length, 0));
    m._free(at);
    return best;
  }, bytes);
  console.log(`decoding ${name}: WebAssembly ${wasm.toFixed(1)} ms, native ${native[path].toFixed(1)} ms: ` +
    `WebAssembly takes ${(wasm / native[path]).toFixed(2)} times native's time ` +
    `(${(wasm / nativeKept[path]).toFixed(2)} times the ${nativeKept[path].toFixed(1)} ms of native with freed memory kept)`);
}

// ---- memory while the long recording plays at fast play (five times speed)
function rendererRssMiB() {
  let most = 0;
  for (const line of execFileSync('ps', ['-eo', 'rss=,args=']).toString().split('\n')) {
    if (!line.includes('--type=renderer') || !line.includes('recplay-chromium-')) continue;
    most = Math.max(most, Number(line.trim().split(/\s+/)[0]) / 1024);
  }
  return most;
}
await tests.close();
const page = await browser.context.newPage();
await page.goto(`${server.url}?src=/files/long1080.exe`);
await page.waitForFunction(() => window.recplayPage.ok === true);
await page.evaluate(() => window.recplayPage.player.toggleFast());
const cdp = await browser.context.newCDPSession(page);
await cdp.send('Performance.enable');
const samples = [];
for (let second = 0; second <= 60; second += 10) {
  if (second) await page.waitForTimeout(10000);
  const { metrics } = await cdp.send('Performance.getMetrics');
  const js = metrics.find((m) => m.name === 'JSHeapUsedSize').value / 2 ** 20;
  const { frame, wasm } = await page.evaluate(() => ({
    frame: window.recplayPage.frame, wasm: window.recplayPage.player.module.HEAPU8.length / 2 ** 20,
  }));
  samples.push({ second, frame, wasm, js, rss: rendererRssMiB() });
}
for (const s of samples)
  console.log(`  ${String(s.second).padStart(2)} s: frame ${String(s.frame).padStart(4)}, WebAssembly memory ` +
    `${s.wasm.toFixed(0)} MiB, JavaScript heap ${s.js.toFixed(1)} MiB, tab ${s.rss.toFixed(0)} MiB`);

await browser.close();
await server.close();
rmSync(files, { recursive: true, force: true });
