// rectool site on a folder of six files: the right entries, titles, lengths
// and posters; a second run redoes only what changed and drops what went; an
// interrupted run leaves the site as it was; --merge joins two sites; the
// index searches and speaks the viewer's language, and an entry's page plays,
// from disk, in headless Chromium. The text on screen is left out here
// (site_text.test.mjs reads it).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import {
  copyFileSync,
  existsSync,
  mkdirSync,
  mkdtempSync,
  readdirSync,
  readFileSync,
  rmSync,
  unlinkSync,
  utimesSync,
  writeFileSync,
} from 'node:fs';
import { join } from 'node:path';
import { tmpdir } from 'node:os';
import { createRequire } from 'node:module';
import { launch } from './harness.mjs';
import { root, rectool, writeRecordings } from './recordings.mjs';

const jpeg = createRequire(join(root, 'web/package.json'))('jpeg-js');
let work, lib, site, browser;

const rectoolSite = (...args) => execFileSync(rectool, ['site', '--no-text', ...args]).toString();
const catalogue = (folder = site) => JSON.parse(readFileSync(join(folder, 'catalogue.json'), 'utf8')).entries;
const byFile = (entries) => Object.fromEntries(entries.map((e) => [e.file, e]));
// 第一课.exe in GBK
const GBK_NAME = Buffer.from([0xb5, 0xda, 0xd2, 0xbb, 0xbf, 0xce, 0x2e, 0x65, 0x78, 0x65]);

before(async () => {
  work = mkdtempSync(join(tmpdir(), 'recplay-site-'));
  const made = join(work, 'made');
  mkdirSync(made);
  writeRecordings(made);
  lib = join(work, 'lessons');
  mkdirSync(join(lib, 'more'), { recursive: true });
  copyFileSync(join(made, 'short.exe'), join(lib, 'single.exe')); // one section, silent
  copyFileSync(join(made, 'three.exe'), join(lib, 'multi.exe')); // three sections, two with sound
  copyFileSync(join(made, 'sound.exe'), join(lib, 'voice.exe')); // one section with sound
  copyFileSync(join(made, 'caption.exe'), join(lib, 'more', 'inner.exe'));
  writeFileSync(join(lib, 'setup.exe'), Buffer.alloc(20000, 0x4d)); // a program without a recording
  copyFileSync('/bin/ls', join(lib, 'ls')); // an ordinary program
  // A single-section file whose stream header claims a picture -5 pixels
  // wide: no recording's blocks, so no recording.
  const notOne = Buffer.from(readFileSync(join(made, 'short.exe')));
  const info = JSON.parse(execFileSync(rectool, ['info', join(made, 'short.exe'), '--json']).toString());
  notOne.writeInt32LE(-5, info.sections[0].frameDataStart + 4);
  writeFileSync(join(lib, 'broken.exe'), notOne);
  // A recording that plays its first key frames, then meets a damaged record.
  copyFileSync(join(made, 'damaged.exe'), join(lib, 'partial.exe'));
  // A lesson whose tail and stream header are whole but whose key-frame list
  // claims more than the file holds: damaged, not an ordinary file.
  copyFileSync(join(made, 'lost.exe'), join(lib, 'lost.exe'));
  // A lesson whose name is GBK bytes, as archives copied from Chinese Windows are.
  writeFileSync(Buffer.concat([Buffer.from(`${lib}/`), GBK_NAME]), readFileSync(join(made, 'short.exe')));
  site = join(work, 'site');
  browser = await launch();
});

after(async () => {
  await browser?.close();
  rmSync(work, { recursive: true, force: true });
});

test('every recording gets its entry, title, length, poster and page; others are passed over', () => {
  const summary = rectoolSite(lib, '-o', site, '--jobs', '2');
  assert.match(summary, /7 recordings, 2 damaged, 7 read, 0 removed/);
  const entries = byFile(catalogue());
  assert.deepEqual(Object.keys(entries).sort(), [
    'inner.exe',
    'lost.exe',
    'multi.exe',
    'partial.exe',
    'single.exe',
    'voice.exe',
    '第一课.exe',
  ]);
  const shown = (e) => ({
    title: e.title,
    ms: e.durationMs,
    sound: e.sound,
    sections: e.sections.length,
    size: [e.width, e.height],
  });
  assert.deepEqual(shown(entries['single.exe']), {
    title: 'single.exe',
    ms: 600,
    sound: false,
    sections: 1,
    size: [640, 400],
  });
  assert.deepEqual(shown(entries['voice.exe']), {
    title: '录像演示',
    ms: 11000,
    sound: true,
    sections: 1,
    size: [640, 400],
  });
  assert.deepEqual(
    entries['multi.exe'].sections.map((s) => s.caption),
    ['第一节 编辑器', '第二节 文件列表', '第三节 JPEG'],
  );
  assert.equal(entries['multi.exe'].sound, true);
  // The damaged one is listed with how far it plays, and has its page.
  const partial = entries['partial.exe'];
  assert.match(partial.reason, /^section 0/);
  assert.ok(partial.playsUntilMs > 0 && partial.playsUntilMs < partial.durationMs, partial.playsUntilMs);
  // One that does not play at all is listed with why, without a page.
  assert.match(entries['lost.exe'].reason, /^section 0: key-frame list of 99999999 bytes does not fit/);
  assert.equal(existsSync(join(site, 'r', entries['lost.exe'].id)), false);
  // A name in GBK: shown decoded, kept as its bytes.
  assert.equal(entries['第一课.exe'].title, '第一课.exe');
  assert.equal(entries['第一课.exe'].fileBytes, GBK_NAME.toString('hex'));
  for (const e of Object.values(entries).filter((e) => e.file !== 'lost.exe')) {
    const folder = join(site, 'r', e.id);
    const poster = jpeg.decode(readFileSync(join(folder, 'poster.jpg')));
    assert.deepEqual([poster.width, poster.height], [640, 400], e.file);
    assert.ok(existsSync(join(folder, 'index.html')));
  }
  // The index lists them from entries.js, in UTF-8.
  const listed = readFileSync(join(site, 'entries.js'), 'utf8');
  assert.equal(JSON.parse(listed.match(/^window\.recplayEntries = (.*);\n$/)[1]).length, 7);
  assert.ok(listed.includes('"第一课.exe"'));
});

test("a damaged recording's page plays up to the damage, then says why", async () => {
  const partial = byFile(catalogue())['partial.exe'];
  const page = await browser.context.newPage();
  await page.goto(`file://${join(site, 'r', partial.id, 'index.html')}`);
  await page.waitForFunction(() => window.recplayPage?.element?.notice, null, { timeout: 20000 });
  const seen = await page.evaluate(() => ({
    notice: window.recplayPage.element.notice,
    frame: window.recplayPage.element.frame,
  }));
  assert.ok(partial.reason.includes(seen.notice.replace(/^.*?: /, '')) || seen.notice.includes('record'), seen.notice);
  assert.ok(seen.frame >= 1, `played frames before the damage: ${seen.frame}`);
  await page.close();
});

test('the index searches as one types, sorts, and speaks Chinese to a Chinese browser', async () => {
  const page = await browser.context.newPage();
  await page.goto(`file://${join(site, 'index.html')}`);
  const visible = () => page.$$eval('#entries > li:not([hidden]) h2', (hs) => hs.map((h) => h.textContent));
  await page.fill('#search', '文件列表'); // a section's caption, in multi.exe and in partial.exe, a copy
  assert.deepEqual(await visible(), ['录像演示', '录像演示']);
  await page.fill('#search', 'inner'); // a file's name
  assert.equal((await visible()).length, 1);
  await page.fill('#search', '');
  await page.selectOption('#sort', 'duration');
  // the lengths the cards show (m:ss), longest first
  const lengths = await page.$$eval('#entries > li dt:first-child + dd', (ds) =>
    ds.map((d) => d.textContent.split(':').reduce((s, n) => s * 60 + Number(n), 0)).filter((n) => n >= 0),
  );
  assert.ok(lengths.length >= 5, lengths);
  assert.deepEqual(
    lengths,
    [...lengths].sort((a, b) => b - a),
  );
  // the cards say how far a damaged one plays, or that it does not
  const cards = await page.$$eval('#entries > li', (ls) => ls.map((l) => l.textContent));
  assert.ok(cards.some((c) => c.includes('Plays until')));
  assert.ok(cards.some((c) => c.includes('Does not play')));
  await page.close();
  const chinese = await launch({ locale: 'zh-CN' });
  try {
    const p = await chinese.context.newPage();
    await p.goto(`file://${join(site, 'index.html')}`);
    assert.equal(await p.locator('label >> nth=0').textContent(), '搜索 ');
    assert.equal(await p.evaluate(() => document.documentElement.lang), 'zh-CN');
    const cards = await p.$$eval('#entries > li', (ls) => ls.map((l) => l.textContent));
    assert.ok(cards.some((c) => c.includes('可播放到')));
    assert.ok(cards.some((c) => c.includes('时长')));
  } finally {
    await chinese.close();
  }
});

test("an entry's page plays from disk, its sections go where they start, and nothing comes from the network", async () => {
  const multi = byFile(catalogue())['multi.exe'];
  const page = await browser.context.newPage();
  const asked = [];
  page.on('request', (r) => asked.push(r.url()));
  await page.goto(`file://${join(site, 'r', multi.id, 'index.html')}`);
  await page.waitForFunction(() => window.recplayPage?.element?.frame >= 3, null, { timeout: 20000 });
  await page.click('aside button >> nth=1');
  await page.waitForFunction(() => window.recplayPage.element.section === 1);
  const download = await page.getAttribute('a[data-download]', 'href');
  assert.match(download, /^blob:/);
  assert.deepEqual(
    asked.filter((url) => !/^(file|data|blob):/.test(url)),
    [],
  );
  await page.close();
});

test('a second run reads only the changed file and drops the one that went', () => {
  const before = byFile(catalogue());
  const later = new Date(Date.now() + 10000);
  utimesSync(join(lib, 'single.exe'), later, later);
  unlinkSync(join(lib, 'voice.exe'));
  const summary = rectoolSite(lib, '-o', site);
  assert.match(summary, /6 recordings, 2 damaged, 1 read, 1 removed/);
  const after = byFile(catalogue());
  assert.equal(after['voice.exe'], undefined);
  assert.equal(existsSync(join(site, 'r', before['voice.exe'].id)), false);
  assert.notEqual(after['single.exe'].modifiedNs, before['single.exe'].modifiedNs);
  assert.deepEqual(after['multi.exe'], before['multi.exe']);
});

test('Ctrl+C during a run leaves the site as it was', async () => {
  const before = readFileSync(join(site, 'catalogue.json'));
  utimesSync(join(lib, 'multi.exe'), new Date(), new Date());
  const run = spawn(rectool, ['site', lib, '-o', site, '--no-text', '--jobs', '1', '--export', 'mp4'], {
    stdio: 'ignore',
  });
  const ended = new Promise((resolve) => run.on('exit', (code, signal) => resolve(code ?? signal)));
  const building = () => readdirSync(work).some((n) => n.startsWith('.site.building-'));
  for (let i = 0; i < 400 && !building(); ++i) await new Promise((r) => setTimeout(r, 10));
  assert.ok(building(), 'the new site is built beside the old one');
  run.kill('SIGINT');
  assert.equal(await ended, 2);
  assert.deepEqual(readFileSync(join(site, 'catalogue.json')), before);
  assert.deepEqual(
    readdirSync(work).filter((n) => n.startsWith('.site.')),
    [],
  );
});

test('--merge joins two sites into one', () => {
  const other = join(work, 'other');
  mkdirSync(other);
  copyFileSync(join(work, 'made', 'demo.exe'), join(other, 'demo.exe'));
  rectoolSite(other, '-o', join(work, 'site2'));
  const merged = join(work, 'merged');
  assert.match(rectoolSite('--merge', site, join(work, 'site2'), '-o', merged), /7 recordings, 2 damaged/);
  const entries = byFile(catalogue(merged));
  assert.ok(entries['demo.exe'] && entries['multi.exe']);
  assert.ok(existsSync(join(merged, 'r', entries['demo.exe'].id, 'index.html')));
  assert.ok(existsSync(join(merged, 'recplay-player.js')));
});
