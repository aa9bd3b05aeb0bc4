// Bundles the page's script (with pako, jpeg-js and fast-png) and lays out the
// static site: build/web/{index.html, recplay.js, recplay.css, recplay_core.wasm};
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
  console.error('usage: node web/build.mjs WASM_BUILD_DIR OUT_DIR');
  process.exit(1);
}
mkdirSync(outDir, { recursive: true });

// One script with everything it imports; `alias` names the module build it loads.
const bundle = (entry, alias, outfile, minify) => build({
  entryPoints: [join(here, entry)], bundle: true, format: 'esm', target: 'es2022', minify,
  legalComments: 'eof', alias, outfile, logLevel: 'warning',
});

await bundle('src/page.js', { 'recplay-core': join(wasmDir, 'recplay_core.mjs') }, join(outDir, 'recplay.js'), true);
copyFileSync(join(here, 'index.html'), join(outDir, 'index.html'));
copyFileSync(join(here, 'src/recplay.css'), join(outDir, 'recplay.css'));
copyFileSync(join(wasmDir, 'recplay_core.wasm'), join(outDir, 'recplay_core.wasm'));
if (testDir) {
  mkdirSync(testDir, { recursive: true });
  await bundle('test/test_page.js', { 'recplay-core-test': join(wasmDir, 'recplay_core_test.mjs') },
    join(testDir, 'test.js'), false);
  copyFileSync(join(here, 'test/index.html'), join(testDir, 'index.html'));
  copyFileSync(join(wasmDir, 'recplay_core_test.wasm'), join(testDir, 'recplay_core_test.wasm'));
}

// The budget: everything the page loads, compressed, at most 1.5 MB.
const BUDGET = 1.5 * 1024 * 1024;
let total = 0;
for (const name of ['index.html', 'recplay.css', 'recplay.js', 'recplay_core.wasm']) {
  const bytes = readFileSync(join(outDir, name));
  const packed = gzipSync(bytes, { level: 9 }).length;
  total += packed;
  console.log(`${name.padEnd(20)} ${String(bytes.length).padStart(9)} bytes, ${String(packed).padStart(8)} gzip`);
}
console.log(`${'total'.padEnd(20)} ${' '.repeat(16)}${String(total).padStart(8)} gzip (budget ${BUDGET})`);
if (total > BUDGET) {
  console.error('the page is over its size budget');
  process.exit(1);
}
