#!/usr/bin/env python3
"""Makes the held hand-drawn glyph files: a picture, its dictionary (written
by hand here, not by kelvane-ocr) and the dictionary's enciphered form.

The enciphered form is produced by this script's own reading of the layout
(marker DD FF F3 DE DD, then 4-byte little-endian words XORed with the key
words K0..K(m-1) and from then on the block K0, K0, K1, ..., K(m-1)), so the
engine's decipher is checked against an implementation it does not share.

Run it from this folder; it rewrites hand_glyphs.png, hand_glyphs.txt and
hand_glyphs.enc.
"""
import struct
import zlib

PASSWORD = b"k3lv4ne2024x"

# Glyphs as drawn: '#' set, '.' unset. The 11-row ones go into the short
# form, the 12-row "7" into the long form.
TEN = [
    "...#...",
    "...#...",
    "...#...",
    "...#...",
    "...#...",
    "#######",
    "...#...",
    "...#...",
    "...#...",
    "...#...",
    "...#...",
]
MOUTH = [
    ".......",
    ".......",
    "#######",
    "#.....#",
    "#.....#",
    "#.....#",
    "#.....#",
    "#.....#",
    "#######",
    ".......",
    ".......",
]
THREE = [
    ".......",
    "#######",
    ".......",
    ".......",
    ".#####.",
    ".......",
    ".......",
    ".......",
    "#######",
    ".......",
    ".......",
]
SEVEN = [
    "#####",
    "....#",
    "....#",
    "...#.",
    "...#.",
    "..#..",
    "..#..",
    "..#..",
    ".#...",
    ".#...",
    ".#...",
    ".#...",
]


def hex_digits(bits):
    bits = bits + [0] * (-len(bits) % 4)
    return "".join("%X" % int("".join(map(str, bits[i:i + 4])), 2) for i in range(0, len(bits), 4))


def count(rows):
    return sum(row.count("#") for row in rows)


def short_line(rows, text, left, right, lower=False):
    width = len(rows[0])
    bits = [1 if rows[r][c] == "#" else 0 for c in range(width) for r in range(11)]
    digits = hex_digits(bits)
    if lower:
        digits = digits.lower()
    return "%s$%s$%d.%d.%d$%d" % (digits, text, left, right, count(rows), len(rows))


def long_line(rows, text, left, right):
    width = len(rows[0])
    bits = [1 if ch == "#" else 0 for row in rows for ch in row]
    return "%s$%s$%d.%d.%d$%d.%d.%d.%d" % (hex_digits(bits), text, left, right, count(rows),
                                           width + left + right, len(rows), width, len(rows))


def dictionary_text():
    lines = [
        short_line(TEN, "十", 1, 1),
        short_line(MOUTH, "口", 1, 1, lower=True),
        short_line(THREE, "三", 1, 1) + "$a fifth field is ignored",
        long_line(SEVEN, "7", 0, 1),
        "FFE$broken$1.2$11",  # field 3 has two pieces: skipped
        "not a glyph line",  # fewer than four fields: skipped
    ]
    return ("\r\n".join(lines) + "\r\n").encode("gbk")


def key_words(password):
    key = password + b"0" * (-len(password) % 4)
    words = [struct.unpack_from("<I", key, i)[0] for i in range(0, len(key), 4)]
    sequence = list(words)
    block = [words[0]] + words
    while True:
        for word in sequence:
            yield word
        sequence = block


def encipher(text, password):
    words = -(-(4 + len(text)) // 4)
    body = struct.pack("<i", len(text)) + text
    body += b"\0" * (4 * words - len(body))
    out = bytearray(b"\xDD\xFF\xF3\xDE\xDD")
    keys = key_words(password)
    for i in range(words):
        (word,) = struct.unpack_from("<I", body, 4 * i)
        out += struct.pack("<I", word ^ next(keys))
    return bytes(out)


def picture():
    width, height = 48, 34
    pixels = [[(40, 44, 48)] * width for _ in range(height)]
    for x in range(0, width, 3):  # dim speckles below the threshold
        for y in range(x % 5, height, 4):
            pixels[y][x] = (110, 118, 112)
    ink = (250, 238, 196)

    def draw(rows, left, top):
        for r, row in enumerate(rows):
            for c, ch in enumerate(row):
                if ch == "#":
                    pixels[top + r][left + c] = ink

    # Line one: 十口三 in adjacent 9-wide windows from x 3, y 4; line two: 7.
    for i, rows in enumerate((TEN, MOUTH, THREE)):
        draw(rows, 3 + 9 * i + 1, 4)
    draw(SEVEN, 12, 19)
    raw = b"".join(b"\0" + bytes(v for px in row for v in px) for row in pixels)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) +
            chunk(b"IEND", b""))


if __name__ == "__main__":
    text = dictionary_text()
    with open("hand_glyphs.txt", "wb") as f:
        f.write(text)
    with open("hand_glyphs.enc", "wb") as f:
        f.write(encipher(text, PASSWORD))
    with open("hand_glyphs.png", "wb") as f:
        f.write(picture())
