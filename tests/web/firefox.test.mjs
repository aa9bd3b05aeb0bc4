// The player in Firefox (Debian's firefox-esr, headless, over WebDriver
// BiDi): the HTML export from disk, <recplay-player> on a page of its own and
// an archive site's entry page play, seek to the right picture and send their
// events; a muted player never says that the sound waits for a click.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { copyFileSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { tmpdir } from 'node:os';
import { serve, launchFirefox } from './harness.mjs';
import { site, rectool, writeRecordings, rectoolFrame, canvasPixels, compare, SAME } from './recordings.mjs';

let work, files, server, browser;

const EMBED = `<!doctype html>
<html lang="en">
<meta charset="utf-8">
<title>embedding</title>
<script src="/recplay-player.js"></script>
<recplay-player id="quiet" src="/files/sound.exe" autoplay muted></recplay-player>
<recplay-player id="three" src="/files/three.exe" autoplay muted></recplay-player>
<script>
  window.heard = [];
  for (const type of ['play', 'pause', 'timeupdate', 'sectionchange'])
    document.getElementById('three').addEventListener(type, (e) => window.heard.push(type));
</script>`;

before(async () => {
  work = mkdtempSync(join(tmpdir(), 'recplay-firefox-'));
  files = join(work, 'files');
  mkdirSync(files);
  writeRecordings(files);
  writeFileSync(join(files, 'embed.html'), EMBED);
  execFileSync(rectool, ['export', join(files, 'three.exe'), '-o', join(work, 'lesson.html')]);
  const lib = join(work, 'lessons');
  mkdirSync(lib);
  copyFileSync(join(files, 'three.exe'), join(lib, 'multi.exe'));
  execFileSync(rectool, ['site', lib, '-o', join(work, 'site')]);
  server = await serve(site, files);
  browser = await launchFirefox();
});

after(async () => {
  await browser?.close();
  await server?.close();
  rmSync(work, { recursive: true, force: true });
});

const element = (id) => (id ? document.getElementById(id) : window.recplayPage.element);

// The player (`id`, or the page's own) plays on, then seeks, paused, to frames
// of two sections: the picture is rectool's.
async function playsAndSeeks(page, id = null) {
  await page.waitForFunction(`(${element})(${JSON.stringify(id)})?.frame >= 3`, { timeout: 60000 });
  for (const [section, frame] of [
    [1, 20],
    [0, 40],
  ]) {
    const shown = await page.evaluate(`(() => {
      const player = (${element})(${JSON.stringify(id)});
      player.pause();
      player.seek(player.sections[${section}].start + ${frame} * 0.1);
      return { section: player.section, frame: player.frame, paused: player.paused };
    })()`);
    assert.deepEqual(shown, { section, frame, paused: true });
    assert.deepEqual(compare(await canvasPixels(page, id), rectoolFrame(files, 'three.exe', section, frame)), SAME);
  }
}

test('the HTML export plays from disk and seeks to the right picture', async () => {
  const page = await browser.newPage();
  await page.goto(`file://${join(work, 'lesson.html')}`);
  await playsAndSeeks(page);
  await page.close();
});

test('<recplay-player> plays, seeks and sends its events; the muted one says nothing of the sound', async () => {
  const page = await browser.newPage();
  await page.goto(`${server.url}files/embed.html`);
  await page.waitForFunction(() => document.getElementById('quiet').player?.sound?.lastTrack, { timeout: 20000 });
  await playsAndSeeks(page, 'three');
  const heard = await page.evaluate(() => [...new Set(window.heard)].sort());
  assert.deepEqual(heard, ['pause', 'play', 'sectionchange', 'timeupdate']);
  assert.equal(await page.evaluate(() => document.getElementById('quiet').notice), '');
  await page.close();
});

test("the site's index finds a recording and its entry page plays it", async () => {
  const page = await browser.newPage();
  await page.goto(`file://${join(work, 'site/index.html')}`);
  await page.type('#search', '文件列表'); // a section's caption
  assert.deepEqual(await page.$$eval('#entries > li:not([hidden]) h2', (hs) => hs.map((h) => h.textContent)), [
    '录像演示',
  ]);
  const { entries } = JSON.parse(readFileSync(join(work, 'site/catalogue.json'), 'utf8'));
  await page.goto(`file://${join(work, 'site/r', entries[0].id, 'index.html')}`);
  await page.waitForFunction(() => window.recplayPage?.element?.frame >= 3, { timeout: 20000 });
  await (await page.$$('aside button'))[1].click(); // the second section
  await page.waitForFunction(() => window.recplayPage.element.section === 1);
  await page.close();
});
