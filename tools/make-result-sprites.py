#!/usr/bin/env python3
"""make-result-sprites: draws the end screen's two pictures into Assets/Art/UI.

ResultWin.png (a gold cup, shown when the human's team wins) and ResultLose.png (a grey cloud,
shown when the computer's team wins). Small RGBA PNGs, written with the standard library only.

    tools/make-result-sprites.py [folder]
"""
import math
import pathlib
import struct
import sys
import zlib

SIZE = 64


def png(pixels, width, height):
    raw = b"".join(b"\x00" + bytes(c for px in row for c in px) for row in pixels)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def canvas():
    return [[(0, 0, 0, 0) for _ in range(SIZE)] for _ in range(SIZE)]


def cup():
    gold, dark = (240, 190, 40, 255), (170, 120, 20, 255)
    img = canvas()
    for y in range(SIZE):
        for x in range(SIZE):
            cx = x - SIZE / 2 + 0.5
            # Bowl: a half disc in the upper part.
            if 10 <= y <= 34 and cx * cx + (y - 10) ** 2 * 0.9 <= 22 ** 2 and abs(cx) <= 20 - (y - 10) * 0.25:
                img[y][x] = gold
            # Handles.
            for side in (-1, 1):
                hx = cx - side * 22
                if 12 <= y <= 26 and 16 <= hx * hx + (y - 19) ** 2 <= 49:
                    img[y][x] = dark
            # Stem and foot.
            if 34 < y <= 46 and abs(cx) <= 3:
                img[y][x] = dark
            if 46 < y <= 54 and abs(cx) <= 14:
                img[y][x] = gold
    return img


def cloud():
    grey, rain = (150, 155, 165, 255), (90, 120, 200, 255)
    img = canvas()
    blobs = [(-12, 24, 11), (2, 18, 14), (15, 25, 10), (0, 28, 12)]
    for y in range(SIZE):
        for x in range(SIZE):
            cx = x - SIZE / 2 + 0.5
            if any((cx - bx) ** 2 + (y - by) ** 2 <= r * r for bx, by, r in blobs) and y <= 36:
                img[y][x] = grey
            for i, dx in enumerate((-14, -4, 6, 16)):
                top = 42 + (i % 2) * 4
                if top <= y <= top + 8 and abs(cx - dx + (y - top) * 0.3) <= 1:
                    img[y][x] = rain
    return img


def main():
    folder = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent / "Assets" / "Art" / "UI"
    folder.mkdir(parents=True, exist_ok=True)
    for name, image in (("ResultWin.png", cup()), ("ResultLose.png", cloud())):
        (folder / name).write_bytes(png(image, SIZE, SIZE))
        print(f"wrote {folder / name}")


if __name__ == "__main__":
    main()
