// The archive site's search over the text on screen of a large archive, in
// Debian's headless Chromium (prints figures, asserts nothing): a site of
// 1,000 lessons with 100 moments each (the lessons are copies of the text
// lesson; their moments are written into the catalogue as if read, so that
// no reading is needed), then
//   - rectool site's second run with nothing changed, with the text and
//     without it (--no-text, on a site made without it);
//   - each keystroke of a search typed in the index, from the input to the
//     list laid out again (the moments are folded as the index opens).
//   node bench/site_search_figures.mjs     (after scripts/web and the default build)
import { execFileSync } from 'node:child_process';
import { copyFileSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join, resolve, dirname } from 'node:path';
import { tmpdir } from 'node:os';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { launch } from '../tests/web/harness.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const build = process.env.RECPLAY_BUILD || join(root, 'build/default');
const rectool = join(build, 'tools/rectool/rectool');
const LESSONS = 1000;
const MOMENTS = 100;

const work = mkdtempSync(join(tmpdir(), 'recplay-search-figures-'));
const lessons = join(work, 'lessons');
mkdirSync(lessons);
execFileSync(join(build, 'tests/text_lesson'), [join(work, 'one.exe')]);
for (let i = 0; i < LESSONS; ++i)
  copyFileSync(join(work, 'one.exe'), join(lessons, `lesson-${String(i).padStart(4, '0')}.exe`));

const site = join(work, 'site');
const plain = join(work, 'plain');
const run = (...args) => {
  const start = performance.now();
  execFileSync(rectool, ['site', lessons, ...args]);
  return (performance.now() - start) / 1000;
};
run('-o', site, '--no-text');
run('-o', plain, '--no-text');

// Moments as a lesson's screen might give them: menu items, dialog texts,
// document lines, numbers, Chinese.
const phrases = [
  'Format Cells',
  'Number of copies',
  'Paste Special',
  'Insert Table',
  'Page Layout',
  'Conditional Formatting',
  'Data Validation',
  'Pivot Table Wizard',
  '数据透视表向导',
  '设置单元格格式',
  '插入图表',
  'Total revenue 1,024.50',
  'The quarterly report shows growth in every region',
  'user@host:~$ ls -l /var/log',
  'Save As',
  'Print Preview',
];
const cataloguePath = join(site, 'catalogue.json');
const catalogue = JSON.parse(readFileSync(cataloguePath, 'utf8'));
catalogue.entries.forEach((e, i) => {
  e.textLanguages = 'eng+chi_sim';
  e.texts = Array.from({ length: MOMENTS }, (_, k) => ({
    section: k % 2,
    start: (k * 0.37) % 5,
    end: ((k * 0.37) % 5) + 1,
    text: `${phrases[(i * 7 + k) % phrases.length]} ${(i * 31 + k * 17) % 1000}`,
    box: [10, 10 + (k % 40) * 20, 300, 16],
  }));
});
writeFileSync(cataloguePath, JSON.stringify(catalogue));

// The second runs: each reads nothing, writes the index (and the text script).
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const withText = [],
  withoutText = [];
run('-o', site); // writes the text script from the catalogue once
for (let i = 0; i < 3; ++i) {
  withText.push(run('-o', site));
  withoutText.push(run('-o', plain, '--no-text'));
}
console.log(
  `second run, ${LESSONS} lessons, nothing changed: ${median(withText).toFixed(2)} s with their ` +
    `${LESSONS * MOMENTS} moments, ${median(withoutText).toFixed(2)} s without text (medians of 3)`,
);

const browser = await launch();
const page = await browser.context.newPage();
await page.goto(pathToFileURL(join(site, 'index.html')).href);
const query = 'format cel';
const times = await page.evaluate(async (query) => {
  const search = document.getElementById('search');
  const out = [];
  for (let n = 1; n <= query.length; ++n) {
    const start = performance.now();
    search.value = query.slice(0, n);
    search.dispatchEvent(new Event('input'));
    void document.body.offsetHeight; // laid out
    out.push(performance.now() - start);
    await new Promise((r) => setTimeout(r, 20));
  }
  return out;
}, query);
const shown = await page.evaluate(() => document.querySelectorAll('#moment-list li').length);
console.log(
  `search keystrokes over ${LESSONS * MOMENTS} moments, typing "${query}": the first ` +
    `${times[0].toFixed(1)} ms (every entry leaves the list), then ${times
      .slice(1)
      .map((t) => t.toFixed(1))
      .join(', ')} ms (median ${median(times.slice(1)).toFixed(1)} ms; goal 50 ms); ${shown} moments listed`,
);
await browser.close();
if (!process.env.KEEP) rmSync(work, { recursive: true, force: true });
else console.log(work);
