// Lessons on a phone: headless Chromium as a 390 x 844 touch screen at scale
// 3, and as a desktop. Every control of the browser page, a page with
// <recplay-player>, the self-playing page, the site's index and an entry's
// page is at least 44 x 44 CSS pixels under a finger and 24 x 24 under the
// mouse, and no page scrolls sideways. A tap on the picture pauses and plays
// (a click at once); a double tap and a pinch zoom the picture alone (the
// controls and the page keep their size, and play nothing), a drag pans it
// when zoomed and does nothing when not; in full screen sideways the picture
// takes the whole screen.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { copyFileSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { tmpdir } from 'node:os';
import { serve, launch } from './harness.mjs';
import { build, site, rectool, writeRecordings } from './recordings.mjs';

const PHONE = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
let work, server, phone, desktop;

const EMBED = `<!doctype html>
<html lang="en">
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Lessons</title>
<script src="/recplay-player.js"></script>
<h1>Lessons</h1>
<recplay-player id="three" src="/files/three.exe" autoplay muted></recplay-player>
<p style="height: 1500px">More of the page.</p>`;

before(async () => {
  work = mkdtempSync(join(tmpdir(), 'recplay-phone-'));
  const made = join(work, 'made');
  mkdirSync(made);
  writeRecordings(made);
  writeFileSync(join(made, 'embed.html'), EMBED);
  const lib = join(work, 'lessons');
  mkdirSync(lib);
  copyFileSync(join(made, 'three.exe'), join(lib, 'multi.exe'));
  execFileSync(join(build, 'tests/text_lesson'), [join(lib, 'lesson.exe')]);
  execFileSync(rectool, ['site', lib, '-o', join(work, 'site'), '--jobs', '2']);
  execFileSync(rectool, ['export', join(lib, 'lesson.exe'), '-o', join(work, 'lesson.html')]);
  server = await serve(site, made);
  phone = await launch({ device: PHONE });
  desktop = await launch();
});

after(async () => {
  await phone?.close();
  await desktop?.close();
  await server?.close();
  rmSync(work, { recursive: true, force: true });
});

// The first player on the page has opened its recording.
const playerReady = (page) =>
  page.waitForFunction(() => document.querySelector('recplay-player')?.duration > 0, null, { timeout: 20000 });

const PAGES = [
  ['the browser page', () => `${server.url}?src=/files/three.exe`, playerReady],
  ['a page with <recplay-player>', () => `${server.url}files/embed.html`, playerReady],
  [
    'the self-playing page, its find field open',
    () => `file://${join(work, 'lesson.html')}`,
    async (page) => {
      await playerReady(page);
      await page.evaluate(() => document.querySelector('recplay-player').openFind('Format'));
      await page.waitForFunction(() => document.querySelector('recplay-player').shadowRoot.querySelector('li'));
    },
  ],
  ["the site's index", () => `file://${join(work, 'site/index.html')}`, async () => {}],
  ["the site's index, with moments found", () => `file://${join(work, 'site/index.html')}?q=Format`, async () => {}],
  [
    "an entry's page",
    () => {
      const { entries } = JSON.parse(readFileSync(join(work, 'site/catalogue.json'), 'utf8'));
      return `file://${join(work, 'site/r', entries.find((e) => e.file === 'multi.exe').id, 'index.html')}`;
    },
    playerReady,
  ],
];

// The controls on the page (in the players' shadow roots too) smaller than
// `least` CSS pixels a side, as "name w x h". A check box's or a file
// input's target is its label, which a tap anywhere on presses it.
const smallTargets = (page, least) =>
  page.evaluate((least) => {
    const found = [];
    const walk = (root) => {
      for (const e of root.querySelectorAll('*')) {
        if (e.matches('a[href], button, input, select, textarea, [role="option"]')) found.push(e);
        if (e.shadowRoot) walk(e.shadowRoot);
      }
    };
    walk(document);
    const targets = found.map((e) => (e.matches('[type="checkbox"], [type="file"]') ? e.closest('label') || e : e));
    return targets
      .filter((e) => e.getClientRects().length > 0)
      .map((e) => [e, e.getBoundingClientRect()])
      .filter(([, r]) => r.width < least || r.height < least)
      .map(
        ([e, r]) =>
          `${e.localName}#${e.id} "${(e.ariaLabel || e.textContent).trim().slice(0, 20)}" ${r.width} x ${r.height}`,
      );
  }, least);

const sideways = (page) => page.evaluate(() => document.scrollingElement.scrollWidth - innerWidth);

for (const [name, address, ready] of PAGES) {
  test(`${name}: every control 44 x 44 on the phone and 24 x 24 on the desktop; nothing scrolls sideways`, async () => {
    for (const [browser, least] of [
      [phone, 44],
      [desktop, 24],
    ]) {
      const page = await browser.context.newPage();
      await page.goto(address());
      await ready(page);
      assert.deepEqual(await smallTargets(page, least), [], `at least ${least}`);
      assert.ok((await sideways(page)) <= 0, 'the page scrolls sideways');
      await page.close();
    }
  });
}

// ---- the picture's gestures, on the phone's browser page
let page, cdp;

const paused = () => page.evaluate(() => window.recplayPage.element.paused);
const box = (selector) =>
  page.evaluate((s) => {
    const r = window.recplayPage.element.shadowRoot.querySelector(s).getBoundingClientRect();
    return { x: r.x, y: r.y, width: r.width, height: r.height };
  }, selector);
const controlBoxes = () =>
  page.evaluate(() =>
    [...window.recplayPage.element.shadowRoot.querySelectorAll('.controls > *')].map((e) => {
      const r = e.getBoundingClientRect();
      return [r.x, r.y, r.width, r.height];
    }),
  );
const near = (a, b) => assert.ok(Math.abs(a - b) < 1e-3, `${a}, not ${b}`);
// Whether a tap waits to play or pause (none should after a gesture that is no tap).
const tapWaiting = () => page.evaluate(() => window.recplayPage.element.gestures.pendingTap !== null);

// Fingers through the browser's own touch input, as a phone's screen sends them.
async function fingers(...steps) {
  const [first, ...rest] = steps;
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: first });
  for (const points of rest) await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: points });
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
}
const pinch = (x, y, from, to) =>
  fingers(
    ...Array.from({ length: 9 }, (_, i) => {
      const d = from + ((to - from) * i) / 8;
      return [
        { x: x - d, y, id: 0 },
        { x: x + d, y, id: 1 },
      ];
    }),
  );
const drag = (x, y, dx, dy) =>
  fingers(...Array.from({ length: 7 }, (_, i) => [{ x: x + (dx * i) / 6, y: y + (dy * i) / 6, id: 0 }]));

// Two taps within one task, so that no wait between them can make two single taps.
const doubleTap = (x, y) =>
  page.evaluate(
    ([x, y]) => {
      const canvas = window.recplayPage.element.canvas;
      for (const type of ['pointerdown', 'pointerup', 'pointerdown', 'pointerup'])
        canvas.dispatchEvent(
          new PointerEvent(type, {
            pointerId: 7,
            pointerType: 'touch',
            isPrimary: true,
            clientX: x,
            clientY: y,
            bubbles: true,
            composed: true,
          }),
        );
    },
    [x, y],
  );

test('on the phone, a tap on the picture pauses and the next plays', async () => {
  page = await phone.context.newPage();
  cdp = await page.context().newCDPSession(page);
  await page.goto(`${server.url}?src=/files/demo.exe`);
  await page.waitForFunction(() => window.recplayPage?.ok === true, null, { timeout: 20000 });
  assert.equal(await page.evaluate(() => matchMedia('(pointer: coarse)').matches), true);
  assert.equal(await paused(), false);
  const picture = await box('canvas');
  const [x, y] = [picture.x + picture.width / 2, picture.y + picture.height / 2];
  await page.touchscreen.tap(x, y);
  await page.waitForFunction(() => window.recplayPage.element.paused, null, { timeout: 5000 });
  await page.touchscreen.tap(x, y);
  await page.waitForFunction(() => !window.recplayPage.element.paused, null, { timeout: 5000 });
});

test('on the phone, a double tap and a pinch zoom the picture alone, a drag pans it, and none of them plays or pauses', async () => {
  await page.evaluate(() => window.recplayPage.element.pause());
  const fitted = await box('canvas');
  const controls = await controlBoxes();
  const [x, y] = [fitted.x + fitted.width / 4, fitted.y + fitted.height / 2];

  // A double tap: twice as large, the point tapped staying where it was (across).
  await doubleTap(x, y);
  let now = await box('canvas');
  near(now.width, fitted.width * 2);
  near((x - now.x) / now.width, (x - fitted.x) / fitted.width);
  assert.equal(await tapWaiting(), false);
  assert.equal(await paused(), true);
  // ... and again: back to the picture fitted.
  await doubleTap(x, y);
  assert.deepEqual(await box('canvas'), fitted);
  assert.equal(await tapWaiting(), false);

  // A pinch from 40 to 200 pixels apart: five times as large.
  const [cx, cy] = [fitted.x + fitted.width / 2, fitted.y + fitted.height / 2];
  await pinch(cx, cy, 20, 100);
  now = await box('canvas');
  near(now.width / fitted.width, 5);
  assert.equal(await tapWaiting(), false);
  assert.equal(await paused(), true);
  // The page did not zoom, the controls kept their size and place, and nothing scrolls sideways.
  assert.equal(await page.evaluate(() => visualViewport.scale), 1);
  assert.deepEqual(await controlBoxes(), controls);
  assert.ok((await sideways(page)) <= 0);

  // A drag moves the zoomed picture with the finger.
  await drag(cx, cy, -60, -40);
  const panned = await box('canvas');
  assert.deepEqual([panned.x - now.x, panned.y - now.y], [-60, -40]);
  assert.equal(await tapWaiting(), false);
  // ... but not past its edge: the picture still covers the stage.
  for (let i = 0; i < 4; ++i) await drag(40, cy, 300, 0);
  const stage = await box('.stage');
  assert.equal((await box('canvas')).x, stage.x);

  // Pinched back in: fitted again; then a drag does nothing.
  await pinch(cx, cy, 150, 10);
  assert.deepEqual(await box('canvas'), fitted);
  await drag(cx, cy, 50, 50);
  assert.deepEqual(await box('canvas'), fitted);
  assert.equal(await tapWaiting(), false);
  assert.equal(await paused(), true);
  assert.equal(await page.evaluate(() => scrollY), 0);
  await page.close();
});

test('on the phone held sideways, full screen gives the picture the whole screen; the controls lie over it while it stands', async () => {
  page = await phone.context.newPage();
  await page.setViewportSize({ width: 844, height: 390 });
  await page.goto(`${server.url}?src=/files/demo.exe`);
  await page.waitForFunction(() => window.recplayPage?.ok === true, null, { timeout: 20000 });
  // (paused, so that the readout's growing text moves no control before the tap)
  await page.evaluate(() => window.recplayPage.element.pause());
  const button = await box('#fullscreen');
  await page.touchscreen.tap(button.x + button.width / 2, button.y + button.height / 2);
  await page.waitForFunction(() => document.fullscreenElement === window.recplayPage.element, null, {
    timeout: 5000,
  });
  await page.waitForFunction(() => window.recplayPage.element.$('stage').clientHeight === 390);
  const whole = { x: 0, y: 0, width: 844, height: 390 };
  assert.deepEqual(await box('.stage'), whole);
  assert.equal((await box('canvas')).height, 390);
  // Standing: the controls over the picture's foot; playing: none; a tap pauses and brings them back.
  const controlsFoot = async () => {
    const shown = await page.evaluate(() => window.recplayPage.element.$('controls').getClientRects().length > 0);
    if (!shown) return null;
    const controls = await box('.controls');
    return controls.y + controls.height;
  };
  assert.equal(await controlsFoot(), 390);
  await page.evaluate(() => window.recplayPage.element.play());
  assert.equal(await controlsFoot(), null);
  await page.touchscreen.tap(422, 150);
  await page.waitForFunction(() => window.recplayPage.element.paused, null, { timeout: 5000 });
  assert.equal(await controlsFoot(), 390);
  assert.deepEqual(await box('.stage'), whole);
  await page.close();
});

test('on the desktop, a click on the picture pauses at once and the next plays; Ctrl and the wheel zoom it', async () => {
  const desk = await desktop.context.newPage();
  await desk.goto(`${server.url}?src=/files/demo.exe`);
  await desk.waitForFunction(() => window.recplayPage?.ok === true, null, { timeout: 20000 });
  const canvas = () =>
    desk.evaluate(() => {
      const r = window.recplayPage.element.canvas.getBoundingClientRect();
      return { x: r.x, y: r.y, width: r.width, height: r.height };
    });
  const fitted = await canvas();
  const [x, y] = [fitted.x + fitted.width / 2, fitted.y + fitted.height / 2];
  const isPaused = () => desk.evaluate(() => window.recplayPage.element.paused);
  await desk.mouse.click(x, y);
  assert.equal(await isPaused(), true);
  await desk.mouse.click(x, y);
  assert.equal(await isPaused(), false);
  await desk.keyboard.down('Control');
  await desk.mouse.wheel(0, -200);
  await desk.keyboard.up('Control');
  await desk.waitForFunction((w) => window.recplayPage.element.canvas.getBoundingClientRect().width > w, fitted.width);
  // A drag pans the zoomed picture and is no click.
  const zoomed = await canvas();
  await desk.mouse.move(x, y);
  await desk.mouse.down();
  await desk.mouse.move(x + 30, y + 20, { steps: 3 });
  await desk.mouse.up();
  const panned = await canvas();
  assert.deepEqual([panned.x - zoomed.x, panned.y - zoomed.y], [30, 20]);
  assert.equal(await isPaused(), false);
  await desk.close();
});
