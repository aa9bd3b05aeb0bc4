// Bundles the browser player's scripts (with fast-png, and the WebAssembly
// module inside, gzip-compressed) and lays out:
//   OUT_DIR/{index.html, recplay.js, recplay.css}  the page
//   OUT_DIR/recplay-player.js                      the embeddable player (window.RecPlay)
//   OUT_DIR/recplay-standalone.html                the self-playing page rectool export fills in
//   OUT_DIR/recplay-site.{js,css}                  an archive site's own script and style (rectool site)
//   web/dist/                                      the npm package's module and types
// with TEST_DIR, also the test module's page there (never part of the site).
// Usage: node web/build.mjs WASM_BUILD_DIR OUT_DIR [TEST_DIR]
import { build } from 'esbuild';
import { copyFileSync, mkdirSync, readFileSync } from 'node:fs';
import { join, resolve, dirname } from 'node:path';
import { gzipSync } from 'node:zlib';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const [wasmDir, outDir, testDir] = process.argv.slice(2).map((p) => resolve(p));
if (!wasmDir || !outDir) {
  console.error('usage: node web/build.mjs WASM_BUILD_DIR OUT_DIR [TEST_DIR]');
  process.exit(1);
}
mkdirSync(outDir, { recursive: true });

// 'recplay-wasm': the module's bytes, gzip-compressed, as base64 text.
const wasmSource = `export const wasmGzipBase64 = ${JSON.stringify(
  gzipSync(readFileSync(join(wasmDir, 'recplay_core.wasm')), { level: 9 }).toString('base64'),
)};`;
const wasmModule = {
  name: 'recplay-wasm',
  setup(b) {
    b.onResolve({ filter: /^recplay-wasm$/ }, () => ({ path: 'recplay-wasm', namespace: 'recplay-wasm' }));
    b.onLoad({ filter: /.*/, namespace: 'recplay-wasm' }, () => ({
      contents: wasmSource, // compressed once for the three bundles
      loader: 'js',
    }));
  },
};

// One script with everything it imports.
const bundle = (entry, outfile, more = {}) =>
  build({
    entryPoints: [join(here, entry)],
    bundle: true,
    format: 'esm',
    target: 'es2022',
    minify: true,
    legalComments: 'eof',
    alias: { 'recplay-core': join(wasmDir, 'recplay_core.mjs') },
    plugins: [wasmModule],
    outfile,
    logLevel: 'warning',
    ...more,
  });

await bundle('src/page.js', join(outDir, 'recplay.js'));
// A classic script: the module's own address is never asked for (its bytes are inside).
await bundle('src/embed.js', join(outDir, 'recplay-player.js'), {
  format: 'iife',
  globalName: 'RecPlay',
  define: { 'import.meta.url': 'undefined' },
});
const dist = join(here, 'dist');
mkdirSync(dist, { recursive: true });
await bundle('src/embed.js', join(dist, 'recplay-player.mjs'));
copyFileSync(join(here, 'src/recplay-player.d.ts'), join(dist, 'recplay-player.d.ts'));
copyFileSync(join(here, 'index.html'), join(outDir, 'index.html'));
copyFileSync(join(here, 'standalone.html'), join(outDir, 'recplay-standalone.html'));
await bundle('site/site.js', join(outDir, 'recplay-site.js'), { format: 'iife' });
copyFileSync(join(here, 'site/site.css'), join(outDir, 'recplay-site.css'));
copyFileSync(join(here, 'src/recplay.css'), join(outDir, 'recplay.css'));
if (testDir) {
  mkdirSync(testDir, { recursive: true });
  await build({
    entryPoints: [join(here, 'test/test_page.js')],
    bundle: true,
    format: 'esm',
    target: 'es2022',
    alias: { 'recplay-core-test': join(wasmDir, 'recplay_core_test.mjs') },
    outfile: join(testDir, 'test.js'),
    logLevel: 'warning',
  });
  copyFileSync(join(here, 'test/index.html'), join(testDir, 'index.html'));
  copyFileSync(join(wasmDir, 'recplay_core_test.wasm'), join(testDir, 'recplay_core_test.wasm'));
}

// The budget: everything the page loads, compressed, at most 1.5 MB.
const BUDGET = 1.5 * 1024 * 1024;
const gzipped = (name) => {
  const bytes = readFileSync(join(outDir, name));
  const packed = gzipSync(bytes, { level: 9 }).length;
  console.log(`${name.padEnd(20)} ${String(bytes.length).padStart(9)} bytes, ${String(packed).padStart(8)} gzip`);
  return packed;
};
const total = ['index.html', 'recplay.css', 'recplay.js'].reduce((sum, name) => sum + gzipped(name), 0);
console.log(`${'page'.padEnd(20)} ${' '.repeat(16)}${String(total).padStart(8)} gzip (budget ${BUDGET})`);
gzipped('recplay-player.js');
// The WebAssembly module, inside both scripts.
const wasmBytes = readFileSync(join(wasmDir, 'recplay_core.wasm'));
console.log(
  `${'recplay_core.wasm'.padEnd(20)} ${String(wasmBytes.length).padStart(9)} bytes, ` +
    `${String(gzipSync(wasmBytes, { level: 9 }).length).padStart(8)} gzip`,
);
if (total > BUDGET) {
  console.error('the page is over its size budget');
  process.exit(1);
}
