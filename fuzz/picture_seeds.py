#!/usr/bin/env python3
"""Writes well-formed pictures of every format and variant the game reads, for the picture sweep
(fuzz/picture_sweep.py) and the image_decode fuzzing campaign.

usage: fuzz/picture_seeds.py OUT_FOLDER

Three sizes of each variant (widths that are and are not a multiple of 8 and 16), written by the
pure-Python writers below: BMP (1/4/8/16/24/32 bits, RLE4/RLE8, bit fields, OS/2 and V4/V5
headers, top-down rows), GIF (global and local colour tables, interlaced, transparent, several
frames), ICO and CUR (1/4/8/32 bits, several entries), PCX (1 bit in 1-4 planes, 8 bits in 1 and
3 planes, run-length and raw), PNM P1-P6, XCF (versions 0-3, run-length and raw, RGB, RGBA, grey,
grey with alpha, indexed, with a hidden channel and with the selection, GIMP's empty lower
levels), XPM (1 and 2 characters a pixel, named, "None" and 3/6/12-digit colours), XV, ILBM (PBM,
ILBM 1-8 and 24 planes, HAM6, HAM8, EHB, packed and plain), TGA (types 1, 2, 9, 10; 15/16/24/32
bits; all four corners), PNG (every colour type and depth, filters, transparency), TIFF (plain and
PackBits strips, grey, RGB, RGBA, palette, bilevel, both byte orders). With ImageMagick's convert
also JPEG (baseline, progressive, grey, subsamplings, restart markers), interlaced PNG and TIFF
with LZW, Deflate, JPEG and fax compression and tiles; with OpenJPEG's opj_compress JP2 and J2K
codestreams (lossless, lossy, tiles, resolutions, progression orders). A tool that is missing is
named on stderr and its files are left out.

The sweep takes each file's header fields (offset, bytes, byte order, name) from make() below,
which writes the pictures again in memory with the fields the writers laid down.
"""
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

SIZES = [(1, 1), (13, 5), (37, 20)]  # widths 1, 13 and 37: none a multiple of 8 or 16
SIZES_WIDE = [(8, 3), (20, 7), (33, 17)]


def pixel(x, y, channel=0):
    """A pattern with flat runs (rows divisible by 3) and busy stretches."""
    if y % 3 == 0:
        return (40 + 50 * channel + (x // 4) * 17) & 0xFF
    return ((x * 7 + y * 13 + channel * 71) ^ (x * y)) & 0xFF


def index(x, y, colours):
    return pixel(x, y) % colours


def palette(colours):
    return [((i * 53) & 0xFF, (i * 97 + 30) & 0xFF, (255 - i * 29) & 0xFF) for i in range(colours)]


class Out:
    """Bytes with the header fields that were written into them."""

    def __init__(self):
        self.data = bytearray()
        self.fields = []

    def field(self, fmt, value, name):
        self.fields.append([len(self.data), struct.calcsize(fmt), '<' if fmt[0] == '<' else '>', name])
        self.data += struct.pack(fmt, value)

    def raw(self, b):
        self.data += b

    def pos(self):
        return len(self.data)

    def patch(self, at, fmt, value):
        struct.pack_into(fmt, self.data, at, value)


FILES = {}


def emit(name, out):
    if isinstance(out, Out):
        FILES[name] = (bytes(out.data), out.fields)
    else:
        FILES[name] = (bytes(out), [])


# ---- BMP ----

def bmp_rows(w, h, bpp, masks=None):
    """Bottom-up rows of pixel data, each padded to four bytes."""
    rows = []
    for y in range(h):
        row = bytearray()
        if bpp <= 8:
            colours = 1 << bpp
            bits = 0
            nbits = 0
            for x in range(w):
                bits = (bits << bpp) | index(x, y, colours)
                nbits += bpp
                if nbits == 8:
                    row.append(bits)
                    bits = nbits = 0
            if nbits:
                row.append(bits << (8 - nbits))
        elif bpp == 16:
            for x in range(w):
                r, g, b = pixel(x, y, 0), pixel(x, y, 1), pixel(x, y, 2)
                if masks == 565:
                    v = ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3)
                else:
                    v = ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3)
                row += struct.pack('<H', v)
        elif bpp == 24:
            for x in range(w):
                row += bytes([pixel(x, y, 2), pixel(x, y, 1), pixel(x, y, 0)])
        else:
            for x in range(w):
                row += bytes([pixel(x, y, 2), pixel(x, y, 1), pixel(x, y, 0), 255 - pixel(x, y, 3)])
        while len(row) % 4:
            row.append(0)
        rows.append(bytes(row))
    return rows


def rle8(w, h):
    out = bytearray()
    for y in range(h):
        idx = [index(x, y, 256) for x in range(w)]
        x = 0
        while x < w:
            run = 1
            while x + run < w and run < 255 and idx[x + run] == idx[x]:
                run += 1
            if run >= 2 or w - x < 3:
                out += bytes([run if run >= 2 else 1, idx[x]])
                x += run
            else:
                n = 3
                while x + n < w and n < 255 and (x + n + 1 >= w or idx[x + n] != idx[x + n + 1]):
                    n += 1
                out += bytes([0, n]) + bytes(idx[x:x + n])
                if n % 2:
                    out.append(0)
                x += n
        out += b'\0\0'
    out[-2:] = b'\0\1'
    return bytes(out)


def rle4(w, h):
    out = bytearray()
    for y in range(h):
        idx = [index(x, y, 16) for x in range(w)]
        x = 0
        while x < w:
            if y % 2 == 0 or w - x < 4:
                n = min(w - x, 255)
                a = idx[x]
                b = idx[x + 1] if x + 1 < w else 0
                # A run alternating two colours: exact only for flat stretches, fine for a seed.
                n = 1 if x + 1 >= w else 2
                out += bytes([n, (a << 4) | b])
                x += n
            else:
                n = min(w - x, 16)
                if n < 3:
                    n = 3
                nib = idx[x:x + n] + [0] * (n % 2)
                data = bytes((nib[i] << 4) | nib[i + 1] for i in range(0, len(nib), 2))
                out += bytes([0, n]) + data
                if len(data) % 2:
                    out.append(0)
                x += n
        out += b'\0\0'
    out[-2:] = b'\0\1'
    return bytes(out)


def write_bmp(name, w, h, bpp, compression=0, header=40, topdown=False, masks=None, colours_used=0):
    o = Out()
    o.raw(b'BM')
    o.field('<I', 0, 'file size')
    o.field('<H', 0, 'reserved1')
    o.field('<H', 0, 'reserved2')
    off_at = o.pos()
    o.field('<I', 0, 'pixel offset')
    if header == 12:
        o.field('<I', 12, 'header size')
        o.field('<H', w, 'width')
        o.field('<H', h, 'height')
        o.field('<H', 1, 'planes')
        o.field('<H', bpp, 'bit count')
    else:
        o.field('<I', header, 'header size')
        o.field('<i', w, 'width')
        o.field('<i', -h if topdown else h, 'height')
        o.field('<H', 1, 'planes')
        o.field('<H', bpp, 'bit count')
        o.field('<I', compression, 'compression')
        size_at = o.pos()
        o.field('<I', 0, 'image size')
        o.field('<i', 2835, 'x pixels a metre')
        o.field('<i', 2835, 'y pixels a metre')
        o.field('<I', colours_used, 'colours used')
        o.field('<I', 0, 'colours important')
        if header >= 52 or compression == 3:
            if bpp == 16:
                m = (0xF800, 0x07E0, 0x001F, 0) if masks == 565 else (0x7C00, 0x03E0, 0x001F, 0)
            else:
                m = (0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000)
            o.field('<I', m[0], 'red mask')
            o.field('<I', m[1], 'green mask')
            o.field('<I', m[2], 'blue mask')
            if header >= 56:
                o.field('<I', m[3], 'alpha mask')
        if header >= 108:
            o.field('<I', 0x73524742, 'colour space')
            o.raw(bytes(36))
            o.field('<I', 0, 'gamma red')
            o.field('<I', 0, 'gamma green')
            o.field('<I', 0, 'gamma blue')
        if header >= 124:
            o.field('<I', 4, 'intent')
            o.field('<I', 0, 'profile data')
            o.field('<I', 0, 'profile size')
            o.field('<I', 0, 'reserved')
    if bpp <= 8:
        n = colours_used or (1 << bpp)
        for (r, g, b) in palette(n):
            o.raw(bytes([b, g, r]) if header == 12 else bytes([b, g, r, 0]))
    start = o.pos()
    o.patch(off_at, '<I', start)
    if compression == 1:
        data = rle8(w, h)
    elif compression == 2:
        data = rle4(w, h)
    else:
        rows = bmp_rows(w, h, bpp, masks)
        if topdown:
            rows = rows[::-1]
        data = b''.join(rows)
    o.raw(data)
    if header != 12:
        o.patch(size_at, '<I', len(data))
    o.patch(2, '<I', o.pos())
    emit(name, o)


def bmps():
    for i, (w, h) in enumerate(SIZES + SIZES_WIDE[1:]):
        for bpp in (1, 4, 8, 24):
            write_bmp(f'bmp-{bpp}bit-{i}.bmp', w, h, bpp)
        write_bmp(f'bmp-16bit-555-{i}.bmp', w, h, 16)
        write_bmp(f'bmp-16bit-565-{i}.bmp', w, h, 16, compression=3, masks=565)
        write_bmp(f'bmp-32bit-{i}.bmp', w, h, 32)
        write_bmp(f'bmp-32bit-fields-{i}.bmp', w, h, 32, compression=3)
        write_bmp(f'bmp-rle8-{i}.bmp', w, h, 8, compression=1)
        write_bmp(f'bmp-rle4-{i}.bmp', w, h, 4, compression=2)
        write_bmp(f'bmp-os2-{i}.bmp', w, h, 8 if i % 2 else 24, header=12)
        write_bmp(f'bmp-v4-{i}.bmp', w, h, 32, compression=3, header=108)
        write_bmp(f'bmp-v5-{i}.bmp', w, h, 24, header=124)
        write_bmp(f'bmp-topdown-{i}.bmp', w, h, 8 if i % 2 else 24, topdown=True)
        write_bmp(f'bmp-8bit-few-colours-{i}.bmp', w, h, 8, colours_used=7)


# ---- GIF ----

def lzw(indices, min_code):
    """giflib's encoder, code for code."""
    clear = 1 << min_code
    eof = clear + 1
    bits = [0, 0]  # accumulator, count
    out = bytearray()
    state = {'running': eof + 1, 'width': min_code + 1, 'max': 1 << (min_code + 1)}

    def output(code):
        bits[0] |= code << bits[1]
        bits[1] += state['width']
        while bits[1] >= 8:
            out.append(bits[0] & 0xFF)
            bits[0] >>= 8
            bits[1] -= 8
        if state['running'] >= state['max'] and code <= 4095 and state['width'] < 12:
            state['width'] += 1
            state['max'] = 1 << state['width']

    table = {}
    output(clear)
    current = indices[0]
    for p in indices[1:]:
        key = (current, p)
        if key in table:
            current = table[key]
            continue
        output(current)
        current = p
        if state['running'] >= 4095:
            output(clear)
            state['running'] = eof + 1
            state['width'] = min_code + 1
            state['max'] = 1 << state['width']
            table = {}
        else:
            table[key] = state['running']
            state['running'] += 1
    output(current)
    output(eof)
    if bits[1]:
        out.append(bits[0] & 0xFF)
    blocks = bytearray([min_code])
    for i in range(0, len(out), 255):
        chunk = out[i:i + 255]
        blocks += bytes([len(chunk)]) + chunk
    blocks.append(0)
    return bytes(blocks)


def write_gif(name, w, h, depth, local=False, interlace=False, transparent=False, frames=1, version=b'89a'):
    colours = 1 << depth
    o = Out()
    o.raw(b'GIF' + version)
    o.field('<H', w, 'screen width')
    o.field('<H', h, 'screen height')
    o.field('<B', (0 if local else 0x80) | 0x70 | (depth - 1), 'screen flags')
    o.field('<B', 0, 'background')
    o.field('<B', 0, 'aspect')
    if not local:
        o.raw(b''.join(bytes(c) for c in palette(colours)))
    if frames > 1:
        o.raw(b'\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00')
    for f in range(frames):
        if transparent or frames > 1:
            o.raw(b'\x21\xF9\x04')
            o.field('<B', (1 if transparent else 0) | (4 if frames > 1 else 0), 'control flags')
            o.field('<H', 10, 'delay')
            o.field('<B', 1, 'transparent index')
            o.raw(b'\0')
        if f == 0:
            o.raw(b'\x21\xFE' + bytes([5]) + b'seed!' + b'\0')
        o.raw(b',')
        fw, fh = (w, h) if f == 0 else (max(1, w // 2), max(1, h // 2))
        o.field('<H', 0 if f == 0 else w - fw, 'image left')
        o.field('<H', 0 if f == 0 else h - fh, 'image top')
        o.field('<H', fw, 'image width')
        o.field('<H', fh, 'image height')
        o.field('<B', (0x80 | (depth - 1) if local else 0) | (0x40 if interlace else 0), 'image flags')
        if local:
            o.raw(b''.join(bytes(c) for c in palette(colours)[::-1]))
        order = list(range(fh))
        if interlace:
            order = list(range(0, fh, 8)) + list(range(4, fh, 8)) + list(range(2, fh, 4)) + list(range(1, fh, 2))
        data = [index(x + f, y, colours) for y in order for x in range(fw)]
        min_code = max(2, depth)
        start = o.pos()
        o.raw(lzw(data, min_code))
        o.fields.append([start, 1, '<', 'lzw code size'])
    o.raw(b';')
    emit(name, o)


def gifs():
    for i, (w, h) in enumerate(SIZES + [(70, 64)]):
        write_gif(f'gif-1bit-{i}.gif', w, h, 1)
        write_gif(f'gif-4bit-{i}.gif', w, h, 4, version=b'87a')
        write_gif(f'gif-8bit-{i}.gif', w, h, 8)
        write_gif(f'gif-local-{i}.gif', w, h, 3, local=True)
        write_gif(f'gif-interlaced-{i}.gif', w, h, 5, interlace=True)
        write_gif(f'gif-transparent-{i}.gif', w, h, 2, transparent=True)
        write_gif(f'gif-frames-{i}.gif', w, h, 6, frames=3, transparent=bool(i % 2))


# ---- ICO / CUR ----

def ico_image(w, h, bpp):
    o = Out()
    o.field('<I', 40, 'entry header size')
    o.field('<i', w, 'entry width')
    o.field('<i', 2 * h, 'entry height')
    o.field('<H', 1, 'entry planes')
    o.field('<H', bpp, 'entry bit count')
    o.field('<I', 0, 'entry compression')
    o.field('<I', 0, 'entry image size')
    o.raw(bytes(8))
    o.field('<I', (1 << bpp) if bpp < 8 else 0, 'entry colours used')
    o.raw(bytes(4))
    if bpp <= 8:
        for (r, g, b) in palette(1 << bpp):
            o.raw(bytes([b, g, r, 0]))
    o.raw(b''.join(bmp_rows(w, h, bpp)))
    # The AND mask: 1 bit a pixel, rows padded to four bytes; a diagonal shown clear.
    for y in range(h):
        row = bytearray((w + 7) // 8)
        for x in range(w):
            if (x + y) % 5 == 0:
                row[x // 8] |= 0x80 >> (x % 8)
        while len(row) % 4:
            row.append(0)
        o.raw(bytes(row))
    return o


def write_ico(name, kind, entries):
    o = Out()
    o.field('<H', 0, 'reserved')
    o.field('<H', kind, 'type')
    o.field('<H', len(entries), 'count')
    images = []
    dir_fields = []
    for (w, h, bpp) in entries:
        img = ico_image(w, h, bpp)
        images.append(img)
        o.field('<B', w & 0xFF, 'dir width')
        o.field('<B', h & 0xFF, 'dir height')
        o.field('<B', (1 << bpp) & 0xFF if bpp <= 8 else 0, 'dir colours')
        o.field('<B', 0, 'dir reserved')
        o.field('<H', 1 if kind == 1 else w // 2, 'dir planes or hot x')
        o.field('<H', bpp if kind == 1 else h // 2, 'dir bit count or hot y')
        o.field('<I', len(img.data), 'dir bytes')
        dir_fields.append(o.pos())
        o.field('<I', 0, 'dir offset')
    for img, at in zip(images, dir_fields):
        o.patch(at, '<I', o.pos())
        base = o.pos()
        o.fields += [[base + f[0]] + f[1:] for f in img.fields]
        o.raw(img.data)
    emit(name, o)


def icos():
    for i, (w, h) in enumerate(SIZES + [(32, 32)]):
        for kind, ext in ((1, 'ico'), (2, 'cur')):
            for bpp in (1, 4, 8, 32):
                write_ico(f'{ext}-{bpp}bit-{i}.{ext}', kind, [(w, h, bpp)])
            write_ico(f'{ext}-entries-{i}.{ext}', kind, [(w, h, 4), (max(1, w // 2), h, 8), (w, h, 32)])


# ---- PCX ----

def pcx_rle(line):
    out = bytearray()
    i = 0
    while i < len(line):
        run = 1
        while i + run < len(line) and run < 63 and line[i + run] == line[i]:
            run += 1
        if run > 1 or line[i] >= 0xC0:
            out += bytes([0xC0 | run, line[i]])
        else:
            out.append(line[i])
        i += run
    return out


def write_pcx(name, w, h, bits, planes, encoding=1, pad=0, version=5):
    o = Out()
    o.field('<B', 10, 'manufacturer')
    o.field('<B', version, 'version')
    o.field('<B', encoding, 'encoding')
    o.field('<B', bits, 'bits a pixel')
    o.field('<h', 0, 'x min')
    o.field('<h', 0, 'y min')
    o.field('<h', w - 1, 'x max')
    o.field('<h', h - 1, 'y max')
    o.field('<H', 72, 'h dpi')
    o.field('<H', 72, 'v dpi')
    o.raw(b''.join(bytes(c) for c in palette(16)))
    o.field('<B', 0, 'reserved')
    o.field('<B', planes, 'planes')
    bpl = (w * bits + 7) // 8 + pad
    o.field('<H', bpl, 'bytes a line')
    o.field('<H', 1, 'palette info')
    o.field('<H', 0, 'h screen')
    o.field('<H', 0, 'v screen')
    o.raw(bytes(54))
    for y in range(h):
        line = bytearray()
        for p in range(planes):
            plane = bytearray(bpl)
            for x in range(w):
                if bits == 8:
                    plane[x] = pixel(x, y, p)
                elif (index(x, y, 1 << planes) >> p) & 1:
                    plane[x // 8] |= 0x80 >> (x % 8)
            line += plane
        o.raw(pcx_rle(line) if encoding == 1 else line)
    if bits == 8 and planes == 1:
        o.raw(b'\x0C' + b''.join(bytes(c) for c in palette(256)))
    emit(name, o)


def pcxs():
    for i, (w, h) in enumerate(SIZES + [(20, 9)]):
        for planes in (1, 2, 3, 4):
            write_pcx(f'pcx-1bit-{planes}planes-{i}.pcx', w, h, 1, planes)
        write_pcx(f'pcx-8bit-1plane-{i}.pcx', w, h, 8, 1)
        write_pcx(f'pcx-8bit-3planes-{i}.pcx', w, h, 8, 3)
        write_pcx(f'pcx-1bit-padded-{i}.pcx', w, h, 1, 1, pad=1, version=3)
        write_pcx(f'pcx-8bit-padded-{i}.pcx', w, h, 8, 1, pad=w % 2)


# ---- PNM ----

def pnms():
    for i, (w, h) in enumerate([(3, 3)] + SIZES[1:] + [(17, 4)]):
        bits = [[index(x, y, 2) for x in range(w)] for y in range(h)]
        grey = [[pixel(x, y) for x in range(w)] for y in range(h)]
        rgb = [[(pixel(x, y, 0), pixel(x, y, 1), pixel(x, y, 2)) for x in range(w)] for y in range(h)]
        p1 = f'P1\n# a bitmap\n{w} {h}\n' + '\n'.join(' '.join(str(v) for v in r) for r in bits) + '\n'
        emit(f'pnm-p1-{i}.pnm', p1.encode())
        p2 = f'P2\n{w} {h}\n255\n' + '\n'.join(' '.join(str(v) for v in r) for r in grey) + '\n'
        emit(f'pnm-p2-{i}.pgm', p2.encode())
        p2 = f'P2 {w} {h} 15\n' + '\n'.join(' '.join(str(v % 16) for v in r) for r in grey) + '\n'
        emit(f'pnm-p2-max15-{i}.pgm', p2.encode())
        p3 = f'P3\n#rgb\n{w} {h}\n255\n' + '\n'.join(' '.join(f'{a} {b} {c}' for a, b, c in r) for r in rgb) + '\n'
        emit(f'pnm-p3-{i}.pnm', p3.encode())
        p4 = bytearray(f'P4\n{w} {h}\n'.encode())
        for r in bits:
            row = bytearray((w + 7) // 8)
            for x, v in enumerate(r):
                if v:
                    row[x // 8] |= 0x80 >> (x % 8)
            p4 += row
        emit(f'pnm-p4-{i}.pnm', p4)
        emit(f'pnm-p5-{i}.pgm', f'P5\n{w} {h}\n255\n'.encode() + bytes(v for r in grey for v in r))
        emit(f'pnm-p5-max100-{i}.pgm', f'P5 {w} {h} 100\n'.encode() + bytes(v % 101 for r in grey for v in r))
        emit(f'pnm-p6-{i}.pnm', f'P6\n# comment\n{w}\n{h}\n255\n'.encode() + bytes(c for r in rgb for p in r for c in p))


# ---- XCF ----

def xcf_rle_plane(plane):
    out = bytearray()
    i = 0
    n = len(plane)
    while i < n:
        run = 1
        while i + run < n and plane[i + run] == plane[i] and run < 300:
            run += 1
        if run >= 3:
            if run > 127:
                out += bytes([127]) + struct.pack('>H', run) + bytes([plane[i]])
            else:
                out += bytes([run - 1, plane[i]])
            i += run
        else:
            j = i
            while j < n and j - i < 200 and not (j + 2 < n and plane[j] == plane[j + 1] == plane[j + 2]):
                j += 1
            lit = plane[i:j]
            if len(lit) > 127:
                out += bytes([128]) + struct.pack('>H', len(lit)) + bytes(lit)
            else:
                out += bytes([256 - len(lit)]) + bytes(lit)
            i = j
    return bytes(out)


def xcf_tile(pixels, bpp, rle):
    """pixels: a list of tuples of bpp bytes."""
    if not rle:
        return bytes(c for p in pixels for c in p)
    return b''.join(xcf_rle_plane([p[k] for p in pixels]) for k in range(bpp))


def write_xcf(name, w, h, base, layer_types, version=0, rle=True, channel=None, lower_levels=False, colours=5):
    """base: 0 RGB, 1 grey, 2 indexed. layer_types: each layer's type (0 RGB, 1 RGBA, 2 grey, 3 grey
    and alpha, 4 indexed, 5 indexed and alpha). channel: None, 'hidden' or 'selection'."""
    o = Out()
    o.raw(b'gimp xcf file\0' if version == 0 else b'gimp xcf v%03d\0' % version)
    o.field('>I', w, 'image width')
    o.field('>I', h, 'image height')
    o.field('>I', base, 'image type')
    if base == 2:
        o.field('>I', 1, 'colour map id')
        o.field('>I', 4 + 3 * colours, 'colour map length')
        o.field('>I', colours, 'colours')
        o.raw(b''.join(bytes(c) for c in palette(colours)))
    o.field('>I', 17, 'compression id')
    o.field('>I', 1, 'compression length')
    o.field('>B', 1 if rle else 0, 'compression')
    o.field('>I', 0, 'image end id')
    o.field('>I', 0, 'image end length')
    layer_at = []
    for _ in layer_types:
        layer_at.append(o.pos())
        o.field('>I', 0, 'layer offset')
    o.field('>I', 0, 'layer list end')
    channel_at = None
    if channel:
        channel_at = o.pos()
        o.field('>I', 0, 'channel offset')
    o.field('>I', 0, 'channel list end')

    def hierarchy(lw, lh, bpp, value):
        at = o.pos()
        o.field('>I', lw, 'hierarchy width')
        o.field('>I', lh, 'hierarchy height')
        o.field('>I', bpp, 'hierarchy bytes a pixel')
        level_at = o.pos()
        o.field('>I', 0, 'level offset')
        lower = []
        if lower_levels:
            for _ in range(2):
                lower.append(o.pos())
                o.field('>I', 0, 'lower level offset')
        o.field('>I', 0, 'level list end')
        o.patch(level_at, '>I', o.pos())
        o.field('>I', lw, 'level width')
        o.field('>I', lh, 'level height')
        tiles = [(tx, ty) for ty in range(0, lh, 64) for tx in range(0, lw, 64)]
        tile_at = []
        for _ in tiles:
            tile_at.append(o.pos())
            o.field('>I', 0, 'tile offset')
        o.field('>I', 0, 'tile list end')
        for (tx, ty), at_tile in zip(tiles, tile_at):
            o.patch(at_tile, '>I', o.pos())
            pix = [value(x, y) for y in range(ty, min(ty + 64, lh)) for x in range(tx, min(tx + 64, lw))]
            o.raw(xcf_tile(pix, bpp, rle))
        # GIMP's lower levels: halved sizes, no tiles.
        lw2, lh2 = lw, lh
        for at_lower in lower:
            lw2, lh2 = max(1, lw2 // 2), max(1, lh2 // 2)
            o.patch(at_lower, '>I', o.pos())
            o.field('>I', lw2, 'lower level width')
            o.field('>I', lh2, 'lower level height')
            o.field('>I', 0, 'lower level tile list end')
        return at

    for n, (ltype, at) in enumerate(zip(layer_types, layer_at)):
        o.patch(at, '>I', o.pos())
        lw, lh = (w, h) if n == 0 else (max(1, w - 3), max(1, h - 2))
        o.field('>I', lw, 'layer width')
        o.field('>I', lh, 'layer height')
        o.field('>I', ltype, 'layer type')
        lname = b'Layer %d\0' % n
        o.field('>I', len(lname), 'layer name length')
        o.raw(lname)
        o.field('>I', 6, 'opacity id')
        o.field('>I', 4, 'opacity length')
        o.field('>I', 255 if n == 0 else 160, 'opacity')
        o.field('>I', 8, 'visible id')
        o.field('>I', 4, 'visible length')
        o.field('>I', 1, 'visible')
        o.field('>I', 15, 'offsets id')
        o.field('>I', 8, 'offsets length')
        o.field('>i', 0 if n == 0 else 2, 'offset x')
        o.field('>i', 0 if n == 0 else 1, 'offset y')
        o.field('>I', 0, 'layer end id')
        o.field('>I', 0, 'layer end length')
        hier_at = o.pos()
        o.field('>I', 0, 'hierarchy offset')
        o.field('>I', 0, 'mask offset')
        bpp = {0: 3, 1: 4, 2: 1, 3: 2, 4: 1, 5: 2}[ltype]

        def value(x, y, ltype=ltype, n=n):
            if ltype in (4, 5):
                v = [index(x + n, y, colours)]
            else:
                v = [pixel(x + n, y, c) for c in range(3 if ltype in (0, 1) else 1)]
            if ltype in (1, 3, 5):
                v.append(255 if (x + y) % 4 else (0 if x % 2 else 128))
            return tuple(v)

        o.patch(hier_at, '>I', o.pos())
        hierarchy(lw, lh, bpp, value)
    if channel:
        o.patch(channel_at, '>I', o.pos())
        o.field('>I', w, 'channel width')
        o.field('>I', h, 'channel height')
        cname = b'Selection Mask\0' if channel == 'selection' else b'Channel\0'
        o.field('>I', len(cname), 'channel name length')
        o.raw(cname)
        o.field('>I', 6, 'channel opacity id')
        o.field('>I', 4, 'channel opacity length')
        o.field('>I', 128, 'channel opacity')
        o.field('>I', 8, 'channel visible id')
        o.field('>I', 4, 'channel visible length')
        o.field('>I', 0, 'channel visible')
        o.field('>I', 16, 'channel colour id')
        o.field('>I', 3, 'channel colour length')
        o.raw(b'\xff\x00\x00')
        if channel == 'selection':
            o.field('>I', 4, 'selection id')
            o.field('>I', 0, 'selection length')
        o.field('>I', 0, 'channel end id')
        o.field('>I', 0, 'channel end length')
        hier_at = o.pos()
        o.field('>I', 0, 'channel hierarchy offset')
        o.patch(hier_at, '>I', o.pos())
        hierarchy(w, h, 1, lambda x, y: (pixel(x, y),))
    emit(name, o)


def xcfs():
    # Two pixels at least: the reader takes a last tile to be at most six bytes a pixel.
    for i, (w, h) in enumerate([(2, 1)] + SIZES[1:] + [(70, 66)]):
        v = i % 4
        write_xcf(f'xcf-rgb-raw-v{v}-{i}.xcf', w, h, 0, [0], version=v, rle=False)
        write_xcf(f'xcf-rgb-rle-v{(v + 1) % 4}-{i}.xcf', w, h, 0, [0], version=(v + 1) % 4)
        write_xcf(f'xcf-rgba-rle-v{(v + 2) % 4}-{i}.xcf', w, h, 0, [1], version=(v + 2) % 4)
        write_xcf(f'xcf-rgba-raw-v{(v + 3) % 4}-{i}.xcf', w, h, 0, [1], version=(v + 3) % 4, rle=False)
        write_xcf(f'xcf-grey-rle-{i}.xcf', w, h, 1, [2], version=v)
        write_xcf(f'xcf-grey-alpha-raw-{i}.xcf', w, h, 1, [3], version=v, rle=False)
        write_xcf(f'xcf-indexed-rle-{i}.xcf', w, h, 2, [4], version=v)
        write_xcf(f'xcf-indexed-alpha-raw-{i}.xcf', w, h, 2, [5], version=v, rle=False)
        write_xcf(f'xcf-two-layers-{i}.xcf', w, h, 0, [1, 0], version=v)
        write_xcf(f'xcf-hidden-channel-{i}.xcf', w, h, 0, [0], version=v, channel='hidden')
        write_xcf(f'xcf-selection-{i}.xcf', w, h, 0, [1], version=v, rle=False, channel='selection')
        write_xcf(f'xcf-gimp-levels-{i}.xcf', w, h, 0, [1], version=v, lower_levels=True)


# ---- XPM ----

def write_xpm(name, w, h, colours, cpp, style):
    colours = min(colours, w * h)
    chars = '.#abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789+@$%&*=-;:>,<'
    keys = []
    for i in range(colours):
        k = chars[i % len(chars)]
        if cpp == 2:
            k = chars[i // len(chars)] + k
        keys.append(k)
    lines = [f'{w} {h} {colours} {cpp}']
    named = ['red', 'blue', 'None', 'white', 'black', 'green', 'gray50', 'yellow']
    for i, (r, g, b) in enumerate(palette(colours)):
        if style == 'named':
            c = named[i % len(named)]
        elif style == 'short':
            c = '#%X%X%X' % (r >> 4, g >> 4, b >> 4)
        elif style == 'long':
            c = '#%04X%04X%04X' % (r * 257, g * 257, b * 257)
        else:
            c = '#%02X%02X%02X' % (r, g, b) if i else 'None'
        lines.append(f'{keys[i]}\tc {c}')
    for y in range(h):
        lines.append(''.join(keys[index(x, y, colours)] for x in range(w)))
    text = '/* XPM */\nstatic char *seed_xpm[] = {\n/* values */\n'
    text += ',\n'.join(f'"{l}"' for l in lines) + '\n};\n'
    emit(name, text.encode())


def xpms():
    for i, (w, h) in enumerate(SIZES + [(19, 6)]):
        write_xpm(f'xpm-1char-{i}.xpm', w, h, 6, 1, 'hex')
        write_xpm(f'xpm-named-{i}.xpm', w, h, 5, 1, 'named')
        write_xpm(f'xpm-2char-{i}.xpm', w, h, 90 if i else 1, 2, 'hex')
        write_xpm(f'xpm-short-{i}.xpm', w, h, 4, 1, 'short')
        write_xpm(f'xpm-long-{i}.xpm', w, h, 3, 1, 'long')


# ---- XV ----

def xvs():
    for i, (w, h) in enumerate(SIZES + [(80, 60)]):
        o = Out()
        o.raw(b'P7 332\n#XVVERSION:Version 2.28  Rev: 9/26/92\n#IMGINFO:%dx%d RGB\n#END_OF_COMMENTS\n' % (w, h))
        o.raw(b'%d %d 255\n' % (w, h))
        o.raw(bytes(((pixel(x, y, 0) >> 5) << 5) | ((pixel(x, y, 1) >> 5) << 2) | (pixel(x, y, 2) >> 6)
                    for y in range(h) for x in range(w)))
        emit(f'xv-{i}.xv', o)
        emit(f'xv-crlf-{i}.xv', b'P7 332\r\n#END_OF_COMMENTS\r\n%d %d 255\r\n' % (w, h) + bytes(w * h))


# ---- ILBM ----

def byterun1(row):
    out = bytearray()
    i = 0
    while i < len(row):
        run = 1
        while i + run < len(row) and run < 128 and row[i + run] == row[i]:
            run += 1
        if run >= 2:
            out += bytes([(257 - run) & 0xFF, row[i]])
            i += run
        else:
            j = i
            while j < len(row) and j - i < 128 and not (j + 1 < len(row) and row[j] == row[j + 1]):
                j += 1
            out += bytes([j - i - 1]) + bytes(row[i:j])
            i = j
    return bytes(out)


def write_ilbm(name, w, h, planes, pbm=False, compress=True, camg=None, colours=None, mask=0):
    o = Out()
    o.raw(b'FORM')
    o.field('>I', 0, 'form length')
    o.raw(b'PBM ' if pbm else b'ILBM')
    o.raw(b'BMHD')
    o.field('>I', 20, 'bmhd length')
    o.field('>H', w, 'width')
    o.field('>H', h, 'height')
    o.field('>h', 0, 'x')
    o.field('>h', 0, 'y')
    o.field('>B', planes, 'planes')
    o.field('>B', mask, 'masking')
    o.field('>B', 1 if compress else 0, 'compression')
    o.field('>B', 0, 'pad')
    o.field('>H', 0, 'transparent colour')
    o.field('>B', 10, 'x aspect')
    o.field('>B', 11, 'y aspect')
    o.field('>h', 320, 'page width')
    o.field('>h', 200, 'page height')
    if camg is not None:
        o.raw(b'CAMG')
        o.field('>I', 4, 'camg length')
        o.field('>I', camg, 'view modes')
    ham = camg is not None and camg & 0x800
    if planes != 24:
        n = colours or (1 << (planes - 2) if ham else 1 << planes)
        if camg is not None and camg & 0x80:
            n = 32
        o.raw(b'CMAP')
        o.field('>I', 3 * n, 'cmap length')
        o.raw(b''.join(bytes(c) for c in palette(n)))
        if n % 2:
            o.raw(b'\0')
    o.raw(b'DPI ')
    o.field('>I', 4, 'other chunk length')
    o.raw(b'\0\x48\0\x48')
    o.raw(b'BODY')
    body_at = o.pos()
    o.field('>I', 0, 'body length')
    body = bytearray()
    rowbytes = ((w + 15) // 16) * 2
    for y in range(h):
        rows = []
        if pbm:
            row = bytes(index(x, y, 256) for x in range(w)) + bytes(rowbytes * 8 - w)
            rows.append(row)
        else:
            for p in range(planes + (1 if mask == 1 else 0)):
                row = bytearray(rowbytes)
                for x in range(w):
                    if p == planes:
                        v = (x + y) % 3 != 0
                    elif planes == 24:
                        v = (pixel(x, y, p // 8) >> (p % 8)) & 1
                    else:
                        v = (index(x, y, 1 << planes) >> p) & 1
                    if v:
                        row[x // 8] |= 0x80 >> (x % 8)
                rows.append(bytes(row))
        for row in rows:
            body += byterun1(row) if compress else row
    o.patch(body_at, '>I', len(body))
    o.raw(body)
    if len(body) % 2:
        o.raw(b'\0')
    o.patch(4, '>I', o.pos() - 8)
    emit(name, o)


def ilbms():
    for i, (w, h) in enumerate(SIZES + [(20, 5), (48, 7)]):
        write_ilbm(f'ilbm-pbm-{i}.lbm', w, h, 8, pbm=True)
        write_ilbm(f'ilbm-pbm-plain-{i}.lbm', w, h, 8, pbm=True, compress=False)
        for planes in (1, 4, 8):
            write_ilbm(f'ilbm-{planes}planes-{i}.lbm', w, h, planes, compress=planes != 4)
        write_ilbm(f'ilbm-24planes-{i}.lbm', w, h, 24)
        write_ilbm(f'ilbm-ham8-{i}.lbm', w, h, 8, camg=0x800, compress=False)
        write_ilbm(f'ilbm-transparent-{i}.lbm', w, h, 4, mask=2, colours=13)


# ---- TGA ----

def write_tga(name, w, h, itype, bpp, corner=0, alpha=0, idtext=b'', cmap_len=0):
    o = Out()
    o.field('<B', len(idtext), 'id length')
    o.field('<B', 1 if cmap_len else 0, 'colour map type')
    o.field('<B', itype, 'image type')
    o.field('<H', 0, 'colour map first')
    o.field('<H', cmap_len, 'colour map length')
    o.field('<B', 24 if cmap_len else 0, 'colour map entry bits')
    o.field('<H', 0, 'x origin')
    o.field('<H', 0, 'y origin')
    o.field('<H', w, 'width')
    o.field('<H', h, 'height')
    o.field('<B', bpp, 'bits a pixel')
    o.field('<B', (corner << 4) | alpha, 'descriptor')
    o.raw(idtext)
    if cmap_len:
        o.raw(b''.join(bytes([b, g, r]) for (r, g, b) in palette(cmap_len)))

    def px(x, y):
        if itype in (1, 9):
            return bytes([index(x, y, cmap_len)])
        r, g, b, a = pixel(x, y, 0), pixel(x, y, 1), pixel(x, y, 2), pixel(x, y, 3)
        if bpp in (15, 16):
            v = ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3) | (0x8000 if a > 100 else 0)
            return struct.pack('<H', v)
        return bytes([b, g, r, a][:bpp // 8])

    pixels = [px(x, y) for y in range(h) for x in range(w)]
    if itype in (9, 10):
        i = 0
        out = bytearray()
        while i < len(pixels):
            run = 1
            while i + run < len(pixels) and run < 128 and pixels[i + run] == pixels[i]:
                run += 1
            if run >= 2:
                out += bytes([0x80 | (run - 1)]) + pixels[i]
                i += run
            else:
                j = i
                while j < len(pixels) and j - i < 128 and not (j + 1 < len(pixels) and pixels[j] == pixels[j + 1]):
                    j += 1
                out += bytes([j - i - 1]) + b''.join(pixels[i:j])
                i = j
        o.raw(out)
    else:
        o.raw(b''.join(pixels))
    o.raw(bytes(8) + b'TRUEVISION-XFILE.\0')
    emit(name, o)


def tgas():
    for i, (w, h) in enumerate(SIZES + [(40, 3)]):
        write_tga(f'tga-cmap-{i}.tga', w, h, 1, 8, cmap_len=256, idtext=b'seed')
        write_tga(f'tga-cmap-rle-{i}.tga', w, h, 9, 8, corner=2, cmap_len=256)
        for bpp in (15, 16, 24, 32):
            write_tga(f'tga-{bpp}bit-{i}.tga', w, h, 2, bpp, corner=i % 4, alpha=8 if bpp == 32 else (1 if bpp == 16 else 0))
            write_tga(f'tga-{bpp}bit-rle-{i}.tga', w, h, 10, bpp, corner=(i + 1) % 4, alpha=8 if bpp == 32 else 0)


# ---- PNG ----

def png_chunk(o, kind, data, name):
    o.field('>I', len(data), name + ' length')
    o.raw(kind)
    o.raw(data)
    o.raw(struct.pack('>I', zlib.crc32(kind + data) & 0xFFFFFFFF))


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    return a if pa <= pb and pa <= pc else (b if pb <= pc else c)


def write_png(name, w, h, colour, depth, trns=False, filters=(0,), extra=True):
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[colour]
    o = Out()
    o.raw(b'\x89PNG\r\n\x1a\n')
    ihdr = struct.pack('>IIBBBBB', w, h, depth, colour, 0, 0, 0)
    o.field('>I', 13, 'IHDR length')
    o.raw(b'IHDR')
    o.field('>I', w, 'width')
    o.field('>I', h, 'height')
    o.field('>B', depth, 'depth')
    o.field('>B', colour, 'colour type')
    o.field('>B', 0, 'compression')
    o.field('>B', 0, 'filter')
    o.field('>B', 0, 'interlace')
    o.raw(struct.pack('>I', zlib.crc32(b'IHDR' + ihdr) & 0xFFFFFFFF))
    if extra:
        png_chunk(o, b'gAMA', struct.pack('>I', 45455), 'gAMA')
        png_chunk(o, b'tEXt', b'Comment\0a seed', 'tEXt')
    if colour == 3:
        n = 1 << depth
        png_chunk(o, b'PLTE', b''.join(bytes(c) for c in palette(n)), 'PLTE')
        if trns:
            png_chunk(o, b'tRNS', bytes((i * 37) & 0xFF for i in range(min(n, 5))), 'tRNS')
    elif trns and colour == 0:
        png_chunk(o, b'tRNS', struct.pack('>H', 1), 'tRNS')
    elif trns and colour == 2:
        png_chunk(o, b'tRNS', struct.pack('>HHH', 40, 90, 140), 'tRNS')
    bpp = max(1, channels * depth // 8)
    raw = bytearray()
    prev = bytearray((w * channels * depth + 7) // 8)
    for y in range(h):
        if depth < 8:
            row = bytearray(len(prev))
            for x in range(w):
                v = index(x, y, 1 << depth)
                row[x * depth // 8] |= v << (8 - depth - (x * depth) % 8)
        else:
            row = bytearray()
            for x in range(w):
                for c in range(channels):
                    v = pixel(x, y, c)
                    row += bytes([v, 255 - v]) if depth == 16 else bytes([v])
        f = filters[y % len(filters)]
        out = bytearray(len(row))
        for i in range(len(row)):
            a = row[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            pred = [0, a, b, (a + b) // 2, paeth(a, b, c)][f]
            out[i] = (row[i] - pred) & 0xFF
        raw += bytes([f]) + out
        prev = row
    data = zlib.compress(bytes(raw), 9)
    half = len(data) // 2
    png_chunk(o, b'IDAT', data[:half], 'IDAT')
    png_chunk(o, b'IDAT', data[half:], 'IDAT2')
    png_chunk(o, b'IEND', b'', 'IEND')
    emit(name, o)


def pngs():
    for i, (w, h) in enumerate(SIZES):
        for d in (1, 2, 4, 8, 16):
            write_png(f'png-grey{d}-{i}.png', w, h, 0, d, trns=d == 8, filters=(0, 1, 2))
        for d in (1, 2, 4, 8):
            write_png(f'png-palette{d}-{i}.png', w, h, 3, d, trns=d != 2, filters=(0,))
        write_png(f'png-rgb8-{i}.png', w, h, 2, 8, filters=(0, 1, 2, 3, 4))
        write_png(f'png-rgb16-{i}.png', w, h, 2, 16, trns=True, filters=(4, 3))
        write_png(f'png-greyalpha8-{i}.png', w, h, 4, 8, filters=(2,))
        write_png(f'png-greyalpha16-{i}.png', w, h, 4, 16, filters=(1,), extra=False)
        write_png(f'png-rgba8-{i}.png', w, h, 6, 8, filters=(0, 4))
        write_png(f'png-rgba16-{i}.png', w, h, 6, 16, filters=(3,))


# ---- TIFF (plain and PackBits, by hand) ----

# TIFF's PackBits is ILBM's ByteRun1.
packbits = byterun1


def write_tiff(name, w, h, kind, compress=False, big_endian=False, rows_per_strip=4):
    e = '>' if big_endian else '<'
    o = Out()
    o.raw(b'MM\0*' if big_endian else b'II*\0')
    o.field(e + 'I', 8, 'first directory')
    spp = {'grey': 1, 'rgb': 3, 'rgba': 4, 'palette': 1, 'bilevel': 1}[kind]
    bits = 1 if kind == 'bilevel' else (4 if kind == 'palette' else 8)
    rowbytes = (w * spp * bits + 7) // 8
    strips = []
    for s in range(0, h, rows_per_strip):
        data = bytearray()
        for y in range(s, min(h, s + rows_per_strip)):
            row = bytearray(rowbytes)
            for x in range(w):
                if bits == 8:
                    for c in range(spp):
                        row[x * spp + c] = pixel(x, y, c)
                elif bits == 4:
                    row[x // 2] |= index(x, y, 16) << (4 if x % 2 == 0 else 0)
                elif index(x, y, 2):
                    row[x // 8] |= 0x80 >> (x % 8)
            data += packbits(row) if compress else row
        strips.append(bytes(data))
    tags = [
        (256, 3, 1, w), (257, 3, 1, h), (258, 3, spp, bits), (259, 3, 1, 32773 if compress else 1),
        (262, 3, 1, {'grey': 1, 'rgb': 2, 'rgba': 2, 'palette': 3, 'bilevel': 0}[kind]),
        (273, 4, len(strips), None), (277, 3, 1, spp), (278, 3, 1, rows_per_strip),
        (279, 4, len(strips), [len(s) for s in strips]), (284, 3, 1, 1),
    ]
    if kind == 'rgba':
        tags.append((338, 3, 1, 2))
    if kind == 'palette':
        pal = palette(16)
        tags.append((320, 3, 3 * 16, [c[k] * 257 for k in range(3) for c in pal]))
    tags.sort()
    count = len(tags)
    ifd_size = 2 + 12 * count + 4
    extra_at = 8 + ifd_size
    extras = bytearray()
    strip_at = extra_at
    # Layout: directory, extra values, strips.
    ext_values = {}
    for tag, typ, n, val in tags:
        size = {3: 2, 4: 4}[typ] * n
        if size > 4 or tag == 273:
            if size > 4:
                ext_values[tag] = len(extras)
                extras += bytes(size)
    strip_base = extra_at + len(extras)
    offsets = []
    at = strip_base
    for s in strips:
        offsets.append(at)
        at += len(s)
    o.field(e + 'H', count, 'directory count')
    for tag, typ, n, val in tags:
        if tag == 273:
            val = offsets
        o.field(e + 'H', tag, 'tag %d' % tag)
        o.field(e + 'H', typ, 'type of tag %d' % tag)
        o.field(e + 'I', n, 'count of tag %d' % tag)
        vals = val if isinstance(val, list) else [val]
        fmt = e + ('H' if typ == 3 else 'I') * n
        packed = struct.pack(fmt, *(vals * n if len(vals) == 1 and n > 1 else vals))
        if len(packed) <= 4:
            o.fields.append([o.pos(), 4, e, 'value of tag %d' % tag])
            o.raw(packed + bytes(4 - len(packed)))
        else:
            off = extra_at + ext_values[tag]
            o.field(e + 'I', off, 'offset of tag %d' % tag)
            extras[ext_values[tag]:ext_values[tag] + len(packed)] = packed
    o.field(e + 'I', 0, 'next directory')
    o.raw(bytes(extras))
    for s in strips:
        o.raw(s)
    emit(name, o)


def tiffs():
    for i, (w, h) in enumerate(SIZES + [(21, 11)]):
        for kind in ('grey', 'rgb', 'rgba', 'palette', 'bilevel'):
            write_tiff(f'tif-{kind}-{i}.tif', w, h, kind, big_endian=i % 2 == 1)
            write_tiff(f'tif-{kind}-packbits-{i}.tif', w, h, kind, compress=True, big_endian=i % 2 == 0,
                       rows_per_strip=3 + i)


# ---- Made with ImageMagick and OpenJPEG ----

def run(args):
    subprocess.run(args, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def tool_made(tmp):
    convert = shutil.which('convert')
    if convert and os.path.realpath(convert) != os.path.realpath('/usr/bin/convert') and os.path.exists('/usr/bin/convert'):
        convert = '/usr/bin/convert'
    opj = shutil.which('opj_compress')
    sources = []
    for i, (w, h) in enumerate(SIZES + [(71, 40)]):
        ppm = os.path.join(tmp, f'src{i}.ppm')
        with open(ppm, 'wb') as f:
            f.write(b'P6\n%d %d\n255\n' % (w, h) + bytes(pixel(x, y, c) for y in range(h) for x in range(w) for c in range(3)))
        pgm = os.path.join(tmp, f'src{i}.pgm')
        with open(pgm, 'wb') as f:
            f.write(b'P5\n%d %d\n255\n' % (w, h) + bytes(pixel(x, y) for y in range(h) for x in range(w)))
        sources.append((i, ppm, pgm))
    if not convert or subprocess.run([convert, '-version'], capture_output=True).returncode != 0:
        print('picture_seeds: no ImageMagick convert: JPEG, interlaced PNG and compressed TIFF left out',
              file=sys.stderr)
    else:
        jobs = {
            'jpg-baseline': ['-quality', '85'],
            'jpg-progressive': ['-interlace', 'JPEG', '-quality', '70'],
            'jpg-grey': ['-colorspace', 'Gray', '-quality', '90'],
            'jpg-444': ['-sampling-factor', '1x1', '-quality', '95'],
            'jpg-422': ['-sampling-factor', '2x1', '-quality', '50'],
            'jpg-optimised': ['-define', 'jpeg:optimize-coding=true', '-quality', '30'],
            'jpg-restart': ['-define', 'jpeg:restart-interval=1'],
            'jpg-cmyk': ['-colorspace', 'CMYK'],
            'jpg-arithmetic': ['-define', 'jpeg:arithmetic-coding=true'],
            'png-interlaced': ['-interlace', 'PNG'],
            'png-interlaced-alpha': ['-alpha', 'set', '-channel', 'A', '-evaluate', 'set', '60%', '+channel',
                                     '-interlace', 'PNG'],
            'tif-lzw': ['-compress', 'LZW'],
            'tif-deflate': ['-compress', 'Zip', '-define', 'tiff:predictor=2'],
            'tif-jpeg': ['-compress', 'JPEG'],
            'tif-tiled': ['-compress', 'LZW', '-define', 'tiff:tile-geometry=16x16'],
            'tif-planar': ['-interlace', 'Plane'],
            'tif-fax': ['-monochrome', '-compress', 'Group4'],
            'tif-fax3': ['-monochrome', '-compress', 'Fax'],
            'tif-grey16': ['-colorspace', 'Gray', '-depth', '16'],
            'tif-alpha': ['-alpha', 'set', '-channel', 'A', '-evaluate', 'set', '50%', '+channel', '-compress', 'LZW'],
        }
        for i, ppm, pgm in sources:
            for stem, opts in jobs.items():
                ext = stem.split('-')[0]
                out = os.path.join(tmp, f'{stem}-{i}.{ext}')
                try:
                    run([convert, ppm] + opts + [('TIFF:' if ext == 'tif' else '') + out])
                    with open(out, 'rb') as f:
                        FILES[f'{stem}-{i}.{ext}'] = (f.read(), [])
                except subprocess.CalledProcessError:
                    print(f'picture_seeds: convert could not write {stem}-{i}.{ext}', file=sys.stderr)
    if not opj:
        print('picture_seeds: no opj_compress (libopenjp2-tools): JPEG 2000 left out', file=sys.stderr)
        return
    jobs = {
        'jp2-lossless': ['-o', '{}.jp2'],
        'jp2-lossy': ['-I', '-r', '20,10', '-o', '{}.jp2'],
        'j2k-codestream': ['-o', '{}.j2k'],
        'j2k-tiles': ['-t', '16,16', '-o', '{}.j2k'],
        'jp2-rpcl': ['-p', 'RPCL', '-c', '[64,64]', '-o', '{}.jp2'],
        'jp2-grey': ['-o', '{}.jp2'],
        'j2k-sop-eph': ['-SOP', '-EPH', '-b', '16,16', '-o', '{}.j2k'],
    }
    for i, ppm, pgm in sources:
        w, h = (SIZES + [(71, 40)])[i]
        for stem, opts in jobs.items():
            base = os.path.join(tmp, f'{stem}-{i}')
            # As many resolutions as the smallest side (or tile) halves to, at most six.
            side = min(w, h, 16 if 'tiles' in stem else w)
            opts = ['-n', str(min(6, side.bit_length()))] + [a.format(base) for a in opts]
            out = opts[-1]
            src = pgm if 'grey' in stem else ppm
            try:
                run(['opj_compress', '-i', src] + opts)
                with open(out, 'rb') as f:
                    # The game names both the file format and the bare codestream .jp2.
                    FILES[f'{stem}-{i}.jp2'] = (f.read(), [])
            except subprocess.CalledProcessError:
                print(f'picture_seeds: opj_compress could not write {stem}-{i}', file=sys.stderr)


def make(tools=True):
    """Every picture: {name: (bytes, [[offset, bytes, '<' or '>', field name], ...])}; with tools, the
    ones ImageMagick and OpenJPEG write as well (without fields)."""
    FILES.clear()
    for writer in (bmps, gifs, icos, pcxs, pnms, xcfs, xpms, xvs, ilbms, tgas, pngs, tiffs):
        writer()
    if tools:
        with tempfile.TemporaryDirectory() as tmp:
            tool_made(tmp)
    return dict(FILES)


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    files = make()
    for name in sorted(files):
        with open(os.path.join(out, name), 'wb') as fh:
            fh.write(files[name][0])
    print(f'picture_seeds: {len(files)} pictures in {out}')


if __name__ == '__main__':
    main()
