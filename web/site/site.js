// An archive site's own script: its texts in the viewer's language (English
// or Chinese, chosen as the player's are), and on the index the list of
// recordings, the search box and the sorting. The search finds recordings by
// title, caption and file name (each word anywhere) at once, from the index
// page itself; and, when the site read the text on the screens, the moments
// it was shown, each a link into its recording's page at that time, through
// the site's text index (moment_search.js), loading only the fragments the
// query needs. ?q= fills the box.
import { pageLanguage } from '../src/texts.js';
import { TextFinder } from '../src/text_match.js';
import { EN, ZH, OWN } from './site_texts.js';
import { FragmentLoader } from './fragment_loader.js';
import { MomentSearch } from './moment_search.js';
import { momentItem, span } from './moment_list.js';
import { readEntries } from './entry_list.js';

(() => {
  const zh = pageLanguage() === 'zh';
  const own = OWN[zh ? 'zh' : 'en'];
  if (zh) {
    document.documentElement.lang = 'zh-CN';
    for (const e of document.querySelectorAll('[data-text]'))
      if (ZH[e.dataset.text]) e.textContent = ZH[e.dataset.text];
  }

  const list = document.getElementById('entries');
  if (!list) return;
  const entries = readEntries(document, zh ? { ...EN, ...ZH } : EN);
  const place = new Map(entries.map((e, i) => [e, i]));
  let sorted = entries; // in the order chosen, matching or not
  let shownEntries = entries; // those that match, in that order
  let listed = null; // what the list shows, its first `cards` made
  const $ = (id) => document.getElementById(id);
  const search = $('search'),
    sort = $('sort'),
    count = $('count'),
    nothing = $('nothing');
  const momentsBox = $('moments');
  // So many moments at most are shown: a keystroke stays quick on a large archive.
  const SHOWN = 50;
  // The list holds the first cards of those it shows, more than a screen
  // holds, and more as the reader scrolls near its end: ten thousand cards in
  // the page cost the browser's grid seconds of layout.
  const STEP = 100;
  let cards = 0; // how many of `listed` are in the list
  const end = document.createElement('div');
  list.after(end);
  const growing = new IntersectionObserver(
    (seen) => {
      if (!listed || !seen.some((e) => e.isIntersecting) || cards >= listed.length) return;
      list.append(...listed.slice(cards, cards + STEP).map((e) => e.element));
      cards = Math.min(listed.length, cards + STEP);
      // asked again: the end may still be in sight
      growing.unobserve(end);
      growing.observe(end);
    },
    { rootMargin: '1000px 0px' },
  );
  growing.observe(end);

  // The list holds `items`, in that order; changed only when they differ.
  const fill = (items) => {
    if (listed && items.length === listed.length && items.every((e, i) => e === listed[i])) return;
    listed = items;
    cards = Math.min(items.length, STEP);
    list.replaceChildren(...items.slice(0, cards).map((e) => e.element));
    growing.unobserve(end);
    growing.observe(end);
  };

  // The titles, file names and captions, each on its own, so that a word is
  // found within one of them; folded when first searched.
  let names = null;
  const namesFinder = () =>
    (names ??= new TextFinder(entries.flatMap((e, i) => e.search.map((text) => ({ text, entry: i })))));

  const fragments = Number(list.dataset.fragments);
  const moments =
    momentsBox && fragments > 0 && (fragments & (fragments - 1)) === 0
      ? new MomentSearch({ loader: new FragmentLoader(document), fragments })
      : null;

  // A newer keystroke's search takes the place of an older one still looking.
  let generation = 0;

  const showCount = (shown, onScreen, all) => {
    count.firstChild.textContent = shown === entries.length ? `${shown} ` : `${shown} / ${entries.length} `;
    count.querySelector('.moments')?.remove();
    if (onScreen) count.append(span(document, 'moments', ` · ${own.moments(onScreen, all)}`));
    nothing.hidden = shown > 0 || onScreen > 0;
  };

  // `result`: what MomentSearch.find gives; `final` when the search ended.
  const showMoments = (query, result, final) => {
    const found = result?.found ?? [];
    $('moment-list').replaceChildren(...found.map((m) => momentItem(document, m, query)));
    const more = $('more-moments');
    const unshown = result ? result.total - found.length : 0;
    more.hidden = !final || (result?.done ? unshown <= 0 : !result?.lessonsLeft);
    more.textContent = result?.done ? own.more(unshown) : own.moreIn(result?.lessonsLeft ?? 0);
    momentsBox.hidden = found.length === 0;
    if (final) momentsBox.removeAttribute('aria-busy');
    showCount(shownEntries.length, result?.total ?? 0, final && (result?.done ?? true));
  };

  const findMoments = async (query, hits) => {
    const mine = ++generation;
    if (!moments) return showCount(shownEntries.length, 0, true);
    // The recordings whose names match first, each in the list's order.
    const order = hits === null ? sorted : [...shownEntries, ...sorted.filter((e) => !hits.has(place.get(e)))];
    const isCurrent = () => mine === generation;
    momentsBox.setAttribute('aria-busy', 'true'); // until this search ends
    const result = await moments.find(query, order, {
      limit: SHOWN,
      isCurrent,
      onProgress: (r) => isCurrent() && showMoments(query, r, false),
    });
    if (isCurrent()) showMoments(query, result, true);
  };

  const show = () => {
    const query = search.value;
    const words = query.split(/\s+/).filter(Boolean);
    let hits = null;
    for (const word of words) {
      const has = new Set(
        namesFinder()
          .find(word)
          .found.map((item) => item.entry),
      );
      hits = hits ? new Set([...hits].filter((i) => has.has(i))) : has;
    }
    // Only the entries that match stand in the list: hiding the rest in place
    // costs the browser's grid a second's layout on a thousand entries.
    shownEntries = hits === null ? sorted : sorted.filter((e) => hits.has(place.get(e)));
    fill(shownEntries);
    // (the moments' count follows when they are found)
    if (shownEntries.length) showCount(shownEntries.length, 0, true);
    findMoments(query, hits);
  };

  // The search in the address, so that it can be linked and comes back.
  const remember = () => {
    const url = new URL(location.href);
    if (search.value) url.searchParams.set('q', search.value);
    else url.searchParams.delete('q');
    try {
      history.replaceState(history.state, '', url);
    } catch {
      // some browsers keep a page opened from disk from changing its address
    }
  };

  const byName = new Intl.Collator().compare;
  const order = () => {
    const key = sort.value;
    sorted = [...entries].sort((a, b) =>
      key === 'name' ? byName(a.name, b.name) : b[key] - a[key] || byName(a.name, b.name),
    );
    const shown = new Set(shownEntries);
    shownEntries = sorted.filter((e) => shown.has(e));
  };
  search.addEventListener('input', () => {
    show();
    remember();
  });
  sort.addEventListener('change', () => {
    order();
    show(); // the list, and the moments, in the new order
  });
  search.value = new URLSearchParams(location.search).get('q') ?? '';
  order();
  show();
  // the names folded once the list is shown, before the first keystroke
  requestAnimationFrame(() => setTimeout(namesFinder));
})();
