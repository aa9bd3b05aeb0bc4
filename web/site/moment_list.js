// The moments found, as the index lists them: each a link into its
// recording's page at that time, with its title, its section's caption, the
// time and the line with the match marked. Every text stays text.
import { markedText } from '../src/text_match.js';

// 0:42, 12:05, 1:02:03: as the index writes lengths.
export const clockText = (ms) => {
  const s = Math.max(0, Math.floor(ms / 1000));
  const two = (n) => String(n).padStart(2, '0');
  return s >= 3600
    ? `${Math.floor(s / 3600)}:${two(Math.floor(s / 60) % 60)}:${two(s % 60)}`
    : `${Math.floor(s / 60)}:${two(s % 60)}`;
};

export const span = (doc, className, content) => {
  const e = doc.createElement('span');
  e.className = className;
  e.append(content);
  return e;
};

// `m`: { text, section, ms, lesson: { id, title, captions } }.
export function momentItem(doc, m, query) {
  const link = doc.createElement('a');
  link.href = `r/${encodeURIComponent(m.lesson.id)}/index.html?t=${m.ms / 1000}`;
  link.append(span(doc, 'title', m.lesson.title), ' ');
  const captions = m.lesson.captions;
  const caption = captions[m.section];
  // (a recording without a title of its own is named after its first caption)
  if (caption && captions.length > 1 && caption !== m.lesson.title) link.append(span(doc, 'caption', caption), ' ');
  link.append(span(doc, 'time', clockText(m.ms)), ' ', span(doc, 'line', markedText(doc, m.text, query)));
  const item = doc.createElement('li');
  item.append(link);
  return item;
}
