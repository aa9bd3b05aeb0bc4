// The index's recordings, as data in a script beside it (entries.js:
// window.recplayEntries = [...]), each card made when the list first shows
// it: the markup of ten thousand cards takes the browser seconds to parse,
// their data as a script a tenth of that (as JSON inside the page, twice as
// long: the page's parser is slower than the script's).
//
// Each recording as the script uses it: { name, duration, date (sort keys),
// search (the texts its name is found by), id, first, count (its blocks of
// moments), title, captions, element (its card, made when first asked for) }.
import { clockText } from './moment_list.js';

const element = (doc, tag, className, ...content) => {
  const e = doc.createElement(tag);
  if (className) e.className = className;
  e.append(...content);
  return e;
};

// 640 bytes, 13.6 KB, 2.1 MB: as rectool writes sizes.
export const sizeText = (bytes) =>
  bytes < 1000 ? `${bytes} bytes` : bytes < 1e6 ? `${(bytes / 1e3).toFixed(1)} KB` : `${(bytes / 1e6).toFixed(1)} MB`;

// A recording's card from its data, its texts in the page's language (`text`).
export function entryCard(doc, d, text) {
  const item = element(doc, 'li', d.reason ? 'entry damaged' : 'entry');
  const folder = `r/${encodeURIComponent(d.id)}`;
  const reason = (...before) => element(doc, 'p', 'reason', ...before, `: ${d.reason}`);
  if (d.page === false) item.append(element(doc, 'h2', '', d.title), reason(text.damaged));
  else {
    const link = element(doc, 'a', 'open');
    link.href = `${folder}/index.html`;
    const poster = element(doc, 'img');
    poster.src = `${folder}/poster.jpg`;
    poster.alt = ''; // the title beside it names the link
    poster.loading = 'lazy';
    link.append(poster, element(doc, 'h2', '', d.title));
    item.append(link);
    if (d.reason) item.append(reason(`${text.playsUntil} ${clockText(d.playsUntilMs)}${text.then}`));
  }
  const facts = element(doc, 'dl');
  const fact = (term, value) => facts.append(element(doc, 'dt', '', term), element(doc, 'dd', '', value));
  if (d.page !== false) {
    fact(text.length, clockText(d.durationMs));
    fact(text.picture, `${d.width} \u00d7 ${d.height}`);
    fact(text.sound, d.sound ? text.yes : text.no);
  }
  fact(text.file, `${d.file}, ${sizeText(d.size)}`);
  item.append(facts);
  if (d.captions.length > 1)
    item.append(element(doc, 'ol', 'sections', ...d.captions.map((c) => element(doc, 'li', '', c))));
  return item;
}

const blocksOf = (blocks) => {
  const [first, count] = (blocks ?? []).map(Number);
  return first >= 0 && count > 0 ? { first, count } : { first: -1, count: 0 };
};

// The recordings of the index, from the data beside it.
export function readEntries(doc, text) {
  const data = doc.defaultView.recplayEntries;
  if (!Array.isArray(data)) return [];
  return data.map((d) => {
    d.captions ??= [];
    let card = null;
    return {
      name: d.title.toLowerCase(),
      duration: d.durationMs,
      date: d.date,
      search: [d.title, d.file, ...d.captions],
      id: d.id,
      ...blocksOf(d.blocks),
      title: d.title,
      captions: d.captions,
      get element() {
        return (card ??= entryCard(doc, d, text));
      },
    };
  });
}
