#!/usr/bin/env python3
"""Writes the pictures of the house ads into data/art/ads/: python3 data/ads/make_ad_art.py

Each creative of data/ads/ has an app icon (128 px) and a main picture (512 x 384), in
the look of the game's own art: flat fills, a dark ink outline, bright colours, no text
(the ad's words are drawn by the game on top). The overlay's close control is here too.
"""
import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "art", "ads")
INK = "#2b2840"
WHITE = "#ffffff"


def write(name, w, h, body):
    os.makedirs(OUT, exist_ok=True)
    with open(os.path.join(OUT, name + ".svg"), "w") as f:
        f.write(f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {w} {h}">\n')
        f.write(body)
        f.write("</svg>\n")


def gradient(gid, top, bottom):
    return (f'<defs><linearGradient id="{gid}" x1="0" y1="0" x2="0" y2="1">'
            f'<stop offset="0" stop-color="{top}"/><stop offset="1" stop-color="{bottom}"/>'
            f'</linearGradient></defs>\n')


def icon(name, top, bottom, inner):
    """An app icon: a rounded square with a gradient and a motif."""
    body = gradient("bg", top, bottom)
    body += f'<rect x="6" y="6" width="116" height="116" rx="28" fill="url(#bg)" stroke="{INK}" stroke-width="5"/>\n'
    body += inner
    # The frame again on top, so a motif that reaches the edge stays inside it.
    body += f'<rect x="6" y="6" width="116" height="116" rx="28" fill="none" stroke="{INK}" stroke-width="5"/>\n'
    write(name, 128, 128, body)


def main(name, top, bottom, inner):
    """A main picture: a sky gradient behind a scene, framed in ink."""
    body = gradient("sky", top, bottom)
    body += '<rect x="0" y="0" width="512" height="384" fill="url(#sky)"/>\n'
    body += inner
    body += f'<rect x="3" y="3" width="506" height="378" rx="18" fill="none" stroke="{INK}" stroke-width="6"/>\n'
    write(name, 512, 384, body)


def block(x, y, s, fill):
    return (f'<rect x="{x}" y="{y}" width="{s}" height="{s}" rx="{s * 0.18:.1f}" fill="{fill}" '
            f'stroke="{INK}" stroke-width="4"/>\n'
            f'<rect x="{x + s * 0.16:.1f}" y="{y + s * 0.14:.1f}" width="{s * 0.3:.1f}" height="{s * 0.12:.1f}" '
            f'rx="{s * 0.06:.1f}" fill="{WHITE}" opacity="0.45"/>\n')


def flower(cx, cy, r, petal):
    out = ""
    for i in range(5):
        a = math.radians(i * 72 - 90)
        out += (f'<circle cx="{cx + math.cos(a) * r:.1f}" cy="{cy + math.sin(a) * r:.1f}" r="{r * 0.75:.1f}" '
                f'fill="{petal}" stroke="{INK}" stroke-width="3"/>\n')
    return out + f'<circle cx="{cx}" cy="{cy}" r="{r * 0.6:.1f}" fill="#ffc93c" stroke="{INK}" stroke-width="3"/>\n'


def block_garden():
    inner = block(22, 58, 40, "#ff7b6b") + block(64, 58, 40, "#6bc4ff") + block(43, 20, 40, "#8ee26b")
    inner += flower(93, 38, 9, "#ff9ad5")
    icon("block_garden_icon", "#fff4c9", "#ffd86b", inner)
    scene = '<path d="M0 290 Q128 262 256 282 T512 276 L512 384 L0 384 Z" fill="#7ccf5a" stroke="#2b2840" stroke-width="5"/>\n'
    colors = ["#ff7b6b", "#6bc4ff", "#8ee26b", "#b48cff", "#ffc93c"]
    for row in range(3):
        for col in range(4 - row):
            x = 150 + col * 56 + row * 28
            y = 226 - row * 56
            scene += block(x, y, 52, colors[(row * 2 + col) % len(colors)])
    for cx, cy, c in [(70, 300, "#ff9ad5"), (110, 318, "#ffffff"), (420, 300, "#ff9ad5"), (460, 322, "#b48cff")]:
        scene += f'<path d="M{cx} {cy} L{cx} {cy + 40}" stroke="#3d8a2e" stroke-width="6"/>\n' + flower(cx, cy, 12, c)
    scene += '<circle cx="430" cy="80" r="38" fill="#fff4a8" stroke="#2b2840" stroke-width="5"/>\n'
    main("block_garden_main", "#bfe9ff", "#eafaff", scene)


def car(x, y, s, color):
    return (f'<path d="M{x} {y} l{s * 0.1:.1f} {-s * 0.3:.1f} l{s * 0.25:.1f} {-s * 0.12:.1f} l{s * 0.3:.1f} 0 '
            f'l{s * 0.2:.1f} {s * 0.14:.1f} l{s * 0.15:.1f} {s * 0.04:.1f} l0 {s * 0.24:.1f} Z" fill="{color}" '
            f'stroke="{INK}" stroke-width="5" stroke-linejoin="round"/>\n'
            f'<path d="M{x + s * 0.38:.1f} {y - s * 0.38:.1f} l{s * 0.2:.1f} 0 l{s * 0.13:.1f} {s * 0.1:.1f} '
            f'l{-s * 0.38:.1f} 0 Z" fill="#bfe9ff" stroke="{INK}" stroke-width="3"/>\n'
            f'<circle cx="{x + s * 0.22:.1f}" cy="{y}" r="{s * 0.11:.1f}" fill="{INK}"/>\n'
            f'<circle cx="{x + s * 0.78:.1f}" cy="{y}" r="{s * 0.11:.1f}" fill="{INK}"/>\n'
            f'<circle cx="{x + s * 0.22:.1f}" cy="{y}" r="{s * 0.05:.1f}" fill="#d8d8e8"/>\n'
            f'<circle cx="{x + s * 0.78:.1f}" cy="{y}" r="{s * 0.05:.1f}" fill="#d8d8e8"/>\n')


def turbo_dunes():
    inner = '<path d="M8 92 Q44 66 74 84 T120 80 L120 96 Q120 120 96 120 L32 120 Q8 120 8 96 Z" fill="#f3a949"/>\n'
    inner += '<circle cx="92" cy="40" r="16" fill="#fff0a8" stroke="#2b2840" stroke-width="4"/>\n'
    inner += car(24, 86, 80, "#e8413c")
    icon("turbo_dunes_icon", "#ff8a5c", "#ffd08a", inner)
    scene = '<circle cx="256" cy="250" r="80" fill="#fff0a8"/>\n'
    scene += '<path d="M0 240 Q120 190 240 236 T512 220 L512 384 L0 384 Z" fill="#e8963a" stroke="#2b2840" stroke-width="5"/>\n'
    scene += '<path d="M0 300 Q150 262 300 300 T512 292 L512 384 L0 384 Z" fill="#f3b661" stroke="#2b2840" stroke-width="5"/>\n'
    scene += '<path d="M0 350 Q256 318 512 350" fill="none" stroke="#8a5a2b" stroke-width="10" stroke-dasharray="28 18"/>\n'
    scene += car(190, 328, 150, "#e8413c")
    for i, (x, y) in enumerate([(120, 320), (96, 312), (70, 318)]):
        scene += f'<circle cx="{x}" cy="{y}" r="{14 - i * 3}" fill="#ffe3b8" stroke="#2b2840" stroke-width="3" opacity="0.9"/>\n'
    main("turbo_dunes_main", "#ff7a59", "#ffd28c", scene)


def orange(cx, cy, r):
    out = f'<circle cx="{cx}" cy="{cy}" r="{r}" fill="#ff9f1c" stroke="{INK}" stroke-width="4"/>\n'
    out += f'<circle cx="{cx}" cy="{cy}" r="{r * 0.78:.1f}" fill="#ffd166"/>\n'
    for i in range(8):
        a = math.radians(i * 45)
        out += (f'<path d="M{cx} {cy} L{cx + math.cos(a) * r * 0.74:.1f} {cy + math.sin(a) * r * 0.74:.1f}" '
                f'stroke="#ff9f1c" stroke-width="3"/>\n')
    return out + f'<circle cx="{cx}" cy="{cy}" r="{r * 0.12:.1f}" fill="#ff9f1c"/>\n'


def bottle(x, y, w, h, juice):
    neck = w * 0.36
    return (f'<path d="M{x + (w - neck) / 2:.1f} {y} l{neck:.1f} 0 l0 {h * 0.16:.1f} '
            f'q{(w - neck) / 2:.1f} {h * 0.06:.1f} {(w - neck) / 2:.1f} {h * 0.2:.1f} l0 {h * 0.58:.1f} '
            f'q0 {h * 0.06:.1f} {-w * 0.1:.1f} {h * 0.06:.1f} l{-w * 0.8:.1f} 0 q{-w * 0.1:.1f} 0 {-w * 0.1:.1f} '
            f'{-h * 0.06:.1f} l0 {-h * 0.58:.1f} q0 {-h * 0.14:.1f} {(w - neck) / 2:.1f} {-h * 0.2:.1f} Z" '
            f'fill="{juice}" stroke="{INK}" stroke-width="5" stroke-linejoin="round"/>\n'
            f'<rect x="{x + (w - neck) / 2 - 3:.1f}" y="{y - h * 0.08:.1f}" width="{neck + 6:.1f}" height="{h * 0.09:.1f}" '
            f'rx="4" fill="#3bb273" stroke="{INK}" stroke-width="4"/>\n'
            f'<rect x="{x + w * 0.12:.1f}" y="{y + h * 0.5:.1f}" width="{w * 0.76:.1f}" height="{h * 0.22:.1f}" rx="8" '
            f'fill="{WHITE}" stroke="{INK}" stroke-width="3"/>\n'
            f'<circle cx="{x + w / 2:.1f}" cy="{y + h * 0.61:.1f}" r="{h * 0.07:.1f}" fill="#ff9f1c"/>\n')


def sunny_press():
    icon("sunny_press_icon", "#b8f0c8", "#5ccf8a", orange(64, 66, 40) +
         '<path d="M64 26 q14 -16 30 -10 q-8 16 -30 10 Z" fill="#3bb273" stroke="#2b2840" stroke-width="3"/>\n')
    scene = '<rect x="0" y="286" width="512" height="98" fill="#f7e1b5" stroke="#2b2840" stroke-width="5"/>\n'
    scene += bottle(196, 86, 120, 230, "#ffb02e")
    scene += orange(110, 266, 46) + orange(402, 270, 42) + orange(350, 300, 26)
    scene += '<path d="M60 300 q40 -40 90 -14 q-40 34 -90 14 Z" fill="#ffcf3f" stroke="#2b2840" stroke-width="4"/>\n'
    for x, y in [(80, 90), (430, 120), (130, 150)]:
        scene += f'<path d="M{x} {y} q18 -30 36 0 q-18 16 -36 0 Z" fill="#3bb273" stroke="#2b2840" stroke-width="3"/>\n'
    main("sunny_press_main", "#fff7d6", "#ffe9a8", scene)


def note(x, y, s, fill):
    return (f'<ellipse cx="{x}" cy="{y}" rx="{s * 0.28:.1f}" ry="{s * 0.2:.1f}" fill="{fill}" stroke="{INK}" stroke-width="4"/>\n'
            f'<path d="M{x + s * 0.24:.1f} {y} L{x + s * 0.24:.1f} {y - s:.1f} q{s * 0.3:.1f} {s * 0.1:.1f} {s * 0.4:.1f} {s * 0.36:.1f}" '
            f'fill="none" stroke="{INK}" stroke-width="6" stroke-linecap="round"/>\n')


def hum():
    inner = '<circle cx="64" cy="64" r="40" fill="#2b2840"/>\n'
    for i, r in enumerate([30, 22, 14]):
        inner += f'<circle cx="64" cy="64" r="{r}" fill="none" stroke="{["#ff6bd6", "#6be4ff", "#ffe66b"][i]}" stroke-width="5"/>\n'
    inner += note(58, 74, 34, "#ffffff")
    icon("hum_icon", "#b48cff", "#6b4cff", inner)
    scene = ""
    for i in range(24):
        h = 40 + 90 * abs(math.sin(i * 0.7)) + 30 * abs(math.cos(i * 1.3))
        x = 24 + i * 20
        scene += (f'<rect x="{x}" y="{300 - h:.1f}" width="12" height="{h:.1f}" rx="6" '
                  f'fill="{["#ff6bd6", "#6be4ff", "#ffe66b"][i % 3]}" opacity="0.85"/>\n')
    scene += ('<path d="M176 210 q0 -110 80 -110 q80 0 80 110" fill="none" stroke="#2b2840" stroke-width="22" stroke-linecap="round"/>\n'
              '<path d="M176 210 q0 -110 80 -110 q80 0 80 110" fill="none" stroke="#e9e4ff" stroke-width="10" stroke-linecap="round"/>\n'
              '<rect x="150" y="190" width="52" height="90" rx="24" fill="#ff6bd6" stroke="#2b2840" stroke-width="6"/>\n'
              '<rect x="310" y="190" width="52" height="90" rx="24" fill="#ff6bd6" stroke="#2b2840" stroke-width="6"/>\n')
    scene += note(90, 120, 46, "#ffe66b") + note(420, 100, 40, "#6be4ff")
    main("hum_main", "#3a2a7a", "#7a4cff", scene)


def trail_buddy():
    inner = ('<path d="M14 104 L50 44 L70 74 L84 56 L116 104 Z" fill="#5a8f6b" stroke="#2b2840" stroke-width="4" stroke-linejoin="round"/>\n'
             '<path d="M50 44 L60 60 L52 58 L44 64 Z" fill="#ffffff"/>\n'
             '<circle cx="94" cy="34" r="10" fill="#ffe66b" stroke="#2b2840" stroke-width="3"/>\n'
             '<path d="M30 108 q20 -18 40 -8 t40 -6" fill="none" stroke="#ff7b6b" stroke-width="5" stroke-dasharray="8 6"/>\n')
    icon("trail_buddy_icon", "#d9f4ff", "#8fd4ff", inner)
    scene = ('<path d="M0 270 L120 120 L190 200 L280 70 L400 230 L450 180 L512 240 L512 384 L0 384 Z" '
             'fill="#6f9e7c" stroke="#2b2840" stroke-width="5" stroke-linejoin="round"/>\n'
             '<path d="M280 70 L312 112 L292 106 L276 122 L258 102 Z" fill="#ffffff" stroke="#2b2840" stroke-width="3"/>\n'
             '<path d="M120 120 L144 150 L126 146 L110 156 Z" fill="#ffffff" stroke="#2b2840" stroke-width="3"/>\n'
             '<path d="M0 330 Q160 280 300 320 T512 300 L512 384 L0 384 Z" fill="#4f7d5c" stroke="#2b2840" stroke-width="5"/>\n'
             )
    # The trail as a row of dots (dashed strokes do not rasterise cleanly).
    for i in range(15):
        t = i / 14.0
        x = 60 + 380 * t
        y = 384 - 180 * t + 60 * math.sin(t * math.pi) * -1 + 40 * t * t
        scene += f'<circle cx="{x:.1f}" cy="{y:.1f}" r="5" fill="#ff7b6b"/>\n'

    for x, y in [(430, 200), (300, 250)]:
        scene += (f'<polygon points="{x - 13},{y - 22} {x + 13},{y - 22} {x},{y}" fill="#ff4f4f" stroke="#2b2840" '
                  f'stroke-width="4" stroke-linejoin="round"/>\n'
                  f'<circle cx="{x}" cy="{y - 28}" r="15" fill="#ff4f4f" stroke="#2b2840" stroke-width="4"/>\n'
                  f'<circle cx="{x}" cy="{y - 28}" r="6" fill="#ffffff"/>\n')
    for x in [40, 90, 470]:
        scene += f'<path d="M{x} 360 l-16 0 l16 -44 l16 44 Z" fill="#2f5a3c" stroke="#2b2840" stroke-width="3"/>\n'
    main("trail_buddy_main", "#8fd4ff", "#e6f7ff", scene)


def close():
    body = ('<circle cx="64" cy="64" r="54" fill="#2b2840" stroke="#ffffff" stroke-width="6" opacity="0.92"/>\n'
            '<path d="M42 42 L86 86 M86 42 L42 86" stroke="#ffffff" stroke-width="12" stroke-linecap="round"/>\n')
    write("close", 128, 128, body)


if __name__ == "__main__":
    block_garden()
    turbo_dunes()
    sunny_press()
    hum()
    trail_buddy()
    close()
