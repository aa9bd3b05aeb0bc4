// The key table (player/keys.json) as the browser player takes it, in
// headless Chromium: every key the page takes does what the command it names
// does through the element's own controls, held down only where it repeats;
// the keys the table gives the window alone, and keys with Alt, do nothing.
// The window's side is tests/app/keys_test.cpp.
//   node --test tests/web/   (after scripts/web and the default build)
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { tmpdir } from 'node:os';
import { serve, launch } from './harness.mjs';
import { root, site, writeRecordings } from './recordings.mjs';

const table = JSON.parse(readFileSync(join(root, 'player/keys.json'), 'utf8')).keys;
const takes = (k, player) => !k.in || k.in.includes(player);

// The table's names as playwright presses them.
const PRESSED = {
  Space: 'Space',
  Left: 'ArrowLeft',
  Right: 'ArrowRight',
  Esc: 'Escape',
  F: 'f',
  'Ctrl+F': 'Control+f',
};
const pressed = (name) => PRESSED[name] ?? name;

let files, server, browser, page;

before(async () => {
  files = mkdtempSync(join(tmpdir(), 'recplay-keys-'));
  writeRecordings(files);
  // A text index, so that the find field is there.
  writeFileSync(join(files, 'index.json'), JSON.stringify({ texts: [{ section: 0, start: 0, end: 2, text: 'Keys' }] }));
  server = await serve(site, files);
  browser = await launch();
  page = await browser.context.newPage();
  // three.exe's second section has click marks at frames 10 and 40 of its 90.
  await page.goto(`${server.url}?src=/files/three.exe`);
  await page.waitForFunction(() => window.recplayPage?.ok === true, null, { timeout: 20000 });
  await page.evaluate(async () => {
    const element = window.recplayPage.element;
    element.setAttribute('text-index', '/files/index.json');
    await element.findField.ready;
  });
  await page.waitForFunction(() => window.recplayPage.element.findField.available);
});

after(async () => {
  await browser?.close();
  await server?.close();
  rmSync(files, { recursive: true, force: true });
});

// Paused at `frame` of `section`, at 1.5x, in the window, the find field
// closed, the focus on the player.
async function placeAt(section, frame) {
  await page.evaluate(
    async ([section, frame]) => {
      const element = window.recplayPage.element;
      if (document.fullscreenElement) await document.exitFullscreen();
      if (element.findField.isOpen) element.findField.close();
      element.pause();
      element.player.setRate(1.5);
      element.seek(element.timeline.timeOf(section, frame) / 1000);
      element.focus();
    },
    [section, frame],
  );
}

// What the keys change; the frame only while paused (playing moves it on).
const state = () =>
  page.evaluate(() => {
    const element = window.recplayPage.element;
    const p = element.player;
    return {
      paused: p.state.paused,
      section: p.section,
      frame: p.state.paused ? p.frameShown : null,
      rate: p.rate,
      fullScreen: document.fullscreenElement === element,
      finding: element.findField.isOpen,
    };
  });

// Runs `run`; when it goes into or out of full screen, until the browser has.
async function act(run, fullScreen) {
  const changed =
    fullScreen &&
    page.evaluate(() => new Promise((r) => document.addEventListener('fullscreenchange', r, { once: true })));
  await run();
  await changed;
}

const click = (id) => page.locator(id).click();
const seekToFrame = (frame) =>
  page.evaluate((k) => {
    const element = window.recplayPage.element;
    element.seek(element.timeline.timeOf(element.section, k) / 1000);
  }, frame);

test('every key the page takes does what its command does through the controls', async () => {
  // What each command does through the element's controls, the first time
  // and the second, from where each starts (frame 25 of the second section
  // unless said).
  const byControls = {
    pause: () => click('#pause'),
    fullScreen: () => click('#fullscreen'),
    frameBack: () => click('#back'),
    frameForward: () => click('#forward'),
    restart: () => click('#restart'),
    slower: (time) => page.selectOption('#speed', time === 1 ? '1.25' : '1'),
    faster: (time) => page.selectOption('#speed', time === 1 ? '2' : '3'),
    normalSpeed: () => page.selectOption('#speed', '1'),
    previousSection: () => page.selectOption('#sections', '0'),
    nextSection: () => page.selectOption('#sections', '2'),
    previousMark: (time) => seekToFrame(time === 1 ? 40 : 10),
    nextMark: (time) => seekToFrame(time === 1 ? 10 : 40),
    find: () => click('#find-open'),
  };
  const startFrame = { previousMark: 45, nextMark: 5 };
  const keys = table.filter((k) => takes(k, 'page'));
  assert.ok(keys.length > 0);
  for (const key of keys) {
    const what = `${key.key}: ${key.command}`;
    assert.ok(byControls[key.command], `${what}: a command this test does not know`);
    const start = startFrame[key.command] ?? 25;
    const fullScreen = key.command === 'fullScreen';
    await placeAt(1, start);
    const before = await state();
    await act(() => byControls[key.command](1), fullScreen);
    const byCommand = await state();
    assert.notDeepEqual(byCommand, before, `${what}: the command changes something here`);
    await act(() => byControls[key.command](2), fullScreen);
    const twice = await state();

    await placeAt(1, start);
    const [main, ...modifiers] = pressed(key.key).split('+').reverse();
    for (const m of modifiers) await page.keyboard.down(m);
    await act(() => page.keyboard.down(main), fullScreen);
    assert.deepEqual(await state(), byCommand, what);
    await page.keyboard.down(main); // held down: the browser repeats it
    await page.keyboard.up(main);
    for (const m of modifiers) await page.keyboard.up(m);
    assert.deepEqual(await state(), key.repeats ? twice : byCommand, `${what}, held`);
  }
  const named = new Set(keys.map((k) => k.command));
  assert.deepEqual([...named].sort(), Object.keys(byControls).sort(), 'every command has a key');
});

test("the window's own keys and keys with Alt or Command do nothing in the page", async () => {
  const others = table.filter((k) => !takes(k, 'page')).map((k) => pressed(k.key));
  assert.ok(others.length > 0);
  await placeAt(1, 25);
  const before = await state();
  for (const key of [...others, 'Alt+ArrowRight', 'Meta+ArrowRight', 'Control+Home', 'a']) {
    await page.keyboard.press(key);
    assert.deepEqual(await state(), before, key);
  }
});
