// The browser player's page in headless Chromium: it opens the demo and a
// three-section recording written by rectool, its pictures equal rectool's
// for the same frame, sections switch, damaged files get a message, the track
// handed to Web Audio is rectool's, its inflating judges zlib streams as the
// desktop library does, and it plays at the viewer's pace.
//   node --test tests/web/   (after scripts/web and the default build)
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { join } from 'node:path';
import { tmpdir } from 'node:os';
import { serve, launch } from './harness.mjs';
import {
  build,
  site,
  rectool,
  writeRecordings,
  rectoolFrame as frameOf,
  canvasPixels as pixelsOf,
  compare,
  SAME,
} from './recordings.mjs';

let files, server, browser, page;

before(async () => {
  files = mkdtempSync(join(tmpdir(), 'recplay-web-'));
  writeRecordings(files);
  server = await serve(site, files);
  browser = await launch();
  page = await browser.context.newPage();
});

after(async () => {
  await browser?.close();
  await server?.close();
  rmSync(files, { recursive: true, force: true });
});

async function open(name, query = '') {
  await page.goto(`${server.url}?src=/files/${name}${query}`);
  await page.waitForFunction(() => window.recplayPage && window.recplayPage.ok !== null, null, { timeout: 20000 });
  return page.evaluate(() => window.recplayPage.ok);
}

const rectoolFrame = (file, section, frame) => frameOf(files, file, section, frame);
const canvasPixels = () => pixelsOf(page);

const state = () =>
  page.evaluate(() => {
    const p = window.recplayPage.player;
    return { ...p.state, frame: p.frameShown, section: p.section, frames: p.frames, open: p.isOpen };
  });

async function pauseAt(frame) {
  await page.evaluate((k) => window.recplayPage.player.module._rp_pause_at(k), frame);
  await page.waitForFunction(() => window.recplayPage.player.state.paused, null, { timeout: 20000 });
  return (await state()).frame;
}

// The player's seek to the time frame `frame` of the section on show starts.
async function seekTo(frame) {
  await page.evaluate((k) => {
    const element = window.recplayPage.element;
    element.seek(element.timeline.timeOf(element.section, k) / 1000);
  }, frame);
  return (await state()).frame;
}

test('the demo opens, plays at once and lists its sections', async () => {
  assert.equal(await open('demo.exe'), true);
  await page.waitForFunction(() => window.recplayPage.frame >= 5, null, { timeout: 20000 });
  const s = await state();
  assert.equal(s.open, true);
  assert.equal(s.paused, false);
  const options = await page.locator('#sections option').allTextContents();
  assert.deepEqual(options, ['1. 第一节 编辑器', '2. 第二节 文件列表']);
  assert.equal(await page.locator('#title').textContent(), '录像演示');
  assert.equal(await page.evaluate(() => window.recplayPage.notice), '');
});

test('a player file opens by the picker, and another by dropping it on the page', async () => {
  await page.goto(server.url);
  await page.waitForFunction(() => window.recplayPage.ready > 0);
  await page.setInputFiles('#file', join(files, 'demo.exe'));
  await page.waitForFunction(() => window.recplayPage.ok === true && window.recplayPage.pictures > 0);
  assert.equal(await page.evaluate(() => window.recplayPage.player.sectionCount), 2);
  const bytes = readFileSync(join(files, 'three.exe')).toString('base64');
  await page.evaluate((b64) => {
    const data = new DataTransfer();
    data.items.add(new File([Uint8Array.from(atob(b64), (c) => c.charCodeAt(0))], 'three.exe'));
    document
      .getElementById('stage')
      .dispatchEvent(new DragEvent('drop', { dataTransfer: data, bubbles: true, cancelable: true }));
  }, bytes);
  await page.waitForFunction(() => window.recplayPage.player.sectionCount === 3 && window.recplayPage.frame >= 1);
  assert.equal(await page.evaluate(() => window.recplayPage.notice), '');
});

test("after playing to a frame the canvas is rectool's picture of it", async () => {
  assert.equal(await open('three.exe'), true);
  const frame = await pauseAt(12);
  assert.ok(frame >= 12);
  const diff = compare(await canvasPixels(), rectoolFrame('three.exe', 0, frame));
  assert.deepEqual(diff, SAME);
});

test("seeking and stepping show rectool's picture of the frame", async () => {
  assert.equal(await open('three.exe'), true);
  await page.keyboard.press('Space');
  assert.equal((await state()).paused, true);
  for (const k of [75, 3, 41]) {
    // forwards past key frames, back to the start, between key frames
    assert.equal(await seekTo(k), k);
    assert.deepEqual(compare(await canvasPixels(), rectoolFrame('three.exe', 0, k)), SAME);
  }
  await page.keyboard.press('ArrowRight');
  assert.equal((await state()).frame, 42);
  await page.keyboard.press('ArrowLeft');
  await page.keyboard.press('ArrowLeft');
  assert.equal((await state()).frame, 40);
  assert.deepEqual(compare(await canvasPixels(), rectoolFrame('three.exe', 0, 40)), SAME);
});

test('sections switch, and each shows its own pictures', async () => {
  assert.equal(await open('three.exe'), true);
  for (const [section, frame] of [
    [1, 33],
    [2, 47],
  ]) {
    await page.selectOption('#sections', String(section));
    await page.waitForFunction(
      (s) => window.recplayPage.player.section === s && window.recplayPage.frame >= 0,
      section,
    );
    await page.keyboard.press('Space');
    assert.equal(await seekTo(frame), frame);
    assert.deepEqual(compare(await canvasPixels(), rectoolFrame('three.exe', section, frame)), SAME);
    await page.keyboard.press('Space');
  }
});

// The module decodes JPEG with the desktop's libjpeg-turbo: the same pixels,
// colour detail included, and the same verdict on a picture it refuses (an
// error deep inside libjpeg, which leaves it by longjmp).
test("a JPEG section's pictures are the desktop's, and so is a refused picture's message", async () => {
  const refused = spawnSync(rectool, [
    'frames',
    join(files, 'badjpeg.exe'),
    '--section',
    '2',
    '--range',
    '20:20',
    '--null',
  ]);
  const [, message] = /^rectool: frame 20: (JPEG: .+)\n$/.exec(refused.stderr.toString()) ?? [];
  assert.ok(message, refused.stderr.toString());
  for (const [file, frames] of [
    ['three.exe', [0, 20, 47, 89]], // the first, a key frame, between key frames, the last
    ['badjpeg.exe', [25, 41]], // past the refused key frame (the rest drawn), the next key frame
  ]) {
    assert.equal(await open(file), true);
    await page.selectOption('#sections', '2');
    await page.waitForFunction(() => window.recplayPage.player.section === 2 && window.recplayPage.frame >= 0);
    await page.keyboard.press('Space');
    for (const frame of frames) {
      assert.equal(await seekTo(frame), frame);
      assert.deepEqual(compare(await canvasPixels(), rectoolFrame(file, 2, frame)), SAME, `${file} ${frame}`);
      if (file === 'badjpeg.exe' && frame === 25)
        assert.equal(await page.evaluate(() => window.recplayPage.notice), message);
    }
  }
});

test("the track handed to Web Audio is rectool's, sample for sample", async () => {
  assert.equal(await open('three.exe'), true);
  for (const section of [0, 1]) {
    // Huffman-coded, then zlib chunks
    if (section > 0) await page.selectOption('#sections', String(section));
    const handed = await page
      .waitForFunction(
        (s) => {
          const p = window.recplayPage.player;
          const track = p.sound.lastTrack;
          if (p.section !== s || !track || track === window.lastSeen) return null;
          window.lastSeen = track;
          const channels = [];
          for (let c = 0; c < track.numberOfChannels; ++c)
            channels.push(Array.from(track.getChannelData(c), (v) => Math.round(v * 32768)));
          return { rate: track.sampleRate, channels };
        },
        section,
        { timeout: 20000 },
      )
      .then((h) => h.jsonValue());
    const wav = join(files, `track-${section}.wav`);
    execFileSync(rectool, ['audio', join(files, 'three.exe'), '--section', String(section), '-o', wav]);
    const bytes = readFileSync(wav);
    const channels = bytes.readUInt16LE(22),
      rate = bytes.readUInt32LE(24),
      bits = bytes.readUInt16LE(34);
    assert.equal(bits, 16);
    let data = 12;
    while (bytes.toString('latin1', data, data + 4) !== 'data') data += 8 + bytes.readUInt32LE(data + 4);
    const count = bytes.readUInt32LE(data + 4) / 2 / channels;
    assert.equal(handed.rate, rate);
    assert.equal(handed.channels.length, channels);
    for (let c = 0; c < channels; ++c) {
      const expected = Array.from({ length: count }, (_, i) => bytes.readInt16LE(data + 8 + (i * channels + c) * 2));
      assert.deepEqual(handed.channels[c], expected);
    }
  }
});

test('at its end the recording stops; play starts it again', async () => {
  assert.equal(await open('short.exe'), true);
  await page.waitForFunction(() => !window.recplayPage.player.isOpen, null, { timeout: 20000 });
  assert.match(await page.evaluate(() => window.recplayPage.notice), /ended/);
  assert.equal(await page.evaluate(() => window.recplayPage.frame), 5);
  await page.keyboard.press('Space');
  await page.waitForFunction(() => window.recplayPage.player.isOpen && window.recplayPage.frame < 5);
});

test('a track the browser cannot decode plays silent, with a notice', async () => {
  assert.equal(await open('silent.exe'), true);
  await page.waitForFunction(() => window.recplayPage.notice !== '', null, { timeout: 20000 });
  assert.match(await page.evaluate(() => window.recplayPage.notice), /sound cannot be played/);
  await page.waitForFunction(() => window.recplayPage.frame >= 3);
});

test('captions partly or far off the picture are drawn where they land', async () => {
  assert.equal(await open('caption.exe'), true);
  const frame = await pauseAt(3);
  const diff = compare(await canvasPixels(), rectoolFrame('caption.exe', 0, frame));
  assert.ok(diff.differing > 200, JSON.stringify(diff)); // the caption, over the picture rectool gives
  const rows = await page.evaluate(() => {
    const c = window.recplayPage.canvas;
    const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    let lowest = -1;
    for (let i = 0; i < d.length; i += 4)
      if (d[i] > 200 && d[i + 1] < 40 && d[i + 2] < 40) lowest = Math.floor(i / 4 / c.width);
    return lowest;
  });
  assert.ok(rows > 10 && rows < 100, `red caption pixels down to row ${rows}`);
  assert.equal(await open('hugecaption.exe'), true);
  await page.waitForFunction(() => !window.recplayPage.player.isOpen, null, { timeout: 20000 });
  assert.match(await page.evaluate(() => window.recplayPage.notice), /ended/);
});

test("a damaged file gets the library's message and the page goes on", async () => {
  for (const [name, opens] of [
    ['cut.exe', false],
    ['lost.exe', false],
    ['damaged.exe', true],
  ]) {
    assert.equal(await open(name), opens, name);
    await page.waitForFunction(() => window.recplayPage.notice !== '', null, { timeout: 20000 });
    const notice = await page.evaluate(() => window.recplayPage.notice);
    assert.equal(notice.split('\n').length, 1, notice);
    if (!opens) {
      // rectool says what the library says about the file.
      let said = '';
      try {
        execFileSync(rectool, ['info', join(files, name)], { stdio: 'pipe' });
      } catch (e) {
        said = e.stderr.toString();
      }
      // (rectool names the file only when it holds no recording)
      assert.ok(said.includes(notice.replace(/^lost\.exe: /, '')), `${notice} / ${said}`);
    }
    await page.waitForFunction(() => !window.recplayPage.player.isOpen, null, { timeout: 20000 });
  }
  // The tab still plays the next file.
  assert.equal(await open('demo.exe'), true);
});

test('the browser build inflates as the desktop does, malformed streams included', async () => {
  const cases = JSON.parse(execFileSync(join(build, 'tests/inflate_cases'), { maxBuffer: 64 << 20 }).toString());
  // The test module: the library's inflating called directly (the page's module has no such call).
  const tests = await browser.context.newPage();
  await tests.goto(`${server.url}test/`);
  await tests.waitForFunction(() => window.recplayTest !== undefined);
  const verdicts = await tests.evaluate((cases) => {
    const m = window.recplayTest.module;
    return cases.map(({ stream, length, keep }) => {
      const bytes = new Uint8Array(stream.length / 2);
      for (let i = 0; i < bytes.length; ++i) bytes[i] = parseInt(stream.substr(i * 2, 2), 16);
      const at = m._malloc(Math.max(bytes.length, 1));
      m.HEAPU8.set(bytes, at);
      const kept = m._rp_test_inflate(at, bytes.length, length, keep);
      m._free(at);
      return kept;
    });
  }, cases);
  await tests.close();
  assert.deepEqual(
    cases.map((c, i) => [c.name, verdicts[i]]),
    cases.map((c) => [c.name, c.kept]),
  );
});

test("?src= opens files of the page's own origin only", async () => {
  await page.goto(`${server.url}?src=${encodeURIComponent('http://example.invalid/demo.exe')}`);
  await page.waitForFunction(() => window.recplayPage.notice !== '');
  assert.match(await page.evaluate(() => window.recplayPage.notice), /not this page's origin/);
  assert.equal(await page.evaluate(() => window.recplayPage.ok), null); // nothing was opened
});

test("the page's own texts follow the browser's language; the system's stay Chinese", async () => {
  const chinese = await launch({ locale: 'zh-CN' });
  try {
    const p = await chinese.context.newPage();
    await p.goto(`${server.url}?src=/files/demo.exe`);
    await p.waitForFunction(() => window.recplayPage.ok === true);
    assert.equal(await p.locator('#restart').getAttribute('title'), '重新播放');
    assert.equal(await p.locator('#title').textContent(), '录像演示');
  } finally {
    await chinese.close();
  }
  await open('demo.exe');
  assert.equal(await page.locator('#restart').getAttribute('title'), 'Restart');
});

test('the speed comes from ?speed=, the control and the keys; the sound keeps pace at its pitch', async () => {
  assert.equal(await open('sound.exe', '&speed=1.5'), true);
  const rate = () => page.evaluate(() => window.recplayPage.player.rate);
  assert.equal(await rate(), 1.5);
  assert.equal(await page.locator('#speed').inputValue(), '1.5');
  // The track plays through the browser's own pitch-keeping playback, at the rate.
  await page.waitForFunction(
    () => {
      const media = window.recplayPage.player.sound.media;
      return media && media.playbackRate === 1.5 && media.preservesPitch && !media.paused;
    },
    null,
    { timeout: 20000 },
  );
  await page.selectOption('#speed', '2');
  assert.equal(await rate(), 2);
  await page.keyboard.press('[');
  assert.equal(await rate(), 1.5);
  await page.keyboard.press('Backspace');
  assert.equal(await rate(), 1);
  // Six frames of 100 ms at 3x: the end comes long before the 600 ms they take at 1x.
  assert.equal(await open('short.exe', '&speed=3'), true);
  await page.waitForFunction(() => !window.recplayPage.player.isOpen, null, { timeout: 20000 });
  const took = await page.evaluate(() => performance.now() - window.recplayPage.firstPicture);
  assert.ok(took < 450, `ended ${took} ms after the first picture`);
});

test('?t= starts at a time of the whole recording', async () => {
  assert.equal(await open('demo.exe', '&t=12.5'), true); // the second section starts at 11 s
  const s = await state();
  assert.equal(s.section, 1);
  assert.ok(s.frame >= 15, `frame ${s.frame}`);
});

test('the idle limit shortens a still, silent stretch; the frames keep their own numbers', async () => {
  // 3 frames, 40 still ones, 3 more: 4.6 s at 1x.
  assert.equal(await open('still.exe', '&idle=0.5'), true);
  assert.equal(await page.locator('#idle').isChecked(), true);
  await page.waitForFunction(() => !window.recplayPage.player.isOpen, null, { timeout: 20000 });
  const took = await page.evaluate(() => performance.now() - window.recplayPage.firstPicture);
  assert.ok(took < 2500, `ended ${took} ms after the first picture`);
  assert.equal(await page.evaluate(() => window.recplayPage.frame), 45);
  // The control turns it off and on (2 s).
  assert.equal(await open('still.exe'), true);
  const limit = () => page.evaluate(() => window.recplayPage.player.idleLimitMs);
  assert.equal(await limit(), 0);
  await page.locator('#idle').check();
  assert.equal(await limit(), 2000);
  // The element's attribute after opening: set, it skips at its value; removed, it stops.
  await page.evaluate(() => window.recplayPage.element.setAttribute('idle-limit', '1'));
  assert.equal(await limit(), 1000);
  await page.evaluate(() => window.recplayPage.element.removeAttribute('idle-limit'));
  assert.equal(await limit(), 0);
});

test('pausing at click marks, and the keys to the next mark and section', async () => {
  assert.equal(await open('demo.exe', '&speed=4'), true); // click marks at frames 20 and 21
  const ticks = await page.evaluate(() => {
    const root = window.recplayPage.element.shadowRoot;
    return {
      starts: root.querySelectorAll('#ticks .start').length,
      marks: root.querySelectorAll('#ticks .mark').length,
    };
  });
  assert.deepEqual(ticks, { starts: 1, marks: 2 });
  // From the start, paused, with pausing at marks on: playing stops at the first.
  await page.keyboard.press('Space');
  await page.evaluate(() => window.recplayPage.element.seek(0));
  await page.locator('#marks').click();
  await page.keyboard.press('Space');
  await page.waitForFunction(() => window.recplayPage.player.state.paused, null, { timeout: 20000 });
  assert.equal((await state()).frame, 20);
  await page.keyboard.press('.');
  assert.equal((await state()).frame, 21);
  await page.keyboard.press(',');
  assert.equal((await state()).frame, 20);
  await page.keyboard.press('PageDown');
  await page.waitForFunction(() => window.recplayPage.player.section === 1);
});
