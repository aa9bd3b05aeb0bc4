// The search for the moments a text was on screen, over the site's index:
// the query's keys select, through their key fragments, the blocks of
// moments that may hold it (the intersection of the keys' postings); those
// blocks are then loaded in the order the lessons are looked at and every
// moment checked by the one rule of text_match.js, until enough are found.
// The keys only narrow; the rule decides. (The trigram index of code search,
// built here by hand: a word index such as Pagefind's cannot find any part of
// a phrase.)
import { foldText, TextFinder } from '../src/text_match.js';
import { decodePostings, intersect, lowerBound } from './postings.js';
import { fragmentOf, queryKeys } from './search_keys.js';

// So many blocks are loaded at once.
const AT_ONCE = 6;

export class MomentSearch {
  // `fragments`: how many key fragments. The lessons a search is given are
  // objects with `id`, `first` and `count` (the ids of their blocks), kept
  // in the moments found.
  constructor({ loader, fragments }) {
    this.loader = loader;
    this.fragments = fragments;
    this.postings = new Map(); // key -> ids, or null when unreadable
    this.blocks = new Map(); // block id -> promise of its TextFinder, or null
    this.ready = new Map(); // block id -> its TextFinder, or null, once loaded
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

  // The ids of the blocks that hold every key of `query`, ascending; null
  // when the query has no keys (one or two letters) or the index could not
  // be read.
  async candidates(query) {
    const keys = queryKeys(foldText(query).replace(/\0/g, ''));
    if (!keys.length || !this.fragments) return null;
    const fragments = await Promise.all(keys.map((key) => this.loader.keys(fragmentOf(key, this.fragments))));
    if (fragments.includes(null)) return null;
    const lists = [];
    for (let i = 0; i < keys.length; ++i) {
      if (!Object.hasOwn(fragments[i], keys[i])) return new Uint32Array(0); // a key no moment has
      const ids = this.keyPostings(keys[i], fragments[i][keys[i]]);
      if (!ids) return null;
      lists.push(ids);
    }
    return intersect(lists);
  }

  // The moments whose text holds `query`, the lessons looked at in `order`:
  // the first `limit` of them, how many were counted, whether every candidate
  // was checked (the count is then all), and, when not, in how many lessons
  // more may be. Null when there is no text search for the query, or when
  // `isCurrent` says a newer search took its place. The candidates are
  // taken in the lessons' order, then by number, as they are needed; the
  // blocks at hand are searched at once; before waiting for one, `onProgress`
  // gets what is found so far, and the next few are asked for together.
  async find(query, order, { limit = 50, isCurrent = () => true, onProgress = () => {} } = {}) {
    const ids = await this.candidates(query);
    if (!ids || !isCurrent()) return null;
    const walk = new CandidateWalk(ids, order);
    const queue = []; // taken from the walk, not yet checked
    const take = () => {
      const c = walk.next();
      if (c) queue.push(c);
      return c !== null;
    };
    const found = [];
    let total = 0,
      reported = 0;
    while (queue.length || take()) {
      const { id, lesson } = queue[0];
      if (!this.ready.has(id)) {
        if (found.length > reported) onProgress({ found, total, done: false });
        reported = found.length;
        for (let j = 0, loading = 0; loading < AT_ONCE && (j < queue.length || take()); ++j)
          if (!this.ready.has(queue[j].id)) {
            this.block(queue[j]);
            ++loading;
          }
        await this.block(queue[0]);
        if (!isCurrent()) return null;
      }
      queue.shift();
      const finder = this.ready.get(id);
      if (!finder) continue;
      const hits = finder.find(query, limit - found.length);
      found.push(...hits.found);
      total += hits.total;
      if (found.length >= limit) {
        if (!queue.length && !take()) return { found, total, done: true, lessonsLeft: 0 };
        const left = new Set(queue.map((c) => c.lesson));
        if (hits.total > hits.found.length) left.add(lesson);
        return { found, total, done: false, lessonsLeft: left.size + walk.lessonsAfter(left) };
      }
    }
    return { found, total, done: true, lessonsLeft: 0 };
  }
}

// The candidate blocks, the lessons in `order` and each one's blocks in
// number, walked as they are needed: a lesson's blocks are a run of ids, so
// each lesson is a search in the ids, with no list of all to sort.
class CandidateWalk {
  constructor(ids, order) {
    this.ids = ids;
    this.order = order;
    this.nextLesson = 0;
    this.lesson = null;
    this.at = 0;
    this.end = 0;
  }

  // The next candidate, or null.
  next() {
    while (this.at >= this.end) {
      if (this.nextLesson >= this.order.length) return null;
      const l = this.order[this.nextLesson++];
      if (!(l.count > 0)) continue;
      this.lesson = l;
      this.at = lowerBound(this.ids, l.first);
      this.end = lowerBound(this.ids, l.first + l.count, this.at);
    }
    const id = this.ids[this.at++];
    return { lesson: this.lesson, n: id - this.lesson.first, id };
  }

  // How many lessons not in `counted` have candidates not yet walked.
  lessonsAfter(counted) {
    let n = this.at < this.end && !counted.has(this.lesson) ? 1 : 0;
    for (let i = this.nextLesson; i < this.order.length; ++i) {
      const l = this.order[i];
      if (l.count > 0 && !counted.has(l)) {
        const at = lowerBound(this.ids, l.first);
        if (at < this.ids.length && this.ids[at] < l.first + l.count) ++n;
      }
    }
    return n;
  }
}
