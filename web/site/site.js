// An archive site's own script: its texts in the viewer's language (English
// or Chinese, chosen as the player's are), and on the index the search box
// and the sorting.
import { pageLanguage } from '../src/texts.js';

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
  };
  if (pageLanguage() === 'zh') {
    document.documentElement.lang = 'zh-CN';
    for (const e of document.querySelectorAll('[data-text]'))
      if (ZH[e.dataset.text]) e.textContent = ZH[e.dataset.text];
  }

  const list = document.getElementById('entries');
  if (!list) return;
  const entries = [...list.children];
  const search = document.getElementById('search'),
    sort = document.getElementById('sort');
  const count = document.getElementById('count'),
    nothing = document.getElementById('nothing');
  const show = () => {
    const words = search.value.toLowerCase().split(/\s+/).filter(Boolean);
    let shown = 0;
    for (const e of entries) {
      const hit = words.every((w) => e.dataset.search.includes(w));
      e.hidden = !hit;
      shown += hit ? 1 : 0;
    }
    count.firstChild.textContent = shown === entries.length ? `${shown} ` : `${shown} / ${entries.length} `;
    nothing.hidden = shown > 0;
  };
  const order = () => {
    const key = sort.value;
    const sorted = [...entries].sort((a, b) =>
      key === 'name'
        ? a.dataset.name.localeCompare(b.dataset.name)
        : Number(b.dataset[key]) - Number(a.dataset[key]) || a.dataset.name.localeCompare(b.dataset.name),
    );
    list.append(...sorted);
  };
  search.addEventListener('input', show);
  sort.addEventListener('change', order);
  order();
  show();
})();
