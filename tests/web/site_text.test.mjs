// rectool site reads the text on every recording's screen: the index finds
// it as moments that open the recording's page at that time (from disk, in
// headless Chromium), forgiving what the reading confuses; a second run reads
// nothing again, --no-text leaves the text out and a later run reads only the
// text; shares of an archive built apart and merged give the same site as one
// run. A text lesson whose screen text is known, an ordinary recording and
// one that plays part way.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import {
  copyFileSync,
  existsSync,
  mkdirSync,
  mkdtempSync,
  readdirSync,
  readFileSync,
  rmSync,
  writeFileSync,
} from 'node:fs';
import { join } from 'node:path';
import { runInNewContext } from 'node:vm';
import { tmpdir } from 'node:os';
import { createRequire } from 'node:module';
import { launch } from './harness.mjs';
import { addSearchIndex } from './search_site.mjs';
import { root, build, rectool, writeRecordings } from './recordings.mjs';

const axe = createRequire(join(root, 'web/package.json'))('axe-core');
let work, lib, site, browser;

const rectoolSite = (...args) => execFileSync(rectool, ['site', ...args]).toString();
const catalogue = (folder = site) => JSON.parse(readFileSync(join(folder, 'catalogue.json'), 'utf8')).entries;
const lessonOf = (folder = site) => catalogue(folder).find((e) => e.file === 'lesson.exe');
// A recording's text as read, in its folder.
const textsOf = (e, folder = site) => JSON.parse(readFileSync(join(folder, 'r', e.id, 'texts.json'), 'utf8')).texts;
// Every key of a site's search index (each fragment run as the page runs it).
const indexKeys = (folder) => {
  const keys = new Set();
  const recplaySearch = { keys: (k, o) => Object.keys(o).forEach((key) => keys.add(key)) };
  for (const name of readdirSync(join(folder, 'search/k')))
    runInNewContext(readFileSync(join(folder, 'search/k', name), 'utf8'), { recplaySearch });
  return keys;
};

before(async () => {
  work = mkdtempSync(join(tmpdir(), 'recplay-site-text-'));
  const made = join(work, 'made');
  mkdirSync(made);
  writeRecordings(made);
  lib = join(work, 'lessons');
  mkdirSync(join(lib, 'intro'), { recursive: true });
  // (their paths fall to different halves of --shard K/2)
  execFileSync(join(build, 'tests/text_lesson'), [join(lib, 'lesson.exe')]);
  copyFileSync(join(made, 'short.exe'), join(lib, 'intro', 'single.exe'));
  copyFileSync(join(made, 'damaged.exe'), join(lib, 'partial.exe'));
  site = join(work, 'site');
  browser = await launch();
});

after(async () => {
  await browser?.close();
  rmSync(work, { recursive: true, force: true });
});

// The moments the index shows for `query` typed into its box.
async function momentsFor(page, query) {
  await page.fill('#search', query);
  // the search runs as its fragments load: until its end the section is busy
  await page.waitForFunction(() => !document.getElementById('moments').hasAttribute('aria-busy'));
  return page.$$eval('#moment-list a', (links) =>
    links.map((a) => ({
      t: Number(new URL(a.href).searchParams.get('t')),
      title: a.querySelector('.title').textContent,
      caption: a.querySelector('.caption')?.textContent ?? '',
      line: a.querySelector('.line').textContent,
      mark: a.querySelector('mark')?.textContent ?? '',
    })),
  );
}

test('every recording is read for text, and the index finds it as moments', async () => {
  assert.match(
    rectoolSite(lib, '-o', site, '--jobs', '2'),
    /3 recordings, 1 damaged, 3 read, 0 removed, 3 read for text/,
  );
  const lesson = lessonOf();
  assert.equal(lesson.textLanguages, 'eng+chi_sim');
  // The search index: its key fragments, and each recording's moments and texts in its folder.
  const fragments = /data-fragments="(\d+)"/.exec(readFileSync(join(site, 'index.html'), 'utf8'))?.[1];
  assert.equal(readdirSync(join(site, 'search/k')).length, Number(fragments));
  assert.ok(existsSync(join(site, 'r', lesson.id, 'moments-0.js')));
  assert.equal(existsSync(join(site, 'recplay-texts.js')), false);
  // Only what plays is read: nothing on screen past the damage.
  const partial = catalogue().find((e) => e.file === 'partial.exe');
  assert.ok(textsOf(partial).length > 0);
  for (const t of textsOf(partial))
    assert.ok(partial.sections[t.section].startMs + t.end * 1000 <= partial.playsUntilMs, JSON.stringify(t));

  const page = await browser.context.newPage();
  await page.goto(`file://${join(site, 'index.html')}`);
  const cases = [
    // query, the line found, seconds into the whole lesson, section caption
    ['Format Cells', 'Format Cells', 0.5, ''], // (the lesson's title is this section's caption)
    ['fi11 co1or', 'Fill Color', 6, '第二节 透视表'], // l and 1 read alike
    ['单元格', '设置单元格格式', 2, ''], // part of a Chinese phrase
  ];
  for (const [query, line, t, caption] of cases) {
    const found = await momentsFor(page, query);
    assert.equal(found.length, 1, `${query}: ${JSON.stringify(found)}`);
    const [m] = found;
    assert.equal(m.title, lesson.title);
    assert.equal(m.caption, caption, JSON.stringify(found));
    assert.ok(m.line.includes(line), `${query}: ${m.line}`);
    assert.ok(Math.abs(m.t - t) <= 0.1, `${query}: t=${m.t}`); // within a frame
    assert.ok(m.mark.length > 0 && line.toLowerCase().includes(m.mark.toLowerCase()), `${query}: ${m.mark}`);
  }
  // never shown, and the clock (12:00:0N, changing every second) is never read
  for (const query of ['Merge Cells', '12:00']) {
    assert.deepEqual(await momentsFor(page, query), [], query);
    assert.equal(await page.isHidden('#moments'), true);
  }
  assert.equal(await page.isVisible('#nothing'), true);
  // The search stays in the address, to be linked.
  await page.fill('#search', 'Paste Special');
  const address = await page.evaluate(() => location.href);
  assert.equal(new URL(address).searchParams.get('q'), 'Paste Special');
  await page.close();
});

test('index.html?q= opens with the moments shown, and a moment opens its page at that time', async () => {
  const page = await browser.context.newPage();
  await page.goto(`file://${join(site, 'index.html')}?q=${encodeURIComponent('透视')}`);
  assert.equal(await page.inputValue('#search'), '透视');
  await page.waitForFunction(() => !document.getElementById('moments').hasAttribute('aria-busy'));
  // the caption 第二节 透视表 finds the lesson; the text on screen its moment
  assert.deepEqual(await page.$$eval('#entries > li:not([hidden]) .open h2', (hs) => hs.length), 1);
  const links = await page.$$eval('#moment-list a', (as) => as.map((a) => a.getAttribute('href')));
  assert.equal(links.length, 1);
  const t = Number(new URL(links[0], 'file:///').searchParams.get('t'));
  assert.ok(Math.abs(t - 8) <= 0.1, `t=${t}`);
  assert.match(await page.textContent('#moment-list mark'), /^透视$/);
  assert.match(await page.textContent('#count'), /1 on screen/);
  await page.click('#moment-list a');
  await page.waitForFunction(() => window.recplayPage?.element?.duration > 0, null, { timeout: 20000 });
  const at = await page.evaluate(() => window.recplayPage.element.currentTime);
  assert.ok(at >= 7.9, `opened at ${at}`); // not at the start
  await page.close();
});

test('moments are shown fifty at most, and a text is never markup', async () => {
  // The lesson's text index replaced by one of 120 moments holding markup.
  const crafted = join(work, 'crafted');
  execFileSync('cp', ['-r', site, crafted]);
  const lesson = lessonOf(crafted);
  const moments = Array.from({ length: 120 }, (_, i) => [0, i * 100, `<img src=x onerror="window.hit=1">Cells ${i}`]);
  const file = join(crafted, 'catalogue.json');
  const c = JSON.parse(readFileSync(file, 'utf8'));
  c.entries.find((e) => e.id === lesson.id).sections[0].caption = '<b>one</b>';
  writeFileSync(file, JSON.stringify(c));
  addSearchIndex(crafted, new Map([[lesson.id, moments]]));
  const page = await browser.context.newPage();
  await page.goto(`file://${join(crafted, 'index.html')}?q=cells`);
  assert.equal(await page.locator('#moment-list li').count(), 50);
  assert.equal(await page.textContent('#more-moments'), 'and 70 more');
  assert.match(await page.textContent('#count'), /120 on screen/);
  assert.equal(await page.locator('#moments img, #moments b').count(), 0);
  assert.equal(await page.textContent('#moment-list li:first-child .caption'), '<b>one</b>');
  assert.equal(
    await page.textContent('#moment-list li:first-child .line'),
    '<img src=x onerror="window.hit=1">Cells 0',
  );
  assert.equal(await page.evaluate(() => window.hit), undefined);
  await page.close();
});

test('the index with moments shown: nothing serious for axe', async () => {
  const page = await browser.context.newPage();
  await page.goto(`file://${join(site, 'index.html')}?q=Cells`);
  await page.evaluate(axe.source);
  const serious = await page.evaluate(async () =>
    (await window.axe.run(document, { resultTypes: ['violations'] })).violations
      .filter((v) => v.impact === 'serious' || v.impact === 'critical')
      .map((v) => v.id),
  );
  assert.deepEqual(serious, []);
  await page.close();
});

test('a second run reads nothing; --no-text drops the text, and the next run reads only the text', () => {
  const before = catalogue();
  const texts = textsOf(lessonOf());
  assert.match(rectoolSite(lib, '-o', site), /3 recordings, 1 damaged, 0 read, 0 removed, 0 read for text/);
  assert.deepEqual(catalogue(), before);

  assert.match(rectoolSite(lib, '-o', site, '--no-text'), /0 read, 0 removed, 0 read for text/);
  assert.equal(lessonOf().textLanguages, undefined);
  assert.equal(existsSync(join(site, 'r', lessonOf().id, 'texts.json')), false);
  assert.equal(existsSync(join(site, 'search')), false);
  const index = readFileSync(join(site, 'index.html'), 'utf8');
  assert.ok(!index.includes('data-fragments') && !index.includes('id="moments"'));

  // the files are not surveyed again, only read for their text
  assert.match(rectoolSite(lib, '-o', site), /3 recordings, 1 damaged, 0 read, 0 removed, 3 read for text/);
  assert.deepEqual(textsOf(lessonOf()), texts);
});

test('two shares built through GNU parallel and merged make the site one run makes', () => {
  execFileSync('parallel', [
    '--will-cite',
    rectool,
    'site',
    lib,
    '--shard',
    '{}/2',
    '-o',
    join(work, 'share-{}'),
    ':::',
    '1',
    '2',
  ]);
  const shares = [1, 2].map((k) =>
    catalogue(join(work, `share-${k}`))
      .map((e) => e.file)
      .sort(),
  );
  assert.deepEqual(shares, [['partial.exe', 'single.exe'], ['lesson.exe']]);
  const merged = join(work, 'merged');
  rectoolSite('--merge', join(work, 'share-1'), join(work, 'share-2'), '-o', merged);
  // The same but for the blocks' ids, numbered as each share's come.
  const withoutBlocks = (entries) => entries.map(({ blocks, ...e }) => e); // eslint-disable-line no-unused-vars
  assert.deepEqual(withoutBlocks(catalogue(merged)), withoutBlocks(catalogue()));
  for (const e of catalogue(merged))
    for (let n = 0; n < (e.blocks?.[1] ?? 0); ++n)
      assert.equal(
        readFileSync(join(merged, 'r', e.id, `moments-${n}.js`), 'utf8'),
        readFileSync(join(site, 'r', e.id, `moments-${n}.js`), 'utf8'),
      );
  assert.deepEqual(indexKeys(merged), indexKeys(site));
  assert.ok(existsSync(join(merged, 'r', lessonOf(merged).id, 'index.html')));
});

test('a bad --shard, --shard with --merge or a language not installed: one line, status 1, nothing written', () => {
  const out = join(work, 'refused');
  for (const args of [
    ['--shard', '0/2'],
    ['--shard', '3/2'],
    ['--shard', 'x'],
    ['--merge', '--shard', '1/2'],
    ['--lang', 'xyz'],
  ]) {
    const run = spawnSync(rectool, ['site', lib, '-o', out, ...args], { encoding: 'utf8' });
    assert.equal(run.status, 1, `${args}: ${run.stderr}`);
    assert.match(run.stderr.split('\n')[0], args[0] === '--lang' ? /tesseract-ocr-xyz/ : /--shard/);
    assert.equal(existsSync(out), false);
  }
});
