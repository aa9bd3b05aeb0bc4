// The pages we publish, usable by everyone: the site's index, an entry's
// page, the HTML export and a page with <recplay-player>, in headless
// Chromium. On each, axe finds nothing serious; the page says its language
// and has one top heading; Tab reaches every control, and a control with the
// focus looks different from one without it.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { copyFileSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { tmpdir } from 'node:os';
import { createRequire } from 'node:module';
import { serve, launch } from './harness.mjs';
import { root, site, rectool, writeRecordings } from './recordings.mjs';

const axe = createRequire(join(root, 'web/package.json'))('axe-core');
let work, server, browser;

const EMBED = `<!doctype html>
<html lang="en">
<meta charset="utf-8">
<title>Lessons</title>
<script src="/recplay-player.js"></script>
<h1>Lessons</h1>
<recplay-player id="three" src="/files/three.exe" autoplay muted></recplay-player>
<recplay-player id="short" src="/files/short.exe"></recplay-player>`;

before(async () => {
  work = mkdtempSync(join(tmpdir(), 'recplay-a11y-'));
  const made = join(work, 'made');
  mkdirSync(made);
  writeRecordings(made);
  writeFileSync(join(made, 'embed.html'), EMBED);
  const lib = join(work, 'lessons');
  mkdirSync(lib);
  copyFileSync(join(made, 'three.exe'), join(lib, 'multi.exe'));
  copyFileSync(join(made, 'sound.exe'), join(lib, 'voice.exe'));
  copyFileSync(join(made, 'cut.exe'), join(lib, 'broken.exe'));
  execFileSync(rectool, ['site', lib, '-o', join(work, 'site')]);
  execFileSync(rectool, ['export', join(made, 'three.exe'), '-o', join(work, 'lesson.html')]);
  server = await serve(site, made);
  browser = await launch();
});

after(async () => {
  await browser?.close();
  await server?.close();
  rmSync(work, { recursive: true, force: true });
});

// Every player on the page has opened its recording, then stands still (for
// the pictures compared below).
async function playersStill(page) {
  await page.waitForFunction(
    () => [...document.querySelectorAll('recplay-player')].every((p) => p.duration > 0),
    null,
    { timeout: 20000 },
  );
  await page.evaluate(() => {
    for (const p of document.querySelectorAll('recplay-player')) p.pause();
  });
}

// axe's violations of impact serious or critical, as "rule: targets".
async function seriousViolations(page) {
  await page.evaluate(axe.source);
  const violations = await page.evaluate(async () =>
    (
      await window.axe.run(document, {
        resultTypes: ['violations'],
        rules: { 'label-content-name-mismatch': { enabled: true } },
      })
    ).violations
      .filter((v) => v.impact === 'serious' || v.impact === 'critical')
      .map((v) => `${v.id}: ${v.nodes.map((n) => JSON.stringify(n.target)).join(' ')}`),
  );
  return violations;
}

// Presses Tab through the page. What no Tab reached of its controls (in the
// players' shadow roots too), and which reached ones look the same with the
// focus as without.
async function tabThrough(page) {
  const count = await page.evaluate(() => {
    const all = [];
    const walk = (root) => {
      for (const e of root.querySelectorAll('*')) {
        if (e.matches('a[href], button, input, select, textarea, [tabindex]:not([tabindex="-1"])')) all.push(e);
        if (e.shadowRoot) walk(e.shadowRoot);
      }
    };
    walk(document);
    window.controls = all.filter((e) => !e.disabled && e.getClientRects().length > 0);
    window.named = (e) => `${e.localName}#${e.id || ''} "${(e.ariaLabel || e.textContent).trim().slice(0, 30)}"`;
    window.focused = () => {
      let e = document.activeElement;
      while (e?.shadowRoot?.activeElement) e = e.shadowRoot.activeElement;
      return e;
    };
    return window.controls.length;
  });
  const reached = new Set(),
    unseen = [];
  for (let i = 0; i < count + 4; ++i) {
    await page.keyboard.press('Tab');
    const at = await page.evaluate(() => {
      const e = window.focused();
      const r = e.getBoundingClientRect();
      return {
        index: window.controls.indexOf(e),
        name: window.named(e),
        clip: { x: Math.max(0, r.x - 4), y: Math.max(0, r.y - 4), width: r.width + 8, height: r.height + 8 },
      };
    });
    if (at.index < 0 || reached.has(at.index)) continue;
    reached.add(at.index);
    const focused = await page.screenshot({ clip: at.clip });
    await page.evaluate(() => {
      window.blurred = window.focused();
      window.blurred.blur();
    });
    const blurred = await page.screenshot({ clip: at.clip });
    await page.evaluate(() => window.blurred.focus());
    if (focused.equals(blurred)) unseen.push(at.name);
  }
  const missed = await page.evaluate(
    (r) => window.controls.filter((e, i) => !r.includes(i)).map(window.named),
    [...reached],
  );
  return { missed, unseen };
}

const PAGES = [
  ["the site's index", () => `file://${join(work, 'site/index.html')}`, async () => {}],
  [
    "an entry's page",
    () => {
      const { entries } = JSON.parse(readFileSync(join(work, 'site/catalogue.json'), 'utf8'));
      return `file://${join(work, 'site/r', entries.find((e) => e.file === 'multi.exe').id, 'index.html')}`;
    },
    playersStill,
  ],
  ['the HTML export', () => `file://${join(work, 'lesson.html')}`, playersStill],
  ['a page with <recplay-player>', () => `${server.url}files/embed.html`, playersStill],
];

for (const [name, address, ready] of PAGES) {
  test(`${name}: nothing serious for axe, its language, one h1, every control reached by Tab and seen focused`, async () => {
    const page = await browser.context.newPage();
    await page.goto(address());
    await ready(page);
    assert.deepEqual(await seriousViolations(page), []);
    const { lang, h1 } = await page.evaluate(() => ({
      lang: document.documentElement.lang,
      h1: document.querySelectorAll('h1').length,
    }));
    assert.ok(lang, 'no lang on <html>');
    assert.equal(h1, 1);
    // A picture in a link that its text already names is decorative.
    assert.deepEqual(
      await page.$$eval('a img', (images) =>
        images.filter((i) => i.alt && i.closest('a').textContent.includes(i.alt)).map((i) => i.alt),
      ),
      [],
    );
    assert.deepEqual(await tabThrough(page), { missed: [], unseen: [] });
    await page.close();
  });
}
