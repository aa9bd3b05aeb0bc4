// <recplay-player> in a page of its own, as a site embeds it: one classic
// script (recplay-player.js), then the elements. Two players play on one page
// each on its own, a damaged third says why without stopping them, the API
// seeks to the right frame, the events come in order, a player keeps to its
// box, and only players that should sound say that the sound waits for a click.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { tmpdir } from 'node:os';
import { serve, launch } from './harness.mjs';
import { site, rectool, writeRecordings, rectoolFrame, canvasPixels, compare, SAME } from './recordings.mjs';

let files, server, browser, page;

const EMBED = `<!doctype html>
<meta charset="utf-8">
<title>embedding</title>
<script src="/recplay-player.js"></script>
<div style="width: 500px"><recplay-player id="sound" src="/files/sound.exe" autoplay muted></recplay-player></div>
<recplay-player id="three" src="/files/three.exe" autoplay></recplay-player>
<recplay-player id="broken" src="/files/cut.exe" autoplay></recplay-player>
<div id="more"></div>
<script>
  window.heard = { sound: [], three: [], broken: [] };
  for (const [id, events] of Object.entries(window.heard)) {
    for (const type of ['play', 'pause', 'ended', 'timeupdate', 'sectionchange', 'error'])
      document.getElementById(id).addEventListener(type, (e) => events.push([type, e.detail ?? null]));
  }
</script>`;

// Players in boxes smaller than their picture and its controls, each followed
// by a rule that they must not cover.
const BOXES = `<!doctype html>
<meta charset="utf-8">
<title>boxes</title>
<script src="/recplay-player.js"></script>
<div class="box" style="width: 660px; height: 440px"><recplay-player fill src="/files/sound.exe" autoplay muted></recplay-player></div><hr>
<div class="box" style="width: 660px; height: 440px"><recplay-player src="/files/three.exe" autoplay muted></recplay-player></div><hr>
<recplay-player class="box" style="width: 660px; height: 440px" src="/files/sound.exe" autoplay muted></recplay-player><hr>
<div class="small" style="width: 300px; height: 200px"><recplay-player fill src="/files/cut.exe"></recplay-player></div><hr>
<recplay-player class="small" style="width: 300px; height: 200px" src="/files/damaged.exe" autoplay muted></recplay-player><hr>`;

// Three players that would sound, the first muted. Driven browsers count the
// driver as a gesture, so the page stands in for a browser that holds the
// sound back: its AudioContext waits, suspended, for a resume() in a gesture.
const SOUNDS = `<!doctype html>
<meta charset="utf-8">
<title>sounds</title>
<script>
  window.AudioContext = class extends AudioContext {
    held = true;
    get state() { return this.held ? 'suspended' : super.state; }
    resume() {
      if (this.held && navigator.userActivation.isActive) {
        this.held = false;
        this.dispatchEvent(new Event('statechange'));
      }
      return super.resume();
    }
  };
</script>
<script src="/recplay-player.js"></script>
<h1>Sounds</h1>
<recplay-player id="quiet" src="/files/sound.exe" autoplay muted></recplay-player>
<recplay-player id="a" src="/files/sound.exe" autoplay></recplay-player>
<recplay-player id="b" src="/files/sound.exe" autoplay></recplay-player>`;

before(async () => {
  files = mkdtempSync(join(tmpdir(), 'recplay-element-'));
  writeRecordings(files);
  writeFileSync(join(files, 'embed.html'), EMBED);
  writeFileSync(join(files, 'boxes.html'), BOXES);
  writeFileSync(join(files, 'sounds.html'), SOUNDS);
  server = await serve(site, files);
  browser = await launch();
  page = await browser.context.newPage();
  await page.goto(`${server.url}files/embed.html`);
});

after(async () => {
  await browser?.close();
  await server?.close();
  rmSync(files, { recursive: true, force: true });
});

const frameOf = (id) => page.evaluate((i) => document.getElementById(i).frame, id);

test('two players play on one page, each on its own; a damaged third shows why and the others go on', async () => {
  await page.waitForFunction(() => ['sound', 'three'].every((id) => document.getElementById(id).frame >= 3), null, {
    timeout: 20000,
  });
  const broken = await page.evaluate(() => document.getElementById('broken').notice);
  let said = '';
  try {
    execFileSync(rectool, ['info', join(files, 'cut.exe')], { stdio: 'pipe' });
  } catch (e) {
    said = e.stderr.toString();
  }
  assert.ok(broken && !broken.includes('\n') && said.includes(broken), `${broken} / ${said}`);
  assert.deepEqual(await page.evaluate(() => window.heard.broken), [['error', broken]]);
  // Their own cores and sound; the first sized to its picture, scaled down to its 500 px container.
  const own = await page.evaluate(() => {
    const [a, b] = ['sound', 'three'].map((id) => document.getElementById(id));
    return {
      cores: a.player.module !== b.player.module,
      sound: a.player.sound !== b.player.sound,
      width: a.canvas.width,
      shown: a.canvas.getBoundingClientRect().width,
      threeShown: b.canvas.getBoundingClientRect().width,
    };
  });
  assert.deepEqual(own, { cores: true, sound: true, width: 640, shown: 500, threeShown: 640 });
  // Keys go to the player that has the focus only.
  await page.evaluate(() => document.getElementById('three').focus());
  await page.keyboard.press('Space');
  assert.equal(await page.evaluate(() => document.getElementById('three').paused), true);
  const before = await frameOf('sound');
  await page.waitForFunction((k) => document.getElementById('sound').frame > k + 2, before);
  assert.equal(await page.evaluate(() => document.getElementById('sound').paused), false);
});

test("the API's seek lands on the frame of that time, in its section; sections and times as the recording has them", async () => {
  await page.evaluate(() => document.getElementById('three').pause());
  const sections = await page.evaluate(() => document.getElementById('three').sections);
  assert.deepEqual(
    sections.map((s) => s.caption),
    ['第一节 编辑器', '第二节 文件列表', '第三节 JPEG'],
  );
  assert.equal(sections[0].start, 0);
  assert.equal(sections[1].start, sections[0].duration);
  for (const [section, frame] of [
    [1, 33],
    [0, 75],
    [1, 0],
  ]) {
    const at = sections[section].start + frame * 0.1;
    const shown = await page.evaluate((t) => {
      const player = document.getElementById('three');
      player.seek(t);
      return { section: player.section, frame: player.frame, time: player.currentTime, paused: player.paused };
    }, at);
    assert.deepEqual(
      { ...shown, time: Math.round(shown.time * 1000) },
      { section, frame, time: Math.round(at * 1000), paused: true },
    );
    assert.deepEqual(
      compare(await canvasPixels(page, 'three'), rectoolFrame(files, 'three.exe', section, frame)),
      SAME,
    );
  }
  const changes = await page.evaluate(() =>
    window.heard.three.filter(([type]) => type === 'sectionchange').map(([, d]) => d.section),
  );
  assert.deepEqual(changes.slice(-3), [1, 0, 1]);
});

test('the events come in order: play, time, pause, play, time, ended', async () => {
  const heard = await page.evaluate(async () => {
    const player = document.createElement('recplay-player');
    document.getElementById('more').append(player);
    const events = [];
    for (const type of ['play', 'pause', 'ended', 'timeupdate', 'error'])
      player.addEventListener(type, () => {
        if (events.at(-1) !== type) events.push(type);
      });
    const response = await fetch('/files/short.exe');
    await window.RecPlay.create(new Blob([await response.arrayBuffer()]), player, { autoplay: true, muted: true });
    await new Promise((resolve) => player.addEventListener('timeupdate', resolve, { once: true }));
    player.pause();
    await player.play();
    await new Promise((resolve) => player.addEventListener('ended', resolve, { once: true }));
    return events;
  });
  assert.deepEqual(heard, ['play', 'timeupdate', 'pause', 'play', 'timeupdate', 'ended']);
});

test("a range past the section's end plays and seeks in what the core kept of it: the last frame", async () => {
  const shown = await page.evaluate(async () => {
    const player = document.createElement('recplay-player');
    player.setAttribute('range', '10:20'); // short.exe has frames 0 to 5
    document.getElementById('more').append(player);
    await player.load('/files/short.exe');
    player.seek(0);
    return {
      duration: player.duration,
      frame: player.frame,
      time: player.currentTime,
      sections: player.sections.length,
    };
  });
  assert.deepEqual(shown, { duration: 0.1, frame: 5, time: 0, sections: 1 });
});

test('without autoplay it waits, paused, at its poster time; controls="none" hides the controls', async () => {
  const shown = await page.evaluate(async () => {
    const player = document.createElement('recplay-player');
    player.setAttribute('poster', '2');
    player.setAttribute('controls', 'none');
    document.getElementById('more').append(player);
    await player.load(new URL('/files/sound.exe', location.href)); // a URL object, as a string is by src
    const controls = player.shadowRoot.getElementById('controls');
    return { paused: player.paused, frame: player.frame, controls: getComputedStyle(controls).display };
  });
  assert.deepEqual(shown, { paused: true, frame: 20, controls: 'none' });
});

test("Space presses the button or check box that Tab brought the focus to, not the player's pause", async () => {
  await page.evaluate(() => document.getElementById('three').pause());
  const read = () =>
    page.evaluate(() => {
      const player = document.getElementById('three'),
        $ = (id) => player.shadowRoot.getElementById(id);
      return { idle: $('idle').checked, marks: $('marks').getAttribute('aria-pressed'), paused: player.paused };
    });
  const before = await read();
  await page.evaluate(() => document.getElementById('three').shadowRoot.getElementById('speed').focus());
  await page.keyboard.press('Tab'); // the check box "Skip idle"
  await page.keyboard.press('Space');
  await page.keyboard.press('Tab'); // pausing at marks
  await page.keyboard.press('Space');
  assert.deepEqual(await read(), {
    idle: !before.idle,
    marks: before.marks === 'true' ? 'false' : 'true',
    paused: true,
  });
});

test('a player keeps its picture and controls inside its box, and a message in a small box shows whole', async () => {
  const boxes = await browser.context.newPage();
  await boxes.setViewportSize({ width: 1000, height: 700 });
  await boxes.goto(`${server.url}files/boxes.html`);
  await boxes.waitForFunction(
    () =>
      [...document.querySelectorAll('.box recplay-player, recplay-player.box')].every((p) => p.frame >= 0) &&
      [...document.querySelectorAll('.small recplay-player, recplay-player.small')].every((p) => p.notice),
    null,
    { timeout: 20000 },
  );
  const laid = await boxes.evaluate(() =>
    [...document.querySelectorAll('recplay-player')].map((p) => {
      const rect = (e) => e.getBoundingClientRect().toJSON();
      const root = p.shadowRoot;
      return {
        small: !!p.closest('.small'),
        box: rect(p.closest('.box, .small')),
        player: rect(p),
        next: rect(p.closest('.box, .small').nextElementSibling),
        picture: p.canvas.hidden ? null : rect(p.canvas),
        controls: rect(root.getElementById('controls')),
        notice: p.notice ? rect(root.getElementById('notice')) : null,
        stage: rect(root.getElementById('stage')),
      };
    }),
  );
  const inside = (a, b) =>
    a.left >= b.left - 0.5 && a.top >= b.top - 0.5 && a.right <= b.right + 0.5 && a.bottom <= b.bottom + 0.5;
  for (const [i, p] of laid.entries()) {
    const shown = JSON.stringify(p);
    assert.ok(inside(p.player, p.box) && p.next.top >= p.player.bottom - 0.5, `${i}: ${shown}`);
    assert.ok(inside(p.controls, p.player), `${i}: ${shown}`);
    if (p.picture) {
      assert.ok(inside(p.picture, p.stage), `${i}: ${shown}`);
      assert.ok(Math.abs(p.picture.width / p.picture.height - 640 / 400) < 0.01, `${i}: ${shown}`);
    }
    // A message takes the player's width, above the controls.
    if (p.small) {
      assert.ok(
        p.notice &&
          inside(p.notice, p.player) &&
          p.notice.bottom <= p.controls.top + 0.5 &&
          p.notice.width >= p.player.width - 1,
        `${i}: ${shown}`,
      );
    } else assert.ok(p.picture.height < 400, `${i}: ${shown}`); // scaled down to leave the controls room
  }
  await boxes.close();
});

test('a muted player never says that the sound waits for a click; two that should sound say it once, and a click on the page lets it out', async () => {
  const p = await browser.context.newPage();
  await p.goto(`${server.url}files/sounds.html`);
  // Each has decoded its track, on the page's sound output, which waits.
  await p.waitForFunction(
    () => ['quiet', 'a', 'b'].every((id) => document.getElementById(id).player?.sound?.lastTrack),
    null,
    { timeout: 20000 },
  );
  const [quiet, ...sounding] = await p.evaluate(() =>
    ['quiet', 'a', 'b'].map((id) => document.getElementById(id).notice),
  );
  assert.equal(quiet, '');
  assert.deepEqual(sounding.filter(Boolean), ['Click the page to turn the sound on.']);
  await p.click('h1');
  await p.waitForFunction(() => document.getElementById('a').player.sound.context.state === 'running');
  await p.waitForFunction(() => ['quiet', 'a', 'b'].every((id) => document.getElementById(id).notice === ''));
  await p.close();
});
