// The index's search over the site's text index, from disk, in headless
// Chromium and Firefox: the moments shown are those a plain scan of every
// moment finds (English, Chinese, the letters reading confuses, a phrase
// never shown, one Chinese character), the recordings whose names match
// first; a query loads only the fragments its keys fall in and the blocks
// that may hold it, and nothing is loaded twice.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { copyFileSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { tmpdir } from 'node:os';
import { pathToFileURL } from 'node:url';
import { launch, launchFirefox } from './harness.mjs';
import { rectool, writeRecordings } from './recordings.mjs';
import { foldText, TextFinder } from '../../web/src/text_match.js';
import { fragmentOf, fragmentPath, queryKeys } from '../../web/site/search_keys.js';
import { addSearchIndex } from './search_site.mjs';

let work, site, index, moments;

const ENGLISH = ['Format Cells', 'Fi11 Co1or', 'Fill Color', '|nsert Table', 'T0tal 1,024', 'Paste Special'];
const CHINESE = ['设置单元格格式', '插入图表', '数据透视表向导', '设', '表格 设置', '编辑器 菜单'];
// file -> its moments, [section, ms, text] each
const MOMENTS = {
  'alpha.exe': Array.from({ length: 300 }, (_, i) => [0, i * 250, `${ENGLISH[i % ENGLISH.length]} ${i}`]),
  'beta.exe': Array.from({ length: 140 }, (_, i) => [0, i * 500, CHINESE[(i * 5) % CHINESE.length]]),
  'gamma.exe': Array.from({ length: 60 }, (_, i) => [0, 100 + i * 70, `${CHINESE[i % 6]} ${ENGLISH[i % 6]} <b>&</b>`]),
  // three sections (第一节 编辑器, ...): its caption matches 编辑器, so its moments come first
  'multi.exe': Array.from({ length: 30 }, (_, i) => [i % 3, i * 1000 + (i % 3) * 100, `编辑器 Format Cells ${i}`]),
  'quiet.exe': [],
  'partial.exe': [], // plays part way
  'lost.exe': [], // does not play: no page
};
const MADE = { 'multi.exe': 'three.exe', 'partial.exe': 'damaged.exe', 'lost.exe': 'lost.exe' };

before(() => {
  work = mkdtempSync(join(tmpdir(), 'recplay-site-search-'));
  const made = join(work, 'made');
  mkdirSync(made);
  writeRecordings(made);
  const lib = join(work, 'lessons');
  mkdirSync(lib);
  for (const file of Object.keys(MOMENTS)) copyFileSync(join(made, MADE[file] ?? 'short.exe'), join(lib, file));
  site = join(work, 'site');
  execFileSync(rectool, ['site', '--no-text', lib, '-o', site]);
  const { entries } = JSON.parse(readFileSync(join(site, 'catalogue.json'), 'utf8'));
  moments = new Map(entries.map((e) => [e.id, MOMENTS[e.file]]));
  index = addSearchIndex(site, moments);
});

after(() => rmSync(work, { recursive: true, force: true }));

// Types `query` and waits for its moments: what the page shows, and the files
// its search has loaded so far.
const typed = (page, query) =>
  page.evaluate(async (query) => {
    const search = document.getElementById('search');
    search.value = query;
    search.dispatchEvent(new Event('input'));
    const box = document.getElementById('moments');
    while (box.hasAttribute('aria-busy')) await new Promise((r) => setTimeout(r, 5));
    const more = document.getElementById('more-moments');
    return {
      listed: [...document.querySelectorAll('#entries > li a.open')].map((a) => a.getAttribute('href').split('/')[1]),
      moments: [...document.querySelectorAll('#moment-list a')].map((a) => {
        const [, id] = a.getAttribute('href').match(/^r\/([^/]+)\//);
        return `${id} ${Number(new URL(a.href).searchParams.get('t'))} ${a.querySelector('.line').textContent}`;
      }),
      marks: document.querySelectorAll('#moment-list mark').length,
      markup: document.querySelectorAll('#moments b').length,
      shown: !box.hidden,
      more: more.hidden ? '' : more.textContent,
      count: document.getElementById('count').textContent,
      loaded: [...window.recplaySearch.loaded],
    };
  }, query);

const QUERIES = [
  'Format Cells', // more than fifty
  'fill color', // both spellings, l and 1
  'Insert', // | read for I
  'total', // 0 read for o
  '单元格', // part of a phrase
  '设', // one character
  '表格设置', // the reader's space between
  '编辑器', // a caption: that recording's moments first
  'Merge Cells', // never shown, though its trigrams are
  '<b>&',
];

// What a scan of every moment shows for `query`: the recordings whose names
// match first, each in the list's order.
function scanned(query, all, named) {
  const order = [...named, ...all.filter((id) => !named.includes(id))];
  const items = order.flatMap((id) => (moments.get(id) ?? []).map(([, ms, text]) => ({ text, id, ms })));
  const { found, total } = new TextFinder(items).find(query);
  return { shown: found.slice(0, 50).map((m) => `${m.id} ${m.ms / 1000} ${m.text}`), found, total };
}

async function searchesAsScanned(page, folder = site) {
  await page.goto(pathToFileURL(join(folder, 'index.html')).href);
  const all = (await typed(page, '')).listed;
  const seen = [];
  for (const query of QUERIES) {
    const got = await typed(page, query);
    const want = scanned(query, all, got.listed);
    assert.deepEqual(got.moments, want.shown, query);
    assert.equal(got.shown, want.total > 0, query);
    assert.equal(got.marks, got.moments.length, query);
    assert.equal(got.markup, 0);
    if (got.more.startsWith('and more in')) {
      // every recording with a moment not shown is among those left
      const left = new Set(want.found.slice(50).map((m) => m.id));
      assert.ok(Number(got.more.match(/\d+/)[0]) >= left.size, `${query}: ${got.more}`);
      assert.match(got.count, /\d+\+ on screen/);
    } else {
      assert.equal(got.more, want.total > 50 ? `and ${want.total - 50} more` : '', query);
      if (want.total) assert.match(got.count, new RegExp(`· ${want.total} on screen`), query);
    }
    // the key fragments of its keys, no other, and nothing loaded twice
    const added = got.loaded.slice(seen.length);
    const keyFiles = new Set(queryKeys(foldText(query)).map((key) => fragmentPath(fragmentOf(key, index.fragments))));
    for (const path of added.filter((p) => p.startsWith('search/'))) assert.ok(keyFiles.has(path), `${query}: ${path}`);
    seen.push(...added);
  }
  assert.equal(new Set(seen).size, seen.length, `loaded twice: ${seen}`);
  const keyFragments = seen.filter((p) => p.startsWith('search/')).length;
  assert.ok(keyFragments > 0 && keyFragments < index.fragments, `${keyFragments} of ${index.fragments}`);
  // a query again, and the next keystroke: only what the new keys need
  assert.equal((await typed(page, 'Format Cells')).loaded.length, seen.length);
  const next = await typed(page, 'Format Cells 1');
  assert.deepEqual(
    next.loaded.slice(seen.length).filter((p) => p.startsWith('search/')),
    [fragmentPath(fragmentOf('lsl', index.fragments))].filter((p) => !seen.includes(p)),
  );
}

test('Chromium: the moments found through the fragments are those a scan finds; each fragment loads once', async () => {
  const browser = await launch();
  try {
    await searchesAsScanned(await browser.context.newPage());
  } finally {
    await browser.close();
  }
});

test('Firefox: the same', async () => {
  const browser = await launchFirefox();
  try {
    await searchesAsScanned(await browser.newPage());
  } finally {
    await browser.close();
  }
});

test('a long list shows its first hundred cards, and more as one scrolls to its end', async () => {
  const long = join(work, 'long');
  execFileSync('cp', ['-r', site, long]);
  const [one] = JSON.parse(readFileSync(join(long, 'entries.js'), 'utf8').match(/= (.*);\n$/)[1]);
  const many = Array.from({ length: 250 }, (_, i) => ({ ...one, id: `l${i}`, title: `Lesson ${1000 + i}` }));
  writeFileSync(join(long, 'entries.js'), `window.recplayEntries = ${JSON.stringify(many)};\n`);
  const browser = await launch();
  try {
    const page = await browser.context.newPage();
    await page.goto(pathToFileURL(join(long, 'index.html')).href);
    const cards = () => page.$$eval('#entries > li h2', (hs) => hs.map((h) => h.textContent));
    assert.deepEqual(
      await cards(),
      many.slice(0, 100).map((e) => e.title),
    );
    for (const n of [200, 250]) {
      await page.evaluate(() => window.scrollTo(0, document.body.scrollHeight));
      await page.waitForFunction((n) => document.querySelectorAll('#entries > li').length === n, n);
    }
    assert.deepEqual(
      await cards(),
      many.map((e) => e.title),
    );
    await page.fill('#search', 'lesson 12');
    assert.deepEqual(
      await cards(),
      many.filter((e) => e.title.includes('12')).map((e) => e.title),
    );
    await page.fill('#search', '');
    assert.equal((await cards()).length, 100);
    assert.match(await page.textContent('#count'), /^250 /);
  } finally {
    await browser.close();
  }
});

test('a fragment that does not load is a warning, and the names are still searched', async () => {
  const broken = join(work, 'broken');
  execFileSync('cp', ['-r', site, broken]);
  rmSync(join(broken, fragmentPath(fragmentOf('pas', index.fragments))));
  const browser = await launch({ locale: 'zh-CN' });
  try {
    const page = await browser.context.newPage();
    const warned = [];
    page.on('console', (m) => m.type() === 'warning' && warned.push(m.text()));
    await page.goto(pathToFileURL(join(broken, 'index.html')).href);
    const got = await typed(page, 'Paste');
    assert.equal(got.shown, false);
    assert.ok(
      warned.some((w) => w.includes('search/k/')),
      warned.join('\n'),
    );
    // a caption still finds its recording; the texts in Chinese
    const named = await typed(page, '文件列表');
    assert.equal(named.listed.length, 2); // multi.exe and partial.exe, a copy
    const lost = fragmentOf('pas', index.fragments);
    const whole = ['Format Cells', '单元格', '设'].find((q) =>
      queryKeys(foldText(q)).every((key) => fragmentOf(key, index.fragments) !== lost),
    );
    assert.match((await typed(page, whole)).count, /屏幕上 \d+\+? 处/);
  } finally {
    await browser.close();
  }
});
