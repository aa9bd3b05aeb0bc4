// The archive site's search over the text on screen of a large archive, in
// Debian's headless Chromium, from disk (prints figures beside their goals,
// asserts nothing but its own set-up): sites of 1,000 and 10,000 lessons with
// 1,000 moments each, English and Chinese, 10 to 50 characters
// (site_search_texts.mjs), as if read. The lessons are copies of the text
// lesson, surveyed by `rectool site --no-text`; each one's texts are then
// written into its folder (r/ID/texts.json, and textLanguages in the
// catalogue) and `rectool site` run again, which builds the text index from
// them without reading a screen. The site must then hold every moment given,
// or the benchmark says so and stops. Figures:
//   - the index page opened to its list shown;
//   - a query of three characters or more to its first results, and the
//     bytes of the files it loaded; each further keystroke;
//   - the index's size on disk against the moments' text;
//   - rectool site's second run with nothing changed, and --merge of four
//     shards.
//   node bench/site_search_figures.mjs [--lessons 1000,10000] [--index helper] [--keep]
// (after scripts/web and the default build). --index helper writes the index
// with the tests' own writer (tests/web/search_site.mjs) in place of rectool's.
import { execFileSync } from 'node:child_process';
import {
  copyFileSync,
  existsSync,
  mkdirSync,
  mkdtempSync,
  readFileSync,
  readdirSync,
  rmSync,
  statSync,
  writeFileSync,
} from 'node:fs';
import { join, resolve, dirname } from 'node:path';
import { tmpdir } from 'node:os';
import { parseArgs } from 'node:util';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { launch } from '../tests/web/harness.mjs';
import { addSearchIndex } from '../tests/web/search_site.mjs';
import { random, screenLine } from './site_search_texts.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const build = process.env.RECPLAY_BUILD || join(root, 'build/default');
const rectool = join(build, 'tools/rectool/rectool');
const { values: options } = parseArgs({
  options: {
    lessons: { type: 'string', default: '1000,10000' },
    index: { type: 'string', default: 'rectool' },
    keep: { type: 'boolean', default: false },
  },
});
const MOMENTS = 1000;
const QUERIES = ['format cells', '单元格格式设置', 'quarterly report'];

// A set-up that fails stops the benchmark: figures of a wrong site are worse than none.
function fail(why) {
  console.error(`site_search_figures: set-up failed: ${why}`);
  process.exit(1);
}

const seconds = (start) => (performance.now() - start) / 1000;
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const kb = (bytes) => `${(bytes / 1024).toFixed(0)} KB`;
const mb = (bytes) => `${(bytes / 1024 / 1024).toFixed(1)} MB`;

function site(args) {
  const start = performance.now();
  const out = execFileSync(rectool, ['site', ...args], { maxBuffer: 1 << 26 }).toString();
  return { s: seconds(start), out: out.trim().split('\n').pop() };
}

// The catalogue, read so that nothing of it changes on the way back: its
// 19-digit modifiedNs must be a string (a JavaScript number would round it,
// and every lesson would look changed).
function readCatalogue(folder) {
  const text = readFileSync(join(folder, 'catalogue.json'), 'utf8');
  const catalogue = JSON.parse(text);
  for (const e of catalogue.entries)
    if (typeof e.modifiedNs !== 'string') fail(`${folder}/catalogue.json holds modifiedNs as a ${typeof e.modifiedNs}`);
  if (/[:[,]\s*-?\d{16,}/.test(text.replace(/"(?:[^"\\]|\\.)*"/g, '""')))
    fail(`${folder}/catalogue.json holds a number a JavaScript number cannot keep`);
  return catalogue;
}

// A lesson's moments, the same for the same file in every site: as the site
// orders them (time in the whole lesson, section, text), with the texts.json
// entries that give them.
function lessonTexts(entry) {
  const r = random(Number(entry.file.match(/\d+/)[0]) + 1);
  const texts = [];
  for (let i = 0; i < MOMENTS; ++i) {
    const section = Math.floor(r() * entry.sections.length);
    const startMs = Math.floor(r() * Math.max(1, entry.sections[section].durationMs - 1));
    texts.push({ section, startMs, text: screenLine(r) });
  }
  const moments = texts
    .map((t) => [t.section, entry.sections[t.section].startMs + t.startMs, t.text])
    .sort((a, b) => a[1] - b[1] || a[0] - b[0] || (a[2] < b[2] ? -1 : a[2] > b[2] ? 1 : 0));
  const json = texts.map((t) => ({
    section: t.section,
    start: t.startMs / 1000,
    end: t.startMs / 1000 + 1,
    text: t.text,
    box: [10, 10, 300, 16],
  }));
  return { moments, json };
}

// Every lesson's texts written into its folder, as a reading would have left them.
function injectTexts(folder) {
  const catalogue = readCatalogue(folder);
  let bytes = 0;
  for (const e of catalogue.entries) {
    if (!existsSync(join(folder, 'r', e.id))) continue;
    const { json } = lessonTexts(e);
    for (const t of json) bytes += Buffer.byteLength(t.text);
    writeFileSync(join(folder, 'r', e.id, 'texts.json'), JSON.stringify({ texts: json }));
    e.textLanguages = 'eng+chi_sim';
    delete e.texts;
  }
  writeFileSync(join(folder, 'catalogue.json'), JSON.stringify(catalogue));
  return bytes;
}

// The site holds every moment it was given, in its blocks' files; and the
// sizes of its index.
function checkedIndex(folder, lessons) {
  const catalogue = JSON.parse(readFileSync(join(folder, 'catalogue.json'), 'utf8'));
  let moments = 0,
    momentBytes = 0,
    text = 0;
  for (const e of catalogue.entries) {
    const dir = join(folder, 'r', e.id);
    if (!existsSync(dir)) continue;
    const files = readdirSync(dir).filter((n) => /^moments-\d+\.js$/.test(n));
    let count = 0;
    for (const name of files) {
      const script = readFileSync(join(dir, name), 'utf8');
      momentBytes += Buffer.byteLength(script);
      let rows = null;
      const recplaySearch = { moments: (id, n, list) => (rows = list) };
      new Function('recplaySearch', script)(recplaySearch);
      if (!Array.isArray(rows)) fail(`${dir}/${name} gives no moments`);
      count += rows.length;
      for (const row of rows) text += Buffer.byteLength(row[2]);
    }
    if (count !== MOMENTS) fail(`${e.file} has ${count} moments in ${dir}, not the ${MOMENTS} given`);
    moments += count;
  }
  if (moments !== lessons * MOMENTS) fail(`the site holds ${moments} moments, not ${lessons * MOMENTS}`);
  const keys = join(folder, 'search/k');
  if (!existsSync(keys)) fail(`${folder} has no key fragments (search/k)`);
  let keyBytes = 0,
    fragments = 0;
  for (const name of readdirSync(keys)) {
    keyBytes += statSync(join(keys, name)).size;
    ++fragments;
  }
  return { moments, momentBytes, keyBytes, fragments, text };
}

function makeLessons(work, count) {
  const lessons = join(work, 'lessons');
  mkdirSync(lessons);
  execFileSync(join(build, 'tests/text_lesson'), [join(work, 'one.exe')], { stdio: 'ignore' });
  for (let i = 0; i < count; ++i)
    copyFileSync(join(work, 'one.exe'), join(lessons, `lesson-${String(i).padStart(5, '0')}.exe`));
  return lessons;
}

// A site with its text index, built as the options say.
function buildSite(lessons, folder, count, shard = []) {
  const plain = site([lessons, '-o', folder, '--no-text', ...shard]);
  if (options.index === 'helper') {
    const start = performance.now();
    addSearchIndex(folder, (e) => existsSync(join(folder, 'r', e.id)) && lessonTexts(e).moments);
    return { plain: plain.s, index: seconds(start) };
  }
  injectTexts(folder);
  const indexed = site([lessons, '-o', folder, ...shard]);
  if (!/0 read,/.test(indexed.out)) fail(`rectool site read the lessons again: ${indexed.out}`);
  return { plain: plain.s, index: indexed.s };
}

// From disk in Chromium: the index opened to the frame after its list was
// made (median of 3), and how many cards that list has.
async function openFigure(page, url) {
  const shown = [];
  let cards = 0;
  for (let i = 0; i < 3; ++i) {
    await page.goto('about:blank');
    await page.goto(url, { waitUntil: 'domcontentloaded' });
    await page.waitForFunction(() => window.listShown !== undefined, null, { timeout: 60000 });
    shown.push(await page.evaluate(() => window.listShown));
    cards = await page.evaluate(() => document.getElementById('entries').children.length);
  }
  return { shown: median(shown), cards };
}

// A query typed from its third character on: for each keystroke, the time
// to the moments' list changed (its first results, for the first) and to its
// search's end (the list laid out), and the files it loaded.
const typing = (page, query) =>
  page.evaluate(async (query) => {
    const search = document.getElementById('search');
    const box = document.getElementById('moments');
    const list = document.getElementById('moment-list');
    const loaded = window.recplaySearch.loaded;
    const out = [];
    for (let n = 3; n <= [...query].length; ++n) {
      const before = loaded.length;
      const start = performance.now();
      let first = null,
        firstFiles = null;
      const ended = new Promise((resolve) => {
        const check = (changes = []) => {
          const busy = box.hasAttribute('aria-busy');
          if (first === null && (changes.some((c) => c.target === list) || !busy)) {
            void document.body.offsetHeight;
            first = performance.now() - start;
            firstFiles = loaded.slice(before);
          }
          if (!busy) {
            watcher.disconnect();
            resolve();
          }
        };
        const watcher = new MutationObserver(check);
        watcher.observe(box, { attributes: true, childList: true, subtree: true });
        search.value = [...query].slice(0, n).join('');
        search.dispatchEvent(new Event('input'));
        check();
      });
      await ended;
      void document.body.offsetHeight;
      const more = document.getElementById('more-moments');
      out.push({
        first,
        done: performance.now() - start,
        firstFiles,
        files: loaded.slice(before),
        shown: list.children.length,
        more: more.hidden ? '' : more.textContent,
      });
      await new Promise((r) => setTimeout(r, 30));
    }
    return out;
  }, query);

const filesBytes = (folder, files) => (files ?? []).reduce((sum, f) => sum + statSync(join(folder, f)).size, 0);

async function browserFigures(folder) {
  const browser = await launch();
  try {
    const context = browser.context;
    await context.addInitScript(() => {
      document.addEventListener('DOMContentLoaded', () =>
        requestAnimationFrame(() => requestAnimationFrame(() => (window.listShown = performance.now()))),
      );
    });
    const page = await context.newPage();
    const url = pathToFileURL(join(folder, 'index.html')).href;
    const open = await openFigure(page, url);
    const queries = [];
    for (const query of QUERIES) {
      await page.goto(url);
      await page.waitForFunction(() => window.listShown !== undefined);
      const keys = await typing(page, query);
      const [first, ...rest] = keys;
      queries.push({
        query,
        first: first.first,
        done: first.done,
        firstBytes: filesBytes(folder, first.firstFiles),
        bytes: filesBytes(folder, first.files),
        files: first.files.length,
        changed: rest.map((k) => k.first),
        ended: rest.map((k) => k.done),
        shown: keys[keys.length - 1].shown,
        more: keys[keys.length - 1].more,
      });
    }
    return { open, queries };
  } finally {
    await browser.close();
  }
}

async function figures(count) {
  const work = mkdtempSync(join(tmpdir(), 'recplay-search-figures-'));
  try {
    console.log(`\n${count} lessons x ${MOMENTS} moments (${(count * MOMENTS).toLocaleString('en-US')})`);
    let start = performance.now();
    const lessons = makeLessons(work, count);
    const folder = join(work, 'site');
    const made = buildSite(lessons, folder, count);
    const index = checkedIndex(folder, count);
    console.log(
      `  set-up: rectool site --no-text ${made.plain.toFixed(1)} s, the text index ${made.index.toFixed(1)} s ` +
        `(${options.index}); the site holds all ${index.moments.toLocaleString('en-US')} moments ` +
        `(${seconds(start).toFixed(0)} s in all)`,
    );

    const b = await browserFigures(folder);
    console.log(
      `  index page opened to its list shown: ${b.open.shown.toFixed(0)} ms (goal: under 1,000 ms); ` +
        `${b.open.cards} cards made, more as one scrolls`,
    );
    for (const q of b.queries)
      console.log(
        `  "${q.query}": first results ${q.first.toFixed(0)} ms (goal: under 300 ms), having loaded ` +
          `${kb(q.firstBytes)} (goal: under 300 KB); its search's end ${q.done.toFixed(0)} ms, ${q.files} files, ` +
          `${kb(q.bytes)}; further keystrokes: the list changed in ${median(q.changed).toFixed(0)} ms median, ` +
          `${Math.max(...q.changed).toFixed(0)} ms the slowest (goal: under 50 ms), the search's end ` +
          `${median(q.ended).toFixed(0)} ms median, ${Math.max(...q.ended).toFixed(0)} ms the slowest; ` +
          `at the end ${q.shown} shown${q.more ? `, "${q.more}"` : ''}`,
      );
    console.log(
      `  index on disk: key fragments ${mb(index.keyBytes)} (${index.fragments} files), blocks of moments ` +
        `${mb(index.momentBytes)}, against the moments' text ${mb(index.text)}: ` +
        `${((index.keyBytes + index.momentBytes) / index.text).toFixed(2)} times ` +
        `(the key fragments alone ${(index.keyBytes / index.text).toFixed(2)}; goal: within 2 times)`,
    );

    if (options.index === 'helper') {
      console.log("  second run and --merge: not measured (the index was written by the tests' writer)");
      return;
    }
    const again = site([lessons, '-o', folder]);
    console.log(`  second run, nothing changed: ${again.s.toFixed(1)} s (goal: within 60 s): ${again.out}`);
    const shards = [];
    for (let k = 1; k <= 4; ++k) {
      const shard = join(work, `shard-${k}`);
      buildSite(lessons, shard, count, ['--shard', `${k}/4`]);
      shards.push(shard);
    }
    const merged = join(work, 'merged');
    start = performance.now();
    site(['--merge', ...shards, '-o', merged]);
    const merge = seconds(start);
    checkedIndex(merged, count);
    console.log(`  --merge of 4 shards: ${merge.toFixed(1)} s (goal: within 60 s); the merged site holds every moment`);
  } finally {
    if (options.keep) console.log(`  kept: ${work}`);
    else rmSync(work, { recursive: true, force: true });
  }
}

for (const count of options.lessons.split(',').map(Number)) await figures(count);
