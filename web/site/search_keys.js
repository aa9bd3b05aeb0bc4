// The keys of the site's text index, as rectool site writes them: taken over
// the folded text's code points (not UTF-16 units, so that an astral
// ideograph is one), every three in a row; and, as a Chinese query of one or
// two characters is common, every ideograph alone and every two in a row.
// A key's fragment is its FNV-1a hash over its UTF-8 bytes.

export const isIdeograph = (c) =>
  (c >= 0x3400 && c <= 0x4dbf) ||
  (c >= 0x4e00 && c <= 0x9fff) ||
  (c >= 0xf900 && c <= 0xfaff) ||
  (c >= 0x20000 && c <= 0x3134f);

const ideograph = (s) => isIdeograph(s.codePointAt(0));

// Every key of a folded text, each once.
export function textKeys(folded) {
  const cps = Array.from(folded);
  const keys = new Set();
  for (let i = 0; i < cps.length; ++i) {
    if (i + 2 < cps.length) keys.add(cps[i] + cps[i + 1] + cps[i + 2]);
    if (ideograph(cps[i])) {
      keys.add(cps[i]);
      if (i + 1 < cps.length && ideograph(cps[i + 1])) keys.add(cps[i] + cps[i + 1]);
    }
  }
  return keys;
}

// The keys a folded query needs: its trigrams; itself when it is one or two
// ideographs; none for one or two other characters (the names alone are
// searched then).
export function queryKeys(folded) {
  const cps = Array.from(folded);
  if (cps.length >= 3) {
    const keys = new Set();
    for (let i = 0; i + 2 < cps.length; ++i) keys.add(cps[i] + cps[i + 1] + cps[i + 2]);
    return [...keys];
  }
  return cps.length > 0 && cps.every(ideograph) ? [folded] : [];
}

// FNV-1a, 32 bits, over the UTF-8 bytes of `key` (a lone surrogate as
// U+FFFD, as TextEncoder writes it).
export function fnv1a(key) {
  let h = 0x811c9dc5;
  const byte = (b) => {
    h = Math.imul(h ^ b, 0x01000193);
  };
  for (const s of key) {
    let c = s.codePointAt(0);
    if (c >= 0xd800 && c <= 0xdfff) c = 0xfffd;
    if (c < 0x80) byte(c);
    else if (c < 0x800) {
      byte(0xc0 | (c >> 6));
      byte(0x80 | (c & 63));
    } else if (c < 0x10000) {
      byte(0xe0 | (c >> 12));
      byte(0x80 | ((c >> 6) & 63));
      byte(0x80 | (c & 63));
    } else {
      byte(0xf0 | (c >> 18));
      byte(0x80 | ((c >> 12) & 63));
      byte(0x80 | ((c >> 6) & 63));
      byte(0x80 | (c & 63));
    }
  }
  return h >>> 0;
}

// The key fragment holding `key`, of `count` (a power of two).
export const fragmentOf = (key, count) => (fnv1a(key) & (count - 1)) >>> 0;

// A fragment's file, beside the index.
export const fragmentPath = (k) => `search/k/${k.toString(16).padStart(4, '0')}.js`;
