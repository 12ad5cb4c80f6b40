#!/usr/bin/env python3
"""Draws the client's busy animation and writes it as an animated GIF.

The picture is a 220 x 19 pixel progress track with a run of glossy blue
blocks that slides from the left edge to the right edge and starts again.
Everything is drawn and encoded here (GIF89a with its own LZW coder), so the
committed file can be rebuilt from this script alone:

    python3 tools/make_busy_gif.py client/window/resources/busy.gif

The script decodes what it wrote and compares every frame before it returns.
"""

import struct
import sys

WIDTH, HEIGHT = 220, 19
BLOCK_WIDTH, BLOCK_GAP, BLOCKS = 9, 2, 5
STEP = 5                # pixels the run moves per frame
DELAY_CS = 3            # frame delay in hundredths of a second

BORDER = (84, 118, 160)
CORNER = (168, 186, 208)


def mix(a, b, t):
    return tuple(round(x + (y - x) * t) for x, y in zip(a, b))


def track_colour(row):
    """Background of the track: light at the top, a little darker below."""
    return mix((252, 253, 255), (218, 228, 241), (row - 1) / (HEIGHT - 3))


def block_colour(row):
    """A block's shade: a bright gloss on the upper third, deep blue below."""
    t = (row - 3) / (HEIGHT - 7)
    if t < 0.35:
        return mix((196, 226, 255), (112, 170, 236), t / 0.35)
    return mix((52, 116, 206), (96, 160, 232), (t - 0.35) / 0.65)


def draw_frame(offset):
    """One frame as rows of RGB tuples; the run's left edge is at `offset`."""
    rows = []
    for y in range(HEIGHT):
        row = []
        for x in range(WIDTH):
            edge_x = x in (0, WIDTH - 1)
            edge_y = y in (0, HEIGHT - 1)
            if edge_x and edge_y:
                row.append(CORNER)
            elif edge_x or edge_y:
                row.append(BORDER)
            else:
                row.append(track_colour(y))
        rows.append(row)
    pitch = BLOCK_WIDTH + BLOCK_GAP
    for b in range(BLOCKS):
        left = offset + b * pitch
        for x in range(max(left, 2), min(left + BLOCK_WIDTH, WIDTH - 2)):
            for y in range(3, HEIGHT - 3):
                rows[y][x] = block_colour(y)
    return rows


def frames():
    """One pass of the run across the track, starting with the run at the left
    edge so that the first frame already shows it."""
    run = BLOCKS * (BLOCK_WIDTH + BLOCK_GAP)
    offsets = list(range(-run, WIDTH, STEP))
    first = offsets.index(0)
    return [draw_frame(offset) for offset in offsets[first:] + offsets[:first]]


def lzw_encode(indexes, min_code_size):
    """GIF's variable-length LZW; returns the packed code bytes."""
    clear = 1 << min_code_size
    end = clear + 1
    out = bytearray()
    bit_buffer = 0
    bit_count = 0

    def emit(code, size):
        nonlocal bit_buffer, bit_count
        bit_buffer |= code << bit_count
        bit_count += size
        while bit_count >= 8:
            out.append(bit_buffer & 0xFF)
            bit_buffer >>= 8
            bit_count -= 8

    def reset():
        return {(i,): i for i in range(clear)}, min_code_size + 1, end

    table, size, last = reset()
    emit(clear, size)
    current = (indexes[0],)
    for index in indexes[1:]:
        candidate = current + (index,)
        if candidate in table:
            current = candidate
            continue
        emit(table[current], size)
        last += 1
        table[candidate] = last
        if last >= (1 << size) and size < 12:
            size += 1
        if last == 4095:
            emit(clear, size)
            table, size, last = reset()
        current = (index,)
    emit(table[current], size)
    emit(end, size)
    if bit_count:
        out.append(bit_buffer & 0xFF)
    return bytes(out)


def lzw_decode(data, min_code_size, count):
    """The reverse of lzw_encode, used to check the written file."""
    clear = 1 << min_code_size
    end = clear + 1
    position = 0
    result = []
    size = min_code_size + 1
    table = [[i] for i in range(clear)] + [None, None]
    previous = None
    bits = int.from_bytes(data, "little")
    total_bits = len(data) * 8
    while position + size <= total_bits:
        code = (bits >> position) & ((1 << size) - 1)
        position += size
        if code == clear:
            size = min_code_size + 1
            table = [[i] for i in range(clear)] + [None, None]
            previous = None
            continue
        if code == end:
            break
        if previous is None:
            entry = table[code]
        elif code < len(table):
            entry = table[code]
            table.append(previous + entry[:1])
        else:
            entry = previous + previous[:1]
            table.append(entry)
        result.extend(entry)
        previous = entry
        if previous is not None and len(table) == (1 << size) and size < 12:
            size += 1
    if len(result) != count:
        raise ValueError("decoded %d pixels, expected %d" % (len(result), count))
    return result


def sub_blocks(data):
    out = bytearray()
    for i in range(0, len(data), 255):
        chunk = data[i:i + 255]
        out.append(len(chunk))
        out += chunk
    out.append(0)
    return bytes(out)


def encode_gif(images):
    palette = sorted({c for image in images for row in image for c in row})
    bits = max(2, (len(palette) - 1).bit_length())
    if bits > 8:
        raise ValueError("too many colours: %d" % len(palette))
    palette += [(0, 0, 0)] * ((1 << bits) - len(palette))
    index_of = {c: i for i, c in enumerate(palette)}

    out = bytearray(b"GIF89a")
    out += struct.pack("<HHBBB", WIDTH, HEIGHT, 0x80 | 0x70 | (bits - 1), 0, 0)
    for c in palette:
        out += bytes(c)
    # Netscape application extension: loop for ever.
    out += b"\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00"
    encoded = []
    for image in images:
        indexes = [index_of[c] for row in image for c in row]
        out += b"\x21\xF9\x04" + struct.pack("<BHBB", 0x04, DELAY_CS, 0, 0)
        out += b"\x2C" + struct.pack("<HHHHB", 0, 0, WIDTH, HEIGHT, 0)
        data = lzw_encode(indexes, bits)
        out.append(bits)
        out += sub_blocks(data)
        encoded.append((indexes, data, bits))
    out.append(0x3B)
    for indexes, data, bits in encoded:
        if lzw_decode(data, bits, len(indexes)) != indexes:
            raise ValueError("LZW round trip failed")
    return bytes(out)


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_busy_gif.py OUTPUT.gif")
    gif = encode_gif(frames())
    with open(sys.argv[1], "wb") as f:
        f.write(gif)
    print("%s: %d bytes" % (sys.argv[1], len(gif)))


if __name__ == "__main__":
    main()
