// Finding text read off the screen. The reading confuses some letters and
// spaces, so both the query and the texts are folded before comparing: wide
// forms to narrow (NFKC), case ignored, spaces dropped, l, I, i, 1 and | as
// one letter, O and 0 as one. Folding case makes I and i the same, so i joins
// the l group too. A match is any part of the folded text, which finds Chinese
// by any part of a phrase (it has no spaces to split words at).
//
// A plain scan of the folded texts, not an index: matching inside words and
// phrases would need every substring indexed, and a scan over the moments of
// a thousand lessons takes a few milliseconds.

// JavaScript's \s.
const isSpace = (c) =>
  c === 32 ||
  (c >= 9 && c <= 13) ||
  c === 0xa0 ||
  c === 0x1680 ||
  (c >= 0x2000 && c <= 0x200a) ||
  c === 0x2028 ||
  c === 0x2029 ||
  c === 0x202f ||
  c === 0x205f ||
  c === 0x3000 ||
  c === 0xfeff;

// The text as compared. A loop over code units, not regular expressions:
// the thousands of texts of a site are folded in one call, and replacing
// over a large string of Chinese is four times slower.
export function foldText(text) {
  let s = String(text);
  // eslint-disable-next-line no-control-regex
  if (/[^\x00-\x7f]/.test(s)) s = s.normalize('NFKC');
  s = s.toLowerCase();
  const out = new Uint16Array(s.length);
  let n = 0;
  for (let i = 0; i < s.length; ++i) {
    let c = s.charCodeAt(i);
    if (isSpace(c)) continue;
    if (c === 0x69 || c === 0x31 || c === 0x7c)
      c = 0x6c; // i 1 | -> l
    else if (c === 0x30) c = 0x6f; // 0 -> o
    out[n++] = c;
  }
  let folded = '';
  for (let i = 0; i < n; i += 8192) folded += String.fromCharCode(...out.subarray(i, Math.min(n, i + 8192)));
  return folded;
}

// The folded text with, for each of its code units, where its character
// starts and ends in the original (to mark a match in what is shown).
function foldWithPlaces(text) {
  let key = '';
  const from = [];
  const to = [];
  let at = 0;
  for (const c of String(text)) {
    const f = foldText(c);
    for (let k = 0; k < f.length; ++k) {
      from.push(at);
      to.push(at + c.length);
    }
    key += f;
    at += c.length;
  }
  return { key, from, to };
}

// Where the folded query lies in `text`, as a range of the original text;
// null when it does not.
export function matchRange(text, foldedQuery) {
  if (!foldedQuery) return null;
  const { key, from, to } = foldWithPlaces(text);
  const i = key.indexOf(foldedQuery);
  if (i < 0) return null;
  return { start: from[i], end: to[i + foldedQuery.length - 1] };
}

// Items with a `text`, searched by it. The texts are folded once, when the
// finder is made, all in one string (folding text by text is ten times
// slower): a NUL between them, which folding keeps and no query holds. A
// search is then one indexOf after another.
export class TextFinder {
  constructor(items) {
    this.items = items;
    this.all = foldText(items.map((item) => String(item.text).replace(/\0/g, '')).join('\0'));
    this.starts = [0];
    for (let at = this.all.indexOf('\0'); at >= 0; at = this.all.indexOf('\0', at + 1)) this.starts.push(at + 1);
  }

  // The index of the item whose folded text holds position `at`.
  itemAt(at) {
    let lo = 0;
    let hi = this.starts.length - 1;
    while (lo < hi) {
      const mid = (lo + hi + 1) >> 1;
      if (this.starts[mid] <= at) lo = mid;
      else hi = mid - 1;
    }
    return lo;
  }

  // The items whose text holds the query, in their order, at most `limit`;
  // `total` counts them all.
  find(query, limit = Infinity) {
    const q = foldText(query).replace(/\0/g, '');
    const found = [];
    let total = 0;
    if (!q) return { found, total };
    for (let at = this.all.indexOf(q); at >= 0; ) {
      const i = this.itemAt(at);
      ++total;
      if (found.length < limit) found.push(this.items[i]);
      const next = i + 1 < this.starts.length ? this.starts[i + 1] : this.all.length;
      at = this.all.indexOf(q, next);
    }
    return { found, total };
  }
}

// The text as nodes of `doc`, the part that matches the query in a <mark>.
// Text only: what the recording showed never becomes markup.
export function markedText(doc, text, query) {
  const part = doc.createDocumentFragment();
  const range = matchRange(text, foldText(query));
  if (!range) {
    part.append(text);
    return part;
  }
  const mark = doc.createElement('mark');
  mark.textContent = text.slice(range.start, range.end);
  part.append(text.slice(0, range.start), mark, text.slice(range.end));
  return part;
}
