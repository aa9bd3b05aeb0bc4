// The site's text index as the page reads it (no browser): the keys and their
// fragments, the postings' two forms, the intersection, and the search over
// fragments giving what a plain scan of every moment gives, loading only the
// fragments and blocks the query needs.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { join } from 'node:path';
import { tmpdir } from 'node:os';
import { foldText, TextFinder } from '../../web/src/text_match.js';
import { fnv1a, fragmentOf, queryKeys, textKeys } from '../../web/site/search_keys.js';
import { decodePostings, intersect } from '../../web/site/postings.js';
import { MomentSearch } from '../../web/site/moment_search.js';
import { momentsPath } from '../../web/site/fragment_loader.js';
import { fragmentPath } from '../../web/site/search_keys.js';
import { SearchIndexWriter, encodePostings, scriptJson } from './search_site.mjs';

test('a key is hashed over its UTF-8 bytes', () => {
  for (const [key, hash] of [
    ['abc', 0x1a47e90b],
    ['qua', 0xe9e1425e],
    ['设置', 0xfa672c33],
    ['设', 0x46ce051f],
    ['ort', 0xa91e04d0],
  ])
    assert.equal(fnv1a(key), hash, key);
  assert.equal(fragmentOf('abc', 16), 0xb);
});

test("a text's keys and a query's are taken over code points", () => {
  const sorted = (keys) => [...keys].sort();
  assert.deepEqual(sorted(textKeys('abcd')), ['abc', 'bcd']);
  assert.deepEqual(sorted(textKeys('ab')), []);
  // ideographs alone and in pairs, besides the trigrams
  assert.deepEqual(sorted(textKeys('设置a')), sorted(['设', '置', '设置', '设置a']));
  // an astral ideograph is one code point; a kana is not an ideograph
  assert.deepEqual(sorted(textKeys('𠀋中か')), sorted(['𠀋', '中', '𠀋中', '𠀋中か']));
  for (const [query, keys] of [
    ['abcd', ['abc', 'bcd']],
    ['abab', ['aba', 'bab']],
    ['aaaa', ['aaa']],
    ['设置', ['设置']],
    ['设', ['设']],
    ['𠀋', ['𠀋']],
    ['ab', []],
    ['a设', []],
    ['か', []],
    ['', []],
  ])
    assert.deepEqual(queryKeys(query), keys, query);
});

test('postings read in both forms, and the shorter is written', () => {
  const range = (from, to, step = 1) => Array.from({ length: (to - from) / step + 1 }, (_, i) => from + i * step);
  for (const [ids, text] of [
    [[5], 'dBQ'],
    [[3, 4, 200], 'dAwHEAQ'],
    [range(0, 16), 'b0:__8B'],
    [range(1000, 1098, 2), 'brs:VVVVVVVVVVVVVVVVBQ'],
  ]) {
    assert.equal(encodePostings(ids), text, String(ids));
    assert.deepEqual([...decodePostings(text)], ids, text);
  }
  // large ids and gaps, both forms
  for (const ids of [[0, 127, 128, 16383, 16384, 2 ** 31], range(70000, 80000, 3), range(7, 9000)])
    assert.deepEqual([...decodePostings(encodePostings(ids))], ids);
  for (const bad of ['', 'x', 'd', 'dgA', 'd_____w', 'b:AA', 'bz', 'd*A', 'dA', 'b5:AA'])
    assert.throws(() => decodePostings(bad), /postings/, bad);
});

test('an intersection keeps the ids every list holds, however long the lists', () => {
  const a = Uint32Array.from({ length: 50000 }, (_, i) => i * 2);
  const b = Uint32Array.from([3, 4, 5, 6, 99998, 99999, 100000]);
  const c = Uint32Array.from({ length: 30000 }, (_, i) => i);
  assert.deepEqual([...intersect([a, b, c])], [4, 6]);
  assert.deepEqual([...intersect([a, b])], [4, 6, 99998]);
  assert.deepEqual([...intersect([b, new Uint32Array(0)])], []);
  assert.deepEqual([...intersect([])], []);
});

// A loader over a folder, as the page's is over the site: each file read once
// by running it, and counted.
class FolderLoader {
  constructor(site) {
    this.site = site;
    this.loaded = [];
    this.cache = new Map();
  }

  run(path) {
    if (!this.cache.has(path)) this.cache.set(path, this.read(path));
    return this.cache.get(path);
  }

  read(path) {
    this.loaded.push(path);
    let value = null;
    const callback = (...args) => (value = args[args.length - 1]);
    try {
      new Function('recplaySearch', readFileSync(join(this.site, decodeURIComponent(path)), 'utf8'))({
        keys: callback,
        moments: callback,
      });
    } catch {
      return Promise.resolve(null);
    }
    return Promise.resolve(value);
  }

  keys(k) {
    return this.run(fragmentPath(k));
  }

  moments(id, n) {
    return this.run(momentsPath(id, n));
  }
}

// Three lessons: English with the letters reading confuses, Chinese, and a
// mix; a fourth without moments.
const ENGLISH = ['Format Cells', 'Fi11 Co1or', 'Fill Color', '|nsert Table', 'T0tal 1,024', 'Paste Special', 'Cells'];
const CHINESE = ['设置单元格格式', '插入图表', '数据透视表向导', '设', '表格 设置'];
const lessonMoments = {
  en: Array.from({ length: 300 }, (_, i) => [i % 2, i * 250, `${ENGLISH[i % ENGLISH.length]} ${i}`]),
  zh: Array.from({ length: 140 }, (_, i) => [0, i * 500, CHINESE[(i * 3) % CHINESE.length]]),
  mixed: Array.from({ length: 60 }, (_, i) => [1, 100 + i * 70, `${CHINESE[i % 5]} ${ENGLISH[i % 7]} <b>&</b>`]),
  none: [],
  // more lessons than the blocks asked for at once
  ...Object.fromEntries(
    Array.from({ length: 10 }, (_, k) => [`more${k}`, ENGLISH.map((text, i) => [0, i * 100, `${text} ${k}`])]),
  ),
};

function buildSite() {
  const site = mkdtempSync(join(tmpdir(), 'recplay-search-index-'));
  const writer = new SearchIndexWriter(site);
  const lessons = Object.entries(lessonMoments).map(([id, moments]) => ({
    id,
    moments,
    ...writer.addLesson(id, moments),
  }));
  return { site, lessons, fragments: writer.finish() };
}

// What the plain scan finds, the lessons in `order`.
function scan(query, order, limit) {
  const all = order.flatMap((l) => l.moments.map(([section, ms, text]) => ({ text, lesson: l, section, ms })));
  return new TextFinder(all).find(query, limit);
}

const shown = (moments) => moments.map((m) => `${m.lesson.id} ${m.section} ${m.ms} ${m.text}`);

test('the search over fragments finds what a scan of every moment finds, loading only what the query needs', async () => {
  const { site, lessons, fragments } = buildSite();
  try {
    assert.equal(fragments, 16);
    assert.match(readFileSync(join(site, 'r/mixed/moments-0.js'), 'utf8'), /\\u003cb\\u003e\\u0026/);
    const orders = [lessons, [...lessons].reverse()];
    for (const query of [
      'Format Cells', // more than fit
      'fill color', // both spellings
      'Insert', // | read for I
      'total', // 0 read for o
      'cells 12', // a moment's own number
      '单元格',
      '设', // one ideograph: its own key
      '表格设置', // the reader's space between
      'Merge Cells', // never shown, though its trigrams are
      'zzq', // a key no moment has
      '<b>&',
    ])
      for (const order of orders)
        for (const limit of [50, 5]) {
          const loader = new FolderLoader(site);
          const search = new MomentSearch({ loader, fragments });
          const got = await search.find(query, order, { limit });
          const want = scan(query, order, limit);
          const what = `${query} / ${order[0].id} / ${limit}`;
          assert.deepEqual(shown(got.found), shown(want.found), what);
          // where the search stops, from the blocks that hold every key, each checked
          const keys = queryKeys(foldText(query));
          const blocks = order.flatMap((l) =>
            Array.from({ length: Math.ceil(l.moments.length / 128) }, (_, n) => {
              const moments = l.moments.slice(n * 128, n * 128 + 128);
              const blockKeys = new Set(moments.flatMap((m) => [...textKeys(foldText(m[2]))]));
              const holds = new TextFinder(moments.map(([, , text]) => ({ text }))).find(query).total;
              return { lesson: l, path: `r/${l.id}/moments-${n}.js`, all: keys.every((k) => blockKeys.has(k)), holds };
            }),
          );
          const candidates = blocks.filter((b) => b.all);
          let stop = 0;
          for (let seen = 0; stop < candidates.length && seen < limit; ++stop) seen += candidates[stop].holds;
          const done = stop === candidates.length;
          const counted = candidates.slice(0, stop).reduce((n, b) => n + b.holds, 0);
          // the lessons of the blocks not checked, and of the last one checked if some of it is not shown
          const left = new Set(candidates.slice(stop).map((b) => b.lesson));
          if (counted > limit) left.add(candidates[stop - 1].lesson);
          assert.deepEqual(
            { done: got.done, total: got.total, lessonsLeft: got.lessonsLeft },
            { done, total: counted, lessonsLeft: done ? 0 : left.size },
            what,
          );
          if (done) assert.equal(counted, want.total);
          // the key fragments of the query's keys, and blocks only of lessons that hold every key
          const keyFiles = loader.loaded.filter((p) => p.startsWith('search/'));
          assert.deepEqual(
            new Set(keyFiles),
            new Set(keys.map((key) => fragmentPath(fragmentOf(key, fragments)))),
            what,
          );
          assert.equal(keyFiles.length, new Set(keyFiles).size, what);
          const candidatePaths = new Set(candidates.map((b) => b.path));
          for (const path of loader.loaded.filter((p) => p.startsWith('r/')))
            assert.ok(candidatePaths.has(path), `${what}: ${path}`);
        }
  } finally {
    rmSync(site, { recursive: true, force: true });
  }
});

test('a fragment that fails, a query without keys and a search overtaken give no text results', async () => {
  const { site, lessons, fragments } = buildSite();
  try {
    const search = new MomentSearch({ loader: new FolderLoader(site), fragments });
    assert.equal((await search.find('Format', lessons)).found.length, 50);
    assert.equal(await search.find('ce', lessons), null); // one or two letters: the names alone
    assert.equal(await search.find('Format', lessons, { isCurrent: () => false }), null);
    rmSync(join(site, fragmentPath(fragmentOf('pas', fragments))));
    const broken = new MomentSearch({ loader: new FolderLoader(site), fragments });
    assert.equal(await broken.find('Paste', lessons), null);
  } finally {
    rmSync(site, { recursive: true, force: true });
  }
});

test("the blocks' and fragments' files are the shared form", () => {
  assert.equal(scriptJson(['<a>&\u2028\u2029"设']), '["\\u003ca\\u003e\\u0026\\u2028\\u2029\\"设"]');
});
