#!/usr/bin/env python3
"""Writes the toolbar and menu icons of the program as 24x24 SVG files, one per
command id, in one style: dark outline, one accent colour, flat fills.
Run it from anywhere; the files land beside this script."""
import os

INK = "#2b3a4a"
BLUE = "#2f7fd0"
YELLOW = "#f2c14e"
RED = "#d9483b"
GREEN = "#3a9a5b"
PAPER = "#ffffff"
GREY = "#c9d1d9"

S = f'fill="none" stroke="{INK}" stroke-width="1.6" stroke-linecap="round" stroke-linejoin="round"'


def box(x, y, w, h, fill=PAPER, rx=1):
    return f'<rect x="{x}" y="{y}" width="{w}" height="{h}" rx="{rx}" fill="{fill}" stroke="{INK}" stroke-width="1.4"/>'


def text(x, y, t, size=7, fill=INK):
    return (f'<text x="{x}" y="{y}" font-family="DejaVu Sans, sans-serif" font-weight="bold" '
            f'font-size="{size}" text-anchor="middle" fill="{fill}">{t}</text>')


def lens(extra=""):
    return (f'<circle cx="10" cy="10" r="6.5" fill="{PAPER}" stroke="{INK}" stroke-width="1.6"/>'
            f'<path d="M15 15 L21 21" stroke="{INK}" stroke-width="3" stroke-linecap="round"/>' + extra)


def folder(accent=YELLOW, mark=""):
    return (f'<path d="M2 6 h7 l2 2 h10 v12 h-19 z" fill="{accent}" stroke="{INK}" stroke-width="1.4" stroke-linejoin="round"/>'
            f'<path d="M2 11 h19" stroke="{INK}" stroke-width="1"/>' + mark)


def floppy(accent=BLUE, mark=""):
    return (f'<path d="M3 3 h15 l3 3 v15 h-18 z" fill="{accent}" stroke="{INK}" stroke-width="1.4" stroke-linejoin="round"/>'
            f'<rect x="7" y="3" width="9" height="6" fill="{PAPER}" stroke="{INK}" stroke-width="1"/>'
            f'<rect x="6" y="13" width="12" height="8" fill="{PAPER}" stroke="{INK}" stroke-width="1"/>' + mark)


def window(x, y, w, h, title=BLUE):
    return box(x, y, w, h) + f'<rect x="{x}" y="{y}" width="{w}" height="3" fill="{title}" stroke="{INK}" stroke-width="1.2"/>'


ICONS = {
    "app": (f'<defs><linearGradient id="g" x1="0" y1="1" x2="1" y2="0"><stop offset="0" stop-color="#1d2b8f"/>'
            f'<stop offset="0.4" stop-color="#c0392b"/><stop offset="0.75" stop-color="#f39c12"/>'
            f'<stop offset="1" stop-color="#fff3b0"/></linearGradient></defs>'
            f'<rect x="1" y="1" width="22" height="22" rx="4" fill="url(#g)" stroke="{INK}" stroke-width="1.2"/>'
            + text(12, 16, "ORX", 8, PAPER)),
    57601: folder(),
    57603: floppy(),
    30935: folder(BLUE, text(12, 19, "P", 8, PAPER)),
    30936: floppy(GREEN, text(12, 20, "P", 7)),
    57635: (f'<circle cx="7" cy="17" r="3" {S}/><circle cx="17" cy="17" r="3" {S}/>'
            f'<path d="M9 15 L17 3 M15 15 L7 3" {S}/>'),
    57634: box(3, 3, 11, 14) + box(9, 7, 11, 14),
    57637: (box(4, 4, 14, 17, YELLOW) + box(8, 2, 6, 4, GREY) + box(10, 10, 11, 12)),
    30786: lens(f'<path d="M7 10 h6 M10 7 v6" {S}/>'),
    30787: lens(f'<path d="M7 10 h6" {S}/>'),
    30788: lens(text(10, 12.5, "1:1", 6)),
    30925: lens(text(10, 12.5, "2:1", 6)),
    30874: lens(f'<circle cx="10" cy="10" r="2" fill="{BLUE}"/>'),
    30671: lens(f'<path d="M6 10 h8 M12 8 l2 2 l-2 2 M8 8 l-2 2 l2 2" {S}/>'),
    31076: (f'<rect x="2" y="8" width="20" height="8" fill="{YELLOW}" stroke="{INK}" stroke-width="1.4"/>'
            f'<path d="M5 8 v3 M8 8 v2 M11 8 v3 M14 8 v2 M17 8 v3 M20 8 v2" stroke="{INK}" stroke-width="1.2"/>'),
    30869: f'<path d="M6 3 L6 19 L10 15 L13 21 L15.5 20 L12.5 14 L18 14 Z" fill="{PAPER}" stroke="{INK}" stroke-width="1.4" stroke-linejoin="round"/>',
    31048: (f'<rect x="3" y="3" width="14" height="12" fill="none" stroke="{BLUE}" stroke-width="1.6" stroke-dasharray="2.5 1.8"/>'
            f'<path d="M12 10 L12 21 L15 18 L17 22 L19 21 L17 17 L21 17 Z" fill="{PAPER}" stroke="{INK}" stroke-width="1.2" stroke-linejoin="round"/>'),
    31352: (f'<path d="M12 2 v20 M2 12 h20" {S}/>'
            f'<path d="M9 5 l3 -3 l3 3 M9 19 l3 3 l3 -3 M5 9 l-3 3 l3 3 M19 9 l3 3 l-3 3" {S}/>'),
    30940: (f'<path d="M12 3 v6 M12 15 v6 M3 12 h6 M15 12 h6" {S}/><circle cx="12" cy="12" r="2.2" fill="{RED}"/>'),
    30941: f'<path d="M3 19 L8 8 L14 15 L21 4" {S} stroke="{BLUE}"/>'.replace(f'stroke="{INK}" ', '', 1),
    30871: f'<path d="M4 18 L6 6 L15 3 L21 12 L13 20 Z" fill="#d6e7f8" stroke="{BLUE}" stroke-width="1.6" stroke-linejoin="round"/>',
    30959: f'<ellipse cx="12" cy="12" rx="9" ry="6.5" fill="#d6e7f8" stroke="{BLUE}" stroke-width="1.6"/>',
    30916: f'<rect x="3" y="5" width="18" height="14" fill="#d6e7f8" stroke="{BLUE}" stroke-width="1.6"/>',
    31062: (f'<rect x="2" y="12" width="20" height="7" fill="{YELLOW}" stroke="{INK}" stroke-width="1.4"/>'
            f'<path d="M6 12 v3 M10 12 v2 M14 12 v3 M18 12 v2" stroke="{INK}" stroke-width="1.2"/>' + text(12, 9.5, "m", 9)),
    31082: (f'<rect x="3" y="3" width="18" height="18" fill="#fbe3d0" stroke="{RED}" stroke-width="1.6"/>'
            + text(12, 16, "TA", 8, RED)),
    30958: (box(3, 3, 18, 18) + f'<path d="M6 7 h3 M8 11 h3 M8 15 h3 M6 7 v8" {S}/>'
            f'<path d="M13 7 h5 M13 11 h5 M13 15 h5" stroke="{BLUE}" stroke-width="1.6" stroke-linecap="round"/>'),
    30929: (f'<path d="M14.5 3.5 a5 5 0 0 0 -5.8 6.6 L3 15.8 L6.2 19 L11.9 13.3 a5 5 0 0 0 6.6 -5.8 l-3 3 l-2.8 -0.2 l-0.2 -2.8 z" '
            f'fill="{GREY}" stroke="{INK}" stroke-width="1.4" stroke-linejoin="round"/>'),
    31071: (f'<rect x="3" y="4" width="18" height="16" fill="#e8b48f" stroke="{INK}" stroke-width="1.4"/>'
            f'<path d="M3 9.3 h18 M3 14.6 h18 M9 4 v5.3 M15 4 v5.3 M6 9.3 v5.3 M12 9.3 v5.3 M18 9.3 v5.3 M9 14.6 v5.4 M15 14.6 v5.4" stroke="{INK}" stroke-width="1"/>'),
    30877: (f'<defs><linearGradient id="p" x1="0" y1="1" x2="0" y2="0"><stop offset="0" stop-color="#1b1f8f"/>'
            f'<stop offset="0.35" stop-color="#b0208a"/><stop offset="0.7" stop-color="#f08a24"/><stop offset="1" stop-color="#fff6a0"/>'
            f'</linearGradient></defs><rect x="8" y="2" width="8" height="20" fill="url(#p)" stroke="{INK}" stroke-width="1.4"/>'),
    31089: (f'<path d="M2 12 C6 5 18 5 22 12 C18 19 6 19 2 12 Z" fill="{PAPER}" stroke="{INK}" stroke-width="1.5"/>'
            f'<circle cx="12" cy="12" r="3.8" fill="{GREEN}" stroke="{INK}" stroke-width="1.2"/><circle cx="12" cy="12" r="1.4" fill="{INK}"/>'),
    31100: (f'<path d="M5 2 h10 l4 4 v16 h-14 z" fill="#fff8d0" stroke="{INK}" stroke-width="1.4" stroke-linejoin="round"/>'
            f'<path d="M8 9 h8 M8 13 h8 M8 17 h5" stroke="{INK}" stroke-width="1.2"/>'),
    31364: (f'<rect x="3" y="3" width="18" height="18" fill="{INK}"/>'
            f'<rect x="7" y="6" width="10" height="12" fill="#8fc3f0"/>'
            f'<path d="M4.5 5 v2 M4.5 9 v2 M4.5 13 v2 M4.5 17 v2 M19.5 5 v2 M19.5 9 v2 M19.5 13 v2 M19.5 17 v2" stroke="{PAPER}" stroke-width="1.4"/>'),
    31369: (f'<path d="M12 2 L21 7 L21 17 L12 22 L3 17 L3 7 Z" fill="#d6e7f8" stroke="{INK}" stroke-width="1.4" stroke-linejoin="round"/>'
            f'<path d="M3 7 L12 12 L21 7 M12 12 V22" {S}/>'),
    31099: (f'<rect x="2" y="7" width="16" height="12" rx="2" fill="{GREY}" stroke="{INK}" stroke-width="1.4"/>'
            f'<circle cx="10" cy="13" r="3.5" fill="{PAPER}" stroke="{INK}" stroke-width="1.2"/>'
            f'<path d="M18 10 L22 8 V18 L18 16 Z" fill="{GREY}" stroke="{INK}" stroke-width="1.2"/><circle cx="5" cy="5" r="2.3" fill="{RED}"/>'),
    31092: (f'<circle cx="12" cy="12" r="8" {S}/><circle cx="12" cy="12" r="3" fill="{RED}"/>'
            f'<path d="M12 1 v5 M12 18 v5 M1 12 h5 M18 12 h5" {S}/>'),
    57650: window(2, 2, 13, 11) + window(6, 6, 13, 11) + window(10, 10, 12, 11),
    57651: window(2, 2, 20, 9) + window(2, 13, 20, 9),
    57652: window(2, 2, 9, 20) + window(13, 2, 9, 20),
    31005: (f'<path d="M3 4 h7 a2 2 0 0 1 2 2 v15 a2 2 0 0 0 -2 -2 h-7 z" fill="{BLUE}" stroke="{INK}" stroke-width="1.3" stroke-linejoin="round"/>'
            f'<path d="M21 4 h-7 a2 2 0 0 0 -2 2 v15 a2 2 0 0 1 2 -2 h7 z" fill="#8fc3f0" stroke="{INK}" stroke-width="1.3" stroke-linejoin="round"/>'),
    31003: (f'<circle cx="12" cy="12" r="9.5" fill="{BLUE}" stroke="{INK}" stroke-width="1.3"/>'
            f'<circle cx="12" cy="7.2" r="1.5" fill="{PAPER}"/><path d="M12 11 v7" stroke="{PAPER}" stroke-width="2.6" stroke-linecap="round"/>'),
}

# The energy-audit window: its buttons, the detail lamp, the tab marks and
# the test-area tree's images.
def grid_sheet(mark):
    return (box(2, 4, 15, 14) + f'<path d="M2 9 h15 M2 13.5 h15 M7 4 v14 M12 4 v14" stroke="{INK}" stroke-width="1"/>' + mark)


def page(label, fill):
    return (f'<path d="M5 2 h10 l4 4 v16 h-14 z" fill="{fill}" stroke="{INK}" stroke-width="1.4" stroke-linejoin="round"/>'
            + text(12, 17, label, 6.5))


def dot(fill):
    return f'<circle cx="12" cy="12" r="6" fill="{fill}" stroke="{INK}" stroke-width="1.4"/>'


ICONS.update({
    3240: grid_sheet(f'<circle cx="18" cy="17" r="5" fill="{GREEN}" stroke="{INK}" stroke-width="1.2"/>'
                     f'<path d="M15.5 17 h5 M18 14.5 v5" stroke="{PAPER}" stroke-width="1.8"/>'),
    3241: grid_sheet(f'<circle cx="18" cy="17" r="5" fill="{RED}" stroke="{INK}" stroke-width="1.2"/>'
                     f'<path d="M15.5 17 h5" stroke="{PAPER}" stroke-width="1.8"/>'),
    3242: (f'<path d="M14.5 3.5 a5 5 0 0 0 -5.8 6.6 L3 15.8 L6.2 19 L11.9 13.3 a5 5 0 0 0 6.6 -5.8 l-3 3 l-2.8 -0.2 l-0.2 -2.8 z" '
           f'fill="{GREY}" stroke="{INK}" stroke-width="1.3" stroke-linejoin="round"/>'
           f'<path d="M14 15 l6 6" stroke="{BLUE}" stroke-width="3" stroke-linecap="round"/>'),
    3237: f'<path d="M5 5 L19 19 M19 5 L5 19" stroke="{RED}" stroke-width="3.5" stroke-linecap="round"/>',
    2231: folder(YELLOW, text(12, 19, "LOG", 5.5)),
    871: dot("#3d4a3f"),
    872: dot("#4cd964") + '<circle cx="10" cy="10" r="2" fill="#ffffff" fill-opacity="0.8"/>',
    "2211-0": f'<path d="M6 6 L18 18 M18 6 L6 18" stroke="{RED}" stroke-width="3" stroke-linecap="round"/>',
    "2211-1": f'<path d="M4 13 L10 19 L20 5" fill="none" stroke="{GREEN}" stroke-width="3" stroke-linecap="round" stroke-linejoin="round"/>',
    "2209-0": box(2, 5, 20, 14, "#d6e7f8") + text(12, 15.5, "TA", 8),
    "2209-1": dot(GREEN),
    "2209-2": page("Est", "#fbe3d0"),
    "2209-3": page("Int", "#d6e7f8"),
    "2209-4": dot(RED),
})


def dashed(x, y, w, h, colour=BLUE):
    return (f'<rect x="{x}" y="{y}" width="{w}" height="{h}" fill="none" stroke="{colour}" '
            f'stroke-width="1.6" stroke-dasharray="2.5 1.8"/>')


def badge(kind, cx=17, cy=17):
    """A small round mark in a corner: plus (green), minus or cross (red)."""
    fill = GREEN if kind == "plus" else RED
    mark = {"plus": f"M{cx-3} {cy} h6 M{cx} {cy-3} v6",
            "minus": f"M{cx-3} {cy} h6",
            "cross": f"M{cx-2.3} {cy-2.3} l4.6 4.6 M{cx+2.3} {cy-2.3} l-4.6 4.6"}[kind]
    return (f'<circle cx="{cx}" cy="{cy}" r="5" fill="{fill}" stroke="{INK}" stroke-width="1.2"/>'
            f'<path d="{mark}" stroke="{PAPER}" stroke-width="1.8" stroke-linecap="round"/>')


def crosshair(dot, cx=10, cy=10):
    return (f'<path d="M{cx} {cy-8} v5 M{cx} {cy+3} v5 M{cx-8} {cy} h5 M{cx+3} {cy} h5" {S}/>'
            f'<circle cx="{cx}" cy="{cy}" r="2.4" fill="{dot}"/>')


def sheet(colour, letter):
    return (f'<path d="M5 2 h10 l4 4 v16 h-14 z" fill="{PAPER}" stroke="{INK}" stroke-width="1.4" stroke-linejoin="round"/>'
            f'<rect x="3" y="9" width="12" height="10" rx="1.5" fill="{colour}" stroke="{INK}" stroke-width="1"/>'
            + text(9, 17, letter, 8, PAPER))


def grid(n, x=3, y=3, size=18, fill=PAPER):
    step = size / n
    lines = "".join(f"M{x + i * step:g} {y} v{size} M{x} {y + i * step:g} h{size} " for i in range(1, n))
    return (f'<rect x="{x}" y="{y}" width="{size}" height="{size}" fill="{fill}" stroke="{INK}" stroke-width="1.4"/>'
            f'<path d="{lines}" stroke="{INK}" stroke-width="1"/>')


def arrow(d):
    return f'<path d="{d}" fill="none" stroke="{BLUE}" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"/>'


def camera():
    return (f'<path d="M2 8 h5 l2 -3 h6 l2 3 h5 v12 h-20 z" fill="{GREY}" stroke="{INK}" stroke-width="1.4" stroke-linejoin="round"/>'
            f'<circle cx="12" cy="13.5" r="4" fill="{PAPER}" stroke="{INK}" stroke-width="1.3"/>'
            f'<circle cx="12" cy="13.5" r="1.8" fill="{BLUE}"/>')


def profile():
    return f'<path d="M2 18 L6 12 L10 14 L14 6 L18 10 L22 8" fill="none" stroke="{RED}" stroke-width="1.6" stroke-linejoin="round"/>'


def refresh():
    return (f'<path d="M19 12 a7 7 0 1 1 -2.1 -5" fill="none" stroke="{GREEN}" stroke-width="2.4" stroke-linecap="round"/>'
            f'<path d="M18.5 2.5 v5 h-5 z" fill="{GREEN}" stroke="{GREEN}" stroke-width="1" stroke-linejoin="round"/>')


def ruler():
    return (f'<rect x="2" y="8" width="20" height="8" fill="{YELLOW}" stroke="{INK}" stroke-width="1.4"/>'
            f'<path d="M5 8 v3 M8 8 v2 M11 8 v3 M14 8 v2 M17 8 v3 M20 8 v2" stroke="{INK}" stroke-width="1.2"/>')


def picture(x=2, y=4, w=20, h=16):
    return (f'<rect x="{x}" y="{y}" width="{w}" height="{h}" fill="#d6e7f8" stroke="{INK}" stroke-width="1.4"/>'
            f'<path d="M{x} {y+h} l{w*0.35:g} {-h*0.55:g} l{w*0.25:g} {h*0.3:g} l{w*0.15:g} {-h*0.15:g} l{w*0.25:g} {h*0.4:g} z" fill="{GREEN}" stroke="{INK}" stroke-width="1"/>'
            f'<circle cx="{x+w*0.75:g}" cy="{y+h*0.3:g}" r="1.8" fill="{YELLOW}"/>')


# The buttons of the tool window and the preview window, by icon id.
WINDOW_ICONS = {
    2184: dashed(2, 3, 15, 12) + badge("cross"),
    2180: dashed(2, 3, 15, 12) + badge("plus"),
    852: camera(),
    2220: crosshair(RED) + f'<path d="M17 21 v-8 M14 16 l3 -3 l3 3" stroke="{RED}" stroke-width="2" fill="none" stroke-linecap="round" stroke-linejoin="round"/>',
    2226: crosshair(BLUE) + f'<path d="M17 13 v8 M14 18 l3 3 l3 -3" stroke="{BLUE}" stroke-width="2" fill="none" stroke-linecap="round" stroke-linejoin="round"/>',
    3239: ruler() + text(12, 6, "1:1", 6),
    889: refresh(),
    2218: profile() + arrow("M11 20 h-8 M6 17 l-3 3 l3 3"),
    2177: profile() + arrow("M13 20 h8 M18 17 l3 3 l-3 3"),
    2168: (f'<path d="M3 9 h4 l5 -5 v16 l-5 -5 h-4 z" fill="{GREY}" stroke="{INK}" stroke-width="1.4" stroke-linejoin="round"/>'
           f'<path d="M15 8.5 a4.5 4.5 0 0 1 0 7 M17.5 5.5 a8.5 8.5 0 0 1 0 13" fill="none" stroke="{INK}" stroke-width="1.5" stroke-linecap="round"/>'),
    2227: sheet("#e07b24", "M"),
    2244: sheet(GREEN, "X"),
    2243: sheet(BLUE, "W"),
    851: (f'<path d="M3 12 L21 4 V20 Z" fill="#fff3b0" stroke="{INK}" stroke-width="1.4" stroke-linejoin="round"/>'
          f'<path d="M8 9.8 a5.5 5.5 0 0 1 0 4.4" fill="none" stroke="{RED}" stroke-width="1.5"/>'
          f'<circle cx="3" cy="12" r="1.8" fill="{INK}"/>'),
    3280: dashed(2, 2, 14, 12) + lens().replace('cx="10" cy="10"', 'cx="13" cy="13"').replace("M15 15 L21 21", "M18 18 L22 22"),
    2253: grid(2, 2, 2, 15) + badge("plus", 17.5, 17.5),
    3291: grid(3, 2, 2, 15) + badge("plus", 17.5, 17.5),
    2257: grid(2, 2, 2, 15) + badge("minus", 17.5, 17.5),
    2254: grid(2, 2, 5, 12, "#d6e7f8") + arrow("M15 11 h7 M19 8 l3 3 l-3 3"),
    2255: grid(2, 2, 2, 12, "#d6e7f8") + arrow("M20 4 v10 h-12 M11 11 l-3 3 l3 3"),
    2258: picture(2, 3, 15, 13) + badge("cross"),
    1587: box(7, 7, 14, 12, GREY) + box(3, 3, 12, 10, BLUE),
    2249: box(3, 3, 12, 10, BLUE) + box(7, 7, 14, 12, GREY),
    3304: grid(4),
    3303: crosshair(INK) + badge("minus"),
    3267: crosshair(INK) + badge("plus"),
    1581: picture(2, 3, 15, 13) + badge("plus"),
    2251: (picture(6, 7, 12, 10)
           + f'<path d="M12 1 v5 M12 18 v5 M1 12 h5 M18 12 h5 M10 3 l2 -2 l2 2 M10 21 l2 2 l2 -2 M3 10 l-2 2 l2 2 M21 10 l2 2 l-2 2" {S}/>'),
    891: floppy(BLUE, badge("plus", 18, 18)),
    3279: grid(3, 2, 2, 20, "#d6e7f8"),
    3248: dashed(2, 2, 14, 12) + f'<path d="M12 10 L12 21 L15 18 L17 22 L19 21 L17 17 L21 17 Z" fill="{PAPER}" stroke="{INK}" stroke-width="1.2" stroke-linejoin="round"/>',
}
ICONS.update(WINDOW_ICONS)


def film(accent=GREY):
    holes = "".join(f'<rect x="{x}" y="5.2" width="1.8" height="1.6" fill="{PAPER}"/><rect x="{x}" y="17.2" width="1.8" height="1.6" fill="{PAPER}"/>'
                    for x in (4, 8, 12, 16))
    return (f'<rect x="2" y="4" width="18" height="16" rx="1" fill="{INK}"/>'
            f'<rect x="3.5" y="8" width="15" height="8" fill="{accent}"/>' + holes)


def link(colour=BLUE):
    return (f'<rect x="3" y="9" width="10" height="6" rx="3" fill="none" stroke="{colour}" stroke-width="2"/>'
            f'<rect x="11" y="9" width="10" height="6" rx="3" fill="none" stroke="{INK}" stroke-width="2"/>')


def page_arrow(d, colour=BLUE):
    return (f'<path d="M4 2 h9 l4 4 v15 h-13 z" fill="{PAPER}" stroke="{INK}" stroke-width="1.4" stroke-linejoin="round"/>'
            f'<path d="M7 9 h6 M7 12 h6 M7 15 h4" stroke="{GREY}" stroke-width="1.2"/>'
            f'<path d="{d}" fill="none" stroke="{colour}" stroke-width="2.4" stroke-linecap="round" stroke-linejoin="round"/>')


def thermo_picture(x=2, y=4, w=20, h=16):
    return (f'<defs><linearGradient id="h" x1="0" y1="1" x2="1" y2="0"><stop offset="0" stop-color="#1b1f8f"/>'
            f'<stop offset="0.45" stop-color="#b0208a"/><stop offset="0.8" stop-color="#f08a24"/><stop offset="1" stop-color="#fff6a0"/>'
            f'</linearGradient></defs><rect x="{x}" y="{y}" width="{w}" height="{h}" fill="url(#h)" stroke="{INK}" stroke-width="1.4"/>')


def check(colour=GREEN):
    return f'<path d="M4 13 L10 19 L20 5" fill="none" stroke="{colour}" stroke-width="3" stroke-linecap="round" stroke-linejoin="round"/>'


def blend_mode(colour_on):
    grey = (f'<defs><linearGradient id="k" x1="0" y1="0" x2="1" y2="0"><stop offset="0" stop-color="#303030"/>'
            f'<stop offset="1" stop-color="#f0f0f0"/></linearGradient></defs>')
    body = (f'<rect x="2" y="3" width="13" height="13" fill="url(#k)" stroke="{INK}" stroke-width="1.3"/>'
            f'<rect x="9" y="8" width="13" height="13" fill="{"#f08a24" if colour_on else GREY}" fill-opacity="0.85" stroke="{INK}" stroke-width="1.3"/>')
    return grey + body


# The blend dialog, the 3-D and video windows, the visible-image window, the
# text dialog and the project pane, by icon id.
DIALOG_ICONS = {
    2267: (f'<path d="M2 16 L9 20 L22 13 L15 9 Z" fill="#d6e7f8" stroke="{INK}" stroke-width="1.3" stroke-linejoin="round"/>'
           f'<path d="M5 15 C7 7 9 7 10 12 C11 5 13 4 14 10 C15 8 17 8 18 12" fill="none" stroke="{RED}" stroke-width="1.8" stroke-linecap="round"/>'
           + badge("plus", 18.5, 5.5)),
    870: film() + f'<path d="M10 9 L15 12 L10 15 Z" fill="{INK}"/>' + f'<path d="M16 17 h6 M19.5 14.5 l2.5 2.5 l-2.5 2.5" stroke="{BLUE}" stroke-width="2" fill="none" stroke-linecap="round" stroke-linejoin="round"/>',
    869: film("#f7c9c4") + f'<circle cx="11" cy="12" r="3" fill="{RED}"/>' + f'<path d="M16 17 h6 M19.5 14.5 l2.5 2.5 l-2.5 2.5" stroke="{RED}" stroke-width="2" fill="none" stroke-linecap="round" stroke-linejoin="round"/>',
    3265: link() + badge("cross", 17, 18),
    3271: (dashed(3, 3, 18, 18) + f'<path d="M12 5 v4 M12 15 v4 M5 12 h4 M15 12 h4" stroke="{BLUE}" stroke-width="1.8" stroke-linecap="round"/>'
           f'<circle cx="12" cy="12" r="2.4" fill="{RED}" stroke="{INK}" stroke-width="1"/>'),
    3274: crosshair(INK) + badge("minus"),
    3261: (f'<path d="M12 2 v20 M2 12 h20" stroke="{BLUE}" stroke-width="2" stroke-linecap="round"/>'
           f'<path d="M9 5 l3 -3 l3 3 M9 19 l3 3 l3 -3 M5 9 l-3 3 l3 3 M19 9 l3 3 l-3 3" fill="none" stroke="{BLUE}" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"/>'),
    3269: blend_mode(False),
    3268: blend_mode(True),
    3263: picture(2, 2, 14, 11) + link().replace('x="3" y="9"', 'x="5" y="14"').replace('x="11" y="9"', 'x="12" y="14"'),
    3266: (box(7, 7, 14, 12, GREY) + picture(2, 3, 13, 10)
           + f'<path d="M13 21 l1 -3.5 l7 -7 l2.5 2.5 l-7 7 z" fill="{YELLOW}" stroke="{INK}" stroke-width="1.1" stroke-linejoin="round"/>'),
    2150: check(),
    2154: (f'<path d="M12 3 C6 3 2 7 2 12 C2 17 6 21 11 21 C13 21 13 19 12 17.5 C11 16 12 14.5 14 14.5 H17 C20 14.5 22 12.5 22 10 C22 6 17.5 3 12 3 Z" '
           f'fill="{PAPER}" stroke="{INK}" stroke-width="1.4" stroke-linejoin="round"/>'
           f'<circle cx="7" cy="9" r="1.8" fill="{RED}"/><circle cx="11.5" cy="6.8" r="1.8" fill="{YELLOW}"/>'
           f'<circle cx="16.5" cy="8" r="1.8" fill="{GREEN}"/><circle cx="6.5" cy="14" r="1.8" fill="{BLUE}"/>'),
    2934: (f'<path d="M4 2 h9 l4 4 v15 h-13 z" fill="{PAPER}" stroke="{INK}" stroke-width="1.4" stroke-linejoin="round"/>'
           f'<circle cx="16" cy="16" r="6" fill="{BLUE}" stroke="{INK}" stroke-width="1.2"/>'
           f'<circle cx="16" cy="13" r="1.1" fill="{PAPER}"/><path d="M16 15.5 v4" stroke="{PAPER}" stroke-width="2" stroke-linecap="round"/>'),
    2265: page_arrow("M18 22 v-9 M15 16 l3 -3 l3 3"),
    2266: page_arrow("M12 13 l4 4 l5 -7", GREEN),
    2264: page_arrow("M18 12 v9 M15 18 l3 3 l3 -3"),
    2262: (f'<path d="M8 2 h9 l3 3 v12 h-12 z" fill="{PAPER}" stroke="{INK}" stroke-width="1.2" stroke-linejoin="round"/>'
           f'<path d="M5 5 h9 l3 3 v12 h-12 z" fill="{PAPER}" stroke="{INK}" stroke-width="1.2" stroke-linejoin="round"/>'
           f'<path d="M2 8 h9 l3 3 v11 h-12 z" fill="#d6e7f8" stroke="{INK}" stroke-width="1.3" stroke-linejoin="round"/>'),
    2263: (f'<path d="M8 2 h9 l3 3 v12 h-12 z" fill="{PAPER}" stroke="{INK}" stroke-width="1.2" stroke-linejoin="round"/>'
           f'<path d="M5 5 h9 l3 3 v12 h-12 z" fill="{PAPER}" stroke="{INK}" stroke-width="1.2" stroke-linejoin="round"/>'
           f'<path d="M2 8 h9 l3 3 v11 h-12 z" fill="#d6e7f8" stroke="{INK}" stroke-width="1.3" stroke-linejoin="round"/>'
           + badge("cross", 17, 17)),
    3287: thermo_picture(6, 4, 16, 14) + arrow("M11 21 h-8 M6 18 l-3 3 l3 3"),
    3286: thermo_picture(2, 4, 16, 14) + arrow("M13 21 h8 M18 18 l3 3 l-3 3"),
    # The project tree: the project, a file and a file while selected.
    "2208-0": folder(BLUE, text(12, 19, "P", 8, PAPER)),
    "2208-2": (f'<path d="M5 2 h10 l4 4 v16 h-14 z" fill="{PAPER}" stroke="{INK}" stroke-width="1.4" stroke-linejoin="round"/>'
               + thermo_picture(7, 9, 10, 9)),
    "2208-3": (f'<path d="M5 2 h10 l4 4 v16 h-14 z" fill="{YELLOW}" stroke="{INK}" stroke-width="1.4" stroke-linejoin="round"/>'
               + thermo_picture(7, 9, 10, 9)),
}
ICONS.update(DIALOG_ICONS)


SPLASH = (
    '<svg xmlns="http://www.w3.org/2000/svg" width="420" height="240" viewBox="0 0 420 240">'
    '<defs><linearGradient id="t" x1="0" y1="1" x2="1" y2="0">'
    '<stop offset="0" stop-color="#10164f"/><stop offset="0.35" stop-color="#7a1f8c"/>'
    '<stop offset="0.65" stop-color="#e0542b"/><stop offset="0.9" stop-color="#f7c24a"/>'
    '<stop offset="1" stop-color="#fff6c8"/></linearGradient></defs>'
    '<rect x="0" y="0" width="420" height="240" fill="url(#t)"/>'
    '<rect x="0.5" y="0.5" width="419" height="239" fill="none" stroke="#2b3a4a"/>'
    '<text x="400" y="200" font-family="DejaVu Sans, sans-serif" font-weight="bold" font-style="italic" '
    'font-size="96" text-anchor="end" fill="#ffffff" fill-opacity="0.92">ORX</text>'
    '</svg>\n')


def fill_order(order):
    """A 3x3 layout with the start cell marked and the path its fill order takes."""
    rows_first = order < 4
    from_top = order in (0, 1, 4, 5)
    snake = order % 2 == 1
    cells = []
    for outer in range(3):
        inner = list(range(3))
        if snake and outer % 2 == 1:
            inner.reverse()
        for k in inner:
            if rows_first:
                col, row = k, outer
            else:
                col, row = outer, k
            cells.append((col, row if from_top else 2 - row))
    pts = " ".join(f"{3 + 3 + c * 6:g} {3 + 3 + r * 6:g}" for c, r in cells)
    c0, r0 = cells[0]
    return (grid(3) + f'<polyline points="{pts}" fill="none" stroke="{BLUE}" stroke-width="1.6" '
            f'stroke-linejoin="round" stroke-linecap="round"/>'
            f'<circle cx="{6 + c0 * 6}" cy="{6 + r0 * 6}" r="2.2" fill="{RED}" stroke="{INK}" stroke-width="0.8"/>')


for _order, _icon in enumerate((3288, 3289, 3290, 3292, 3301, 3298, 3300, 3299)):
    ICONS[_icon] = fill_order(_order)
ICONS[3296] = grid(3, 2, 2, 15) + badge("plus", 17.5, 17.5)
ICONS[3302] = grid(3, 2, 2, 15) + badge("minus", 17.5, 17.5)
ICONS[3297] = grid(3, 2, 2, 15) + badge("cross", 17.5, 17.5)
ICONS[3293] = lens(f'<path d="M7 10 h6 M10 7 v6" stroke="{INK}" stroke-width="1.6" stroke-linecap="round"/>')
ICONS[3294] = lens(f'<path d="M7 10 h6" stroke="{INK}" stroke-width="1.6" stroke-linecap="round"/>')
ICONS[3295] = (box(2, 5, 12, 10, RED) + f'<rect x="4" y="7" width="8" height="3" fill="{YELLOW}"/>'
               + picture(10, 9, 12, 10))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, "splash.svg"), "w", encoding="utf-8") as f:
        f.write(SPLASH)
    for name, body in ICONS.items():
        svg = ('<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24">'
               + body + '</svg>\n')
        with open(os.path.join(here, f"{name}.svg"), "w", encoding="utf-8") as f:
            f.write(svg)


if __name__ == "__main__":
    main()
