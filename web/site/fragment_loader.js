// The index's fragments, each loaded once and kept: a key fragment
// (search/k/XXXX.js) and a lesson's block of moments (r/ID/moments-N.js).
// They are scripts, not fetched JSON, so that a site opened from disk
// searches too: each calls back window.recplaySearch with what it holds.
// A fragment that does not load is a warning, and null to the search.
import { fragmentPath } from './search_keys.js';

export const momentsPath = (id, n) => `r/${encodeURIComponent(id)}/moments-${n}.js`;

export class FragmentLoader {
  constructor(doc = document) {
    this.doc = doc;
    this.cache = new Map(); // path -> promise of what the script gave, or null
    this.arrived = new Map(); // path -> what its script gave, until its load event
    this.loaded = []; // every path asked for, in order (what a query cost)
    const global = doc.defaultView;
    global.recplaySearch = Object.assign(global.recplaySearch ?? {}, {
      keys: (k, keys) => this.arrived.set(fragmentPath(k), keys),
      moments: (id, n, list) => this.arrived.set(momentsPath(id, n), list),
      loaded: this.loaded,
    });
  }

  // The object of key -> postings of key fragment `k`.
  keys(k) {
    return this.load(fragmentPath(k), (v) => v !== null && typeof v === 'object' && !Array.isArray(v));
  }

  // The block's moments, [section, ms, text] each.
  moments(id, n) {
    return this.load(momentsPath(id, n), Array.isArray);
  }

  load(path, valid) {
    let promise = this.cache.get(path);
    if (!promise) {
      promise = new Promise((resolve) => {
        const script = this.doc.createElement('script');
        script.charset = 'utf-8';
        const done = (value, problem) => {
          script.remove();
          this.arrived.delete(path);
          if (problem) console.warn(`recplay search: ${path} ${problem}`);
          resolve(problem ? null : value);
        };
        script.onload = () => {
          const value = this.arrived.get(path);
          done(value, valid(value) ? '' : 'did not give the index its part');
        };
        script.onerror = () => done(null, 'did not load');
        script.src = path;
        this.loaded.push(path);
        this.doc.head.append(script);
      });
      this.cache.set(path, promise);
    }
    return promise;
  }
}
