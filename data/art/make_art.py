#!/usr/bin/env python3
"""Writes the game's SVG art into this folder: python3 data/art/make_art.py

Flat shapes with one dark outline colour and a bright palette, sized so they read at
phone size. The SVGs are committed; run this again after changing it. Only features
SDL2_image's SVG reader draws are used (paths, basic shapes, linear and radial
gradients; no text, no filters).
"""
import colorsys
import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))
INK = "#2b2840"        # outlines
SHADE = "#000000"      # drop shadows (with opacity)
GOLD = "#ffc93c"
GOLD_DARK = "#d9961a"
WHITE = "#ffffff"


def write(name, size, body, width=None, height=None):
    w = width or size
    h = height or size
    path = os.path.join(HERE, name + ".svg")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {w} {h}">\n')
        f.write(body)
        f.write("</svg>\n")


def hsl(h, s, l):
    r, g, b = colorsys.hls_to_rgb((h % 360) / 360.0, l, s)
    return "#%02x%02x%02x" % (round(r * 255), round(g * 255), round(b * 255))


def star_points(cx, cy, outer, inner, n=5, rot=-90):
    pts = []
    for i in range(n * 2):
        r = outer if i % 2 == 0 else inner
        a = math.radians(rot + i * 180.0 / n)
        pts.append(f"{cx + r * math.cos(a):.1f},{cy + r * math.sin(a):.1f}")
    return " ".join(pts)


def gradient(gid, top, bottom):
    return (f'<defs><linearGradient id="{gid}" x1="0" y1="0" x2="0" y2="1">'
            f'<stop offset="0" stop-color="{top}"/><stop offset="1" stop-color="{bottom}"/>'
            f'</linearGradient></defs>\n')


# Cars.
# Side view facing right. Six body families cycle with the level; every few levels add
# a feature, so a higher car always looks richer than a lower one.
FAMILIES = ["compact", "sedan", "pickup", "van", "sports", "racer"]


def body_path(family, y0):
    # (outline path of the lower body, cabin polygon) in a 128 x 128 box, wheels at y0.
    if family == "compact":
        body = f"M14,{y0} L14,{y0-20} Q16,{y0-30} 30,{y0-31} L100,{y0-31} Q114,{y0-29} 116,{y0-16} L116,{y0} Z"
        cabin = f"M32,{y0-31} L42,{y0-52} Q46,{y0-56} 54,{y0-56} L82,{y0-56} Q90,{y0-56} 94,{y0-50} L104,{y0-31} Z"
    elif family == "sedan":
        body = f"M8,{y0} L8,{y0-18} Q10,{y0-27} 24,{y0-28} L104,{y0-30} Q120,{y0-27} 121,{y0-14} L121,{y0} Z"
        cabin = f"M30,{y0-28} L44,{y0-48} Q48,{y0-51} 56,{y0-51} L84,{y0-51} Q92,{y0-51} 96,{y0-45} L106,{y0-29} Z"
    elif family == "pickup":
        body = f"M8,{y0} L8,{y0-26} L66,{y0-28} L68,{y0-32} L110,{y0-32} Q121,{y0-28} 121,{y0-16} L121,{y0} Z"
        cabin = f"M68,{y0-32} L72,{y0-54} Q74,{y0-57} 80,{y0-57} L96,{y0-57} Q102,{y0-57} 105,{y0-50} L110,{y0-32} Z"
    elif family == "van":
        body = f"M10,{y0} L10,{y0-50} Q11,{y0-60} 24,{y0-60} L88,{y0-60} Q100,{y0-60} 108,{y0-44} L118,{y0-30} Q121,{y0-24} 121,{y0-14} L121,{y0} Z"
        cabin = f"M90,{y0-55} L104,{y0-34} L90,{y0-34} Z"
    elif family == "sports":
        body = f"M6,{y0} L6,{y0-16} Q8,{y0-24} 22,{y0-25} L96,{y0-26} Q118,{y0-22} 123,{y0-10} L123,{y0} Z"
        cabin = f"M36,{y0-25} L52,{y0-42} Q56,{y0-44} 64,{y0-44} L80,{y0-44} Q88,{y0-42} 98,{y0-26} Z"
    else:  # racer
        body = f"M4,{y0} L4,{y0-12} L18,{y0-20} L60,{y0-22} L96,{y0-20} Q120,{y0-16} 124,{y0-6} L124,{y0} Z"
        cabin = f"M50,{y0-22} Q58,{y0-38} 72,{y0-38} Q82,{y0-38} 86,{y0-22} Z"
    return body, cabin


def wheel(cx, cy, r, level, rim):
    s = f'<circle cx="{cx}" cy="{cy}" r="{r}" fill="{INK}"/>\n'
    s += f'<circle cx="{cx}" cy="{cy}" r="{r*0.55:.1f}" fill="{rim}" stroke="{INK}" stroke-width="1.5"/>\n'
    if level >= 18:  # spoked rims
        for k in range(5):
            a = math.radians(k * 72 - 90)
            s += (f'<line x1="{cx}" y1="{cy}" x2="{cx + r*0.5*math.cos(a):.1f}" y2="{cy + r*0.5*math.sin(a):.1f}" '
                  f'stroke="{INK}" stroke-width="1.6"/>\n')
    s += f'<circle cx="{cx}" cy="{cy}" r="{r*0.15:.1f}" fill="{INK}"/>\n'
    return s


def car(level):
    family = FAMILIES[(level - 1) % len(FAMILIES)]
    hue = (level * 137.508) % 360
    sat = 0.62 + 0.2 * ((level * 7) % 3) / 2
    base = hsl(hue, sat, 0.56)
    light = hsl(hue, sat, 0.70)
    dark = hsl(hue, sat, 0.38)
    y0 = 98  # bottom line of the body
    body, cabin = body_path(family, y0)
    rim = GOLD if level >= 26 else ("#d7dde8" if level >= 10 else "#9aa3b5")
    s = gradient("paint", light, dark)
    # A soft ground shadow keeps every car sitting on the cell.
    s += f'<ellipse cx="64" cy="{y0+12}" rx="56" ry="7" fill="{SHADE}" fill-opacity="0.22"/>\n'
    s += f'<path d="{cabin}" fill="{dark}" stroke="{INK}" stroke-width="3" stroke-linejoin="round"/>\n'
    s += f'<path d="{body}" fill="url(#paint)" stroke="{INK}" stroke-width="3" stroke-linejoin="round"/>\n'
    # windows: a lighter inset of the cabin
    if family == "van":
        s += f'<rect x="18" y="{y0-52}" width="20" height="14" rx="3" fill="#bfe8ff" stroke="{INK}" stroke-width="2"/>\n'
        s += f'<rect x="44" y="{y0-52}" width="20" height="14" rx="3" fill="#bfe8ff" stroke="{INK}" stroke-width="2"/>\n'
        s += f'<path d="M92,{y0-50} L102,{y0-35} L92,{y0-35} Z" fill="#bfe8ff" stroke="{INK}" stroke-width="2"/>\n'
    else:
        s += f'<path d="{cabin}" fill="#bfe8ff" stroke="{INK}" stroke-width="2" transform="translate(6.4,{y0*0.12:.1f}) scale(0.9,0.88)"/>\n'
    # highlight along the body
    s += f'<path d="M20,{y0-22} L100,{y0-23}" stroke="{WHITE}" stroke-opacity="0.55" stroke-width="3" stroke-linecap="round"/>\n'
    if level >= 6:  # door line and headlight
        s += f'<line x1="64" y1="{y0-26}" x2="64" y2="{y0-4}" stroke="{INK}" stroke-width="1.5" stroke-opacity="0.6"/>\n'
        s += f'<ellipse cx="114" cy="{y0-16}" rx="4" ry="3.5" fill="#fff6b0" stroke="{INK}" stroke-width="1.5"/>\n'
        s += f'<rect x="8" y="{y0-18}" width="5" height="6" rx="1.5" fill="#ff5a5a" stroke="{INK}" stroke-width="1.2"/>\n'
    if level >= 10:  # rear spoiler
        s += f'<path d="M6,{y0-34} L24,{y0-34} L22,{y0-28} L14,{y0-28} Z" fill="{dark}" stroke="{INK}" stroke-width="2" stroke-linejoin="round"/>\n'
    if level >= 14:  # racing stripes
        stripe = WHITE if level < 22 else GOLD
        s += f'<path d="M16,{y0-12} L118,{y0-12}" stroke="{stripe}" stroke-width="4"/>\n'
        s += f'<path d="M16,{y0-6} L118,{y0-6}" stroke="{stripe}" stroke-width="2"/>\n'
    if level >= 22:  # flame decal at the nose
        s += (f'<path d="M92,{y0-8} Q100,{y0-20} 112,{y0-18} Q104,{y0-14} 116,{y0-10} Q104,{y0-8} 110,{y0-2} Q98,{y0-4} 92,{y0-8} Z" '
              f'fill="#ff7a1a" stroke="{INK}" stroke-width="1.2"/>\n')
    if level >= 18:  # chrome bumpers
        s += f'<rect x="112" y="{y0-6}" width="12" height="6" rx="2" fill="#e6ecf5" stroke="{INK}" stroke-width="1.5"/>\n'
        s += f'<rect x="4" y="{y0-6}" width="12" height="6" rx="2" fill="#e6ecf5" stroke="{INK}" stroke-width="1.5"/>\n'
    r = 13 if family in ("pickup", "van") else 12
    s += wheel(32, y0, r, level, rim)
    s += wheel(98, y0, r, level, rim)
    if level >= 26:  # sparkles
        for (x, y, k) in ((16, 22, 7), (112, 30, 6), (60, 12, 5)):
            s += f'<polygon points="{star_points(x, y, k, k*0.4, 4, -90)}" fill="{WHITE}" stroke="{GOLD_DARK}" stroke-width="1"/>\n'
    if level == 30:  # the crown of the last car
        s += (f'<path d="M48,30 L52,14 L60,24 L64,10 L68,24 L76,14 L80,30 Z" fill="{GOLD}" stroke="{INK}" '
              f'stroke-width="2.5" stroke-linejoin="round"/>\n')
    # level pips along the sill: how far up its family the car is
    pips = (level - 1) // len(FAMILIES) + 1
    for k in range(pips):
        s += f'<circle cx="{50 + k*7}" cy="{y0-17}" r="2.4" fill="{WHITE}" stroke="{INK}" stroke-width="1"/>\n'
    write(f"cars/car_{level:02d}", 128, s)


# Gift boxes.
def box(index, color, ribbon):
    dark = color[1]
    s = gradient("lid", color[0], dark)
    s += f'<ellipse cx="64" cy="116" rx="44" ry="6" fill="{SHADE}" fill-opacity="0.22"/>\n'
    s += f'<rect x="22" y="52" width="84" height="62" rx="6" fill="url(#lid)" stroke="{INK}" stroke-width="3"/>\n'
    s += f'<rect x="16" y="40" width="96" height="20" rx="5" fill="{color[0]}" stroke="{INK}" stroke-width="3"/>\n'
    s += f'<rect x="56" y="40" width="16" height="74" fill="{ribbon}" stroke="{INK}" stroke-width="2.5"/>\n'
    s += (f'<path d="M64,40 Q44,14 34,26 Q28,38 64,40 Z" fill="{ribbon}" stroke="{INK}" stroke-width="2.5" stroke-linejoin="round"/>\n'
          f'<path d="M64,40 Q84,14 94,26 Q100,38 64,40 Z" fill="{ribbon}" stroke="{INK}" stroke-width="2.5" stroke-linejoin="round"/>\n')
    s += f'<circle cx="64" cy="40" r="6" fill="{ribbon}" stroke="{INK}" stroke-width="2.5"/>\n'
    for k in range(index):  # one star per box grade
        s += f'<polygon points="{star_points(34 + k*10, 86, 5, 2.2)}" fill="{WHITE}" fill-opacity="0.9"/>\n'
    write(f"boxes/box_{index}", 128, s)


# Board.
def board():
    s = gradient("asphalt", "#5c6377", "#4a5063")
    s += f'<rect x="4" y="4" width="120" height="120" rx="16" fill="url(#asphalt)" stroke="{INK}" stroke-width="3"/>\n'
    s += '<rect x="12" y="12" width="104" height="104" rx="10" fill="none" stroke="#ffffff" stroke-opacity="0.55" stroke-width="3" stroke-dasharray="10 8"/>\n'
    write("board/cell", 128, s)

    s = '<rect x="4" y="4" width="120" height="120" rx="16" fill="#ffffff" fill-opacity="0.18" stroke="#ffffff" stroke-opacity="0.5" stroke-width="3"/>\n'
    s += ('<path d="M20,92 L20,76 Q22,68 34,67 L44,52 Q48,48 56,48 L80,48 Q88,48 92,54 L100,67 Q110,69 110,80 L110,92 Z" '
          'fill="#ffffff" fill-opacity="0.35"/>\n')
    s += '<circle cx="40" cy="92" r="9" fill="#ffffff" fill-opacity="0.35"/><circle cx="92" cy="92" r="9" fill="#ffffff" fill-opacity="0.35"/>\n'
    write("board/cell_ghost", 128, s)

    s = '<rect x="5" y="5" width="118" height="118" rx="18" fill="none" stroke="#7dff6b" stroke-width="7"/>\n'
    s += '<rect x="5" y="5" width="118" height="118" rx="18" fill="none" stroke="#ffffff" stroke-width="2.5"/>\n'
    write("board/outline", 128, s)

    s = f'<circle cx="64" cy="64" r="54" fill="#4fb3ff" stroke="{INK}" stroke-width="5"/>\n'
    s += (f'<path d="M64,30 A34,34 0 1 1 31,72" fill="none" stroke="{WHITE}" stroke-width="10" stroke-linecap="round"/>\n'
          f'<polygon points="16,70 46,70 31,92" fill="{WHITE}" transform="rotate(-20 31 76)"/>\n')
    write("board/back_icon", 128, s)

    s = f'<polygon points="{star_points(64, 64, 60, 48, 12, -90)}" fill="{GOLD}" stroke="{INK}" stroke-width="4" stroke-linejoin="round"/>\n'
    s += f'<circle cx="64" cy="64" r="38" fill="#ff8a3d" stroke="{INK}" stroke-width="3"/>\n'
    write("board/level_badge", 128, s)

    s = f'<ellipse cx="64" cy="118" rx="38" ry="6" fill="{SHADE}" fill-opacity="0.22"/>\n'
    s += f'<path d="M30,40 L38,114 Q39,118 44,118 L84,118 Q89,118 90,114 L98,40 Z" fill="#8f9bb3" stroke="{INK}" stroke-width="4" stroke-linejoin="round"/>\n'
    for x in (50, 64, 78):
        s += f'<line x1="{x}" y1="52" x2="{x}" y2="106" stroke="{INK}" stroke-width="4" stroke-linecap="round" stroke-opacity="0.7"/>\n'
    s += f'<rect x="22" y="26" width="84" height="14" rx="5" fill="#b4bfd4" stroke="{INK}" stroke-width="4"/>\n'
    s += f'<rect x="52" y="14" width="24" height="12" rx="4" fill="#b4bfd4" stroke="{INK}" stroke-width="4"/>\n'
    write("board/trash", 128, s)


# Level numbers on the badge, drawn as rounded seven-segment digits (the SVG reader
# draws no text).
SEGMENTS = {  # a top, b top right, c bottom right, d bottom, e bottom left, f top left, g middle
    "0": "abcdef", "1": "bc", "2": "abged", "3": "abgcd", "4": "fgbc", "5": "afgcd", "6": "afgedc",
    "7": "abc", "8": "abcdefg", "9": "abcdfg",
}


def digit_path(ch, x, y, w, h):
    pts = {"a": ((0, 0), (1, 0)), "b": ((1, 0), (1, 0.5)), "c": ((1, 0.5), (1, 1)), "d": ((0, 1), (1, 1)),
           "e": ((0, 0.5), (0, 1)), "f": ((0, 0), (0, 0.5)), "g": ((0, 0.5), (1, 0.5))}
    d = ""
    for seg in SEGMENTS[ch]:
        (x0, y0), (x1, y1) = pts[seg]
        d += f"M{x + x0*w:.1f},{y + y0*h:.1f} L{x + x1*w:.1f},{y + y1*h:.1f} "
    return d.strip()


def level_badges():
    # The digits fill most of the rosette (white strokes two thirds of its height), so
    # the number reads on a badge 0.4 of a cell high.
    for level in range(1, 31):
        text = str(level)
        w, h, gap = (36, 72, 0) if len(text) == 1 else (26, 72, 16)
        total = len(text) * w + (len(text) - 1) * gap
        x = 64 - total / 2
        d = ""
        for ch in text:
            d += digit_path(ch, x, 64 - h / 2, w, h) + " "
            x += w + gap
        s = f'<polygon points="{star_points(64, 64, 60, 48, 12, -90)}" fill="{GOLD}" stroke="{INK}" stroke-width="4" stroke-linejoin="round"/>\n'
        s += f'<circle cx="64" cy="64" r="46" fill="#ff8a3d" stroke="{INK}" stroke-width="3"/>\n'
        s += f'<path d="{d.strip()}" fill="none" stroke="{INK}" stroke-width="15" stroke-linecap="round" stroke-linejoin="round"/>\n'
        s += f'<path d="{d.strip()}" fill="none" stroke="{WHITE}" stroke-width="8" stroke-linecap="round" stroke-linejoin="round"/>\n'
        write(f"board/level_{level:02d}", 128, s)

# Track.
def track():
    s = ('<defs><radialGradient id="sea" cx="0.4" cy="0.35" r="0.7"><stop offset="0" stop-color="#6fd3ff"/>'
         '<stop offset="1" stop-color="#2a7fd6"/></radialGradient></defs>\n')
    s += f'<circle cx="256" cy="256" r="200" fill="url(#sea)" stroke="{INK}" stroke-width="8"/>\n'
    land = "#5ccf6a"
    s += f'<path d="M150,130 Q200,90 250,120 Q290,140 270,190 Q250,230 200,220 Q150,215 140,180 Q130,150 150,130 Z" fill="{land}" stroke="{INK}" stroke-width="5"/>\n'
    s += f'<path d="M300,260 Q360,240 390,290 Q400,340 350,370 Q300,390 290,340 Q280,290 300,260 Z" fill="{land}" stroke="{INK}" stroke-width="5"/>\n'
    s += f'<path d="M120,290 Q160,280 180,320 Q190,360 150,370 Q110,360 110,320 Z" fill="{land}" stroke="{INK}" stroke-width="5"/>\n'
    s += '<ellipse cx="200" cy="160" rx="60" ry="26" fill="#ffffff" fill-opacity="0.25" transform="rotate(-25 200 160)"/>\n'
    write("track/globe", 512, s)

    # A ring road: centre line at 80 % of the picture's half width.
    s = f'<circle cx="256" cy="256" r="205" fill="none" stroke="{INK}" stroke-width="62"/>\n'
    s += '<circle cx="256" cy="256" r="205" fill="none" stroke="#585f73" stroke-width="52"/>\n'
    s += '<circle cx="256" cy="256" r="205" fill="none" stroke="#ffffff" stroke-width="5" stroke-dasharray="22 18"/>\n'
    s += '<circle cx="256" cy="256" r="229" fill="none" stroke="#ffd54a" stroke-width="3"/>\n'
    s += '<circle cx="256" cy="256" r="181" fill="none" stroke="#ffd54a" stroke-width="3"/>\n'
    write("track/road", 512, s)

    s = f'<circle cx="64" cy="64" r="34" fill="#ff9f5a" stroke="{INK}" stroke-width="4"/>\n'
    s += f'<path d="M34,58 Q64,66 94,56" fill="none" stroke="#e0703a" stroke-width="5"/>\n'
    s += f'<path d="M36,74 Q64,80 92,72" fill="none" stroke="#e0703a" stroke-width="4"/>\n'
    s += f'<ellipse cx="64" cy="66" rx="60" ry="14" fill="none" stroke="{INK}" stroke-width="9" transform="rotate(-18 64 66)"/>\n'
    s += f'<ellipse cx="64" cy="66" rx="60" ry="14" fill="none" stroke="#ffe08a" stroke-width="5" transform="rotate(-18 64 66)"/>\n'
    write("track/planet", 128, s)

    s = f'<circle cx="64" cy="64" r="50" fill="#e3e6ef" stroke="{INK}" stroke-width="4"/>\n'
    for (x, y, r) in ((46, 48, 10), (78, 70, 14), (52, 86, 7), (84, 40, 6)):
        s += f'<circle cx="{x}" cy="{y}" r="{r}" fill="#c3c8d6" stroke="{INK}" stroke-width="2" stroke-opacity="0.5"/>\n'
    write("track/moon", 128, s)

    cells = ""
    for row in range(8):
        for col in range(2):
            color = INK if (row + col) % 2 == 0 else WHITE
            cells += f'<rect x="{4 + col*12}" y="{4 + row*15}" width="12" height="15" fill="{color}"/>\n'
    s = cells + f'<rect x="4" y="4" width="24" height="120" fill="none" stroke="{INK}" stroke-width="3"/>\n'
    write("track/finish_line", 128, s, width=32, height=128)


# Effects and currencies.
def fx():
    s = f'<circle cx="64" cy="64" r="54" fill="{GOLD_DARK}" stroke="{INK}" stroke-width="5"/>\n'
    s += f'<circle cx="64" cy="60" r="48" fill="{GOLD}"/>\n'
    s += f'<circle cx="64" cy="60" r="36" fill="none" stroke="{GOLD_DARK}" stroke-width="4"/>\n'
    s += f'<polygon points="{star_points(64, 60, 22, 9)}" fill="{GOLD_DARK}"/>\n'
    s += '<ellipse cx="44" cy="36" rx="12" ry="6" fill="#ffffff" fill-opacity="0.6" transform="rotate(-30 44 36)"/>\n'
    write("fx/coin", 128, s)

    s = f'<polygon points="64,116 10,48 34,16 94,16 118,48" fill="#4fc3ff" stroke="{INK}" stroke-width="5" stroke-linejoin="round"/>\n'
    s += '<polygon points="10,48 118,48 94,16 34,16" fill="#9be3ff"/>\n'
    s += '<polygon points="40,48 64,116 88,48" fill="#2a9ae0"/>\n'
    s += '<polyline points="34,16 40,48 64,16 88,48 94,16" fill="none" stroke="#ffffff" stroke-opacity="0.7" stroke-width="3"/>\n'
    s += f'<polygon points="64,116 10,48 34,16 94,16 118,48" fill="none" stroke="{INK}" stroke-width="5" stroke-linejoin="round"/>\n'
    write("fx/diamond", 128, s)

    s = f'<rect x="32" y="16" width="64" height="100" rx="12" fill="#e8303a" stroke="{INK}" stroke-width="5"/>\n'
    s += f'<rect x="36" y="10" width="56" height="12" rx="4" fill="#d5d9e3" stroke="{INK}" stroke-width="4"/>\n'
    s += '<path d="M34,58 Q64,40 94,62 L94,78 Q64,56 34,74 Z" fill="#ffffff"/>\n'
    s += '<rect x="42" y="28" width="8" height="76" rx="4" fill="#ffffff" fill-opacity="0.35"/>\n'
    write("fx/coca", 128, s)

    s = f'<polygon points="64,8 112,36 112,92 64,120 16,92 16,36" fill="#b45cff" stroke="{INK}" stroke-width="5" stroke-linejoin="round"/>\n'
    s += '<polygon points="64,30 92,46 92,82 64,98 36,82 36,46" fill="#d9a6ff"/>\n'
    s += '<polygon points="64,30 92,46 64,60 36,46" fill="#f0d9ff"/>\n'
    write("fx/gem", 128, s)

    s = f'<polygon points="{star_points(64, 68, 58, 24)}" fill="{GOLD}" stroke="{INK}" stroke-width="5" stroke-linejoin="round"/>\n'
    s += f'<polygon points="{star_points(64, 68, 30, 12)}" fill="#fff1a8"/>\n'
    write("fx/star", 128, s)

    rays = ""
    for k in range(12):
        a0 = math.radians(k * 30 - 6)
        a1 = math.radians(k * 30 + 6)
        rays += (f'<polygon points="64,64 {64 + 62*math.cos(a0):.1f},{64 + 62*math.sin(a0):.1f} '
                 f'{64 + 62*math.cos(a1):.1f},{64 + 62*math.sin(a1):.1f}" fill="#fff3a0" fill-opacity="0.85"/>\n')
    s = rays + '<circle cx="64" cy="64" r="22" fill="#ffffff"/>\n'
    write("fx/burst", 128, s)


# The bonus ship that drifts over the track; the offer's picture sits in its dome and
# the currency badge on its right flank, both drawn by the game on top.
def bonus_ship():
    s = '<ellipse cx="96" cy="128" rx="46" ry="8" fill="#000000" fill-opacity="0.18"/>\n'
    s += f'<ellipse cx="96" cy="50" rx="42" ry="40" fill="#bfefff" fill-opacity="0.85" stroke="{INK}" stroke-width="5"/>\n'
    s += '<ellipse cx="80" cy="32" rx="12" ry="7" fill="#ffffff" fill-opacity="0.7" transform="rotate(-30 80 32)"/>\n'
    s += f'<ellipse cx="96" cy="102" rx="52" ry="12" fill="#5b4bc4" stroke="{INK}" stroke-width="5"/>\n'
    s += f'<ellipse cx="96" cy="86" rx="90" ry="24" fill="#8e7dff" stroke="{INK}" stroke-width="5"/>\n'
    s += '<ellipse cx="96" cy="80" rx="74" ry="10" fill="#b7acff"/>\n'
    for k in range(7):
        x = 30 + k * 22
        s += f'<circle cx="{x}" cy="{92 - abs(k - 3) * 2}" r="6" fill="{GOLD}" stroke="{INK}" stroke-width="3"/>\n'
    write("fx/ufo", 0, s, width=192, height=144)


# Interface.
def ui():
    s = ('<path d="M52,118 L52,60 Q52,50 60,50 Q68,50 68,60 L68,20 Q68,10 76,10 Q84,10 84,20 L84,62 '
         'Q92,56 98,62 Q106,58 110,66 Q118,64 118,76 L114,104 Q110,118 96,118 Z" '
         f'fill="#ffe0c2" stroke="{INK}" stroke-width="5" stroke-linejoin="round"/>\n')
    s += ('<path d="M52,76 Q36,66 30,74 Q26,82 36,90 L52,104" '
          f'fill="#ffe0c2" stroke="{INK}" stroke-width="5" stroke-linejoin="round"/>\n')
    s += f'<path d="M84,62 L84,80 M98,62 L98,80" stroke="{INK}" stroke-width="3" stroke-linecap="round"/>\n'
    write("ui/hand", 128, s)

    s = gradient("panel", "#fff8ea", "#ffe6c4")
    s += f'<rect x="6" y="6" width="500" height="500" rx="40" fill="url(#panel)" stroke="{INK}" stroke-width="10"/>\n'
    s += '<rect x="26" y="26" width="460" height="460" rx="26" fill="none" stroke="#ffb85c" stroke-width="6"/>\n'
    write("ui/panel", 512, s)

    # Deep enough that white labels read at 4.5:1 or better on any part of the face.
    s = gradient("button", "#2b8222", "#1f6b17")
    s += f'<rect x="4" y="10" width="248" height="82" rx="30" fill="#164d10" stroke="{INK}" stroke-width="5"/>\n'
    s += f'<rect x="4" y="4" width="248" height="78" rx="30" fill="url(#button)" stroke="{INK}" stroke-width="5"/>\n'
    s += '<rect x="34" y="8" width="188" height="4" rx="2" fill="#ffffff" fill-opacity="0.3"/>\n'
    write("ui/button", 256, s, width=256, height=96)

    def icon(name, inner, bg="#ffb13c"):
        s = f'<circle cx="64" cy="64" r="58" fill="{bg}" stroke="{INK}" stroke-width="5"/>\n'
        s += '<ellipse cx="46" cy="32" rx="20" ry="9" fill="#ffffff" fill-opacity="0.35" transform="rotate(-25 46 32)"/>\n'
        write("ui/" + name, 128, s + inner)

    icon("icon_shop", f'<path d="M22,38 L34,38 L46,82 L94,82 L104,50 L40,50" fill="none" stroke="{INK}" stroke-width="7" '
                      f'stroke-linejoin="round" stroke-linecap="round"/>\n<path d="M42,52 L100,52 L92,78 L48,78 Z" fill="{WHITE}"/>\n'
                      f'<circle cx="52" cy="96" r="8" fill="{INK}"/><circle cx="88" cy="96" r="8" fill="{INK}"/>\n', "#4fb3ff")
    wedges = ""
    colors = ["#ff5a5a", "#ffd54a", "#5ccf6a", "#4fb3ff", "#b45cff", "#ff8a3d"]
    for k in range(6):
        a0 = math.radians(k * 60 - 90)
        a1 = math.radians(k * 60 - 30)
        wedges += (f'<path d="M64,66 L{64 + 40*math.cos(a0):.1f},{66 + 40*math.sin(a0):.1f} '
                   f'A40,40 0 0 1 {64 + 40*math.cos(a1):.1f},{66 + 40*math.sin(a1):.1f} Z" fill="{colors[k]}"/>\n')
    icon("icon_wheel", wedges + f'<circle cx="64" cy="66" r="40" fill="none" stroke="{INK}" stroke-width="5"/>\n'
                       f'<circle cx="64" cy="66" r="8" fill="{WHITE}" stroke="{INK}" stroke-width="3"/>\n'
                       f'<polygon points="56,16 72,16 64,32" fill="{WHITE}" stroke="{INK}" stroke-width="3" stroke-linejoin="round"/>\n',
         "#ffe9b3")
    icon("icon_mission", f'<rect x="34" y="26" width="60" height="78" rx="8" fill="{WHITE}" stroke="{INK}" stroke-width="5"/>\n'
                         f'<rect x="48" y="18" width="32" height="16" rx="5" fill="#b4bfd4" stroke="{INK}" stroke-width="4"/>\n'
                         f'<path d="M46,66 L58,78 L82,50" fill="none" stroke="#3faa2c" stroke-width="9" stroke-linecap="round" stroke-linejoin="round"/>\n',
         "#ff8a3d")
    teeth = ""
    for k in range(8):
        teeth += f'<rect x="56" y="20" width="16" height="20" rx="3" fill="{WHITE}" stroke="{INK}" stroke-width="4" transform="rotate({k*45} 64 64)"/>\n'
    icon("icon_settings", teeth + f'<circle cx="64" cy="64" r="30" fill="{WHITE}" stroke="{INK}" stroke-width="5"/>\n'
                          f'<circle cx="64" cy="64" r="12" fill="#8f9bb3" stroke="{INK}" stroke-width="4"/>\n', "#8f9bb3")
    icon("icon_upgrade", f'<polygon points="64,20 100,60 78,60 78,104 50,104 50,60 28,60" fill="{WHITE}" stroke="{INK}" '
                         f'stroke-width="5" stroke-linejoin="round"/>\n', "#5ccf6a")
    icon("icon_speed", f'<polygon points="72,14 34,72 60,72 52,114 94,52 68,52" fill="{GOLD}" stroke="{INK}" '
                       f'stroke-width="5" stroke-linejoin="round"/>\n', "#4f5fd6")

    icon("icon_ads", f'<rect x="24" y="34" width="80" height="58" rx="10" fill="{WHITE}" stroke="{INK}" stroke-width="5"/>\n'
                     f'<polygon points="56,48 80,63 56,78" fill="#ff5a5a" stroke="{INK}" stroke-width="3" stroke-linejoin="round"/>\n'
                     f'<path d="M52,92 L46,104 M76,92 L82,104" stroke="{INK}" stroke-width="5" stroke-linecap="round"/>\n', "#b45cff")
    icon("icon_lock", f'<path d="M44,58 L44,44 Q44,24 64,24 Q84,24 84,44 L84,58" fill="none" stroke="{INK}" stroke-width="9"/>\n'
                      f'<path d="M44,58 L44,44 Q44,24 64,24 Q84,24 84,44 L84,58" fill="none" stroke="#d5d9e3" stroke-width="4"/>\n'
                      f'<rect x="34" y="56" width="60" height="46" rx="8" fill="{GOLD}" stroke="{INK}" stroke-width="5"/>\n'
                      f'<circle cx="64" cy="76" r="6" fill="{INK}"/><rect x="61" y="78" width="6" height="14" rx="2" fill="{INK}"/>\n',
         "#8f9bb3")
    icon("icon_close", f'<path d="M42,42 L86,86 M86,42 L42,86" stroke="{INK}" stroke-width="18" stroke-linecap="round"/>\n'
                       f'<path d="M42,42 L86,86 M86,42 L42,86" stroke="{WHITE}" stroke-width="9" stroke-linecap="round"/>\n', "#ff5a5a")
    icon("icon_sound", f'<polygon points="30,54 46,54 66,36 66,92 46,74 30,74" fill="{WHITE}" stroke="{INK}" stroke-width="5" stroke-linejoin="round"/>\n'
                       f'<path d="M78,50 Q88,64 78,78 M88,40 Q104,64 88,88" fill="none" stroke="{INK}" stroke-width="6" stroke-linecap="round"/>\n',
         "#4fb3ff")
    icon("icon_music", f'<path d="M52,88 L52,36 L92,28 L92,80" fill="none" stroke="{INK}" stroke-width="7" stroke-linejoin="round"/>\n'
                       f'<ellipse cx="44" cy="90" rx="12" ry="9" fill="{WHITE}" stroke="{INK}" stroke-width="5"/>\n'
                       f'<ellipse cx="84" cy="82" rx="12" ry="9" fill="{WHITE}" stroke="{INK}" stroke-width="5"/>\n', "#ff8a3d")

    # Browse arrows of the shop: a white arrow, head first, on a blue disc; the two mirror
    # each other.
    right = [(30, 54), (64, 54), (64, 34), (98, 64), (64, 94), (64, 74), (30, 74)]
    for name, points in (("arrow_next", right), ("arrow_previous", [(128 - x, y) for x, y in right])):
        pts = " ".join(f"{x},{y}" for x, y in points)
        icon(name, f'<polygon points="{pts}" fill="{WHITE}" stroke="{INK}" stroke-width="5" stroke-linejoin="round"/>\n',
             "#4fb3ff")
    # The whole shop: a storefront under a striped awning.
    icon("icon_shop_all", f'<rect x="32" y="58" width="64" height="42" fill="{WHITE}" stroke="{INK}" stroke-width="5"/>\n'
                          f'<rect x="56" y="72" width="16" height="28" fill="#4fb3ff" stroke="{INK}" stroke-width="4"/>\n'
                          f'<polygon points="24,60 104,60 94,30 34,30" fill="#ff5a5a" stroke="{INK}" stroke-width="5" '
                          f'stroke-linejoin="round"/>\n'
                          f'<polygon points="50,31 60,31 58,59 46,59" fill="{WHITE}"/>\n'
                          f'<polygon points="68,31 78,31 82,59 70,59" fill="{WHITE}"/>\n', "#2ec4b6")

    # Reward pictures: a stack of five coins, and the speed bolt over a clock face.
    s = ""
    for k in range(5):
        y = 100 - k * 14
        s += f'<ellipse cx="64" cy="{y + 6}" rx="40" ry="12" fill="{GOLD_DARK}" stroke="{INK}" stroke-width="4"/>\n'
        s += f'<ellipse cx="64" cy="{y}" rx="40" ry="12" fill="{GOLD}" stroke="{INK}" stroke-width="4"/>\n'
    s += f'<polygon points="{star_points(100, 28, 20, 8)}" fill="{WHITE}" stroke="{GOLD_DARK}" stroke-width="2"/>\n'
    write("ui/reward_x5_coins", 128, s)
    s = f'<circle cx="64" cy="66" r="52" fill="{WHITE}" stroke="{INK}" stroke-width="5"/>\n'
    for k in range(12):
        a = math.radians(k * 30)
        s += (f'<line x1="{64 + 42*math.cos(a):.1f}" y1="{66 + 42*math.sin(a):.1f}" x2="{64 + 48*math.cos(a):.1f}" '
              f'y2="{66 + 48*math.sin(a):.1f}" stroke="{INK}" stroke-width="3"/>\n')
    s += (f'<polygon points="72,18 38,74 60,74 52,114 92,54 68,54" fill="{GOLD}" stroke="{INK}" stroke-width="5" '
          f'stroke-linejoin="round"/>\n')
    write("ui/reward_speed_up", 128, s)


# Settings: the switch parts, the rows' icons, the page and account buttons, the mark of
# the current language and the six flags of the language panel.
def settings_art():
    def pill(name, top, bottom):
        s = gradient(name.replace("/", "_"), top, bottom)
        s += f'<rect x="5" y="5" width="182" height="86" rx="43" fill="url(#{name.replace("/", "_")})" stroke="{INK}" stroke-width="6"/>\n'
        s += '<rect x="40" y="14" width="112" height="8" rx="4" fill="#ffffff" fill-opacity="0.3"/>\n'
        write(name, 0, s, width=192, height=96)
    # The track of a switch: green while on, grey while off; the knob slides over it.
    pill("ui/switch_on", "#3faa2c", "#2b8222")
    pill("ui/switch_off", "#b4bcc8", "#8f9bb3")
    s = f'<circle cx="64" cy="68" r="54" fill="{SHADE}" fill-opacity="0.25"/>\n'
    s += f'<circle cx="64" cy="62" r="54" fill="{WHITE}" stroke="{INK}" stroke-width="6"/>\n'
    s += '<ellipse cx="48" cy="40" rx="20" ry="10" fill="#e6ecf5" transform="rotate(-25 48 40)"/>\n'
    write("ui/switch_knob", 128, s)

    def icon(name, inner, bg):
        s = f'<circle cx="64" cy="64" r="58" fill="{bg}" stroke="{INK}" stroke-width="5"/>\n'
        s += '<ellipse cx="46" cy="32" rx="20" ry="9" fill="#ffffff" fill-opacity="0.35" transform="rotate(-25 46 32)"/>\n'
        write("ui/" + name, 128, s + inner)

    icon("icon_battery", f'<rect x="26" y="42" width="70" height="44" rx="8" fill="{WHITE}" stroke="{INK}" stroke-width="5"/>\n'
                         f'<rect x="96" y="54" width="8" height="20" rx="3" fill="{INK}"/>\n'
                         f'<rect x="34" y="50" width="24" height="28" rx="3" fill="#3faa2c"/>\n'
                         f'<polygon points="70,46 56,66 66,66 60,82 78,60 68,60" fill="{GOLD}" stroke="{INK}" stroke-width="3" stroke-linejoin="round"/>\n',
         "#5ccf6a")
    icon("icon_notification", f'<path d="M40,86 L40,62 Q40,36 64,34 Q88,36 88,62 L88,86 L96,94 L32,94 Z" fill="{GOLD}" stroke="{INK}" '
                              f'stroke-width="5" stroke-linejoin="round"/>\n'
                              f'<circle cx="64" cy="28" r="6" fill="{GOLD}" stroke="{INK}" stroke-width="4"/>\n'
                              f'<path d="M54,98 Q64,112 74,98" fill="{WHITE}" stroke="{INK}" stroke-width="5" stroke-linejoin="round"/>\n',
         "#b45cff")
    icon("icon_language", f'<circle cx="64" cy="64" r="34" fill="{WHITE}" stroke="{INK}" stroke-width="5"/>\n'
                          f'<ellipse cx="64" cy="64" rx="14" ry="34" fill="none" stroke="{INK}" stroke-width="4"/>\n'
                          f'<path d="M30,64 L98,64 M36,46 L92,46 M36,82 L92,82" stroke="{INK}" stroke-width="4"/>\n',
         "#4fb3ff")
    # The account: a head and shoulders.
    icon("icon_account", f'<circle cx="64" cy="50" r="18" fill="{WHITE}" stroke="{INK}" stroke-width="5"/>\n'
                         f'<path d="M30,100 Q32,72 64,72 Q96,72 98,100 Z" fill="{WHITE}" stroke="{INK}" stroke-width="5" stroke-linejoin="round"/>\n',
         "#2ec4b6")
    # The two social pages: a bird, and a thumb raised.
    icon("icon_page_bird", f'<path d="M30,74 Q44,84 60,80 Q40,76 36,62 Q42,64 48,62 Q34,54 34,40 Q50,56 70,58 '
                           f'Q68,38 84,34 Q94,32 100,40 L110,36 L104,48 Q104,78 78,92 Q56,102 30,74 Z" fill="{WHITE}" '
                           f'stroke="{INK}" stroke-width="4" stroke-linejoin="round"/>\n', "#4fb3ff")
    icon("icon_page_like", f'<rect x="30" y="58" width="16" height="40" rx="3" fill="{WHITE}" stroke="{INK}" stroke-width="5"/>\n'
                           f'<path d="M50,60 L64,34 Q72,26 76,36 L72,54 L94,54 Q102,56 100,66 L94,92 Q92,98 84,98 L50,98 Z" '
                           f'fill="{WHITE}" stroke="{INK}" stroke-width="5" stroke-linejoin="round"/>\n', "#3b5fc4")
    # The mark on the language in use.
    s = f'<circle cx="64" cy="64" r="56" fill="{WHITE}" stroke="{INK}" stroke-width="6"/>\n'
    s += '<path d="M36,66 L56,86 L94,44" fill="none" stroke="#2b8222" stroke-width="16" stroke-linecap="round" stroke-linejoin="round"/>\n'
    write("ui/icon_check", 128, s)

    flags()


# Flags at 3:2, 192 x 128, each with a thin ink frame.
def flags():
    W, H = 192, 128
    frame = f'<rect x="2" y="2" width="{W - 4}" height="{H - 4}" fill="none" stroke="{INK}" stroke-width="4"/>\n'

    def stripes(colors, vertical):
        s = ""
        n = len(colors)
        for i, c in enumerate(colors):
            if vertical:
                s += f'<rect x="{W * i / n:.2f}" y="0" width="{W / n + 0.5:.2f}" height="{H}" fill="{c}"/>\n'
            else:
                s += f'<rect x="0" y="{H * i / n:.2f}" width="{W}" height="{H / n + 0.5:.2f}" fill="{c}"/>\n'
        return s

    def star(cx, cy, r, color, rot=-90):
        return f'<polygon points="{star_points(cx, cy, r, r * 0.382, 5, rot)}" fill="{color}"/>\n'

    write("ui/flag_fr", 0, stripes(["#000091", "#ffffff", "#e1000f"], True) + frame, width=W, height=H)
    write("ui/flag_de", 0, stripes(["#000000", "#dd0000", "#ffce00"], False) + frame, width=W, height=H)
    write("ui/flag_ru", 0, stripes(["#ffffff", "#0039a6", "#d52b1e"], False) + frame, width=W, height=H)
    write("ui/flag_vn", 0, f'<rect x="0" y="0" width="{W}" height="{H}" fill="#da251d"/>\n' +
          star(W / 2, H / 2, H * 0.3, "#ffff00") + frame, width=W, height=H)

    # China: on a grid of 30 x 20, the large star at (5, 5) with radius 3, the four small
    # ones of radius 1 each pointing one tip at the large star's centre.
    u = W / 30
    s = f'<rect x="0" y="0" width="{W}" height="{H}" fill="#ee1c25"/>\n'
    s += star(5 * u, 5 * u, 3 * u, "#ffff00")
    for gx, gy in ((10, 2), (12, 4), (12, 7), (10, 9)):
        toward = math.degrees(math.atan2(5 - gy, 5 - gx))
        s += star(gx * u, gy * u, u, "#ffff00", toward)
    write("ui/flag_cn", 0, s + frame, width=W, height=H)

    # United Kingdom: white saltire 6 units wide (of a height of 30), the red one 2 units
    # beside its centre line, counterchanged (the broad white above it on the hoist side);
    # the white cross 10 units, the red cross 6.
    u = H / 30
    cx, cy = W / 2, H / 2
    L = math.hypot(W, H)
    s = f'<rect x="0" y="0" width="{W}" height="{H}" fill="#012169"/>\n'
    s += (f'<path d="M0,0 L{W},{H} M{W},0 L0,{H}" stroke="#ffffff" stroke-width="{6 * u:.2f}" '
          'stroke-linecap="square"/>\n')

    def arm(corner, normal):
        # From the centre out past the corner, 2 units to the `normal` side of the diagonal.
        dx, dy = corner[0] - cx, corner[1] - cy
        k = 1.2
        far = (cx + dx * k, cy + dy * k)
        nx, ny = normal[0] * 2 * u, normal[1] * 2 * u
        pts = [(cx, cy), far, (far[0] + nx, far[1] + ny), (cx + nx, cy + ny)]
        return '<polygon points="' + " ".join(f"{x:.2f},{y:.2f}" for x, y in pts) + '" fill="#c8102e"/>\n'

    below_main = (-H / L, W / L)    # under the diagonal from the top left
    below_other = (H / L, W / L)    # under the diagonal from the top right
    s += arm((0, 0), below_main)
    s += arm((W, H), (-below_main[0], -below_main[1]))
    s += arm((W, 0), (-below_other[0], -below_other[1]))
    s += arm((0, H), below_other)
    s += f'<rect x="0" y="{cy - 5 * u:.2f}" width="{W}" height="{10 * u:.2f}" fill="#ffffff"/>\n'
    s += f'<rect x="{cx - 5 * u:.2f}" y="0" width="{10 * u:.2f}" height="{H}" fill="#ffffff"/>\n'
    s += f'<rect x="0" y="{cy - 3 * u:.2f}" width="{W}" height="{6 * u:.2f}" fill="#c8102e"/>\n'
    s += f'<rect x="{cx - 3 * u:.2f}" y="0" width="{6 * u:.2f}" height="{H}" fill="#c8102e"/>\n'
    write("ui/flag_gb", 0, s + frame, width=W, height=H)


def lucky_wheel():
    # The lucky wheel's face: equal slices running clockwise from the top, so the
    # slice at index i lies under the pointer when the wheel has turned through
    # (i + 0.5) slices; light colours under the slice pictures, a gold rim with bulbs.
    c, r = 256, 222
    colors = ["#ffe27a", "#a9ddff", "#b7eb9a", "#ffc2d6"]
    s = f'<circle cx="{c}" cy="{c + 6}" r="248" fill="{SHADE}" fill-opacity="0.18"/>\n'
    s += f'<circle cx="{c}" cy="{c}" r="248" fill="{GOLD_DARK}" stroke="{INK}" stroke-width="8"/>\n'
    s += f'<circle cx="{c}" cy="{c}" r="236" fill="{GOLD}"/>\n'
    n = len(colors)
    for k in range(n):
        # Angles as the game measures them (counter-clockwise from +x), y flipped for SVG.
        a0 = math.radians(90 - k * 360.0 / n)
        a1 = math.radians(90 - (k + 1) * 360.0 / n)
        x0, y0 = c + r * math.cos(a0), c - r * math.sin(a0)
        x1, y1 = c + r * math.cos(a1), c - r * math.sin(a1)
        s += (f'<path d="M{c},{c} L{x0:.1f},{y0:.1f} A{r},{r} 0 0 1 {x1:.1f},{y1:.1f} Z" fill="{colors[k]}" '
              f'stroke="{INK}" stroke-width="5" stroke-linejoin="round"/>\n')
    for k in range(16):
        a = math.radians(k * 22.5)
        s += (f'<circle cx="{c + 236 * math.cos(a):.1f}" cy="{c + 236 * math.sin(a):.1f}" r="7" fill="{WHITE}" '
              f'stroke="{INK}" stroke-width="2"/>\n')
    s += f'<circle cx="{c}" cy="{c}" r="{r}" fill="none" stroke="{INK}" stroke-width="6"/>\n'
    s += f'<circle cx="{c}" cy="{c}" r="34" fill="{GOLD}" stroke="{INK}" stroke-width="6"/>\n'
    s += f'<circle cx="{c}" cy="{c}" r="14" fill="{WHITE}" stroke="{INK}" stroke-width="4"/>\n'
    write("ui/wheel_face", 512, s)

    # The fixed pointer over the top of the wheel, its tip pointing down.
    s = (f'<path d="M64,124 L22,40 Q18,8 64,6 Q110,8 106,40 Z" fill="#ff5a5a" stroke="{INK}" stroke-width="6" '
         f'stroke-linejoin="round"/>\n<circle cx="64" cy="40" r="14" fill="{WHITE}" stroke="{INK}" stroke-width="4"/>\n')
    write("ui/wheel_pointer", 128, s)

    # The reward card: a cream card in a gold frame, plain in its lower part for texts.
    s = gradient("card", "#fffaf0", "#fff0d6")
    s += f'<rect x="10" y="18" width="492" height="490" rx="44" fill="{SHADE}" fill-opacity="0.2"/>\n'
    s += f'<rect x="6" y="6" width="492" height="490" rx="44" fill="{GOLD}" stroke="{INK}" stroke-width="8"/>\n'
    s += f'<rect x="30" y="30" width="444" height="442" rx="30" fill="url(#card)" stroke="{GOLD_DARK}" stroke-width="6"/>\n'
    for x, y in ((58, 58), (446, 58), (58, 444), (446, 444)):
        s += f'<polygon points="{star_points(x, y, 16, 7)}" fill="{GOLD}" stroke="{GOLD_DARK}" stroke-width="2"/>\n'
    write("ui/reward_card", 512, s)

    # The glow behind the reward: soft gold rays fading out from the middle.
    s = ('<defs><radialGradient id="glow" cx="0.5" cy="0.5" r="0.5">'
         '<stop offset="0" stop-color="#fff4b8" stop-opacity="1"/>'
         '<stop offset="0.3" stop-color="#ffe89a" stop-opacity="1"/>'
         '<stop offset="0.55" stop-color="#ffd54a" stop-opacity="0.55"/>'
         '<stop offset="1" stop-color="#ffd54a" stop-opacity="0"/></radialGradient></defs>\n')
    for k in range(12):
        s += (f'<polygon points="128,128 {128 + 124 * math.cos(math.radians(k * 30 - 6)):.1f},'
              f'{128 + 124 * math.sin(math.radians(k * 30 - 6)):.1f} {128 + 124 * math.cos(math.radians(k * 30 + 6)):.1f},'
              f'{128 + 124 * math.sin(math.radians(k * 30 + 6)):.1f}" fill="#ffe27a" fill-opacity="0.7"/>\n')
    s += '<circle cx="128" cy="128" r="124" fill="url(#glow)"/>\n'
    s += '<circle cx="128" cy="128" r="44" fill="#fff1a8"/>\n'
    write("ui/wheel_glow", 256, s)


def start_screens():
    # The backdrop of the first scenes and the loading screen, 540 x 960 like the
    # screen: sky with clouds and hills over a road whose asphalt carries the white
    # loading texts; the dashed lane line runs low, clear of them.
    w, h = 540, 960
    s = ('<defs><linearGradient id="sky" x1="0" y1="0" x2="0" y2="1">'
         '<stop offset="0" stop-color="#6fbfee"/><stop offset="1" stop-color="#c4e8fb"/></linearGradient>'
         '<linearGradient id="road" x1="0" y1="0" x2="0" y2="1">'
         '<stop offset="0" stop-color="#3d4150"/><stop offset="1" stop-color="#2a2d38"/></linearGradient></defs>\n')
    s += f'<rect x="0" y="0" width="{w}" height="640" fill="url(#sky)"/>\n'
    for cx, cy, r in ((92, 120, 34), (410, 64, 28), (470, 250, 24)):
        s += (f'<ellipse cx="{cx}" cy="{cy}" rx="{r * 2.2:.0f}" ry="{r * 0.8:.0f}" fill="{WHITE}" fill-opacity="0.85"/>\n'
              f'<circle cx="{cx - r * 0.5:.0f}" cy="{cy - r * 0.4:.0f}" r="{r * 0.8:.0f}" fill="{WHITE}" fill-opacity="0.85"/>\n'
              f'<circle cx="{cx + r * 0.6:.0f}" cy="{cy - r * 0.3:.0f}" r="{r * 0.6:.0f}" fill="{WHITE}" fill-opacity="0.85"/>\n')
    s += f'<path d="M0,560 Q120,470 250,545 T540,520 L540,640 L0,640 Z" fill="#8fd06a" stroke="{INK}" stroke-width="4"/>\n'
    s += f'<path d="M0,600 Q160,540 320,590 T540,585 L540,640 L0,640 Z" fill="#5fb548" stroke="{INK}" stroke-width="4"/>\n'
    s += f'<rect x="-5" y="628" width="{w + 10}" height="{h - 628 + 5}" fill="url(#road)" stroke="{INK}" stroke-width="5"/>\n'
    for k in range(0, w, 60):
        s += f'<rect x="{k}" y="628" width="30" height="14" fill="#ff5a5a"/>\n'
        s += f'<rect x="{k + 30}" y="628" width="30" height="14" fill="{WHITE}"/>\n'
    for k in range(10, w, 90):
        s += f'<rect x="{k}" y="912" width="50" height="10" rx="5" fill="{GOLD}"/>\n'
    write("ui/splash", 0, s, width=w, height=h)

    # The game's name plate: a gold badge with chequered flags at its ends; the name
    # itself is a game text drawn on the plain middle.
    s = (gradient("plate", "#ffe07a", GOLD) +
         f'<rect x="18" y="40" width="476" height="176" rx="60" fill="{GOLD_DARK}" stroke="{INK}" stroke-width="8"/>\n'
         f'<rect x="18" y="28" width="476" height="176" rx="60" fill="url(#plate)" stroke="{INK}" stroke-width="8"/>\n'
         f'<rect x="80" y="44" width="352" height="8" rx="4" fill="{WHITE}" fill-opacity="0.5"/>\n')
    for x0 in (38, 430):
        for i in range(3):
            for j in range(4):
                fill = INK if (i + j) % 2 == 0 else WHITE
                s += f'<rect x="{x0 + i * 14}" y="{88 + j * 14}" width="14" height="14" fill="{fill}"/>\n'
        s += f'<rect x="{x0}" y="88" width="42" height="56" fill="none" stroke="{INK}" stroke-width="3"/>\n'
    write("ui/logo", 0, s, width=512, height=256)

    # A dark pill for small controls over pictures (the opening screen's close).
    s = (f'<rect x="4" y="4" width="248" height="88" rx="44" fill="#1c1b2b" fill-opacity="0.82" '
         f'stroke="{WHITE}" stroke-opacity="0.7" stroke-width="5"/>\n')
    write("ui/pill", 0, s, width=256, height=96)


# Tutorial: the speech bubble and the character who speaks in it.
def tutorial():
    # The bubble's body fills the upper 200 pixels; its tail points down-left to the
    # character standing below it.
    s = gradient("bubble", "#fffdf6", "#fff1d6")
    s += (f'<path d="M40,8 L472,8 Q504,8 504,40 L504,168 Q504,200 472,200 L150,200 L58,250 L92,200 '
          f'L40,200 Q8,200 8,168 L8,40 Q8,8 40,8 Z" fill="url(#bubble)" stroke="{INK}" stroke-width="8" '
          f'stroke-linejoin="round"/>\n')
    s += '<rect x="40" y="22" width="300" height="8" rx="4" fill="#ffffff" fill-opacity="0.8"/>\n'
    write("ui/bubble", 0, s, width=512, height=256)

    # A cheerful little racer: a round red car looking at the player, with a helmet
    # stripe, big eyes on its windscreen and a wide smile on its grille.
    s = f'<ellipse cx="128" cy="232" rx="92" ry="14" fill="{SHADE}" fill-opacity="0.22"/>\n'
    s += gradient("racer", "#ff7a6b", "#d93a32")
    s += (f'<path d="M30,196 L30,150 Q32,118 66,112 L84,70 Q92,52 114,52 L150,52 Q170,52 180,70 L196,112 '
          f'Q226,118 228,150 L228,196 Z" fill="url(#racer)" stroke="{INK}" stroke-width="7" stroke-linejoin="round"/>\n')
    s += f'<path d="M96,60 L160,60" stroke="{WHITE}" stroke-width="10" stroke-linecap="round"/>\n'
    s += (f'<path d="M84,112 L98,78 Q102,70 112,70 L152,70 Q162,70 166,78 L180,112 Z" fill="#bfe8ff" '
          f'stroke="{INK}" stroke-width="6" stroke-linejoin="round"/>\n')
    for cx in (116, 148):
        s += f'<ellipse cx="{cx}" cy="94" rx="11" ry="14" fill="{WHITE}" stroke="{INK}" stroke-width="4"/>\n'
        s += f'<circle cx="{cx + 3}" cy="97" r="6" fill="{INK}"/>\n'
        s += f'<circle cx="{cx + 5}" cy="93" r="2" fill="{WHITE}"/>\n'
    s += (f'<path d="M82,146 Q129,186 176,146" fill="{WHITE}" stroke="{INK}" stroke-width="6" '
          f'stroke-linejoin="round"/>\n')
    s += f'<path d="M96,152 Q129,170 162,152" fill="none" stroke="#ff9a8f" stroke-width="5" stroke-linecap="round"/>\n'
    for cx in (46, 212):
        s += f'<circle cx="{cx}" cy="140" r="12" fill="{GOLD}" stroke="{INK}" stroke-width="5"/>\n'
    for cx in (70, 186):
        s += f'<circle cx="{cx}" cy="204" r="26" fill="{INK}"/>\n'
        s += f'<circle cx="{cx}" cy="204" r="11" fill="#c9c9d6"/>\n'
    write("ui/character", 256, s)


# The account entrances, the cash-out's tier pictures, its entry boxes and the
# account pages' loading spinner.
def online_art():
    def icon(name, inner, bg):
        s = f'<circle cx="64" cy="64" r="58" fill="{bg}" stroke="{INK}" stroke-width="5"/>\n'
        s += '<ellipse cx="46" cy="32" rx="20" ry="9" fill="#ffffff" fill-opacity="0.35" transform="rotate(-25 46 32)"/>\n'
        write("ui/" + name, 128, s + inner)

    dollar = (f'<path d="M78,44 Q72,36 62,36 Q46,36 46,48 Q46,58 64,62 Q82,66 82,78 Q82,92 64,92 Q50,92 44,82" '
              f'fill="none" stroke="{INK}" stroke-width="9" stroke-linecap="round"/>\n'
              f'<path d="M64,26 L64,102" stroke="{INK}" stroke-width="7" stroke-linecap="round"/>\n')
    # Gems to cash: a banknote.
    icon("icon_cash", f'<rect x="22" y="40" width="84" height="48" rx="8" fill="#7ee07a" stroke="{INK}" stroke-width="5"/>\n'
                      f'<circle cx="64" cy="64" r="14" fill="#3faa2c" stroke="{INK}" stroke-width="4"/>\n'
                      f'<circle cx="34" cy="52" r="4" fill="{INK}"/><circle cx="94" cy="76" r="4" fill="{INK}"/>\n',
         "#2b8222")
    # The dollar balance: a gold coin with its sign.
    icon("icon_dollar", f'<circle cx="64" cy="64" r="40" fill="{GOLD}" stroke="{INK}" stroke-width="5"/>\n' + dollar,
         GOLD_DARK)
    # Invitations: two heads and a plus.
    icon("icon_invite", f'<circle cx="50" cy="50" r="14" fill="{WHITE}" stroke="{INK}" stroke-width="5"/>\n'
                        f'<path d="M24,96 Q26,70 50,70 Q74,70 76,96 Z" fill="{WHITE}" stroke="{INK}" stroke-width="5" stroke-linejoin="round"/>\n'
                        f'<path d="M90,44 L90,72 M76,58 L104,58" stroke="{WHITE}" stroke-width="9" stroke-linecap="round"/>\n',
         "#ff6b9a")

    # Tier pictures: dark enough that white labels read on any part of them.
    def tier(name, top, bottom, mark):
        s = gradient(name.replace("/", "_"), top, bottom)
        s += f'<rect x="5" y="5" width="246" height="86" rx="14" fill="url(#{name.replace("/", "_")})" stroke="{INK}" stroke-width="6"/>\n'
        s += mark
        write(name, 0, s, width=256, height=96)
    tier("ui/redeem_cash", "#2b8222", "#1f6b17",
         '<circle cx="30" cy="48" r="12" fill="none" stroke="#164d10" stroke-width="5"/>\n'
         '<circle cx="226" cy="48" r="12" fill="none" stroke="#164d10" stroke-width="5"/>\n')
    tier("ui/redeem_card", "#2c4fa8", "#1f3a80",
         '<rect x="5" y="22" width="246" height="14" fill="#142a5e"/>\n'
         '<rect x="200" y="60" width="34" height="20" rx="4" fill="#142a5e"/>\n')

    s = f'<rect x="4" y="4" width="376" height="56" rx="12" fill="{WHITE}" stroke="{INK}" stroke-width="5"/>\n'
    write("ui/field", 0, s, width=384, height=64)

    # Three quarters of a ring with a bright head, so its turning shows.
    s = f'<circle cx="64" cy="64" r="44" fill="none" stroke="#ffffff" stroke-opacity="0.25" stroke-width="14"/>\n'
    s += ('<path d="M64,20 A44,44 0 1 1 20,64" fill="none" stroke="#ffffff" stroke-width="14" stroke-linecap="round"/>\n')
    s += f'<circle cx="64" cy="20" r="9" fill="{GOLD}"/>\n'
    write("ui/spinner", 128, s)


if __name__ == "__main__":
    for lvl in range(1, 31):
        car(lvl)
    box(1, ("#ff6b6b", "#c53b3b"), "#ffd54a")
    box(2, ("#5aa9ff", "#2c6fc4"), "#ffffff")
    box(3, ("#ffd54a", "#d9961a"), "#ff5a5a")
    board()
    level_badges()
    track()
    fx()
    bonus_ship()
    ui()
    settings_art()
    lucky_wheel()
    start_screens()
    tutorial()
    online_art()
