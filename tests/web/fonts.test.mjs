// The page draws the recordings' Windows faces from the desktop's own table
// (drawing/windows_fonts.json): the same faces in the same order, so both
// draw 宋体, 黑体 and 楷体 in the same kind of face.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { fontFamily } from '../../web/src/native.js';

const table = JSON.parse(readFileSync(new URL('../../drawing/windows_fonts.json', import.meta.url))).faces;
const families = (css) => css.split(', ').map((n) => n.replace(/"/g, ''));

test('every face of the table is asked for as the desktop asks for it', () => {
  for (const [face, entry] of Object.entries(table)) {
    const asked = families(fontFamily(face));
    assert.deepEqual(asked, [...new Set([face, ...entry.families])].concat(entry.generic), face);
  }
  assert.equal(families(fontFamily('黑体')).at(-1), 'sans-serif');
  assert.equal(families(fontFamily('宋体')).at(-1), 'serif');
  assert.deepEqual(families(fontFamily('隶书')).slice(1), families(fontFamily('宋体')).slice(1), 'unknown CJK is 宋体');
  assert.deepEqual(families(fontFamily('Verdana')).slice(1), families(fontFamily('arial')).slice(1));
});

test('a face the table does not list takes the entry the table names for its kind', () => {
  const { unlisted } = JSON.parse(readFileSync(new URL('../../drawing/windows_fonts.json', import.meta.url)));
  const rest = (name) => [...table[name].families, table[name].generic];
  assert.deepEqual(families(fontFamily('隶书')), ['隶书', ...rest(unlisted.cjk)]);
  assert.deepEqual(families(fontFamily('Verdana')), ['Verdana', ...rest(unlisted.other)]);
  // Names an object has of its own are faces like any other.
  assert.deepEqual(families(fontFamily('constructor')), ['constructor', ...rest(unlisted.other)]);
});
