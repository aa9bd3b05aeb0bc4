// The search for the moments a text was on screen, over the site's index:
// the query's keys select, through their key fragments, the blocks of
// moments that may hold it (the intersection of the keys' postings); those
// blocks are then loaded in the order the lessons are looked at and every
// moment checked by the one rule of text_match.js, until enough are found.
// The keys only narrow; the rule decides. (The trigram index of code search,
// built here by hand: a word index such as Pagefind's cannot find any part of
// a phrase.)
import { foldText, TextFinder } from '../src/text_match.js';
import { decodePostings, intersect } from './postings.js';
import { fragmentOf, queryKeys } from './search_keys.js';

// So many blocks are loaded at once.
const AT_ONCE = 6;

export class MomentSearch {
  // `lessons`: objects with `id`, `first` and `count` (the ids of their
  // blocks), kept in the moments found; `fragments`: how many key fragments.
  constructor({ loader, fragments, lessons }) {
    this.loader = loader;
    this.fragments = fragments;
    this.lessons = lessons.filter((l) => l.count > 0).sort((a, b) => a.first - b.first);
    this.postings = new Map(); // key -> ids, or null when unreadable
    this.blocks = new Map(); // block id -> promise of its TextFinder, or null
    this.ready = new Map(); // block id -> its TextFinder, or null, once loaded
  }

  // The lesson owning block `id` and the block's number in it, or null.
  blockOf(id) {
    let lo = 0,
      hi = this.lessons.length - 1;
    while (lo < hi) {
      const mid = (lo + hi + 1) >> 1;
      if (this.lessons[mid].first <= id) lo = mid;
      else hi = mid - 1;
    }
    const lesson = this.lessons[lo];
    return lesson && id >= lesson.first && id < lesson.first + lesson.count ? { lesson, n: id - lesson.first } : null;
  }

  keyPostings(key, text) {
    if (!this.postings.has(key)) {
      let ids = null;
      try {
        ids = decodePostings(String(text));
      } catch (e) {
        console.warn(`recplay search: the postings of "${key}": ${e.message}`);
      }
      this.postings.set(key, ids);
    }
    return this.postings.get(key);
  }

  // A block's moments, ready to be searched: a promise, and once it has
  // come, the finder itself in `ready` (so that a block at hand is searched
  // without waiting).
  block({ lesson, n, id }) {
    if (!this.blocks.has(id))
      this.blocks.set(
        id,
        this.loader.moments(lesson.id, n).then((rows) => {
          let finder = null;
          if (rows) {
            const items = [];
            for (const row of rows)
              if (Array.isArray(row) && typeof row[2] === 'string')
                items.push({ text: row[2], lesson, section: Number(row[0]), ms: Number(row[1]) });
            finder = new TextFinder(items);
          }
          this.ready.set(id, finder);
          return finder;
        }),
      );
    return this.blocks.get(id);
  }

  // The candidate blocks for `query`, in the order of `order` (lessons), then
  // by number; null when the query has no keys (one or two letters) or the
  // index could not be read.
  async candidates(query, order) {
    const keys = queryKeys(foldText(query).replace(/\0/g, ''));
    if (!keys.length || !this.fragments) return null;
    const fragments = await Promise.all(keys.map((key) => this.loader.keys(fragmentOf(key, this.fragments))));
    if (fragments.includes(null)) return null;
    const lists = [];
    for (let i = 0; i < keys.length; ++i) {
      if (!Object.hasOwn(fragments[i], keys[i])) return []; // a key no moment has
      const ids = this.keyPostings(keys[i], fragments[i][keys[i]]);
      if (!ids) return null;
      lists.push(ids);
    }
    const rank = new Map(order.map((lesson, i) => [lesson, i]));
    const found = [];
    for (const id of intersect(lists)) {
      const block = this.blockOf(id);
      if (block && rank.has(block.lesson)) found.push({ ...block, id, rank: rank.get(block.lesson) });
    }
    return found.sort((a, b) => a.rank - b.rank || a.n - b.n);
  }

  // The moments whose text holds `query`, the lessons looked at in `order`:
  // the first `limit` of them, how many were counted, whether every candidate
  // was checked (the count is then all), and, when not, in how many lessons
  // more may be. Null when there is no text search for the query, or when
  // `isCurrent` says a newer search took its place. The blocks at hand are
  // searched at once; before waiting for one, `onProgress` gets what is
  // found so far, and the next few are asked for together.
  async find(query, order, { limit = 50, isCurrent = () => true, onProgress = () => {} } = {}) {
    const candidates = await this.candidates(query, order);
    if (!candidates || !isCurrent()) return null;
    const found = [];
    let total = 0,
      reported = 0,
      next = 0; // the candidates before it were asked for
    for (let i = 0; i < candidates.length; ++i) {
      const { id } = candidates[i];
      if (!this.ready.has(id)) {
        if (found.length > reported) onProgress({ found, total, done: false });
        reported = found.length;
        let loading = 0;
        for (let j = i; j < next; ++j) if (!this.ready.has(candidates[j].id)) ++loading;
        for (next = Math.max(next, i); next < candidates.length && loading < AT_ONCE; ++next)
          if (!this.ready.has(candidates[next].id)) {
            this.block(candidates[next]);
            ++loading;
          }
        await this.block(candidates[i]);
        if (!isCurrent()) return null;
      }
      const finder = this.ready.get(id);
      if (!finder) continue;
      const hits = finder.find(query, limit - found.length);
      found.push(...hits.found);
      total += hits.total;
      if (found.length >= limit) {
        const left = new Set(candidates.slice(i + 1).map((c) => c.lesson));
        if (hits.total > hits.found.length) left.add(candidates[i].lesson);
        const done = i + 1 === candidates.length;
        return { found, total, done, lessonsLeft: done ? 0 : left.size };
      }
    }
    return { found, total, done: true, lessonsLeft: 0 };
  }
}
