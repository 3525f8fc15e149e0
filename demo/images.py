"""The site's logo and subject icons, drawn at start-up and encoded as PNG
with the standard library (zlib for the image data)."""
import math
import struct
import zlib


def png(width, height, pixel):
    """A truecolour-with-alpha PNG of pixel(x, y) -> (r, g, b, a)."""
    rows = b"".join(b"\0" + b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height))

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def rgb(colour):
    return tuple(int(colour[i:i + 2], 16) for i in (1, 3, 5))


def coverage(inside, x, y, samples=4):
    """How much of pixel (x, y) the shape covers, from samples x samples points."""
    step = 1 / samples
    hits = sum(inside(x + (i + 0.5) * step, y + (j + 0.5) * step) for i in range(samples) for j in range(samples))
    return hits / (samples * samples)


def rounded_square(size, radius):
    def inside(px, py):
        cx = min(max(px, radius), size - radius)
        cy = min(max(py, radius), size - radius)
        return (px - cx) ** 2 + (py - cy) ** 2 <= radius ** 2
    return inside


def logo(size=32):
    """A magnifying glass over a question mark's dot, white on the site's blue."""
    tile = rounded_square(size, size * 0.22)
    c, r = size * 0.43, size * 0.24

    def glass(px, py):
        d = math.hypot(px - c, py - c)
        ring = r - size * 0.07 <= d <= r
        # The handle: a thick segment from the ring towards the bottom right corner.
        t = ((px - c) + (py - c)) / 2
        off = abs((px - c) - (py - c)) / math.sqrt(2)
        handle = r * 0.7 <= t <= size * 0.40 and off <= size * 0.07
        dot = math.hypot(px - c, py - c) <= size * 0.06
        return ring or handle or dot

    blue, white = (45, 95, 168), (255, 255, 255)

    def pixel(x, y):
        a = coverage(tile, x, y)
        g = coverage(glass, x, y)
        mix = tuple(round(b + (w - b) * g) for b, w in zip(blue, white))
        return (*mix, round(255 * a))

    return png(size, size, pixel)


# Each subject's glyph on a 12 x 12 grid, drawn twice as large.
GLYPHS = {
    "chinese": ["............", ".##......##.", ".####..####.", ".#####.####.", ".#####.####.", ".#####.####.",
                ".#####.####.", ".#####.####.", ".####..####.", ".##......##.", "............", "............"],
    "math": ["............", ".....##.....", ".....##.....", "...######...", "...######...", ".....##.....",
             ".....##.....", "............", "...######...", "...######...", "............", "............"],
    "physics": ["............", ".......##...", "......##....", ".....##.....", "....######..", "....######..",
                ".......##...", "......##....", ".....##.....", "....##......", "............", "............"],
    "chemistry": ["............", "....####....", ".....##.....", ".....##.....", ".....##.....", "....####....",
                  "...######...", "..########..", ".##########.", ".##########.", "............", "............"],
    "biology": ["............", "........###.", "......#####.", ".....######.", "....#######.", "...#######..",
                "...######...", "..#####.....", "..##........", ".##.........", "............", "............"],
    "history": ["............", "..########..", "...######...", "....####....", ".....##.....", ".....##.....",
                "....####....", "...######...", "..########..", "..########..", "............", "............"],
    "geography": ["............", "....####....", "..##.##.##..", ".#...##...#.", ".##########.", ".#...##...#.",
                  ".##########.", ".#...##...#.", "..##.##.##..", "....####....", "............", "............"],
    "astronomy": ["............", ".....##.....", ".....##.....", "....####....", "############", ".##########.",
                  "...######...", "...##..##...", "..##....##..", ".##......##.", "............", "............"],
    "computing": ["............", ".##########.", ".#........#.", ".#.##.....#.", ".#..##....#.", ".#.##..##.#.",
                  ".#........#.", ".##########.", ".....##.....", "...######...", "............", "............"],
    "english": ["............", ".....##.....", "....####....", "...##..##...", "...##..##...", "..##....##..",
                "..########..", ".##......##.", ".##......##.", ".##......##.", "............", "............"],
}


def subject_icon(slug, colour, size=24):
    """The subject's glyph, white, on a rounded tile of the subject's colour."""
    tile = rounded_square(size, size * 0.25)
    glyph = GLYPHS[slug]
    scale = size / 12
    base = rgb(colour)

    def pixel(x, y):
        a = coverage(tile, x, y)
        on = glyph[int(y / scale)][int(x / scale)] == "#"
        return (*((255, 255, 255) if on else base), round(255 * a))

    return png(size, size, pixel)
