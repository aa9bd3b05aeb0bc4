// What the WebAssembly library asks of JavaScript, synchronously: PNG icon
// images (fast-png), and the core's texts and rings drawn by a 2D canvas and
// blended into the picture. Inflating and JPEG are the desktop's C libraries,
// inside the module.
import { decode as decodePngFile, convertIndexedToRgb } from 'fast-png';
import fontTable from '../../drawing/windows_fonts.json' with { type: 'json' };

// Windows face names the recordings use, with installed faces of the same
// kind: the desktop's table (drawing/windows_fonts.json), which decides every
// face, also one it does not list; this only looks up.
const { faces: FACES, unlisted: UNLISTED } = fontTable;
const quoted = (name) => `"${name.replace(/["\\]/g, '')}"`;

function entryFor(face) {
  if (Object.hasOwn(FACES, face.toLowerCase())) return FACES[face.toLowerCase()];
  const cjk = [...face].some((c) => c.codePointAt(0) >= UNLISTED.cjkFrom);
  return FACES[cjk ? UNLISTED.cjk : UNLISTED.other];
}

export function fontFamily(face) {
  const entry = entryFor(face);
  const names = [...new Set([face, ...entry.families].filter((n) => n))];
  return [...names.map(quoted), entry.generic].join(', ');
}

export function nativeHooks(module) {
  let picture = null; // a decoded picture waiting for the library's room
  let error = '';
  let scratch = null;

  function context(width, height) {
    if (!scratch) scratch = new OffscreenCanvas(1, 1);
    if (scratch.width < width) scratch.width = width;
    if (scratch.height < height) scratch.height = height;
    const g = scratch.getContext('2d', { willReadFrequently: true });
    g.setTransform(1, 0, 0, 1, 0, 0);
    g.clearRect(0, 0, width, height);
    return g;
  }

  // The part of a w x h drawing at (x, y) that lands on the picture: a scratch
  // canvas of that size, moved so the drawing's own (0, 0) is at (x, y).
  // Null when nothing of it lands.
  function visible(width, height, x, y, w, h) {
    const left = Math.max(x, 0),
      top = Math.max(y, 0);
    const right = Math.min(x + w, width),
      bottom = Math.min(y + h, height);
    if (right <= left || bottom <= top) return null;
    const area = { left, top, w: right - left, h: bottom - top };
    area.g = context(area.w, area.h);
    area.g.translate(x - left, y - top);
    return area;
  }

  // Blends the coverage (alpha) drawn on the area's scratch canvas, in colour
  // rgb, into the picture; writes the rectangle touched to `touched`.
  function blend(area, pixels, width, rgb, touched) {
    const rect = module.HEAP32.subarray(touched >> 2, (touched >> 2) + 4);
    if (!area) {
      rect.fill(0);
      return;
    }
    const { left, top, w, h, g } = area;
    const cover = g.getImageData(0, 0, w, h).data;
    const heap = module.HEAPU32;
    const r = (rgb >> 16) & 255,
      gr = (rgb >> 8) & 255,
      b = rgb & 255;
    for (let row = 0; row < h; ++row) {
      let at = (pixels >> 2) + (top + row) * width + left;
      for (let col = 0, c = row * w * 4 + 3; col < w; ++col, ++at, c += 4) {
        const a = cover[c];
        if (a === 0) continue;
        const p = heap[at];
        const k = a / 255;
        const nr = Math.round(r * k + ((p >>> 16) & 255) * (1 - k));
        const ng = Math.round(gr * k + ((p >>> 8) & 255) * (1 - k));
        const nb = Math.round(b * k + (p & 255) * (1 - k));
        heap[at] = ((p & 0xff000000) | (nr << 16) | (ng << 8) | nb) >>> 0;
      }
    }
    rect[0] = left;
    rect[1] = top;
    rect[2] = w;
    rect[3] = h;
  }

  function fail(message) {
    error = message;
    picture = null;
    return 1;
  }

  function pngPixels(png) {
    let { data, channels, depth } = png;
    if (png.palette) {
      data = convertIndexedToRgb(png);
      channels = data.length / (png.width * png.height);
      depth = 8;
    }
    const n = png.width * png.height;
    const out = new Uint32Array(n);
    const max = (1 << depth) - 1;
    const stride = Math.ceil((png.width * channels * depth) / 8);
    const sample =
      depth >= 8
        ? (i) => (depth === 16 ? data[i] >> 8 : data[i])
        : (i) => {
            // packed samples: i counts samples, rows start on a byte
            const row = Math.floor(i / (png.width * channels)),
              inRow = i % (png.width * channels);
            const bit = inRow * depth;
            const byte = data[row * stride + (bit >> 3)];
            return Math.round((((byte >> (8 - depth - (bit & 7))) & max) * 255) / max);
          };
    for (let p = 0; p < n; ++p) {
      const s = p * channels;
      let r,
        g,
        b,
        a = 255;
      if (channels <= 2) {
        r = g = b = sample(s);
        if (channels === 2) a = sample(s + 1);
      } else {
        r = sample(s);
        g = sample(s + 1);
        b = sample(s + 2);
        if (channels === 4) a = sample(s + 3);
      }
      out[p] = ((a << 24) | (r << 16) | (g << 8) | b) >>> 0;
    }
    return out;
  }

  return {
    decodePng(file, length, maxSide, size) {
      picture = null; // one the library found no room for is let go
      try {
        const png = decodePngFile(module.HEAPU8.slice(file, file + length));
        if (png.width > maxSide || png.height > maxSide)
          return fail(`PNG size ${png.width}x${png.height} is not supported`);
        picture = { width: png.width, height: png.height, pixels: pngPixels(png) };
      } catch (e) {
        return fail(`PNG: ${e && e.message ? e.message : e}`);
      }
      module.HEAP32[size >> 2] = picture.width;
      module.HEAP32[(size >> 2) + 1] = picture.height;
      return 0;
    },
    takePng(pixels) {
      module.HEAPU32.set(picture.pixels, pixels >> 2);
      picture = null;
    },
    takePngError(text, room) {
      const bytes = new TextEncoder().encode(error).subarray(0, Math.max(room - 1, 0));
      module.HEAPU8.set(bytes, text);
      return bytes.length;
    },

    drawText(pixels, width, height, x, y, text, face, pointSize, styles, rgb, touched) {
      // Sizes past what any screen shows are held to it.
      const px = Math.min(Math.max(1, Math.round((Math.abs(pointSize) * 96) / 72)), 1000);
      const font = `${styles & 2 ? 'italic ' : ''}${styles & 1 ? 'bold ' : ''}${px}px ${fontFamily(face)}`;
      const probe = context(1, 1);
      probe.font = font;
      const lines = text.split(/\r\n|\n/);
      const metrics = probe.measureText('国Ag');
      const ascent = Math.ceil(metrics.fontBoundingBoxAscent || px);
      const lineHeight = ascent + Math.ceil(metrics.fontBoundingBoxDescent || px / 4);
      let w = 1;
      for (const line of lines) w = Math.max(w, Math.ceil(probe.measureText(line).width) + 2);
      const area = visible(width, height, x, y, w, lineHeight * lines.length + 2);
      if (area) {
        const g = area.g;
        g.font = font;
        g.textBaseline = 'alphabetic';
        g.fillStyle = '#fff';
        lines.forEach((line, i) => {
          const base = i * lineHeight + ascent;
          g.fillText(line, 0, base);
          const lw = Math.ceil(g.measureText(line).width),
            thick = Math.max(1, Math.round(px / 14));
          if (styles & 4) g.fillRect(0, base + thick + 1, lw, thick);
          if (styles & 8) g.fillRect(0, base - Math.round(ascent * 0.3), lw, thick);
        });
      }
      blend(area, pixels, width, rgb, touched);
    },
    drawEllipse(pixels, width, height, left, top, w, h, rgb, pen, touched) {
      const margin = Math.ceil(pen / 2) + 1;
      const area = visible(width, height, left - margin, top - margin, w + 2 * margin, h + 2 * margin);
      if (area) {
        const g = area.g;
        g.strokeStyle = '#fff';
        g.lineWidth = pen;
        g.beginPath();
        g.ellipse(margin + w / 2, margin + h / 2, Math.max(w / 2, 0), Math.max(h / 2, 0), 0, 0, 2 * Math.PI);
        g.stroke();
      }
      blend(area, pixels, width, rgb, touched);
    },
  };
}
