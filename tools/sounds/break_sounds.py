#!/usr/bin/env python3
"""Writes the broken sounds the decoders must refuse or survive, from the good test sounds of
the fixture folder given as the only argument (tools/sounds/make_sounds.sh calls it)."""
import struct
import sys
from pathlib import Path


def ogg_crc(page: bytes) -> int:
    crc = 0
    for byte in page:
        crc ^= byte << 24
        for _ in range(8):
            crc = ((crc << 1) ^ 0x04C11DB7) if crc & 0x80000000 else crc << 1
            crc &= 0xFFFFFFFF
    return crc


def fix_crc(data: bytearray, page_at: int) -> None:
    """Recomputes the CRC of the Ogg page starting at page_at."""
    segments = data[page_at + 26]
    body = sum(data[page_at + 27:page_at + 27 + segments])
    end = page_at + 27 + segments + body
    data[page_at + 22:page_at + 26] = b"\0\0\0\0"
    data[page_at + 22:page_at + 26] = struct.pack("<I", ogg_crc(bytes(data[page_at:end])))


def wave(fmt: bytes, samples: bytes, before_fmt: bytes = b"") -> bytes:
    chunks = before_fmt + b"fmt " + struct.pack("<I", len(fmt)) + fmt
    chunks += b"data" + struct.pack("<I", len(samples)) + samples
    return b"RIFF" + struct.pack("<I", 4 + len(chunks)) + b"WAVE" + chunks


def main() -> None:
    folder = Path(sys.argv[1])
    good = (folder / "mono_11025.wav").read_bytes()
    data_at = good.index(b"data")
    samples = good[data_at + 8:data_at + 8 + 400]
    pcm_mono = struct.pack("<HHIIHH", 1, 1, 11025, 22050, 2, 16)

    # A sample rate of 2^31 - 16: the mixer would size its requests by it.
    (folder / "broken_rate.wav").write_bytes(wave(struct.pack("<HHIIHH", 1, 1, 0x7FFFFFF0, 0, 2, 16), samples))
    # A "data" chunk that claims far more bytes than the file holds: only the bytes present play.
    overrun = bytearray(wave(pcm_mono, samples))
    overrun[overrun.index(b"data") + 4:overrun.index(b"data") + 8] = struct.pack("<I", 0x7FFFFFFF)
    (folder / "data_overrun.wav").write_bytes(bytes(overrun))
    # A "fmt " chunk of 10 bytes (the bits per sample would lie beyond it).
    (folder / "broken_fmt_short.wav").write_bytes(wave(pcm_mono[:10], samples))
    # Format tag 3 (IEEE float) that says 16 bits.
    (folder / "broken_tag.wav").write_bytes(wave(struct.pack("<HHIIHH", 3, 1, 11025, 22050, 2, 16), samples))
    # "RIFF" without "WAVE": goes to the Ogg reader, which refuses it.
    not_wave = bytearray(wave(pcm_mono, samples))
    not_wave[8:12] = b"WAVX"
    (folder / "riff_not_wave.wav").write_bytes(bytes(not_wave))

    ogg = (folder / "tone_mono_22050.ogg").read_bytes()
    # The identification header's rate (first page: 27-byte header, 1 lacing value, then the
    # packet: type, "vorbis", version (4), channels (1), rate (4)).
    rate = bytearray(ogg)
    rate_at = 28 + 1 + 6 + 4 + 1
    rate[rate_at:rate_at + 4] = struct.pack("<I", 0x7FFFFFFF)
    fix_crc(rate, 0)
    (folder / "broken_rate.ogg").write_bytes(bytes(rate))
    # The data ends inside the setup header.
    (folder / "broken_truncated.ogg").write_bytes(ogg[:300])
    # A stream damaged after its headers: the damaged page is skipped, the rest decodes.
    stereo = bytearray((folder / "long_stereo_22050.ogg").read_bytes())
    middle = len(stereo) // 2
    for i in range(middle, middle + 64):
        stereo[i] ^= 0x5A
    (folder / "damaged_middle.ogg").write_bytes(bytes(stereo))


if __name__ == "__main__":
    main()
