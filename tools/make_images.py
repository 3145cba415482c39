#!/usr/bin/env python3
"""Draws the program's pictures into resources/images: SVG button faces and icons in one flat
style (grey faces, light grey on hover, gold when pressed, dim when disabled) and the few PNG
pictures, written without any imaging library. Run it again after changing a drawing."""

import math
import os
import struct
import sys
import zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "images")

STATE_COLOURS = {"normal": "#8b8b8b", "hover": "#d7d7d7", "pressed": "#dfa904", "disabled": "#4f4f4f"}
FACE = {"normal": "#3f3f3f", "hover": "#4f4f4f", "pressed": "#2a2a2a", "disabled": "#303030"}

# Glyphs on a 24 x 24 grid, as SVG fragments; "C" stands for the state's ink colour.
GLYPHS = {
    "play": '<path d="M8 5 L19 12 L8 19 Z" fill="C"/>',
    "pause": '<rect x="7" y="5" width="4" height="14" fill="C"/><rect x="13" y="5" width="4" height="14" fill="C"/>',
    "fastforward": '<path d="M4 6 L12 12 L4 18 Z M12 6 L20 12 L12 18 Z" fill="C"/>',
    "rewind": '<path d="M20 6 L12 12 L20 18 Z M12 6 L4 12 L12 18 Z" fill="C"/>',
    "search": '<circle cx="10" cy="10" r="5.5" fill="none" stroke="C" stroke-width="2"/>'
              '<path d="M14 14 L20 20" stroke="C" stroke-width="2.5" stroke-linecap="round"/>',
    "searchPrev": '<circle cx="12" cy="10" r="4.5" fill="none" stroke="C" stroke-width="2"/>'
                  '<path d="M6 6 L2 10 L6 14" fill="none" stroke="C" stroke-width="2"/>',
    "searchNext": '<circle cx="12" cy="10" r="4.5" fill="none" stroke="C" stroke-width="2"/>'
                  '<path d="M18 6 L22 10 L18 14" fill="none" stroke="C" stroke-width="2"/>',
    "flag": '<path d="M7 4 L7 20" stroke="C" stroke-width="2"/><path d="M8 5 L18 8 L8 11 Z" fill="C"/>',
    "hitFile": '<path d="M13 3 L6 13 L11 13 L9 21 L17 10 L12 10 Z" fill="C"/>',
    "extend": '<path d="M3 12 L9 7 L9 17 Z M21 12 L15 7 L15 17 Z" fill="C"/><rect x="9" y="11" width="6" height="2" fill="C"/>',
    "timing": '<path d="M8 20 L12 4 L16 20 Z" fill="none" stroke="C" stroke-width="2"/><path d="M12 15 L17 7" stroke="C" stroke-width="2"/>',
    "razor": '<path d="M4 18 L18 4 L20 6 L6 20 Z" fill="C"/><circle cx="16" cy="8" r="1.2" fill="#000"/>',
    "prevAdj": '<path d="M15 5 L8 12 L15 19" fill="none" stroke="C" stroke-width="3"/>',
    "nextAdj": '<path d="M9 5 L16 12 L9 19" fill="none" stroke="C" stroke-width="3"/>',
    "moodAdj": '<circle cx="12" cy="12" r="8" fill="none" stroke="C" stroke-width="2"/>'
               '<circle cx="9" cy="10" r="1.3" fill="C"/><circle cx="15" cy="10" r="1.3" fill="C"/>'
               '<path d="M8 14 Q12 18 16 14" fill="none" stroke="C" stroke-width="2"/>',
    "volumeAdj": '<path d="M4 9 L8 9 L13 5 L13 19 L8 15 L4 15 Z" fill="C"/>'
                 '<path d="M16 8 Q19 12 16 16" fill="none" stroke="C" stroke-width="2"/>',
    "inspector": '<circle cx="12" cy="12" r="8.5" fill="none" stroke="C" stroke-width="2"/>'
                 '<rect x="11" y="10" width="2" height="7" fill="C"/><circle cx="12" cy="7.5" r="1.3" fill="C"/>',
    "video": '<rect x="3" y="6" width="14" height="12" rx="1.5" fill="none" stroke="C" stroke-width="2"/>'
             '<path d="M17 10 L21 7 L21 17 L17 14 Z" fill="C"/>',
    "popout": '<rect x="3" y="7" width="12" height="12" fill="none" stroke="C" stroke-width="2"/>'
              '<path d="M12 3 L21 3 L21 12 M21 3 L11 13" fill="none" stroke="C" stroke-width="2"/>',
    "cart": '<path d="M3 5 L6 5 L9 15 L18 15 L20 8 L7 8" fill="none" stroke="C" stroke-width="2"/>'
            '<circle cx="10" cy="19" r="1.6" fill="C"/><circle cx="17" cy="19" r="1.6" fill="C"/>',
    "note": '<path d="M10 17 L10 5 L19 3 L19 15" fill="none" stroke="C" stroke-width="2"/>'
            '<ellipse cx="7.5" cy="17" rx="3" ry="2.2" fill="C"/><ellipse cx="16.5" cy="15" rx="3" ry="2.2" fill="C"/>',
    "zoomIn": '<circle cx="10" cy="10" r="6" fill="none" stroke="C" stroke-width="2"/><path d="M7 10 L13 10 M10 7 L10 13 M14.5 14.5 L20 20" stroke="C" stroke-width="2"/>',
    "zoomOut": '<circle cx="10" cy="10" r="6" fill="none" stroke="C" stroke-width="2"/><path d="M7 10 L13 10 M14.5 14.5 L20 20" stroke="C" stroke-width="2"/>',
    "zoomAll": '<path d="M4 9 L4 4 L9 4 M15 4 L20 4 L20 9 M20 15 L20 20 L15 20 M9 20 L4 20 L4 15" fill="none" stroke="C" stroke-width="2"/>',
    "doc": '<path d="M6 3 L14 3 L18 7 L18 21 L6 21 Z" fill="none" stroke="C" stroke-width="2"/>',
    "blocks": '<rect x="3" y="8" width="5" height="8" fill="C"/><rect x="9.5" y="8" width="5" height="8" fill="C"/><rect x="16" y="8" width="5" height="8" fill="C"/>',
    "sections": '<rect x="3" y="6" width="8" height="5" fill="C"/><rect x="13" y="6" width="8" height="5" fill="C"/><rect x="3" y="13" width="18" height="5" fill="C"/>',
    "gear": '<circle cx="12" cy="12" r="4" fill="none" stroke="C" stroke-width="2.5"/>'
            + "".join('<rect x="11" y="2.5" width="2" height="4" fill="C" transform="rotate(%d 12 12)"/>' % a for a in range(0, 360, 45)),
    "menu": '<path d="M4 7 L20 7 M4 12 L20 12 M4 17 L20 17" stroke="C" stroke-width="2"/>',
    "cut": '<circle cx="7" cy="17" r="3" fill="none" stroke="C" stroke-width="2"/><circle cx="17" cy="17" r="3" fill="none" stroke="C" stroke-width="2"/>'
           '<path d="M8.5 14.5 L17 3 M15.5 14.5 L7 3" stroke="C" stroke-width="2"/>',
}

PLUS = '<path d="M15 15 L21 15 M18 12 L18 18" stroke="C" stroke-width="2"/>'
MINUS = '<path d="M15 16 L21 16" stroke="C" stroke-width="2"/>'
EYE = '<ellipse cx="12" cy="14" rx="4" ry="2.5" fill="none" stroke="C" stroke-width="1.5"/><circle cx="12" cy="14" r="1" fill="C"/>'

BUTTON_SETS = [  # (first id, base file name, glyph, extra, suffixes)
    (22, "fastforward", "fastforward", ""), (26, "play", "play", ""), (30, "pause", "pause", ""),
    (34, "rewind", "rewind", ""), (53, "search", "search", ""), (57, "searchPrev", "searchPrev", ""),
    (61, "searchNext", "searchNext", ""), (65, "addMarker2", "flag", PLUS), (69, "hitFile", "hitFile", ""),
    (73, "extend", "extend", ""), (77, "timing", "timing", ""), (81, "razor", "razor", ""),
    (85, "prevAdj", "prevAdj", ""), (89, "moodAdj", "moodAdj", ""), (93, "volumeAdj", "volumeAdj", ""),
    (97, "nextAdj", "nextAdj", ""), (101, "inspector", "inspector", ""), (105, "markerWindow", "flag", ""),
    (109, "MarkerBtnWide", "flag", ""), (113, "videoWindow", "video", ""), (117, "VideoPopoutNarrow", "popout", ""),
    (121, "VideoBtnWide", "video", ""), (125, "VideoPopoutWide", "popout", ""), (143, "cart", "cart", ""),
    (147, "tunewright", "note", ""), (170, "AddFile", "doc", PLUS), (174, "RemoveFile", "doc", MINUS),
    (178, "ShowFile", "doc", EYE), (182, "SelectUnused", "doc", '<path d="M9 13 L11 16 L16 10" fill="none" stroke="C" stroke-width="2"/>'),
    (186, "Insert", "doc", '<path d="M12 9 L12 17 M9 14 L12 17 L15 14" fill="none" stroke="C" stroke-width="2"/>'),
    (190, "blocks", "blocks", ""), (194, "sections", "sections", ""), (198, "MarkerAddBtn", "flag", PLUS),
    (202, "MarkerRemoveBtn", "flag", MINUS), (211, "VideoMenu", "menu", ""), (215, "CutToMusic", "cut", ""),
    (219, "VideoVolume", "volumeAdj", ""),
]

WIDE = {"MarkerBtnWide", "VideoBtnWide", "VideoPopoutWide"}


def svg(width, height, body):
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">%s</svg>\n'
            % (width, height, width, height, body))


def button(glyph, extra, state, wide=False):
    width = 48 if wide else 24
    ink = STATE_COLOURS[state]
    body = '<rect x="0.5" y="0.5" width="%d" height="23" rx="4" fill="%s" stroke="#1b1b1b"/>' % (width - 1, FACE[state])
    shift = ' transform="translate(12 0)"' if wide else ""
    body += "<g%s>%s%s</g>" % (shift, GLYPHS[glyph].replace('"C"', '"%s"' % ink), extra.replace('"C"', '"%s"' % ink))
    return svg(width, 24, body)


def checkbox(ticked, state):
    ink = STATE_COLOURS[state]
    body = '<rect x="1.5" y="1.5" width="13" height="13" rx="2.5" fill="%s" stroke="%s" stroke-width="1.5"/>' % (FACE[state], ink)
    if ticked:
        body += '<path d="M4 8 L7 11 L12 4.5" fill="none" stroke="%s" stroke-width="2.2" stroke-linecap="round"/>' % ink
    return svg(16, 16, body)


def star(filled):
    pts = []
    for k in range(10):
        r = 9 if k % 2 == 0 else 4
        a = math.pi / 2 + k * math.pi / 5
        pts.append("%.2f,%.2f" % (10 + r * math.cos(a), 10.5 - r * math.sin(a)))
    fill = "#dfa904" if filled else "none"
    stroke = "#dfa904" if filled else "#8b8b8b"
    return svg(20, 20, '<polygon points="%s" fill="%s" stroke="%s" stroke-width="1.5"/>' % (" ".join(pts), fill, stroke))


def badge(multi, kind):
    colours = {"Cart": "#428fd3", "OwnedReady": "#67ac46", "OwnedNotReady": "#dfa904", "NotOwned": "#696969"}
    c = colours[kind]
    body = ""
    if multi:
        body += '<circle cx="12" cy="8" r="6" fill="none" stroke="%s" stroke-width="1.5"/>' % c
    body += '<circle cx="8" cy="10" r="6.5" fill="%s"/>' % c
    marks = {"Cart": '<path d="M4.5 7 L6 7 L7.5 12 L11.5 12 L12 9 L6.5 9" fill="none" stroke="#fff" stroke-width="1.2"/>',
             "OwnedReady": '<path d="M5 10 L7.5 12.5 L11.5 7.5" fill="none" stroke="#fff" stroke-width="1.6"/>',
             "OwnedNotReady": '<path d="M8 6.5 L8 10 L10.5 11.5" fill="none" stroke="#fff" stroke-width="1.5"/>',
             "NotOwned": '<path d="M5.5 7.5 L10.5 12.5 M10.5 7.5 L5.5 12.5" stroke="#fff" stroke-width="1.5"/>'}
    return svg(20, 18, body + marks[kind])


SEGMENTS = {  # seven-segment digits: a b c d e f g
    "0": "abcdef", "1": "bc", "2": "abdeg", "3": "abcdg", "4": "bcfg", "5": "acdfg",
    "6": "acdefg", "7": "abc", "8": "abcdefg", "9": "abcdfg",
}
SEG_RECTS = {"a": (3, 1, 8, 2), "b": (11, 3, 2, 8), "c": (11, 13, 2, 8), "d": (3, 21, 8, 2),
             "e": (1, 13, 2, 8), "f": (1, 3, 2, 8), "g": (3, 11, 8, 2)}


def digit(segments, colour):
    body = "".join('<rect x="%d" y="%d" width="%d" height="%d" rx="0.8" fill="%s"/>' % (SEG_RECTS[s] + (colour,))
                   for s in segments)
    return svg(14, 24, body)


def busy(frame):
    body = ""
    for k in range(12):
        level = (k - frame) % 12
        opacity = 1.0 - level / 13.0
        body += ('<rect x="11" y="2" width="2" height="6" rx="1" fill="#d7d7d7" opacity="%.2f" transform="rotate(%d 12 12)"/>'
                 % (opacity, k * 30))
    return svg(24, 24, body)


def names():
    table = {}
    for i, (tick, prefix) in enumerate([(True, "checkbox"), (False, "unchecked")]):
        for j, suffix in enumerate(["", "-hover", "-pressed", "-disabled"]):
            table[i * 4 + j] = ("%s%s.svg" % (prefix, suffix), checkbox(tick, ["normal", "hover", "pressed", "disabled"][j]))
    table[8] = ("Favorite_off.svg", star(False))
    table[9] = ("Favorite_on.svg", star(True))
    for i, kind in enumerate(["Cart", "OwnedReady", "OwnedNotReady", "NotOwned"]):
        table[10 + i] = ("SL%s.svg" % kind, badge(False, kind))
        table[14 + i] = ("ML%s.svg" % kind, badge(True, kind))
    for i, (suffix, state) in enumerate([("", "normal"), (" mouseover", "hover"), (" pressed", "pressed")]):
        table[18 + i] = ("Settings%s.svg" % suffix, button("gear", "", state))
    for first, base, glyph, extra in BUTTON_SETS:
        for j, (suffix, state) in enumerate([("", "normal"), ("Hover", "hover"), ("Pressed", "pressed"), ("Disabled", "disabled")]):
            table[first + j] = ("%s%s.svg" % (base, suffix), button(glyph, extra, state, base in WIDE))
    for k in range(12):
        table[131 + k] = ("busy%02d.svg" % (k + 1), busy(k))
    for d in range(10):
        table[151 + d] = ("Timecode%d.svg" % d, digit(SEGMENTS[str(d)], "#e3910e"))
    table[161] = ("TimecodeColon.svg", svg(6, 24, '<rect x="2" y="7" width="2" height="2" fill="#e3910e"/><rect x="2" y="15" width="2" height="2" fill="#e3910e"/>'))
    table[162] = ("TimecodeLeading0.svg", digit(SEGMENTS["0"], "#5a3a08"))
    table[163] = ("TimecodeBack.svg", svg(120, 28, '<rect width="120" height="28" rx="3" fill="#1b1b1b" stroke="#000"/>'))
    for i, (base, glyph) in enumerate([("ZoomIn", "zoomIn"), ("ZoomOut", "zoomOut"), ("ZoomAll", "zoomAll")]):
        table[164 + 2 * i] = ("%s.svg" % base, button(glyph, "", "normal"))
        table[165 + 2 * i] = ("%sPressed.svg" % base, button(glyph, "", "pressed"))
    table[206] = ("MarkerSelected.svg", svg(12, 16, '<path d="M1 1 L11 1 L11 10 L6 15 L1 10 Z" fill="#dfa904"/>'))
    table[207] = ("MoodIcon.svg", svg(24, 24, GLYPHS["moodAdj"].replace('"C"', '"#d7d7d7"')))
    return table


# ----- PNG pictures, drawn pixel by pixel -----

def png(width, height, pixel):
    raw = bytearray()
    for y in range(height):
        raw.append(0)
        for x in range(width):
            raw.extend(pixel(x, y))
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


def hexrgb(h):
    return tuple(int(h[i:i + 2], 16) for i in (1, 3, 5))


def app_icon(size):
    """A gold disc with a dark note head and stem: the program's mark."""
    def pixel(x, y):
        cx = cy = (size - 1) / 2
        r = math.hypot(x - cx, y - cy) / (size / 2)
        if r > 1:
            return (0, 0, 0, 0)
        edge = max(0.0, min(1.0, (1 - r) * size / 2))
        u, v = x / size, y / size
        head = ((u - 0.42) / 0.16) ** 2 + ((v - 0.66) / 0.11) ** 2 <= 1
        stem = 0.53 <= u <= 0.58 and 0.25 <= v <= 0.66
        flag = 0.58 <= u <= 0.72 and 0.25 <= v <= 0.25 + (u - 0.58) * 1.2 + 0.06
        if head or stem or flag:
            return (40, 40, 40, int(255 * edge))
        g = int(40 * (1 - v))
        return (223 - g // 2, 169 - g, 4, int(255 * edge))
    return png(size, size, pixel)


def panel_icon(size, colour, shape):
    fg = hexrgb(colour)
    def pixel(x, y):
        u, v = (x + 0.5) / size * 2 - 1, (y + 0.5) / size * 2 - 1
        inside = {"disc": u * u + v * v < 0.8, "square": abs(u) < 0.75 and abs(v) < 0.75,
                  "ring": 0.35 < u * u + v * v < 0.8, "bars": abs(v) < 0.75 and (int((u + 1) * 3) % 2 == 0),
                  "diamond": abs(u) + abs(v) < 0.9, "cross": abs(u) < 0.25 or abs(v) < 0.25,
                  "triangle": v > -0.7 and abs(u) < (v + 0.7) * 0.55 and v < 0.75}[shape]
        return fg + (255,) if inside else (0, 0, 0, 0)
    return png(size, size, pixel)


def banner(width, height, top, bottom, stripe):
    t, b, s = hexrgb(top), hexrgb(bottom), hexrgb(stripe)
    def pixel(x, y):
        f = y / max(1, height - 1)
        if abs(y - height * 0.62 - (x % 40 - 20) * 0.15) < 2:
            return s + (255,)
        return tuple(int(t[i] + (b[i] - t[i]) * f) for i in range(3)) + (255,)
    return png(width, height, pixel)


def vu_meter():
    def pixel(x, y):
        if y % 3 == 2:
            return (27, 27, 27, 255)
        f = 1 - y / 119
        colour = "#67ac46" if f < 0.7 else "#dfa904" if f < 0.9 else "#d61212"
        return hexrgb(colour) + (255,)
    return png(8, 120, pixel)


def png_table():
    return {
        21: ("VUmeter.png", vu_meter()),
        38: ("icon_32x32.png", app_icon(32)), 39: ("icon_64x64.png", app_icon(64)), 40: ("icon_128x128.png", app_icon(128)),
        41: ("Library_icon.png", panel_icon(32, "#428fd3", "bars")), 42: ("Info_icon.png", panel_icon(32, "#8b8b8b", "disc")),
        43: ("Music_icon.png", panel_icon(32, "#dfa904", "triangle")), 44: ("Pack_icon.png", panel_icon(32, "#67ac46", "square")),
        45: ("PrefsGeneral.png", panel_icon(32, "#8b8b8b", "ring")), 46: ("PrefsLibraries.png", panel_icon(32, "#428fd3", "bars")),
        47: ("PrefsFolders.png", panel_icon(32, "#dfa904", "square")), 48: ("PrefsInternet.png", panel_icon(32, "#35c2cf", "disc")),
        49: ("PrefsExport.png", panel_icon(32, "#67ac46", "triangle")), 50: ("PrefsPlugin.png", panel_icon(32, "#d7d7d7", "cross")),
        51: ("PrefsStore.png", panel_icon(32, "#e3910e", "diamond")), 52: ("PrefsNetwork.png", panel_icon(32, "#35c2cf", "ring")),
        129: ("MissingFolder.png", panel_icon(32, "#d61212", "cross")),
        130: ("qvr6-splash.png", banner(480, 270, "#282828", "#064677", "#dfa904")),
        208: ("qvr6box.png", banner(200, 240, "#3f3f3f", "#1b1b1b", "#e3910e")),
        209: ("qvr6screenshot.png", banner(320, 200, "#1b1b1b", "#282828", "#336796")),
        210: ("Brightfold.png", banner(160, 48, "#134775", "#282828", "#d7d7d7")),
    }


def main():
    os.makedirs(OUT, exist_ok=True)
    table = names()
    pictures = png_table()
    overlap = set(table) & set(pictures)
    assert not overlap, overlap
    table.update(pictures)
    assert sorted(table) == list(range(223)), sorted(set(range(223)) - set(table))
    for ident in sorted(table):
        name, data = table[ident]
        path = os.path.join(OUT, name)
        tmp = path + ".tmp"
        with open(tmp, "wb") as f:
            f.write(data.encode() if isinstance(data, str) else data)
        os.replace(tmp, path)
    print("%d pictures in %s" % (len(table), os.path.normpath(OUT)))


if __name__ == "__main__":
    sys.exit(main())
