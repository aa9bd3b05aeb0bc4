// An archive site's own script: its texts in the viewer's language (English
// or Chinese, chosen as the player's are), and on the index the search box
// and the sorting. The search finds recordings by title, caption and file
// name (each word anywhere), and, when the site read the text on the
// screens (recplay-texts.js beside the index), the moments it was shown,
// each a link into its recording's page at that time. ?q= fills the box.
import { pageLanguage } from '../src/texts.js';
import { TextFinder, markedText } from '../src/text_match.js';

(() => {
  const ZH = {
    siteTitle: '录像',
    search: '搜索',
    sortBy: '排序',
    byName: '名称',
    byDuration: '时长',
    byDate: '日期',
    recordings: '个录像',
    nothing: '没有符合的录像。',
    length: '时长',
    picture: '画面',
    sound: '声音',
    yes: '有',
    no: '无',
    file: '文件',
    damaged: '无法播放',
    back: '全部录像',
    sections: '节',
    downloads: '下载',
    original: '原始文件',
    video: 'MP4 视频',
    playsUntil: '可播放到',
    then: '，之后',
    onScreen: '屏幕上的文字',
  };
  // Texts the script writes itself.
  const OWN = {
    en: { moments: (n) => `${n} on screen`, more: (n) => `and ${n} more` },
    zh: { moments: (n) => `屏幕上 ${n} 处`, more: (n) => `还有 ${n} 处` },
  };
  const zh = pageLanguage() === 'zh';
  const own = OWN[zh ? 'zh' : 'en'];
  if (zh) {
    document.documentElement.lang = 'zh-CN';
    for (const e of document.querySelectorAll('[data-text]'))
      if (ZH[e.dataset.text]) e.textContent = ZH[e.dataset.text];
  }

  const list = document.getElementById('entries');
  if (!list) return;
  const entries = [...list.children];
  const place = new Map(entries.map((e, i) => [e, i]));
  let sorted = entries; // in the order chosen, matching or not
  let shownEntries = entries; // those that match, in that order
  const $ = (id) => document.getElementById(id);
  const search = $('search'),
    sort = $('sort'),
    count = $('count'),
    nothing = $('nothing');
  const momentsBox = $('moments');
  // So many moments at most are shown: a keystroke stays quick on a large archive.
  const SHOWN = 50;

  // The titles, file names and captions, each on its own, so that a word is
  // found within one of them.
  const names = new TextFinder(
    entries.flatMap((e, i) => e.dataset.search.split('\n').map((text) => ({ text, entry: i }))),
  );
  // The moments, made when first searched (folding every text takes a while).
  let moments = null;
  const momentFinder = () => {
    if (!moments) {
      const items = [];
      for (const e of window.recplayTexts?.entries ?? [])
        for (const [section, ms, text] of e.moments) items.push({ text, entry: e, section, ms });
      moments = new TextFinder(items);
    }
    return moments;
  };

  // 0:42, 12:05, 1:02:03: as the index writes lengths.
  const clockText = (ms) => {
    const s = Math.max(0, Math.floor(ms / 1000));
    const two = (n) => String(n).padStart(2, '0');
    return s >= 3600
      ? `${Math.floor(s / 3600)}:${two(Math.floor(s / 60) % 60)}:${two(s % 60)}`
      : `${Math.floor(s / 60)}:${two(s % 60)}`;
  };

  const span = (className, content) => {
    const e = document.createElement('span');
    e.className = className;
    e.append(content);
    return e;
  };

  // A moment as a link into its page at that time; every text as text.
  const momentItem = (m, query) => {
    const link = document.createElement('a');
    link.href = `r/${encodeURIComponent(m.entry.id)}/index.html?t=${m.ms / 1000}`;
    link.append(span('title', m.entry.title), ' ');
    const caption = m.entry.captions[m.section];
    // (a recording without a title of its own is named after its first caption)
    if (caption && m.entry.captions.length > 1 && caption !== m.entry.title) link.append(span('caption', caption), ' ');
    link.append(span('time', clockText(m.ms)), ' ', span('line', markedText(document, m.text, query)));
    const item = document.createElement('li');
    item.append(link);
    return item;
  };

  const showMoments = (query) => {
    if (!momentsBox) return 0;
    const { found, total } = momentFinder().find(query, SHOWN);
    $('moment-list').replaceChildren(...found.map((m) => momentItem(m, query)));
    const more = $('more-moments');
    more.hidden = total <= found.length;
    more.textContent = own.more(total - found.length);
    momentsBox.hidden = total === 0;
    return total;
  };

  const show = () => {
    const query = search.value;
    const words = query.split(/\s+/).filter(Boolean);
    let hits = null;
    for (const word of words) {
      const has = new Set(names.find(word).found.map((item) => item.entry));
      hits = hits ? new Set([...hits].filter((i) => has.has(i))) : has;
    }
    // Only the entries that match stand in the list: hiding the rest in place
    // costs the browser's grid a second's layout on a thousand entries.
    shownEntries = hits === null ? sorted : sorted.filter((e) => hits.has(place.get(e)));
    list.replaceChildren(...shownEntries);
    const shown = shownEntries.length;
    const onScreen = showMoments(query);
    count.firstChild.textContent = shown === entries.length ? `${shown} ` : `${shown} / ${entries.length} `;
    count.querySelector('.moments')?.remove();
    if (onScreen) count.append(span('moments', ` · ${own.moments(onScreen)}`));
    nothing.hidden = shown > 0 || onScreen > 0;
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

  const order = () => {
    const key = sort.value;
    sorted = [...entries].sort((a, b) =>
      key === 'name'
        ? a.dataset.name.localeCompare(b.dataset.name)
        : Number(b.dataset[key]) - Number(a.dataset[key]) || a.dataset.name.localeCompare(b.dataset.name),
    );
    const shown = new Set(shownEntries);
    list.replaceChildren(...sorted.filter((e) => shown.has(e)));
  };
  search.addEventListener('input', () => {
    show();
    remember();
  });
  sort.addEventListener('change', order);
  search.value = new URLSearchParams(location.search).get('q') ?? '';
  order();
  show();
})();
