// The find field of a <recplay-player>: the text read off the recording's
// screen (its text index: the text-index attribute's URL, or the index its
// page carries), searched as the viewer types; each moment it lists is a
// place to go to. The index is as `rectool text --json` writes it, times from
// each section's start; the moments are times of the whole recording as the
// core's timeline counts them.
import { minutes } from './element_controls.js';
import { TextFinder, markedText } from './text_match.js';

const LISTED = 50; // moments listed at most: the first of many are where to look

// The index's texts in the recording's order: [{ section, start, end, text }].
// Throws when it is not an index; entries not of its form are left out.
export function indexTexts(json) {
  if (!Array.isArray(json?.texts)) throw new Error('no "texts" list');
  return json.texts
    .filter(
      (t) =>
        Number.isInteger(t?.section) &&
        Number.isFinite(t.start) &&
        Number.isFinite(t.end) &&
        typeof t.text === 'string',
    )
    .map(({ section, start, end, text }) => ({ section, start, end, text }))
    .sort((a, b) => a.section - b.section || a.start - b.start);
}

// Each text as a moment of the timeline: `ms` into the whole recording, as
// the timeline has it; a text never on screen in what is played is none.
function momentsOf(texts, timeline) {
  const moments = [];
  for (const t of texts) {
    const ms = timeline.momentOf(t.section, t.start * 1000, t.end * 1000);
    if (ms !== null) moments.push({ section: t.section, ms, text: t.text });
  }
  return moments;
}

export class Find {
  constructor(element) {
    this.element = element;
    this.texts = null; // the index's texts; null: none
    this.ready = Promise.resolve();
    this.asked = 0; // the latest index asked for: an older one still loading is dropped
    this.searched = null; // { texts, timeline, finder } for the timeline on show
    this.found = [];
    this.selected = -1;
    this.returnFocus = null;
    const $ = element.$;
    this.panel = $('find');
    this.input = $('find-query');
    this.list = $('find-list');
    this.status = $('find-status');
    $('find-open').onclick = () => this.open();
    this.input.oninput = () => this.show();
    this.input.onkeydown = (e) => this.fieldKey(e);
    this.list.onclick = (e) => {
      const item = e.target.closest?.('[role="option"]');
      if (item) this.go(Number(item.dataset.index));
    };
  }

  // Takes the index from the text-index attribute, or the page's when it has
  // none. One that fails to load or is not an index is said on the console:
  // the find field is then not offered.
  loadIndex() {
    const mine = ++this.asked;
    const url = this.element.getAttribute('text-index');
    const take = (texts) => {
      if (mine !== this.asked) return;
      this.texts = texts;
      this.searched = null;
      this.update();
    };
    const refuse = (from, e) => {
      console.warn(`recplay-player: the text index ${from} is not used: ${e.message || e}`);
      take(null);
    };
    if (url === null) {
      const carried = this.element.ownerDocument.getElementById('recplay-texts');
      try {
        take(carried ? indexTexts(JSON.parse(carried.textContent)) : null);
      } catch (e) {
        refuse('of the page', e);
      }
      this.ready = Promise.resolve();
      return;
    }
    take(null);
    this.ready = (async () => {
      try {
        if (!url) throw new Error('no address');
        const response = await fetch(new URL(url, document.baseURI));
        if (!response.ok) throw new Error(`${response.status} ${response.statusText}`);
        take(indexTexts(await response.json()));
      } catch (e) {
        if (mine === this.asked) refuse(url, e);
      }
    })();
  }

  get available() {
    return !!this.texts?.length && !!this.element.timeline;
  }

  // The moments whose text holds `query`, in the recording's order, at most
  // `limit`; `total` counts them all.
  search(query, limit = Infinity) {
    const { timeline } = this.element;
    if (!this.texts || !timeline) return { found: [], total: 0 };
    if (this.searched?.timeline !== timeline) {
      this.searched = { timeline, finder: new TextFinder(momentsOf(this.texts, timeline)) };
    }
    return this.searched.finder.find(query, limit);
  }

  // The find button is there when there is something to find.
  update() {
    const available = this.available;
    this.element.$('find-open').hidden = !available;
    if (!available) this.panel.hidden = true;
  }

  get isOpen() {
    return !this.panel.hidden;
  }

  // Opens the field (with `query` in it), the focus in it.
  open(query) {
    if (!this.available) return;
    if (!this.isOpen) {
      this.returnFocus = this.element.shadowRoot.activeElement || this.element;
      this.panel.hidden = false;
    }
    if (query !== undefined) this.input.value = query;
    this.show();
    this.input.focus();
    this.input.select();
  }

  // Closes the field; the focus goes back where it was, or to `focus`.
  close(focus = this.returnFocus) {
    this.panel.hidden = true;
    this.input.setAttribute('aria-expanded', 'false');
    this.returnFocus = null;
    (focus?.isConnected ? focus : this.element).focus();
  }

  // The moments of what is typed: when (m:ss), the section when there are
  // several, and the line with the part that matches marked. The recording's
  // text only ever becomes text.
  show() {
    const { element } = this;
    const T = element.T,
      doc = element.ownerDocument;
    const query = this.input.value;
    const { found, total } = this.search(query, LISTED);
    const several = element.timeline.sections.length > 1;
    this.found = found;
    this.list.replaceChildren(
      ...found.map((m, i) => {
        const item = doc.createElement('li');
        item.id = `found-${i}`;
        item.dataset.index = String(i);
        item.setAttribute('role', 'option');
        const at = doc.createElement('span');
        at.className = 'at';
        at.textContent = minutes(m.ms);
        item.append(at);
        if (several) {
          const where = doc.createElement('span');
          where.className = 'where';
          where.textContent = `${m.section + 1}. ${element.timeline.sections[m.section].caption}`;
          item.append(where);
        }
        const line = doc.createElement('span');
        line.className = 'line';
        line.append(markedText(doc, m.text, query));
        item.append(line);
        return item;
      }),
    );
    this.list.hidden = !found.length;
    this.input.setAttribute('aria-expanded', String(found.length > 0));
    this.select(found.length ? 0 : -1);
    this.status.textContent = !query.trim()
      ? ''
      : !total
        ? T.findNone
        : total > found.length
          ? T.findMore.replace('{shown}', found.length).replace('{total}', total)
          : '';
  }

  select(index) {
    const items = this.list.children;
    if (items[this.selected]) items[this.selected].setAttribute('aria-selected', 'false');
    this.selected = index;
    const item = items[index];
    if (item) {
      item.setAttribute('aria-selected', 'true');
      item.scrollIntoView({ block: 'nearest' });
      this.input.setAttribute('aria-activedescendant', item.id);
    } else {
      this.input.removeAttribute('aria-activedescendant');
    }
  }

  // Goes to moment `index` of the list, the field closed, the player focused.
  go(index) {
    const moment = this.found[index];
    if (!moment) return;
    this.element.seek(moment.ms / 1000);
    this.close(this.element);
  }

  fieldKey(e) {
    const n = this.found.length;
    if (e.key === 'ArrowDown' || e.key === 'ArrowUp') {
      if (n) this.select((this.selected + (e.key === 'ArrowDown' ? 1 : n - 1)) % n);
    } else if (e.key === 'Enter') {
      this.go(Math.max(0, this.selected));
    } else if (e.key === 'Escape') {
      this.close();
    } else {
      return;
    }
    e.preventDefault();
    e.stopPropagation();
  }

  // Escape in the player closes the open field (the key table's find keys
  // open it, element_keys.js). True when the key was the field's.
  closeOnEscape(e) {
    if (e.key !== 'Escape' || !this.isOpen || !e.composedPath().includes(this.element)) return false;
    e.preventDefault();
    this.close();
    return true;
  }
}
