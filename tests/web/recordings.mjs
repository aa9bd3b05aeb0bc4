// The browser tests' recordings, written by rectool from the demo's sources,
// and what the tests compare the player's pictures with (rectool's frames).
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readFileSync, writeFileSync } from 'node:fs';
import { join, resolve, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { createRequire } from 'node:module';

export const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const require = createRequire(join(root, 'web/package.json'));
const { decode: decodePng } = await import(require.resolve('fast-png'));
export const build = process.env.RECPLAY_BUILD || join(root, 'build/default');
export const site = process.env.RECPLAY_WEB || join(root, 'build/web');
export const rectool = join(build, 'tools/rectool/rectool');
const demoDir = join(build, 'demo');
const src = join(demoDir, 'src');
const demo = JSON.parse(readFileSync(join(src, 'demo.json'), 'utf8'));
const [editor, list] = demo.sections;

const pack = (dir, name, description) => {
  writeFileSync(join(dir, `${name}.json`), JSON.stringify(description));
  execFileSync(rectool, ['pack', join(dir, `${name}.json`), '-o', join(dir, `${name}.exe`)]);
};

// A demo section without caption, readout or rings (what rectool's frames do
// not draw).
function plain(s, caption, changes = {}) {
  const section = { ...s, caption, frames: join(src, s.frames), ...changes };
  delete section.captionText;
  if (section.audio) section.audio = join(src, section.audio);
  section.settings = { ...s.settings, showTime: 0, drawMarks: 0 };
  section.cursor = s.cursor.map((c) => (c.icon ? { ...c, icon: join(src, c.icon) } : c));
  return section;
}

const editorFrame = (i) => join(src, editor.frames, `${String(i).padStart(4, '0')}.png`);
const editorCursor = (n) => editor.cursor.slice(0, n).map((c) => (c.icon ? { ...c, icon: join(src, c.icon) } : c));

// A short single section of the editor's first frames, 100 ms each, no loop.
function short(dir, name, frames, more = {}) {
  pack(dir, name, { sections: [{ frames, frameInterval: 100, cursor: editorCursor(frames.length), ...more }] });
}

// The demo (demo.exe) and, from its sources:
//   three.exe      three sections: block codec kinds 3 and 2, then JPEG
//   sound.exe      the editor section alone, with its sound
//   short.exe      six frames of 100 ms: it ends in well under a second
//   caption.exe, hugecaption.exe   captions partly and far off the picture
//   silent.exe     a track in a coding no browser decodes (TrueSpeech)
//   still.exe      3 frames, 40 still and silent ones, 3 more
//   cut.exe        the demo without its tail: not a recording
//   damaged.exe    three.exe with its second key frame's record overwritten
//   badjpeg.exe    three.exe whose JPEG at frame 20 of section 2 names a
//                  Huffman table libjpeg refuses (it reads the rest of the file)
//   lost.exe       short.exe whose key-frame list claims more than the file
//                  holds: its tail and stream header whole, so a damaged recording
export function writeRecordings(dir) {
  writeFileSync(join(dir, 'demo.exe'), readFileSync(join(demoDir, 'demo.rec')));
  const third = plain(list, '第三节 JPEG', { imageCoding: 0, keyFrameSpacing: 20 });
  delete third.audio;
  pack(dir, 'three', {
    multiSection: true,
    sections: [plain(editor, '第一节 编辑器'), plain(list, '第二节 文件列表'), third],
  });
  pack(dir, 'sound', { sections: [plain(editor, '编辑器')] });
  const six = Array.from({ length: 6 }, (_, i) => editorFrame(i));
  short(dir, 'short', six);
  short(dir, 'caption', six, { captionText: { text: '演示', x: -20, y: 10, fontSize: 36, color: 255 } });
  short(dir, 'hugecaption', six, {
    captionText: { text: '演示', x: -90000, y: -90000, fontSize: 30000, color: 255 },
  });
  // (the cursor stands still: its first place holds)
  short(dir, 'still', [0, 1, 2, ...Array(40).fill(3), 4, 5, 6].map(editorFrame), { cursor: editorCursor(1) });
  const data = Buffer.alloc(8000, 0x5a);
  const fmt = Buffer.alloc(20);
  fmt.writeUInt16LE(0x22, 0);
  fmt.writeUInt16LE(1, 2);
  fmt.writeUInt32LE(8000, 4);
  fmt.writeUInt32LE(1067, 8);
  fmt.writeUInt16LE(32, 12);
  fmt.writeUInt16LE(1, 14);
  const chunk = (tag, body) => {
    const head = Buffer.alloc(8);
    head.write(tag, 0, 'latin1');
    head.writeUInt32LE(body.length, 4);
    return Buffer.concat([head, body]);
  };
  writeFileSync(
    join(dir, 'truespeech.wav'),
    chunk('RIFF', Buffer.concat([Buffer.from('WAVE'), chunk('fmt ', fmt), chunk('data', data)])),
  );
  short(dir, 'silent', six.slice(), { audio: join(dir, 'truespeech.wav'), audioCoding: 1 });

  const demoBytes = readFileSync(join(dir, 'demo.exe'));
  writeFileSync(join(dir, 'cut.exe'), demoBytes.subarray(0, demoBytes.length - 4096));
  // The file opens; playing it fails at the second key frame.
  const damaged = Buffer.from(readFileSync(join(dir, 'three.exe')));
  const info = JSON.parse(execFileSync(rectool, ['info', join(dir, 'three.exe'), '--json']).toString());
  const record = info.sections[0].frameDataStart + info.sections[0].keyFrames[1][1];
  damaged.fill(0xff, record, record + 24);
  writeFileSync(join(dir, 'damaged.exe'), damaged);
  const bad = Buffer.from(readFileSync(join(dir, 'three.exe')));
  const jpegSection = info.sections[2];
  const picture = bad.indexOf(
    Buffer.from([0xff, 0xd8, 0xff]),
    jpegSection.frameDataStart + jpegSection.keyFrames[1][1],
  );
  const table = bad.indexOf(Buffer.from([0xff, 0xc4]), picture); // its first DHT segment
  bad[table + 4] = 0x1f; // class 1, table 15 of 4
  writeFileSync(join(dir, 'badjpeg.exe'), bad);
  const lost = Buffer.from(readFileSync(join(dir, 'short.exe')));
  lost.writeInt32LE(99999999, lost.length - 228); // the key-frame list's length, before the play settings
  writeFileSync(join(dir, 'lost.exe'), lost);
}

// rectool's picture of a frame, with the cursor: { width, height, channels, data }.
export function rectoolFrame(dir, file, section, frame) {
  const out = join(dir, `frame-${file}-${section}-${frame}.png`);
  execFileSync(rectool, [
    'frame',
    join(dir, file),
    '--section',
    String(section),
    '--frame',
    String(frame),
    '-o',
    out,
    '--cursor',
  ]);
  const png = decodePng(readFileSync(out));
  return { width: png.width, height: png.height, channels: png.channels, data: png.data };
}

// The RGB bytes of the player's canvas: the player with id `elementId`, or
// the page's own.
export async function canvasPixels(page, elementId = null) {
  const { width, height, base64 } = await page.evaluate((id) => {
    const c = (id ? document.getElementById(id) : window.recplayPage.element).canvas;
    const data = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    let s = '';
    for (let i = 0; i < data.length; i += 0x8000) s += String.fromCharCode(...data.subarray(i, i + 0x8000));
    return { width: c.width, height: c.height, base64: btoa(s) };
  }, elementId);
  return { width, height, rgba: Buffer.from(base64, 'base64') };
}

// Pixels that differ in some channel by more than `tolerance`, the largest
// difference, and the mean difference of a channel.
export function compare(canvas, expected, tolerance = 0) {
  assert.equal(canvas.width, expected.width);
  assert.equal(canvas.height, expected.height);
  let differing = 0,
    largest = 0,
    sum = 0;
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

export const SAME = { differing: 0, largest: 0, mean: 0 };
