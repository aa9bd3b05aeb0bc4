// The tests' own writer of a site's text index (never shipped; rectool site
// writes the real one): from the moments of each lesson, the blocks of
// moments r/ID/moments-N.js and the key fragments search/k/XXXX.js, and the
// index page's attributes that point at them. Made from the shared layout
// alone, so that the page's search is checked against the layout, not
// against one writer's habits.
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { foldText } from '../../web/src/text_match.js';
import { fnv1a, fragmentPath, textKeys } from '../../web/site/search_keys.js';
import { momentsPath } from '../../web/site/fragment_loader.js';

export const BLOCK = 128;

const base64url = (bytes) => Buffer.from(bytes).toString('base64url');

// The shorter of the two forms (deltas on a tie).
export function encodePostings(ids) {
  const varints = [];
  let last = 0;
  for (const id of ids) {
    for (let v = id - last; ; v = Math.floor(v / 128)) {
      if (v < 128) {
        varints.push(v);
        break;
      }
      varints.push((v % 128) | 128);
    }
    last = id;
  }
  const deltas = `d${base64url(varints)}`;
  const first = ids[0];
  const size = Math.floor((ids[ids.length - 1] - first) / 8) + 1;
  const head = `b${first.toString(36)}:`;
  if (head.length + Math.ceil((size * 4) / 3) >= deltas.length) return deltas;
  const bitmap = new Uint8Array(size);
  for (const id of ids) bitmap[(id - first) >> 3] |= 1 << ((id - first) & 7);
  return head + base64url(bitmap);
}

// JSON as the site's scripts hold it: UTF-8, with what would end a script or
// a line in old parsers escaped.
export const scriptJson = (value) =>
  JSON.stringify(value).replace(/[<>&\u2028\u2029]/g, (c) => `\\u${c.charCodeAt(0).toString(16).padStart(4, '0')}`);

// How many key fragments for so many bytes of postings: about 8 KB each.
export function fragmentCount(bytes) {
  const f = 2 ** Math.round(Math.log2(Math.max(1, bytes / 8192)));
  return Math.min(65536, Math.max(16, f));
}

// Writes the index as lessons come: their blocks at once, the key fragments
// at the end. `site`: the site's folder.
export class SearchIndexWriter {
  constructor(site) {
    this.site = site;
    this.next = 0; // the next block id
    this.postings = new Map(); // key -> { ids: Uint32Array, n }
    this.written = []; // every file written, relative to the site
  }

  write(path, text) {
    mkdirSync(join(this.site, path, '..'), { recursive: true });
    writeFileSync(join(this.site, path), text);
    this.written.push(path);
  }

  // `moments`: [section, ms, text] in the lesson's order. Its block ids.
  addLesson(id, moments) {
    const first = this.next;
    let count = 0;
    for (let at = 0; at < moments.length; at += BLOCK, ++count) {
      const rows = moments.slice(at, at + BLOCK);
      this.write(
        decodeURIComponent(momentsPath(id, count)),
        `recplaySearch.moments(${scriptJson(id)},${count},${scriptJson(rows)});\n`,
      );
      const block = this.next++;
      const keys = new Set();
      for (const folded of foldText(rows.map((r) => r[2].replace(/\0/g, '')).join('\0')).split('\0'))
        for (const key of textKeys(folded)) keys.add(key);
      for (const key of keys) {
        let p = this.postings.get(key);
        if (!p) this.postings.set(key, (p = { ids: new Uint32Array(4), n: 0 }));
        if (p.n === p.ids.length) {
          const grown = new Uint32Array(p.n * 2);
          grown.set(p.ids);
          p.ids = grown;
        }
        p.ids[p.n++] = block;
      }
    }
    return { first, count };
  }

  // Writes every key fragment; how many there are.
  finish() {
    const encoded = [];
    let bytes = 0;
    for (const [key, p] of this.postings) {
      const text = encodePostings(p.ids.subarray(0, p.n));
      encoded.push([key, text]);
      bytes += Buffer.byteLength(key) + text.length + 6;
    }
    this.postings.clear();
    const fragments = fragmentCount(bytes);
    const parts = Array.from({ length: fragments }, () => ({}));
    for (const [key, text] of encoded) parts[fnv1a(key) & (fragments - 1)][key] = text;
    parts.forEach((part, k) => this.write(fragmentPath(k), `recplaySearch.keys(${k},${scriptJson(part)});\n`));
    return fragments;
  }
}

// A recording's data as entries.js holds it, from its catalogue entry.
export const entryData = (e, blocks) => ({
  id: e.id,
  title: e.title,
  file: e.file ?? '?',
  size: e.size,
  durationMs: e.durationMs,
  width: e.width,
  height: e.height,
  sound: e.sound,
  date: Math.floor(Number(e.modifiedNs) / 1e9),
  captions: e.sections.map((s) => s.caption),
  ...(e.reason ? { reason: e.reason, playsUntilMs: e.playsUntilMs } : {}),
  ...(e.reason && !(e.playsUntilMs > 0) ? { page: false } : {}),
  ...(blocks?.count ? { blocks: [blocks.first, blocks.count] } : {}),
});

// Adds the text index to a site rectool site made without text: `moments` maps
// a lesson's id to its moments, [section, ms, text] each (in order), or is a
// function of its catalogue entry that gives them. The index page gets the
// moments' place and the key fragments' count, entries.js each recording's
// blocks.
export function addSearchIndex(site, moments) {
  const { entries } = JSON.parse(readFileSync(join(site, 'catalogue.json'), 'utf8'));
  const writer = new SearchIndexWriter(site);
  const blocks = new Map();
  const of = typeof moments === 'function' ? moments : (e) => moments.get(e.id);
  for (const e of entries) {
    const list = of(e);
    if (list) blocks.set(e.id, writer.addLesson(e.id, list));
  }
  const fragments = writer.finish();
  const indexPath = join(site, 'index.html');
  let html = readFileSync(indexPath, 'utf8');
  if (!html.includes('id="moments"'))
    html = html.replace(
      /<ol id="entries"/,
      '<section id="moments" class="moments" aria-labelledby="moments-title" hidden>\n' +
        '<h2 id="moments-title"><span data-text="onScreen">On screen</span></h2>\n' +
        '<ol id="moment-list"></ol>\n<p id="more-moments" hidden></p>\n</section>\n$&',
    );
  html = html.replace(
    /<ol id="entries"[^>]*>/,
    `<ol id="entries" class="entries" data-fragments="${fragments}" data-block-size="${BLOCK}">`,
  );
  writeFileSync(indexPath, html);
  // the entries in the catalogue's order, as rectool lists them
  const data = entries.map((e) => entryData(e, blocks.get(e.id)));
  writeFileSync(join(site, 'entries.js'), `window.recplayEntries = ${scriptJson(data)};\n`);
  return { fragments, blocks, written: writer.written };
}
