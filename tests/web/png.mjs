// A small PNG reader for the browser tests: enough of the format to read the
// pictures ImageMagick's `import` writes of the Linux game's window and the
// screenshots the browsers take (8- or 16-bit grey, RGB, palette, with or
// without alpha; no interlacing), decoded into RGBA bytes with node's zlib;
// and a writer of RGBA pictures, for a part cut out of a screenshot.
import { deflateSync, inflateSync } from 'node:zlib';

const SIGNATURE = Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]);
// Samples per pixel for each colour type.
const CHANNELS = { 0: 1, 2: 3, 3: 1, 4: 2, 6: 4 };

export function decodePng(buf) {
  if (buf.length < 8 || !buf.subarray(0, 8).equals(SIGNATURE))
    throw new Error('not a PNG file');
  let width = 0, height = 0, depth = 0, type = 0, interlace = 0;
  let palette = null, transparency = null;
  const idat = [];
  for (let at = 8; at + 8 <= buf.length;) {
    const length = buf.readUInt32BE(at);
    const name = buf.toString('latin1', at + 4, at + 8);
    const body = buf.subarray(at + 8, at + 8 + length);
    if (body.length !== length) throw new Error(`PNG chunk ${name} is cut short`);
    if (name === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      depth = body[8];
      type = body[9];
      interlace = body[12];
    } else if (name === 'PLTE') {
      palette = body;
    } else if (name === 'tRNS') {
      transparency = body;
    } else if (name === 'IDAT') {
      idat.push(body);
    } else if (name === 'IEND') {
      break;
    }
    at += 12 + length;
  }
  if (!(type in CHANNELS) || ![1, 2, 4, 8, 16].includes(depth))
    throw new Error(`PNG colour type ${type} at depth ${depth} is not read here`);
  if (interlace) throw new Error('interlaced PNG files are not read here');
  if (type === 3 && !palette) throw new Error('PNG palette missing');

  const channels = CHANNELS[type];
  const bitsPerPixel = channels * depth;
  const stride = Math.ceil((width * bitsPerPixel) / 8);
  const step = Math.max(1, bitsPerPixel >> 3); // the filters' byte distance
  const raw = inflateSync(Buffer.concat(idat));
  if (raw.length < (stride + 1) * height) throw new Error('PNG image data cut short');

  const rows = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const src = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    const row = rows.subarray(y * stride, (y + 1) * stride);
    const up = y > 0 ? rows.subarray((y - 1) * stride, y * stride) : null;
    for (let i = 0; i < stride; ++i) {
      const a = i >= step ? row[i - step] : 0;
      const b = up ? up[i] : 0;
      const c = up && i >= step ? up[i - step] : 0;
      let v = src[i];
      if (filter === 1) v += a;
      else if (filter === 2) v += b;
      else if (filter === 3) v += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c;
        const pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      } else if (filter !== 0) throw new Error(`PNG filter ${filter} unknown`);
      row[i] = v & 255;
    }
  }

  // One sample of the row, scaled to 0..255.
  const sample = (row, index) => {
    if (depth === 8) return row[index];
    if (depth === 16) return row[index * 2];
    const bit = index * depth;
    const v = (row[bit >> 3] >> (8 - depth - (bit & 7))) & ((1 << depth) - 1);
    return type === 3 ? v : Math.round((v * 255) / ((1 << depth) - 1));
  };
  const rgba = Buffer.alloc(width * height * 4);
  for (let y = 0; y < height; ++y) {
    const row = rows.subarray(y * stride, (y + 1) * stride);
    for (let x = 0; x < width; ++x) {
      const o = (y * width + x) * 4;
      const s = x * channels;
      if (type === 3) {
        const index = sample(row, s);
        rgba[o] = palette[index * 3];
        rgba[o + 1] = palette[index * 3 + 1];
        rgba[o + 2] = palette[index * 3 + 2];
        rgba[o + 3] = transparency && index < transparency.length ? transparency[index] : 255;
      } else if (type === 0 || type === 4) {
        rgba[o] = rgba[o + 1] = rgba[o + 2] = sample(row, s);
        rgba[o + 3] = type === 4 ? sample(row, s + 1) : 255;
      } else {
        rgba[o] = sample(row, s);
        rgba[o + 1] = sample(row, s + 1);
        rgba[o + 2] = sample(row, s + 2);
        rgba[o + 3] = type === 6 ? sample(row, s + 3) : 255;
      }
    }
  }
  return { width, height, rgba };
}

// The share of pixels (0..1) in which a red, green or blue value differs by
// more than `fuzz` (a share of the full range) between two pictures, as
// ImageMagick 6's `compare -fuzz F -metric AE` counts them. Pictures of
// different sizes differ wholly.
export function differingShare(a, b, fuzz) {
  if (a.width !== b.width || a.height !== b.height) return 1;
  const limit = fuzz * 255;
  let differing = 0;
  for (let o = 0; o < a.rgba.length; o += 4) {
    if (Math.abs(a.rgba[o] - b.rgba[o]) > limit || Math.abs(a.rgba[o + 1] - b.rgba[o + 1]) > limit ||
        Math.abs(a.rgba[o + 2] - b.rgba[o + 2]) > limit)
      ++differing;
  }
  return differing / (a.width * a.height);
}

// The colour [r, g, b] at (x, y), origin top-left.
export function pixelAt(img, x, y) {
  const o = (y * img.width + x) * 4;
  return [img.rgba[o], img.rgba[o + 1], img.rgba[o + 2]];
}

// The w×h part of `img` whose top-left corner is (x, y); what lies outside
// the picture is transparent black.
export function cropRgba(img, x, y, w, h) {
  const rgba = Buffer.alloc(w * h * 4);
  for (let row = 0; row < h; ++row) {
    const sy = y + row;
    if (sy < 0 || sy >= img.height) continue;
    const from = Math.max(0, x), to = Math.min(img.width, x + w);
    if (from >= to) continue;
    img.rgba.copy(rgba, (row * w + from - x) * 4, (sy * img.width + from) * 4, (sy * img.width + to) * 4);
  }
  return { width: w, height: h, rgba };
}

// CRC-32 as PNG's chunks carry it.
const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(buf) {
  let c = 0xffffffff;
  for (const b of buf) c = CRC_TABLE[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(name, body) {
  const out = Buffer.alloc(12 + body.length);
  out.writeUInt32BE(body.length, 0);
  out.write(name, 4, 'latin1');
  body.copy(out, 8);
  out.writeUInt32BE(crc32(out.subarray(4, 8 + body.length)), 8 + body.length);
  return out;
}

// An 8-bit RGBA PNG of `img`, each row unfiltered.
export function encodePng(img) {
  const header = Buffer.alloc(13);
  header.writeUInt32BE(img.width, 0);
  header.writeUInt32BE(img.height, 4);
  header[8] = 8; // bits a sample
  header[9] = 6; // RGBA
  const stride = img.width * 4;
  const raw = Buffer.alloc((stride + 1) * img.height);
  for (let y = 0; y < img.height; ++y) img.rgba.copy(raw, y * (stride + 1) + 1, y * stride, (y + 1) * stride);
  return Buffer.concat([SIGNATURE, chunk('IHDR', header), chunk('IDAT', deflateSync(raw)), chunk('IEND', Buffer.alloc(0))]);
}
