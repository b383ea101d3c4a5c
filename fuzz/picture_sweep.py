#!/usr/bin/env python3
"""The picture sweep: damaged copies of well-formed pictures of every format the game reads, run
through `tavtool texcache` under valgrind, counting per format what was tried and what went wrong.

usage: fuzz/picture_sweep.py [--seeds DIR] [--out DIR] [--tavtool PATH] [--jobs N] [--chunk N]
                             [--timeout SECONDS] [--only FORMAT,...] [--write-only]

  --seeds    the well-formed pictures (default fuzz/seeds/image_decode, written by
             fuzz/picture_seeds.py, which also names the header fields of each)
  --out      the work folder (default build/picture-sweep): mutants/FORMAT/chunkNNN/ hold the
             damaged files, runs/ valgrind's logs, faults/ a copy of every file that failed,
             report.txt the counts
  --tavtool  the tavtool to run (default build/valgrind/tools/tavtool/tavtool: build it as
             scripts/test builds build/valgrind: RelWithDebInfo, -DTAV_SANITIZE=OFF
             -DTAV_MIMALLOC=OFF, target tavtool)
  --jobs     valgrind runs at a time (default 3)

Needs python3, valgrind and the build above; nothing else (the seeds are committed; remaking them
takes ImageMagick's convert and OpenJPEG's opj_compress, see fuzz/picture_seeds.py).

The damage, from every seed, each kind of the known variants' files deduplicated:
  flip      single bit flips (half in the first 128 bytes) and a few eight-bit scatters
  field     every header field the writer laid down (picture_seeds.make; of fields of one name, such as
            the offsets of a list, the first) set to 0, 1, its largest
            value, one less, the sign bit alone, and to its own value with each single high bit
            (the upper half of the field's bits) set; the (field, value) pairs of a variant are
            dealt out over its files, so that each pair is tried once per variant
  generic   every byte, 16-bit and 32-bit word (both byte orders) of the first 128 bytes (64 where
            the writer named the header's fields) set to
            0, all ones and the sign bit alone, dealt out the same way
  cut       the file cut short at a few places (inside the header and through the pixels)
  delete    a stretch taken out;  repeat  a stretch written twice
  foreign   another format's picture under this file's name, and another format's first bytes
            over this file's
Each format's mutants go through one `tavtool texcache DATA CACHE` a chunk, with a fresh cache
folder and HOME, under `valgrind --error-exitcode=99 --suppressions=tests/valgrind.supp`.
valgrind traces the files opened, so each report, crash (the process killed by a signal) and
hang (no next file opened within --timeout seconds, default 120) is put down to the file being
read then; after a crash or a hang the chunk goes on from the file after it. The report: per
format the seeds, the mutants, the files that failed, the valgrind reports, crashes and hangs,
and for each fault the file, what happened and valgrind's first four frames. Exit code 0 when there was no fault, 1 when there was.
"""
import argparse
import collections
import concurrent.futures
import hashlib
import json
import os
import random
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

FORMAT_OF = {
    'bmp': 'bmp', 'gif': 'gif', 'ico': 'ico', 'cur': 'ico', 'pcx': 'pcx', 'pnm': 'pnm', 'pgm': 'pnm',
    'xcf': 'xcf', 'xpm': 'xpm', 'xv': 'xv', 'lbm': 'ilbm', 'tga': 'tga', 'png': 'png', 'jpg': 'jpeg',
    'tif': 'tiff', 'jp2': 'jpeg2000',
}
BOUNDARIES = {1: [0, 1, 0xFF, 0xFE, 0x80, 0x7F], 2: [0, 1, 0xFFFF, 0xFFFE, 0x8000, 0x7FFF],
              4: [0, 1, 0xFFFFFFFF, 0xFFFFFFFE, 0x80000000, 0x7FFFFFFF]}
GENERIC = {1: [0, 0xFF, 0x80], 2: [0, 0xFFFF, 0x8000], 4: [0, 0xFFFFFFFF, 0x80000000]}
PACK = {1: 'B', 2: 'H', 4: 'I'}


def variant_of(name):
    return re.sub(r'-\d+\.[a-z0-9]+$', '', name)


def set_field(data, at, size, order, value):
    if at + size > len(data):
        return None
    out = bytearray(data)
    struct.pack_into(order + PACK[size], out, at, value)
    return bytes(out)


def mutate(name, data, fields, share, shares, others):
    """The mutants of one seed: (kind, bytes). share/shares: this seed's turn among its variant's
    files, for the field and generic values dealt out over them."""
    rng = random.Random(int(hashlib.sha1(name.encode()).hexdigest()[:8], 16))
    out = []
    n = len(data)

    def dealt(key):
        return int(hashlib.sha1(repr(key).encode()).hexdigest()[:8], 16) % shares == share

    for k in range(16):
        at = rng.randrange(min(n, 128)) if k % 2 == 0 else rng.randrange(n)
        b = bytearray(data)
        b[at] ^= 1 << rng.randrange(8)
        out.append(('flip', bytes(b)))
    for _ in range(4):
        b = bytearray(data)
        for _ in range(8):
            b[rng.randrange(n)] ^= 1 << rng.randrange(8)
        out.append(('flip', bytes(b)))
    seen_names = collections.Counter()
    for at, size, order, fname in fields:
        seen_names[fname] += 1
        if seen_names[fname] > 1 or at + size > n:
            continue
        (orig,) = struct.unpack_from(order + PACK[size], data, at)
        values = list(BOUNDARIES[size])
        values += [orig | (1 << bit) for bit in range(size * 4, size * 8)]
        for v in values:
            if v != orig and dealt((variant_of(name), fname, seen_names[fname], v)):
                out.append(('field', set_field(data, at, size, order, v)))
    # Where the writer named the header's fields, the first 64 bytes; else the first 128.
    reach = 64 if fields else 128
    for size in (1, 2, 4):
        for at in range(0, min(n, reach) - size + 1, size):
            for order in ('<', '>') if size > 1 else ('<',):
                for v in GENERIC[size]:
                    if dealt((variant_of(name), 'generic', at, size, order, v)):
                        out.append(('generic', set_field(data, at, size, order, v)))
    cuts = sorted({min(n - 1, c) for c in (8, 14, 30, 54, 100, n // 4, n // 2, 3 * n // 4, n - 1)} - {0})
    for c in cuts:
        out.append(('cut', data[:c]))
    for _ in range(4):
        a = rng.randrange(n)
        ln = rng.randint(1, max(1, min(64, n - a)))
        out.append(('delete', data[:a] + data[a + ln:]))
        ln = rng.randint(1, max(1, min(64, n - a)))
        out.append(('repeat', data[:a + ln] + data[a:]))
    if others:
        other = others[rng.randrange(len(others))]
        out.append(('foreign', other))
        other = others[rng.randrange(len(others))]
        out.append(('foreign', other[:32] + data[32:]))
    return out


def write_mutants(seeds_dir, out_dir, only, chunk):
    # The header fields of the seeds the pure-Python writers make, where the file is theirs unchanged.
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    import picture_seeds
    made = picture_seeds.make(tools=False)
    fields = {}
    seeds = collections.defaultdict(list)
    for name in sorted(os.listdir(seeds_dir)):
        ext = name.rsplit('.', 1)[-1]
        if ext in FORMAT_OF:
            with open(os.path.join(seeds_dir, name), 'rb') as f:
                data = f.read()
            seeds[FORMAT_OF[ext]].append((name, data))
            if name in made and made[name][0] == data:
                fields[name] = made[name][1]
    variants = collections.defaultdict(list)
    for fmt in seeds:
        for name, _ in seeds[fmt]:
            variants[variant_of(name)].append(name)
    firsts = {fmt: [d for _, d in items[::7]] for fmt, items in seeds.items()}
    if only:
        seeds = {fmt: items for fmt, items in seeds.items() if fmt in only}
    counts = {}
    mutants_dir = os.path.join(out_dir, 'mutants')
    shutil.rmtree(mutants_dir, ignore_errors=True)
    for fmt in sorted(seeds):
        others = [d for f2 in sorted(firsts) if f2 != fmt for d in firsts[f2][:2]]
        made = {}
        for name, data in seeds[fmt]:
            names = variants[variant_of(name)]
            ext = name.rsplit('.', 1)[-1]
            for k, (kind, b) in enumerate(mutate(name, data, fields.get(name, []), names.index(name), len(names),
                                                 others)):
                if b is None or len(b) == 0 or b == data:
                    continue
                h = hashlib.sha1(b).hexdigest()
                if h not in made:
                    made[h] = (f'{name.rsplit(".", 1)[0]}.{kind}{k}.{ext}', b, kind)
        items = sorted(made.values())
        kinds = collections.Counter(kind for _, _, kind in items)
        for i, (mname, b, _) in enumerate(items):
            d = os.path.join(mutants_dir, fmt, 'chunk%03d' % (i // chunk))
            os.makedirs(d, exist_ok=True)
            with open(os.path.join(d, mname), 'wb') as f:
                f.write(b)
        counts[fmt] = (len(seeds[fmt]), len(items), dict(kinds))
    return counts


OPEN = re.compile(r'sys_openat \( \S+ 0x[0-9a-f]+\(([^)]*)\)')
ERROR_START = re.compile(r'^==\d+== (\S.*)$')
NOT_ERRORS = ('Process terminating', 'Access not within', 'If you believe', 'This is', 'General Protection',
              'Bad permissions', 'HEAP SUMMARY', 'For lists', 'For counts', 'The main thread', 'ERROR SUMMARY',
              'Warning: ', 'More than ', 'Final error counts', 'Rerun with', 'that errors may',
              'Valgrind, because')
FRAME = re.compile(r'^==\d+==    (?:at|by) 0x[0-9A-F]+: (.*)$')


def run_watched(cmd, env, log, data, timeout):
    """Runs cmd; kills it and gives 'hang' when the traced log shows no file of data opened for
    timeout seconds (one picture read that long)."""
    proc = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
    seen, since, at = 0, time.time(), 0
    while True:
        try:
            return proc.wait(timeout=2)
        except subprocess.TimeoutExpired:
            pass
        try:
            with open(log, errors='replace') as f:
                f.seek(at)
                chunk = f.read()
                at = f.tell()
            opened = sum(1 for m in OPEN.finditer(chunk) if m.group(1).startswith(data + '/'))
        except OSError:
            opened = 0
        if opened:
            seen += opened
            since = time.time()
        elif time.time() - since > timeout:
            proc.kill()
            proc.wait()
            return 'hang'


def run_chunk(tavtool, supp, folder, timeout, work):
    """Runs the chunk until every file was read; returns (faults, files read)."""
    files = sorted(os.listdir(folder))
    faults = []
    done = 0
    attempt = 0
    while files:
        attempt += 1
        data = tempfile.mkdtemp(dir=work)
        for f in files:
            os.link(os.path.join(folder, f), os.path.join(data, f))
        cache = os.path.join(data, '.cache')
        home = os.path.join(data, '.home')
        os.makedirs(cache)
        os.makedirs(home)
        log = os.path.join(work, os.path.basename(os.path.dirname(folder)) + '-' + os.path.basename(folder) +
                           '-%d.vg' % attempt)
        cmd = ['valgrind', '-q', '--trace-syscalls=yes', '--log-file=' + log, '--error-exitcode=99',
               '--leak-check=no', '--suppressions=' + supp, tavtool, 'texcache', data, cache]
        env = dict(os.environ, HOME=home, XDG_CACHE_HOME=os.path.join(home, '.cache'))
        rc = run_watched(cmd, env, log, data, timeout)
        current = None
        opened = []
        report = None
        with open(log, errors='replace') as f:
            for line in f:
                m = OPEN.search(line)
                if m and m.group(1).startswith(data + '/') and os.path.basename(m.group(1)) in files:
                    current = os.path.basename(m.group(1))
                    if current not in opened:
                        opened.append(current)
                    continue
                m = ERROR_START.match(line)
                if m:
                    text = m.group(1).strip()
                    if text.startswith('Process terminating'):
                        report = None
                    elif not text.startswith(NOT_ERRORS):
                        report = [current, text, []]
                        faults.append(report)
                    continue
                m = FRAME.match(line)
                if m and report is not None and len(report[2]) < 4:
                    report[2].append(re.sub(r' \(in /usr/lib/[^ ]*/', ' (', m.group(1)))
        shutil.rmtree(data)
        if rc in (0, 1, 99):
            done += len(files)
            files = []
        else:
            culprit = opened[-1] if opened else files[0]
            # A crash's own report names the file read last; a hang has none.
            kind = 'hang (one picture read for over %d s under valgrind)' % timeout if rc == 'hang' else 'crash (exit %s)' % rc
            faults.append([culprit, kind, []])
            k = files.index(culprit) + 1
            done += k
            files = files[k:]
        os.remove(log) if not faults else None
    return faults, done


def main():
    ap = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    ap.add_argument('--seeds', default=os.path.join(ROOT, 'fuzz/seeds/image_decode'))
    ap.add_argument('--out', default=os.path.join(ROOT, 'build/picture-sweep'))
    ap.add_argument('--tavtool', default=os.path.join(ROOT, 'build/valgrind/tools/tavtool/tavtool'))
    ap.add_argument('--jobs', type=int, default=3)
    ap.add_argument('--chunk', type=int, default=300)
    ap.add_argument('--timeout', type=int, default=120)
    ap.add_argument('--only', default='')
    ap.add_argument('--write-only', action='store_true')
    args = ap.parse_args()
    only = set(filter(None, args.only.split(',')))
    if not args.write_only and (not os.access(args.tavtool, os.X_OK) or not shutil.which('valgrind')):
        sys.exit('picture_sweep: needs valgrind and %s (see the usage at the top of this file)' % args.tavtool)
    os.makedirs(args.out, exist_ok=True)
    start = time.time()
    counts = write_mutants(args.seeds, args.out, only, args.chunk)
    print('picture_sweep: %d mutants of %d seeds written in %.0f s' % (
        sum(c[1] for c in counts.values()), sum(c[0] for c in counts.values()), time.time() - start), flush=True)
    if args.write_only:
        for fmt, (s, m, kinds) in sorted(counts.items()):
            print(f'  {fmt:9} {s:4} seeds {m:6} mutants  {kinds}')
        return 0
    runs = os.path.join(args.out, 'runs')
    shutil.rmtree(runs, ignore_errors=True)
    os.makedirs(runs)
    faults_dir = os.path.join(args.out, 'faults')
    shutil.rmtree(faults_dir, ignore_errors=True)
    os.makedirs(faults_dir)
    supp = os.path.join(ROOT, 'tests/valgrind.supp')
    chunks = []
    for fmt in sorted(counts):
        base = os.path.join(args.out, 'mutants', fmt)
        if os.path.isdir(base):
            chunks += [(fmt, os.path.join(base, c)) for c in sorted(os.listdir(base))]
    results = collections.defaultdict(lambda: [0, collections.Counter(), [], set()])
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        futures = {pool.submit(run_chunk, args.tavtool, supp, c, args.timeout, runs): (fmt, c) for fmt, c in chunks}
        for fut in concurrent.futures.as_completed(futures):
            fmt, c = futures[fut]
            faults, done = fut.result()
            r = results[fmt]
            r[0] += done
            for name, what, frame in faults:
                kind = 'crash' if what.startswith('crash') else 'hang' if what.startswith('hang') else 'report'
                r[1][kind] += 1
                r[2].append((name, what, frame))
                r[3].add(name)
                if name:
                    shutil.copy(os.path.join(c, name), faults_dir)
            print('picture_sweep: %s %s: %d files, %d faults' % (fmt, os.path.basename(c), done, len(faults)),
                  flush=True)
    lines = ['picture sweep: %s, %s' % (time.strftime('%Y-%m-%d %H:%M'), args.tavtool),
             '%-9s %6s %8s %8s %7s %8s %7s %6s' % ('format', 'seeds', 'mutants', 'read', 'faulty', 'reports', 'crashes',
                                                 'hangs')]
    total = [0, 0, 0, 0, 0, 0, 0]
    for fmt, (s, m, kinds) in sorted(counts.items()):
        r = results[fmt]
        row = [s, m, r[0], len(r[3]), r[1]['report'], r[1]['crash'], r[1]['hang']]
        total = [a + b for a, b in zip(total, row)]
        lines.append('%-9s %6d %8d %8d %7d %8d %7d %6d' % tuple([fmt] + row))
    lines.append('%-9s %6d %8d %8d %7d %8d %7d %6d' % tuple(['all'] + total))
    lines.append('(faulty: files with a valgrind report, a crash or a hang; reports: valgrind reports, one file may '
                 'make several)')
    lines.append('mutants by kind: ' + json.dumps(
        dict(sum((collections.Counter(k) for _, _, k in counts.values()), collections.Counter()))))
    for fmt in sorted(results):
        for name, what, frame in results[fmt][2]:
            lines.append(f'{fmt}: {name}: {what}' + ('  [' + ' < '.join(frame) + ']' if frame else ''))
    lines.append('sweep time: %.0f s' % (time.time() - start))
    with open(os.path.join(args.out, 'report.txt'), 'w') as f:
        f.write('\n'.join(lines) + '\n')
    print('\n'.join(lines))
    return 1 if total[3] else 0


if __name__ == '__main__':
    sys.exit(main())
