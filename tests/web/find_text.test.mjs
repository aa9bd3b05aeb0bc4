// Finding the text a recording showed: `rectool export -o LESSON.html` carries
// what it read off the screen, and the player's findText() and find field go
// to the moments a text is on screen; ?q= starts there; an element takes an
// index by text-index="URL". On the text lesson (tests/support/text_lesson),
// whose screen text is known, opened from disk and from a server.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { tmpdir } from 'node:os';
import { createRequire } from 'node:module';
import { serve, launch } from './harness.mjs';
import { root, build, site, rectool } from './recordings.mjs';

const axe = createRequire(join(root, 'web/package.json'))('axe-core');
let files, server, browser;

// An index as `rectool text --json` writes it, with lines a page must show as text.
const CRAFTED = {
  texts: [
    { section: 0, start: 1, end: 3, text: 'Format <b>Cells</b>', box: [0, 0, 10, 10] },
    { section: 1, start: 2, end: 5, text: '<img src=x onerror="window.ran=1">数据透视表向导', box: [0, 0, 10, 10] },
  ],
};

const EMBED = `<!doctype html>
<html lang="en">
<meta charset="utf-8">
<title>indexes</title>
<script src="/recplay-player.js"></script>
<h1>Indexes</h1>
<recplay-player id="crafted" src="/files/lesson.exe" text-index="/files/crafted.json" muted></recplay-player>
<recplay-player id="broken" src="/files/lesson.exe" text-index="/files/broken.json" muted></recplay-player>
<script>
  window.errors = [];
  for (const p of document.querySelectorAll('recplay-player')) p.addEventListener('error', (e) => errors.push(e.detail));
</script>`;

before(async () => {
  files = mkdtempSync(join(tmpdir(), 'recplay-find-'));
  execFileSync(join(build, 'tests/text_lesson'), [join(files, 'lesson.exe')]);
  for (const [out, ...more] of [
    ['lesson.html'],
    ['plain.html', '--no-text'],
    ['part.html', '--section', '1', '--range', '10:49'],
  ])
    execFileSync(rectool, ['export', join(files, 'lesson.exe'), '-o', join(files, out), ...more]);
  writeFileSync(join(files, 'crafted.json'), JSON.stringify(CRAFTED));
  writeFileSync(join(files, 'broken.json'), '{"texts": [');
  writeFileSync(join(files, 'embed.html'), EMBED);
  server = await serve(site, files);
  browser = await launch();
});

after(async () => {
  await browser?.close();
  await server?.close();
  rmSync(files, { recursive: true, force: true });
});

// The exported page from disk, open and paused; what its console said.
async function openExport(name, search = '') {
  const page = await browser.context.newPage();
  const said = [];
  page.on('console', (m) => said.push(m.text()));
  page.on('pageerror', (e) => said.push(e.message));
  await page.goto(`file://${join(files, name)}${search}`);
  await page.waitForFunction(() => window.recplayPage?.element?.frame >= 0, null, { timeout: 20000 });
  return { page, said };
}

const findText = (page, query, id = null) =>
  page.evaluate(([q, i]) => (i ? document.getElementById(i) : window.recplayPage.element).findText(q), [query, id]);

// The moments as [section, time to the tenth of a second, text].
const rounded = (moments) => moments.map((m) => [m.section, Math.round(m.time * 10) / 10, m.text]);

test('the exported page finds each text at the moment it shows, in the time of the whole lesson', async () => {
  const { page, said } = await openExport('lesson.html');
  assert.deepEqual(rounded(await findText(page, 'Format Cells')), [[0, 0.5, 'Format Cells']]);
  assert.deepEqual(rounded(await findText(page, '透视')), [[1, 8, '数据透视表向导']]);
  // what reading confuses, and case and spaces, do not matter
  assert.deepEqual(rounded(await findText(page, 'Fi11 co1or')), [[1, 6, 'Fill Color']]);
  assert.deepEqual(await findText(page, 'Merge Cells'), []);
  // the index is data the page's policy never has to allow
  assert.deepEqual(
    said.filter((s) => /Content.Security.Policy|Refused/i.test(s)),
    [],
  );
  await page.close();
});

test('the page with its text is within the size budget; --no-text carries none and offers no find', async () => {
  const recording = statSync(join(files, 'lesson.exe')).size;
  const [withText, without] = ['lesson.html', 'plain.html'].map((f) => statSync(join(files, f)).size);
  console.log(`the text lesson: ${recording} bytes; its page ${withText} with its text, ${without} without`);
  for (const size of [withText, without]) assert.ok(size <= recording * 1.37 + 400 * 1024, `${size}`);
  assert.ok(readFileSync(join(files, 'lesson.html'), 'latin1').includes('id="recplay-texts"'));
  assert.ok(!readFileSync(join(files, 'plain.html'), 'latin1').includes('id="recplay-texts"'));

  const { page } = await openExport('plain.html');
  assert.deepEqual(await findText(page, 'Format Cells'), []);
  const offered = await page.evaluate(() => !window.recplayPage.element.shadowRoot.getElementById('find-open').hidden);
  assert.equal(offered, false);
  await page.close();
});

test('--section and --range: the texts of what the page plays, from where it starts', async () => {
  const { page } = await openExport('part.html');
  assert.deepEqual(rounded(await findText(page, '透视')), [[0, 1, '数据透视表向导']]);
  assert.deepEqual(rounded(await findText(page, 'Fill Color')), [[0, 0, 'Fill Color']]);
  assert.deepEqual(await findText(page, 'Format Cells'), []);
  await page.close();
});

test('?q= starts at the first moment the text shows, the find field open with it', async () => {
  const page = await browser.context.newPage();
  await page.addInitScript(() => {
    window.times = [];
    document.addEventListener('DOMContentLoaded', () => {
      const watch = () => {
        const e = window.recplayPage?.element;
        if (e) e.addEventListener('timeupdate', () => window.times.push(e.currentTime));
        else setTimeout(watch, 0);
      };
      watch();
    });
  });
  await page.goto(`file://${join(files, 'lesson.html')}?q=${encodeURIComponent('透视')}`);
  await page.waitForFunction(() => window.recplayPage?.element?.shadowRoot.activeElement?.id === 'find-query', null, {
    timeout: 20000,
  });
  const shown = await page.evaluate(() => {
    const e = window.recplayPage.element;
    e.pause();
    return {
      query: e.shadowRoot.getElementById('find-query').value,
      listed: e.shadowRoot.getElementById('find-list').children.length,
      time: e.currentTime,
      between: window.times.filter((t) => t > 1 && t < 7.9),
    };
  });
  assert.equal(shown.query, '透视');
  assert.equal(shown.listed, 1);
  assert.ok(shown.time >= 7.9 && shown.time <= 11, `${shown.time}`);
  assert.deepEqual(shown.between, [], 'it played the lesson up to there');
  // ?t= as the browser page takes it
  await page.goto(`file://${join(files, 'lesson.html')}?t=7`);
  await page.waitForFunction(() => window.recplayPage?.element?.frame >= 0, null, { timeout: 20000 });
  assert.ok((await page.evaluate(() => window.recplayPage.element.currentTime)) >= 7);
  await page.close();
});

test('the find field: Ctrl+F or / in the player opens it, typing lists the moments marked, keys and clicks go to them', async () => {
  const { page } = await openExport('lesson.html');
  await page.evaluate(() => {
    window.recplayPage.element.pause();
    window.recplayPage.element.focus();
    document.addEventListener('keydown', (e) => (window.prevented = e.defaultPrevented));
  });
  const field = () =>
    page.evaluate(() => {
      const root = window.recplayPage.element.shadowRoot;
      return {
        open: !root.getElementById('find').hidden,
        focus: root.activeElement?.id ?? document.activeElement.localName,
        items: [...root.getElementById('find-list').children].map((li) => ({
          text: li.textContent,
          marked: [...li.querySelectorAll('mark')].map((m) => m.textContent),
          selected: li.getAttribute('aria-selected'),
        })),
      };
    });
  const time = () => page.evaluate(() => window.recplayPage.element.currentTime);

  await page.keyboard.press('Control+f');
  assert.deepEqual(await field(), { open: true, focus: 'find-query', items: [] });
  assert.equal(await page.evaluate(() => window.prevented), true);
  await page.keyboard.press('Escape');
  assert.deepEqual(await field(), { open: false, focus: 'recplay-player', items: [] });

  await page.keyboard.press('/');
  await page.keyboard.type('pivot');
  const pivot = await field();
  assert.deepEqual(pivot.items, [
    { text: '0:072. 第二节 透视表Pivot Table Wizard', marked: ['Pivot'], selected: 'true' },
  ]);
  assert.deepEqual(await seriousViolations(page), []);
  await page.keyboard.press('Enter');
  assert.equal((await field()).open, false);
  assert.equal(Math.round((await time()) * 10), 70);

  // Down chooses the second moment; Enter goes there
  const moments = await findText(page, 'co');
  assert.ok(moments.length >= 2);
  await page.keyboard.press('/');
  await page.keyboard.type('co');
  await page.keyboard.press('ArrowDown');
  assert.deepEqual(
    (await field()).items.map((i) => i.selected),
    moments.map((m, i) => String(i === 1)),
  );
  await page.keyboard.press('Enter');
  assert.equal(await time(), moments[1].time);

  // a click goes to that moment
  await page.keyboard.press('/');
  await page.keyboard.type('format cells');
  await page.click('#found-0');
  assert.equal(Math.round((await time()) * 10), 5);

  // With the focus outside the player, Ctrl+F is the browser's.
  await page.evaluate(() => document.activeElement.blur());
  await page.keyboard.press('Control+f');
  assert.equal(await page.evaluate(() => window.prevented), false);
  assert.equal((await field()).open, false);
  await page.close();
});

// axe's findings of impact serious or critical, as "rule: targets".
async function seriousViolations(page) {
  await page.evaluate(axe.source);
  return page.evaluate(async () =>
    (await window.axe.run(document, { resultTypes: ['violations'] })).violations
      .filter((v) => v.impact === 'serious' || v.impact === 'critical')
      .map((v) => `${v.id}: ${v.nodes.map((n) => JSON.stringify(n.target)).join(' ')}`),
  );
}

test('text-index="URL": its texts are found and shown as text; an index that does not load only takes the find away', async () => {
  const page = await browser.context.newPage();
  const warned = [];
  page.on('console', (m) => m.type() === 'warning' && warned.push(m.text()));
  await page.goto(`${server.url}files/embed.html`);
  await page.waitForFunction(
    () => [...document.querySelectorAll('recplay-player')].every((p) => p.duration > 0),
    null,
    { timeout: 20000 },
  );
  assert.deepEqual(rounded(await findText(page, '透视', 'crafted')), [
    [1, 8, '<img src=x onerror="window.ran=1">数据透视表向导'],
  ]);
  const listed = await page.evaluate(() => {
    const player = document.getElementById('crafted');
    player.openFind('img');
    const list = player.shadowRoot.getElementById('find-list');
    return { text: list.textContent, elements: [...list.querySelectorAll('*')].map((e) => e.localName) };
  });
  assert.deepEqual(listed, {
    text: '0:082. 第二节 透视表<img src=x onerror="window.ran=1">数据透视表向导',
    elements: ['li', 'span', 'span', 'span', 'mark'],
  });
  assert.equal(await page.evaluate(() => window.ran ?? null), null);
  assert.deepEqual(rounded(await findText(page, 'cells', 'crafted')), [[0, 1, 'Format <b>Cells</b>']]);

  assert.deepEqual(await findText(page, '透视', 'broken'), []);
  const broken = await page.evaluate(() => ({
    offered: !document.getElementById('broken').shadowRoot.getElementById('find-open').hidden,
    errors: window.errors,
  }));
  assert.deepEqual(broken, { offered: false, errors: [] });
  assert.ok(
    warned.some((w) => w.includes('broken.json')),
    warned.join('\n'),
  );
  await page.close();
});
