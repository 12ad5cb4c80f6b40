#!/usr/bin/env python3
"""Writes tests/data/emf/empty-clip/region-without-rectangles.emf.

A small, valid enhanced metafile that selects an empty clip region the way
Windows records one: EMR_EXTSELECTCLIPRGN (RGN_COPY) whose region data holds
no rectangle at all. Inside that clip it fills the whole frame black, which
must not show; then it removes the clip (region data of size 0, RGN_COPY)
and fills the frame's top-left quarter black, which must show.

Frame 0,0-1000,1000 hundredths of a millimetre on a 100-dpi reference device
of 100 x 100 pixels, 25 x 25 mm: logical units are device pixels, the
picture is 40 x 40 of them.

Usage: tools/make_empty_clip_emf.py [output-path]
"""

import struct
import sys
from pathlib import Path

EMR_HEADER = 1
EMR_SELECTOBJECT = 37
EMR_RECTANGLE = 43
EMR_EXTSELECTCLIPRGN = 75
EMR_EOF = 14
RGN_COPY = 5
BLACK_BRUSH = 0x80000004
NULL_PEN = 0x80000008


def record(kind, payload=b""):
    return struct.pack("<II", kind, 8 + len(payload)) + payload


def rectl(left, top, right, bottom):
    return struct.pack("<iiii", left, top, right, bottom)


def clip_region(rects):
    # RGNDATAHEADER: dwSize 32, iType RDH_RECTANGLES, nCount, nRgnSize,
    # rcBound; then the rectangles.
    bound = rects[0] if rects else (0, 0, 0, 0)
    data = struct.pack("<IIII", 32, 1, len(rects), 16 * len(rects)) + rectl(*bound)
    data += b"".join(rectl(*r) for r in rects)
    return record(EMR_EXTSELECTCLIPRGN, struct.pack("<II", len(data), RGN_COPY) + data)


def no_clip():
    return record(EMR_EXTSELECTCLIPRGN, struct.pack("<II", 0, RGN_COPY))


def main():
    out = Path(sys.argv[1]) if len(sys.argv) > 1 else (
        Path(__file__).resolve().parent.parent / "tests/data/emf/empty-clip/region-without-rectangles.emf")
    body = [
        record(EMR_SELECTOBJECT, struct.pack("<I", NULL_PEN)),
        record(EMR_SELECTOBJECT, struct.pack("<I", BLACK_BRUSH)),
        clip_region([]),
        record(EMR_RECTANGLE, rectl(0, 0, 41, 41)),
        no_clip(),
        record(EMR_RECTANGLE, rectl(0, 0, 21, 21)),
    ]
    eof = record(EMR_EOF, struct.pack("<III", 0, 16, 20))
    header_size = 88
    total = header_size + sum(map(len, body)) + len(eof)
    header = record(
        EMR_HEADER,
        rectl(0, 0, 39, 39)                      # bounds, device pixels, inclusive
        + rectl(0, 0, 1000, 1000)                # frame, 0.01 mm
        + struct.pack("<II", 0x464D4520, 0x10000)  # " EMF", version
        + struct.pack("<IIHH", total, len(body) + 2, 1, 0)
        + struct.pack("<III", 0, 0, 0)           # no description, no palette
        + struct.pack("<iiii", 100, 100, 25, 25))  # device pixels and millimetres
    assert len(header) == header_size
    out.parent.mkdir(parents=True, exist_ok=True)
    out.write_bytes(header + b"".join(body) + eof)


if __name__ == "__main__":
    main()
