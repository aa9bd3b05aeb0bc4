// rectool export FILE -o LESSON.html: the page opened from disk (file://)
// plays the recording as the player does, loads nothing from the network,
// carries the recording but none of the program it was appended to, and
// shows the first picture as its poster before the player is ready.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { tmpdir } from 'node:os';
import { createRequire } from 'node:module';
import { launch } from './harness.mjs';
import { root, rectool, writeRecordings, rectoolFrame, canvasPixels, compare, SAME } from './recordings.mjs';

const jpeg = createRequire(join(root, 'web/package.json'))('jpeg-js');
const MARK = 'RECPLAYPROGRAMPART';
let files, browser;

before(async () => {
  files = mkdtempSync(join(tmpdir(), 'recplay-html-'));
  writeRecordings(files);
  // A player file whose program part is large and recognisable.
  const program = Buffer.from(Array.from({ length: 20000 }, (_, i) => `${MARK}${i};`).join(''));
  writeFileSync(join(files, 'program.bin'), program);
  execFileSync(rectool, [
    'bundle',
    join(files, 'three.exe'),
    '--player',
    join(files, 'program.bin'),
    '-o',
    join(files, 'lesson.exe'),
  ]);
  browser = await launch();
});

after(async () => {
  await browser?.close();
  rmSync(files, { recursive: true, force: true });
});

function exportHtml(file, out, ...more) {
  execFileSync(rectool, ['export', join(files, file), '-o', join(files, out), ...more]);
  return readFileSync(join(files, out));
}

// Opens the page from disk; every address it asks for, and the player.
async function openPage(name) {
  const page = await browser.context.newPage();
  const asked = [];
  page.on('request', (r) => asked.push(r.url()));
  await page.goto(`file://${join(files, name)}`);
  await page.waitForFunction(() => window.recplayPage?.element?.frame >= 0, null, { timeout: 20000 });
  return { page, asked };
}

test('the page plays from disk as the player does, and asks nothing of the network', async () => {
  const html = exportHtml('lesson.exe', 'lesson.html');
  const program = statSync(join(files, 'program.bin')).size;
  const recording = statSync(join(files, 'lesson.exe')).size - program;
  assert.ok(!html.includes(MARK), 'the program travels with the recording');
  const overhead = html.length - recording;
  console.log(`the page: ${html.length} bytes, the recording ${recording}, overhead ${overhead}`);
  assert.ok(overhead < 400 * 1024, `overhead ${overhead}`);

  const { page, asked } = await openPage('lesson.html');
  assert.equal(await page.title(), '录像演示');
  await page.evaluate(() => window.recplayPage.element.player.pauseAt(12));
  await page.waitForFunction(() => window.recplayPage.element.paused, null, { timeout: 20000 });
  const frame = await page.evaluate(() => window.recplayPage.element.frame);
  assert.ok(frame >= 12);
  assert.deepEqual(compare(await canvasPixels(page), rectoolFrame(files, 'three.exe', 0, frame)), SAME);
  assert.deepEqual(await page.evaluate(() => window.recplayPage.element.sections.map((s) => s.caption)), [
    '第一节 编辑器',
    '第二节 文件列表',
    '第三节 JPEG',
  ]);
  const elsewhere = asked.filter((url) => !/^(file|data|blob):/.test(url));
  assert.deepEqual(elsewhere, []);
  await page.close();
});

test('the poster is the first picture, in the page itself', () => {
  const html = readFileSync(join(files, 'lesson.html'), 'latin1');
  const poster = /<img id="poster" src="data:image\/jpeg;base64,([^"]+)"/.exec(html);
  assert.ok(poster, 'no poster');
  const picture = jpeg.decode(Buffer.from(poster[1], 'base64'), { useTArray: true });
  const first = rectoolFrame(files, 'three.exe', 0, 0);
  const diff = compare({ width: picture.width, height: picture.height, rgba: picture.data }, first, 48);
  assert.ok(diff.mean < 3 && diff.differing < 0.01 * first.width * first.height, JSON.stringify(diff));
});

test('--section and --range: the page holds that section and plays those frames', async () => {
  exportHtml('three.exe', 'part.html', '--section', '1', '--range', '5:30', '--speed', '2');
  const { page } = await openPage('part.html');
  const shown = await page.evaluate(() => {
    const e = window.recplayPage.element;
    return { sections: e.sections.length, duration: e.duration, rate: e.player.rate };
  });
  assert.deepEqual(shown, { sections: 1, duration: 2.6, rate: 2 });
  await page.waitForFunction(() => !window.recplayPage.element.player.isOpen, null, { timeout: 20000 });
  assert.equal(await page.evaluate(() => window.recplayPage.element.frame), 30);
  await page.close();
});

test('a file that is not a recording gets one line and status 2, and no page', () => {
  const out = join(files, 'bad.html');
  const run = spawnSync(rectool, ['export', join(files, 'cut.exe'), '-o', out]);
  assert.equal(run.status, 2);
  assert.equal(run.stderr.toString().trim().split('\n').length, 1);
  assert.equal(existsSync(out), false);
});

test('a language whose reading data is missing: one line naming its package, status 1, no page', () => {
  const out = join(files, 'xx.html');
  const run = spawnSync(rectool, ['export', join(files, 'short.exe'), '-o', out, '--lang', 'eng+xx_yy']);
  assert.equal(run.status, 1);
  assert.match(run.stderr.toString(), /^rectool: [^\n]*tesseract-ocr-xx-yy[^\n]*\n$/);
  assert.equal(existsSync(out), false);
});

test('a lesson named in GBK bytes is titled with its name decoded', () => {
  // 第一课.exe as archives copied from Chinese Windows name it, alone in its
  // folder; the shell hands its bytes on as they are (a Node string cannot).
  const folder = join(files, 'gbk');
  mkdirSync(folder);
  const name = Buffer.concat([
    Buffer.from(`${folder}/`),
    Buffer.from([0xb5, 0xda, 0xd2, 0xbb, 0xbf, 0xce, 0x2e, 0x65, 0x78, 0x65]),
  ]);
  writeFileSync(name, readFileSync(join(files, 'short.exe')));
  const out = join(files, 'gbk.html');
  execFileSync('sh', ['-c', 'exec "$0" export "$1"/*.exe -o "$2"', rectool, folder, out]);
  assert.ok(readFileSync(out, 'latin1').includes('<title>&#x7B2C;&#x4E00;&#x8BFE;.exe'));
});
