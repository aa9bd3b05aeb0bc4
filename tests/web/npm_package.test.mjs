// The npm package: web/ packed with npm pack, installed into a scratch
// project offline, imported by a page that esbuild bundles; the page plays.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { tmpdir } from 'node:os';
import { createRequire } from 'node:module';
import { serve, launch } from './harness.mjs';
import { root, writeRecordings } from './recordings.mjs';

const { build } = createRequire(join(root, 'web/package.json'))('esbuild');
let scratch, files;

before(() => {
  scratch = mkdtempSync(join(tmpdir(), 'recplay-npm-'));
  files = join(scratch, 'files');
  mkdirSync(files);
  writeRecordings(files);
});

after(() => rmSync(scratch, { recursive: true, force: true }));

test('the packed package installs offline, bundles with esbuild and plays', async () => {
  const npm = (args, cwd) =>
    execFileSync('npm', [...args, '--no-audit', '--no-fund', '--loglevel=error'], {
      cwd,
      env: { ...process.env, npm_config_cache: join(scratch, 'npm-cache') },
    }).toString();
  const packed = JSON.parse(npm(['pack', '--json', '--pack-destination', scratch], join(root, 'web')))[0];
  assert.deepEqual(packed.files.map((f) => f.path).sort(), [
    'dist/recplay-player.d.ts',
    'dist/recplay-player.mjs',
    'package.json',
  ]);

  const project = join(scratch, 'site');
  mkdirSync(project);
  writeFileSync(join(project, 'package.json'), JSON.stringify({ name: 'site', private: true, type: 'module' }));
  npm(['install', '--offline', join(scratch, packed.filename)], project);
  const installed = JSON.parse(readFileSync(join(project, 'node_modules/recplay-player/package.json'), 'utf8'));
  assert.ok(existsSync(join(project, 'node_modules/recplay-player', installed.types)));

  writeFileSync(
    join(project, 'main.js'),
    `import { create } from 'recplay-player';
window.play = async (src) => { window.player = await create(src, document.body, { autoplay: true, muted: true }); };`,
  );
  await build({
    entryPoints: [join(project, 'main.js')],
    bundle: true,
    format: 'esm',
    outfile: join(project, 'app.js'),
    logLevel: 'error',
  });
  writeFileSync(
    join(project, 'index.html'),
    '<!doctype html><meta charset="utf-8"><script type="module" src="app.js"></script>',
  );

  const server = await serve(project, files);
  const browser = await launch();
  try {
    const page = await browser.context.newPage();
    await page.goto(server.url);
    await page.waitForFunction(() => typeof window.play === 'function');
    await page.evaluate(() => window.play('/files/three.exe'));
    await page.waitForFunction(() => window.player.frame >= 3, null, { timeout: 20000 });
    assert.equal(await page.evaluate(() => window.player.sections.length), 3);
  } finally {
    await browser.close();
    await server.close();
  }
});
