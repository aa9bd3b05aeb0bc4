// Finding read text: what the folding forgives, where a match is marked, and
// which items a search finds (no browser: the rule alone).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { foldText, matchRange, TextFinder } from '../../web/src/text_match.js';

test('a query finds what reading may have confused, and nothing else', () => {
  const found = (text, query) => foldText(text).includes(foldText(query));
  for (const [text, query, expected] of [
    ['Format Cells', 'format cells', true], // case
    ['Format Cells', 'FormatCells', true], // spaces
    ['Fill Color', 'Fi11 Co1or', true], // l and 1
    ['|nsert Table', 'Insert table', true], // | and I
    ['T0tal', 'total', true], // O and 0
    ['ＡＢＣ１２３', 'abc123', true], // wide forms
    ['数据透视表向导', '透视', true], // any part of a Chinese phrase
    ['数据 透视表', '据透', true], // the reader's spaces between characters
    ['Format Cells', 'Merge Cells', false],
    ['Format Cells', 'Formal', false],
  ])
    assert.equal(found(text, query), expected, `${text} / ${query}`);
});

test('the match is marked in the text as shown', () => {
  const text = 'Open  Fill Color now';
  const r = matchRange(text, foldText('fi11color'));
  assert.equal(text.slice(r.start, r.end), 'Fill Color');
  assert.equal(matchRange(text, foldText('absent')), null);
});

test('a finder lists the items that hold the query, in order, as many as asked, and counts them all', () => {
  const items = ['Format Cells', 'Paste Special', 'Format Painter', 'format cells again', ''].map((text, i) => ({
    text,
    i,
  }));
  const finder = new TextFinder(items);
  const { found, total } = finder.find('format', 2);
  assert.deepEqual(
    found.map((f) => f.i),
    [0, 2],
  );
  assert.equal(total, 3);
  assert.deepEqual(finder.find('  ').found, []);
  // A match never runs from one item into the next.
  assert.equal(finder.find('cellspaste').total, 0);
});
