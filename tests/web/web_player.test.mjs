// The browser player in headless Chromium: it opens the demo and a
// three-section recording written by rectool, its pictures equal rectool's
// for the same frame, sections switch, damaged files get a message, the track
// handed to Web Audio is rectool's, and its inflating judges zlib streams as
// the desktop library does.
//   node --test tests/web/   (after scripts/web and the default build)
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, writeFileSync, rmSync } from 'node:fs';
import { join, resolve, dirname } from 'node:path';
import { tmpdir } from 'node:os';
import { fileURLToPath } from 'node:url';
import { createRequire } from 'node:module';
import { serve, launch } from './harness.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const require = createRequire(join(root, 'web/package.json'));
const { decode: decodePng } = await import(require.resolve('fast-png'));
const build = process.env.RECPLAY_BUILD || join(root, 'build/default');
const site = process.env.RECPLAY_WEB || join(root, 'build/web');
const rectool = join(build, 'tools/rectool/rectool');
const demoDir = join(build, 'demo');

let files, server, browser, page;

// Three sections from the demo's sources without caption, readout or rings
// (what rectool's frames do not draw): block codec kinds 3 and 2, then JPEG.
function writeThreeSections(dir) {
  const src = join(demoDir, 'src');
  const demo = JSON.parse(readFileSync(join(src, 'demo.json'), 'utf8'));
  const plain = (s, caption, changes = {}) => {
    const section = { ...s, caption, frames: join(src, s.frames), ...changes };
    delete section.captionText;
    if (section.audio) section.audio = join(src, section.audio);
    section.settings = { ...s.settings, showTime: 0, drawMarks: 0 };
    section.cursor = s.cursor.map((c) => (c.icon ? { ...c, icon: join(src, c.icon) } : c));
    return section;
  };
  const [editor, list] = demo.sections;
  const third = plain(list, '第三节 JPEG', { imageCoding: 0, keyFrameSpacing: 20 });
  delete third.audio;
  const description = {
    multiSection: true,
    sections: [plain(editor, '第一节 编辑器'), plain(list, '第二节 文件列表'), third],
  };
  writeFileSync(join(dir, 'three.json'), JSON.stringify(description));
  execFileSync(rectool, ['pack', join(dir, 'three.json'), '-o', join(dir, 'three.exe')]);
  // Six frames of 100 ms and no loop: it ends in well under a second.
  const frames = Array.from({ length: 6 }, (_, i) => join(src, editor.frames, `${String(i).padStart(4, '0')}.png`));
  const cursor = editor.cursor.slice(0, 6).map((c) => (c.icon ? { ...c, icon: join(src, c.icon) } : c));
  const short = (name, more = {}) => {
    writeFileSync(join(dir, `${name}.json`), JSON.stringify({ sections: [{ frames, frameInterval: 100, cursor, ...more }] }));
    execFileSync(rectool, ['pack', join(dir, `${name}.json`), '-o', join(dir, `${name}.exe`)]);
  };
  short('short');
  // Captions partly off the picture, one of them far off and enormous.
  short('caption', { captionText: { text: '演示', x: -20, y: 10, fontSize: 36, color: 255 } });
  short('hugecaption', { captionText: { text: '演示', x: -90000, y: -90000, fontSize: 30000, color: 255 } });
  // A track in a coding no browser decodes (TrueSpeech): it plays silent.
  const data = Buffer.alloc(8000, 0x5a);
  const fmt = Buffer.alloc(20);
  fmt.writeUInt16LE(0x22, 0); fmt.writeUInt16LE(1, 2); fmt.writeUInt32LE(8000, 4);
  fmt.writeUInt32LE(1067, 8); fmt.writeUInt16LE(32, 12); fmt.writeUInt16LE(1, 14);
  const chunk = (tag, body) => {
    const head = Buffer.alloc(8);
    head.write(tag, 0, 'latin1');
    head.writeUInt32LE(body.length, 4);
    return Buffer.concat([head, body]);
  };
  const wave = Buffer.concat([Buffer.from('WAVE'), chunk('fmt ', fmt), chunk('data', data)]);
  writeFileSync(join(dir, 'truespeech.wav'), chunk('RIFF', wave));
  short('silent', { audio: join(dir, 'truespeech.wav'), audioCoding: 1 });
}

before(async () => {
  files = mkdtempSync(join(tmpdir(), 'recplay-web-'));
  writeThreeSections(files);
  const demo = readFileSync(join(demoDir, 'demo.rec'));
  writeFileSync(join(files, 'demo.exe'), demo);
  writeFileSync(join(files, 'cut.exe'), demo.subarray(0, demo.length - 4096));
  // The record of the second key frame overwritten: the file opens, playing
  // it fails there.
  const damaged = Buffer.from(readFileSync(join(files, 'three.exe')));
  const info = JSON.parse(execFileSync(rectool, ['info', join(files, 'three.exe'), '--json']).toString());
  const record = info.sections[0].frameDataStart + info.sections[0].keyFrames[1][1];
  damaged.fill(0xff, record, record + 24);
  writeFileSync(join(files, 'damaged.exe'), damaged);
  server = await serve(site, files);
  browser = await launch();
  page = await browser.context.newPage();
});

after(async () => {
  await browser?.close();
  await server?.close();
  rmSync(files, { recursive: true, force: true });
});

async function open(name) {
  await page.goto(`${server.url}?src=/files/${name}`);
  await page.waitForFunction(() => window.recplayPage && window.recplayPage.ok !== null, null, { timeout: 20000 });
  return page.evaluate(() => window.recplayPage.ok);
}

const state = () => page.evaluate(() => {
  const p = window.recplayPage.player;
  return { ...p.state, frame: p.frameShown, section: p.section, frames: p.frames, open: p.isOpen };
});

// The canvas's RGB bytes.
async function canvasPixels() {
  const { width, height, base64 } = await page.evaluate(() => {
    const c = document.getElementById('screen');
    const data = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    let s = '';
    for (let i = 0; i < data.length; i += 0x8000) s += String.fromCharCode(...data.subarray(i, i + 0x8000));
    return { width: c.width, height: c.height, base64: btoa(s) };
  });
  return { width, height, rgba: Buffer.from(base64, 'base64') };
}

function rectoolFrame(file, section, frame) {
  const out = join(files, `frame-${section}-${frame}.png`);
  execFileSync(rectool, ['frame', join(files, file), '--section', String(section), '--frame', String(frame), '-o', out, '--cursor']);
  const png = decodePng(readFileSync(out));
  return { width: png.width, height: png.height, channels: png.channels, data: png.data };
}

// Pixels that differ in some channel by more than `tolerance`, the largest
// difference, and the mean difference of a channel.
function compare(canvas, expected, tolerance = 0) {
  assert.equal(canvas.width, expected.width);
  assert.equal(canvas.height, expected.height);
  let differing = 0, largest = 0, sum = 0;
  const pixels = expected.width * expected.height;
  for (let p = 0; p < pixels; ++p) {
    let worst = 0;
    for (let c = 0; c < 3; ++c) {
      const d = Math.abs(canvas.rgba[p * 4 + c] - expected.data[p * expected.channels + c]);
      worst = Math.max(worst, d);
      sum += d;
    }
    largest = Math.max(largest, worst);
    if (worst > tolerance) ++differing;
  }
  return { differing, largest, mean: sum / (pixels * 3) };
}

async function pauseAt(frame) {
  await page.evaluate((k) => window.recplayPage.player.module._rp_pause_at(k), frame);
  await page.waitForFunction(() => window.recplayPage.player.state.paused, null, { timeout: 20000 });
  return (await state()).frame;
}

async function seekTo(frame) {
  await page.evaluate((k) => {
    const seek = document.getElementById('seek');
    seek.value = String(k);
    seek.dispatchEvent(new Event('change'));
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
    document.getElementById('stage').dispatchEvent(new DragEvent('drop', { dataTransfer: data, bubbles: true, cancelable: true }));
  }, bytes);
  await page.waitForFunction(() => window.recplayPage.player.sectionCount === 3 && window.recplayPage.frame >= 1);
  assert.equal(await page.evaluate(() => window.recplayPage.notice), '');
});

test('after playing to a frame the canvas is rectool\'s picture of it', async () => {
  assert.equal(await open('three.exe'), true);
  const frame = await pauseAt(12);
  assert.ok(frame >= 12);
  const diff = compare(await canvasPixels(), rectoolFrame('three.exe', 0, frame));
  assert.deepEqual(diff, { differing: 0, largest: 0, mean: 0 });
});

test('seeking and stepping show rectool\'s picture of the frame', async () => {
  assert.equal(await open('three.exe'), true);
  await page.keyboard.press('Space');
  assert.equal((await state()).paused, true);
  for (const k of [75, 3, 41]) {  // forwards past key frames, back to the start, between key frames
    assert.equal(await seekTo(k), k);
    assert.deepEqual(compare(await canvasPixels(), rectoolFrame('three.exe', 0, k)), { differing: 0, largest: 0, mean: 0 });
  }
  await page.keyboard.press('ArrowRight');
  assert.equal((await state()).frame, 42);
  await page.keyboard.press('ArrowLeft');
  await page.keyboard.press('ArrowLeft');
  assert.equal((await state()).frame, 40);
  assert.deepEqual(compare(await canvasPixels(), rectoolFrame('three.exe', 0, 40)), { differing: 0, largest: 0, mean: 0 });
});

test('sections switch, and each shows its own pictures', async () => {
  assert.equal(await open('three.exe'), true);
  for (const [section, frame] of [[1, 33], [2, 47]]) {
    await page.selectOption('#sections', String(section));
    await page.waitForFunction((s) => window.recplayPage.player.section === s && window.recplayPage.frame >= 0, section);
    await page.keyboard.press('Space');
    assert.equal(await seekTo(frame), frame);
    const diff = compare(await canvasPixels(), rectoolFrame('three.exe', section, frame), 8);
    if (section === 1) {
      assert.deepEqual(diff, { differing: 0, largest: 0, mean: 0 });
    } else {
      // JPEG: jpeg-js doubles the halved colour samples where libjpeg-turbo
      // interpolates them, so colour edges differ; the rest is the same picture.
      console.log(`JPEG section against libjpeg-turbo: ${JSON.stringify(diff)}`);
      assert.ok(diff.mean < 1 && diff.differing < 0.05 * 640 * 400, JSON.stringify(diff));
    }
    await page.keyboard.press('Space');
  }
});

test('the track handed to Web Audio is rectool\'s, sample for sample', async () => {
  assert.equal(await open('three.exe'), true);
  for (const section of [0, 1]) {  // Huffman-coded, then zlib chunks
    if (section > 0) await page.selectOption('#sections', String(section));
    const handed = await page.waitForFunction((s) => {
      const p = window.recplayPage.player;
      const track = p.sound.lastTrack;
      if (p.section !== s || !track || track === window.lastSeen) return null;
      window.lastSeen = track;
      const channels = [];
      for (let c = 0; c < track.numberOfChannels; ++c)
        channels.push(Array.from(track.getChannelData(c), (v) => Math.round(v * 32768)));
      return { rate: track.sampleRate, channels };
    }, section, { timeout: 20000 }).then((h) => h.jsonValue());
    const wav = join(files, `track-${section}.wav`);
    execFileSync(rectool, ['audio', join(files, 'three.exe'), '--section', String(section), '-o', wav]);
    const bytes = readFileSync(wav);
    const channels = bytes.readUInt16LE(22), rate = bytes.readUInt32LE(24), bits = bytes.readUInt16LE(34);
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
  assert.ok(diff.differing > 200, JSON.stringify(diff));  // the caption, over the picture rectool gives
  const rows = await page.evaluate(() => {
    const c = document.getElementById('screen');
    const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    let lowest = -1;
    for (let i = 0; i < d.length; i += 4) if (d[i] > 200 && d[i + 1] < 40 && d[i + 2] < 40) lowest = Math.floor(i / 4 / c.width);
    return lowest;
  });
  assert.ok(rows > 10 && rows < 100, `red caption pixels down to row ${rows}`);
  assert.equal(await open('hugecaption.exe'), true);
  await page.waitForFunction(() => !window.recplayPage.player.isOpen, null, { timeout: 20000 });
  assert.match(await page.evaluate(() => window.recplayPage.notice), /ended/);
});

test('a damaged file gets the library\'s message and the page goes on', async () => {
  for (const [name, opens] of [['cut.exe', false], ['damaged.exe', true]]) {
    assert.equal(await open(name), opens, name);
    await page.waitForFunction(() => window.recplayPage.notice !== '', null, { timeout: 20000 });
    const notice = await page.evaluate(() => window.recplayPage.notice);
    assert.equal(notice.split('\n').length, 1, notice);
    if (!opens) {
      // rectool says what the library says about the file.
      let said = '';
      try { execFileSync(rectool, ['info', join(files, name)], { stdio: 'pipe' }); } catch (e) { said = e.stderr.toString(); }
      assert.ok(said.includes(notice), `${notice} / ${said}`);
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
  assert.deepEqual(cases.map((c, i) => [c.name, verdicts[i]]), cases.map((c) => [c.name, c.kept]));
});

test('?src= opens files of the page\'s own origin only', async () => {
  await page.goto(`${server.url}?src=${encodeURIComponent('http://example.invalid/demo.exe')}`);
  await page.waitForFunction(() => window.recplayPage.notice !== '');
  assert.match(await page.evaluate(() => window.recplayPage.notice), /not this page's origin/);
  assert.equal(await page.evaluate(() => window.recplayPage.ok), null);  // nothing was opened
});

test('the page\'s own texts follow the browser\'s language; the system\'s stay Chinese', async () => {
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
