#!/usr/bin/python3
"""Bitmap fonts for labels: DejaVu Sans Bold (fonts-dejavu-core) rasterised with
Pillow into AngelCode BMFont text files (.fnt) with one PNG page each, in three
sizes for every art set. Glyphs are white with the art's dark outline, so a
label can be tinted by colour and still reads on any background.

usage: make_fonts.py [published dir]
"""
import os
import sys

from PIL import Image, ImageDraw, ImageFont

TTF = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
SIZES = {"small": 14, "medium": 20, "large": 30}   # points at 1x
SETS = (("sd", 1), ("hd", 2), ("ipadhd", 4))
CHARS = [chr(c) for c in range(32, 127)]
OUTLINE = (43, 27, 18, 255)


def render_font(px, outline):
    font = ImageFont.truetype(TTF, px)
    ascent, descent = font.getmetrics()
    glyphs = []
    for ch in CHARS:
        adv = font.getlength(ch)
        if ch == " ":
            glyphs.append((ch, None, 0, 0, adv))
            continue
        x0, y0, x1, y1 = font.getbbox(ch, anchor="ls", stroke_width=outline)
        im = Image.new("RGBA", (x1 - x0, y1 - y0), (0, 0, 0, 0))
        d = ImageDraw.Draw(im)
        d.text((-x0, -y0), ch, font=font, anchor="ls", fill=(255, 255, 255, 255),
               stroke_width=outline, stroke_fill=OUTLINE)
        glyphs.append((ch, im, x0, y0, adv))
    return font, ascent, descent, glyphs


def pack(glyphs, width):
    x = y = row = 0
    spots = {}
    for ch, im, *_ in glyphs:
        if im is None:
            continue
        if x + im.width + 2 > width:
            x, y, row = 0, y + row, 0
        spots[ch] = (x + 1, y + 1)
        x += im.width + 2
        row = max(row, im.height + 2)
    return spots, y + row


def write(folder, name, pt, scale):
    px = pt * scale
    outline = max(1, round(px * 0.09))
    font, ascent, descent, glyphs = render_font(px, outline)
    width = 128
    while True:
        spots, used = pack(glyphs, width)
        height = 1
        while height < used:
            height *= 2
        if height <= width:
            break
        width *= 2
    page = Image.new("RGBA", (width, height), (0, 0, 0, 0))
    for ch, im, *_ in glyphs:
        if im is not None:
            page.paste(im, spots[ch])
    png = f"{name}.png"
    page.save(os.path.join(folder, png), optimize=True)
    base = ascent + outline
    line_h = ascent + descent + 2 * outline
    lines = [f'info face="DejaVu Sans Bold" size={px} bold=1 italic=0 charset="" unicode=1 '
             f'stretchH=100 smooth=1 aa=1 padding=0,0,0,0 spacing=2,2 outline={outline}',
             f"common lineHeight={line_h} base={base} scaleW={width} scaleH={height} pages=1 "
             f"packed=0 alphaChnl=0 redChnl=0 greenChnl=0 blueChnl=0",
             f'page id=0 file="{png}"',
             f"chars count={len(glyphs)}"]
    for ch, im, x0, y0, adv in glyphs:
        if im is None:
            x = y = w = h = xo = yo = 0
        else:
            (x, y), w, h = spots[ch], im.width, im.height
            xo, yo = x0, base + y0
        lines.append(f"char id={ord(ch)} x={x} y={y} width={w} height={h} xoffset={xo} "
                     f"yoffset={yo} xadvance={round(adv)} page=0 chnl=15")
    with open(os.path.join(folder, f"{name}.fnt"), "w") as fh:
        fh.write("\n".join(lines) + "\n")


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else "assets/published"
    for res, scale in SETS:
        folder = os.path.join(root, res, "fonts")
        os.makedirs(folder, exist_ok=True)
        for name, pt in SIZES.items():
            write(folder, name, pt, scale)
    print("fonts written")


if __name__ == "__main__":
    main()
