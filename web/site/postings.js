// A key's postings, the ids of the blocks of moments that hold it, as the
// key fragments write them: "d" and the ids' deltas as LEB128 varints, or
// "b", the first id in base 36, ":" and a bitmap from it (bit i, least
// significant first, for id first + i); either in base64url without padding.

const DIGITS = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_';
const VALUE = new Int8Array(128).fill(-1);
for (let i = 0; i < DIGITS.length; ++i) VALUE[DIGITS.charCodeAt(i)] = i;

function base64url(text, from) {
  const n = text.length - from;
  if (n % 4 === 1) throw new Error('postings: bad base64url length');
  const bytes = new Uint8Array(Math.floor((n * 3) / 4));
  let bits = 0,
    have = 0,
    out = 0;
  for (let i = from; i < text.length; ++i) {
    const c = text.charCodeAt(i);
    const v = c < 128 ? VALUE[c] : -1;
    if (v < 0) throw new Error('postings: bad base64url');
    bits = (bits << 6) | v;
    have += 6;
    if (have >= 8) {
      have -= 8;
      bytes[out++] = (bits >> have) & 0xff;
    }
  }
  return bytes;
}

// The ids, ascending. Throws on what no writer makes (a key without ids among them).
export function decodePostings(text) {
  const ids = decodeIds(text);
  if (!ids.length) throw new Error('postings: no ids');
  return ids;
}

function decodeIds(text) {
  if (text[0] === 'd') {
    const bytes = base64url(text, 1);
    const ids = [];
    let id = 0,
      value = 0,
      shift = 0;
    for (const b of bytes) {
      if (shift > 28) throw new Error('postings: varint too long');
      value += (b & 0x7f) * 2 ** shift;
      shift += 7;
      if (b < 0x80) {
        id += value;
        ids.push(id);
        value = 0;
        shift = 0;
      }
    }
    if (shift) throw new Error('postings: varint cut short');
    return Uint32Array.from(ids);
  }
  if (text[0] === 'b') {
    const colon = text.indexOf(':');
    const first = parseInt(text.slice(1, colon), 36);
    if (colon < 2 || !Number.isSafeInteger(first)) throw new Error('postings: bad bitmap start');
    const bytes = base64url(text, colon + 1);
    const ids = [];
    for (let i = 0; i < bytes.length; ++i)
      for (let bit = 0, b = bytes[i]; b; ++bit, b >>= 1) if (b & 1) ids.push(first + i * 8 + bit);
    return Uint32Array.from(ids);
  }
  throw new Error('postings: unknown form');
}

// The first place in ascending `a`, from `lo`, whose id is not below `id`:
// galloping, so that a short list walks a long one in a few steps.
export function lowerBound(a, id, lo = 0) {
  let hi = lo;
  for (let step = 1; hi < a.length && a[hi] < id; step *= 2) {
    lo = hi + 1;
    hi += step;
  }
  hi = Math.min(hi, a.length);
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (a[mid] < id) lo = mid + 1;
    else hi = mid;
  }
  return lo;
}

// The ids in every list, ascending; the shortest list first, so that each
// step looks up no more ids than are left.
export function intersect(lists) {
  if (!lists.length) return new Uint32Array(0);
  const [first, ...rest] = [...lists].sort((a, b) => a.length - b.length);
  let left = first;
  for (const other of rest) {
    const kept = [];
    let j = 0;
    for (const id of left) {
      j = lowerBound(other, id, j);
      if (j === other.length) break;
      if (other[j] === id) kept.push(id);
    }
    left = Uint32Array.from(kept);
    if (!left.length) break;
  }
  return left;
}
