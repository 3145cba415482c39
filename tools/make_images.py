#!/usr/bin/env python3
"""Draws the program's pictures into resources/images: SVG button faces and icons in one flat
style (grey faces, light grey on hover, gold when pressed, dim when disabled), the timeline's
named pictures (playhead, marker flags, block marks, header buttons and column titles) and the
few PNG pictures, written without any imaging library, and the installed program's icon in the
desktop's icon theme (resources/icons/hicolor). Run it again after changing a drawing."""

import math
import os
import struct
import sys
import zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "images")
ICONS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "icons", "hicolor")

STATE_COLOURS = {"normal": "#8b8b8b", "hover": "#d7d7d7", "pressed": "#dfa904", "disabled": "#4f4f4f"}
FACE = {"normal": "#3f3f3f", "hover": "#4f4f4f", "pressed": "#2a2a2a", "disabled": "#303030"}

def gear_path(cx, cy, outer, inner, hole, teeth):
    """A toothed wheel with a round hole, as SVG path data."""
    points = []
    for k in range(teeth):
        a = 2 * math.pi * k / teeth
        for da, r in ((-0.30, inner), (-0.17, outer), (0.17, outer), (0.30, inner)):
            points.append("%.2f %.2f" % (cx + r * math.cos(a + da), cy + r * math.sin(a + da)))
    ring = "M" + " L".join(points) + " Z"
    return ring + " M%.2f %.2f a%.2f %.2f 0 1 0 %.2f 0 a%.2f %.2f 0 1 0 %.2f 0 Z" % (
        cx - hole, cy, hole, hole, 2 * hole, hole, hole, -2 * hole)


# Glyphs on a 24 x 24 grid, as SVG fragments; "C" stands for the state's ink colour and "F" for
# the face colour (a backing that keeps a small mark apart from the glyph under it).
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
    "gear": '<path d="%s" fill="C" fill-rule="evenodd"/>' % gear_path(12, 12, 9.5, 7, 3, 8),
    "menu": '<path d="M4 7 L20 7 M4 12 L20 12 M4 17 L20 17" stroke="C" stroke-width="2"/>',
    "cut": '<circle cx="7" cy="17" r="3" fill="none" stroke="C" stroke-width="2"/><circle cx="17" cy="17" r="3" fill="none" stroke="C" stroke-width="2"/>'
           '<path d="M8.5 14.5 L17 3 M15.5 14.5 L7 3" stroke="C" stroke-width="2"/>',
}

PLUS = '<circle cx="18" cy="16" r="5" fill="F"/><path d="M15 16 L21 16 M18 13 L18 19" stroke="C" stroke-width="2"/>'
MINUS = '<circle cx="18" cy="16" r="5" fill="F"/><path d="M15 16 L21 16" stroke="C" stroke-width="2"/>'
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
    marks = (GLYPHS[glyph] + extra).replace('"C"', '"%s"' % ink).replace('"F"', '"%s"' % FACE[state])
    body += "<g%s>%s</g>" % (shift, marks)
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


# ----- The timeline's named pictures (looked up by name, not by image id) -----

PLAYHEAD = "#e3910e"
HANDLE = "M1 0.5 L14 0.5 L14 8 L7.5 13.5 L1 8 Z"           # the playhead's cap, 15 x 14
FLAG = "M1 1 L11 1 L11 10 L6 15 L1 10 Z"                     # a marker, 12 x 16, as MarkerSelected.svg
LIGHT = "#d7d7d7"

# Glyphs of the track headers' columns on an 18 x 18 grid; "C" is the ink.
HEADER_GLYPHS = {
    "solo": '<path d="M12.3 5.6 Q11.6 4 9 4 Q5.8 4 5.8 6.6 Q5.8 8.4 9 9 Q12.3 9.6 12.3 11.6 Q12.3 14 9 14 '
            'Q6.3 14 5.6 12.3" fill="none" stroke="C" stroke-width="1.9" stroke-linecap="round"/>',
    "mute": '<path d="M3.5 7 L6 7 L9.5 4 L9.5 14 L6 11 L3.5 11 Z" fill="C"/>'
            '<path d="M11.5 7 L15 11 M15 7 L11.5 11" stroke="C" stroke-width="1.6" stroke-linecap="round"/>',
    "lock": '<rect x="5" y="8.5" width="8" height="6" rx="1" fill="C"/>'
            '<path d="M6.6 8.5 L6.6 6.6 A2.4 2.4 0 0 1 11.4 6.6 L11.4 8.5" fill="none" stroke="C" stroke-width="1.6"/>',
}
# The faces of the header buttons: (off, on, hot off, hot on) as (face, ink); on = the state is set.
HEADER_BUTTONS = {"SoloBtn": ("solo", "#dfa904"), "EnableBtn": ("mute", "#35c2cf"), "LockBtn": ("lock", "#e3910e")}


def backed(width, height, body):
    """A picture whose size is its whole canvas: the toolkit measures (and fits) a drawing by what it
    covers, so an invisible backing keeps the margins the drawing was made with."""
    return svg(width, height, '<rect width="%d" height="%d" fill="#000000" fill-opacity="0"/>%s' % (width, height, body))


def header_face(glyph, face, ink):
    body = '<rect x="0.5" y="0.5" width="17" height="17" rx="3" fill="%s" stroke="#1b1b1b"/>' % face
    return backed(18, 18, body + HEADER_GLYPHS[glyph].replace('"C"', '"%s"' % ink))


def lighter(colour, amount):
    r, g, b = hexrgb(colour)
    return "#%02x%02x%02x" % tuple(int(v + (255 - v) * amount) for v in (r, g, b))


def column_title(glyph, width):
    """A header column's title: its glyph in the title row's grey, 13 pixels high."""
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="13" viewBox="%g 2.5 %d 13">'
            '<rect x="%g" y="2.5" width="%d" height="13" fill="#000000" fill-opacity="0"/>%s</svg>\n'
            % (width, (18 - width) / 2.0, width, (18 - width) / 2.0, width,
               HEADER_GLYPHS[glyph].replace('"C"', '"#8b8b8b"')))


def named():
    pictures = {
        "PlayheadUnselected.svg": backed(15, 14, '<path d="%s" fill="%s" stroke="#1b1b1b"/>' % (HANDLE, PLAYHEAD)),
        "PlayheadSelected.svg": backed(15, 14, '<path d="%s" fill="%s" stroke="#ffffff"/>' % (HANDLE, lighter(PLAYHEAD, 0.35))),
        "PlayheadGhost.svg": backed(15, 14, '<path d="%s" fill="%s" fill-opacity="0.3" stroke="%s" stroke-opacity="0.7"/>'
                                    % (HANDLE, PLAYHEAD, PLAYHEAD)),
        # As MarkerSelected.svg, which has no backing: the three faces of a marker measure the same.
        "MarkerUnselected.svg": svg(12, 16, '<path d="%s" fill="#8b8b8b"/>' % FLAG),
        "MarkerGhost.svg": svg(12, 16, '<path d="%s" fill="#dfa904" fill-opacity="0.4"/>' % FLAG),
        # Block marks: white on the element's blue, 9 x 11.
        "BlockStartMark.svg": backed(9, 11, '<rect x="0.5" y="1" width="1.6" height="9" fill="%s"/>'
                                            '<path d="M3.5 2 L8.5 5.5 L3.5 9 Z" fill="%s"/>' % (LIGHT, LIGHT)),
        "BlockEndMark.svg": backed(9, 11, '<rect x="6.9" y="1" width="1.6" height="9" fill="%s"/>'
                                          '<path d="M5.5 2 L0.5 5.5 L5.5 9 Z" fill="%s"/>' % (LIGHT, LIGHT)),
        "BlockLoopMark.svg": backed(9, 11, '<path d="M7.4 4.2 A3.3 3.3 0 1 0 7.6 7.4" fill="none" stroke="%s" stroke-width="1.5"/>'
                                           '<path d="M8.9 1.6 L8.6 5.4 L5.2 4.2 Z" fill="%s"/>' % (LIGHT, LIGHT)),
        "BlockSmartMark.svg": backed(9, 11, '<path d="M4.5 0.8 L5.6 4.4 L8.6 5.5 L5.6 6.6 L4.5 10.2 L3.4 6.6 L0.4 5.5 L3.4 4.4 Z" fill="%s"/>'
                                            % "#dfa904"),
        # The titles of the header columns: the layer bars, solo, mute and lock.
        "Layers.svg": ('<?xml version="1.0" encoding="UTF-8"?>\n'
                       '<svg xmlns="http://www.w3.org/2000/svg" width="20" height="13" viewBox="0 0 20 13">'
                       '<rect width="20" height="13" fill="#000000" fill-opacity="0"/>'
                       '<rect x="2" y="1.5" width="12" height="2.5" rx="1" fill="#8b8b8b"/>'
                       '<rect x="4" y="5.25" width="12" height="2.5" rx="1" fill="#8b8b8b"/>'
                       '<rect x="6" y="9" width="12" height="2.5" rx="1" fill="#8b8b8b"/></svg>\n'),
        "Solo.svg": column_title("solo", 18),
        "Mute.svg": column_title("mute", 18),
        "Lock.svg": column_title("lock", 18),
    }
    for base, (glyph, on) in HEADER_BUTTONS.items():
        pictures[base + "Off.svg"] = header_face(glyph, FACE["normal"], STATE_COLOURS["normal"])
        pictures[base + "HotOff.svg"] = header_face(glyph, FACE["hover"], STATE_COLOURS["hover"])
        pictures[base + "On.svg"] = header_face(glyph, on, "#1b1b1b")
        pictures[base + "HotOn.svg"] = header_face(glyph, lighter(on, 0.3), "#1b1b1b")
    # The group header's expand button: a triangle pointing right (collapsed) or down (expanded), 12 x 12.
    right, down = "M4 2 L10 6 L4 10 Z", "M2 4 L10 4 L6 10 Z"
    pictures["ExpandBtnOff.svg"] = backed(12, 12, '<path d="%s" fill="%s"/>' % (right, STATE_COLOURS["normal"]))
    pictures["ExpandBtnHotOff.svg"] = backed(12, 12, '<path d="%s" fill="%s"/>' % (right, STATE_COLOURS["hover"]))
    pictures["ExpandBtnOn.svg"] = backed(12, 12, '<path d="%s" fill="%s"/>' % (down, STATE_COLOURS["normal"]))
    pictures["ExpandBtnHotOn.svg"] = backed(12, 12, '<path d="%s" fill="%s"/>' % (down, STATE_COLOURS["hover"]))
    return pictures


# ----- PNG pictures, painted with anti-aliased shapes -----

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


# Shapes are tests of a point (x, y) in pixels, with the box (x0, y0, x1, y1) they lie in; the
# canvas samples each pixel of that box 4 x 4 times, so edges are smooth.
def boxed(inside, box):
    inside.box = box
    return inside


def circle(cx, cy, r):
    return boxed(lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r, (cx - r, cy - r, cx + r, cy + r))


def ellipse(cx, cy, rx, ry):
    return boxed(lambda x, y: ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1, (cx - rx, cy - ry, cx + rx, cy + ry))


def ring(cx, cy, r, width):
    return boxed(lambda x, y: (r - width) ** 2 <= (x - cx) ** 2 + (y - cy) ** 2 <= r * r, (cx - r, cy - r, cx + r, cy + r))


def rect(x0, y0, w, h, r=0.0):
    def inside(x, y):
        if not (x0 <= x <= x0 + w and y0 <= y <= y0 + h):
            return False
        dx = max(x0 + r - x, 0, x - (x0 + w - r))
        dy = max(y0 + r - y, 0, y - (y0 + h - r))
        return dx * dx + dy * dy <= r * r
    return boxed(inside, (x0, y0, x0 + w, y0 + h))


def polygon(points):
    def inside(x, y):
        hit = False
        for (x1, y1), (x2, y2) in zip(points, points[1:] + points[:1]):
            if (y1 > y) != (y2 > y) and x < x1 + (y - y1) * (x2 - x1) / (y2 - y1):
                hit = not hit
        return hit
    xs, ys = [p[0] for p in points], [p[1] for p in points]
    return boxed(inside, (min(xs), min(ys), max(xs), max(ys)))


def line(x1, y1, x2, y2, width):
    """A stroke with round ends."""
    length2 = (x2 - x1) ** 2 + (y2 - y1) ** 2 or 1e-9
    def inside(x, y):
        t = max(0.0, min(1.0, ((x - x1) * (x2 - x1) + (y - y1) * (y2 - y1)) / length2))
        return (x - x1 - t * (x2 - x1)) ** 2 + (y - y1 - t * (y2 - y1)) ** 2 <= width * width / 4
    w = width / 2
    return boxed(inside, (min(x1, x2) - w, min(y1, y2) - w, max(x1, x2) + w, max(y1, y2) + w))


def union(*shapes):
    boxes = [s.box for s in shapes]
    return boxed(lambda x, y: any(s(x, y) for s in shapes),
                 (min(b[0] for b in boxes), min(b[1] for b in boxes), max(b[2] for b in boxes), max(b[3] for b in boxes)))


def minus(shape, *holes):
    return boxed(lambda x, y: shape(x, y) and not any(h(x, y) for h in holes), shape.box)


class Canvas:
    def __init__(self, width, height, background=None):
        self.w, self.h = width, height
        self.px = [[list(background) if background else [0.0, 0.0, 0.0, 0.0] for _ in range(width)] for _ in range(height)]

    def fill(self, shape, colour, opacity=1.0):
        """Paints shape over the canvas; colour is "#rrggbb" or a function of (x, y) giving an RGB tuple."""
        shade = (lambda x, y, c=hexrgb(colour): c) if isinstance(colour, str) else colour
        x0, y0, x1, y1 = shape.box
        for y in range(max(0, int(y0)), min(self.h, int(math.ceil(y1)) + 1)):
            for x in range(max(0, int(x0)), min(self.w, int(math.ceil(x1)) + 1)):
                hits = sum(shape(x + (i + 0.5) / 4, y + (j + 0.5) / 4) for i in range(4) for j in range(4))
                if hits:
                    a = opacity * hits / 16
                    p = self.px[y][x]
                    c = shade(x + 0.5, y + 0.5)
                    out = a + p[3] * (1 - a)
                    for k in range(3):
                        p[k] = (c[k] * a + p[k] * p[3] * (1 - a)) / out
                    p[3] = out
        return self

    def png(self):
        return png(self.w, self.h, lambda x, y: tuple(int(round(v)) for v in self.px[y][x][:3])
                   + (int(round(self.px[y][x][3] * 255)),))


def vertical(top, bottom, height):
    t, b = hexrgb(top), hexrgb(bottom)
    return lambda x, y: tuple(t[k] + (b[k] - t[k]) * min(1.0, max(0.0, y / height)) for k in range(3))


def note(s, x, y):
    """A quaver of height s whose head sits at the bottom left of (x, y, s, s)."""
    return union(ellipse(x + 0.34 * s, y + 0.78 * s, 0.17 * s, 0.12 * s),
                 rect(x + 0.46 * s, y + 0.1 * s, 0.06 * s, 0.68 * s),
                 polygon([(x + 0.46 * s, y + 0.1 * s), (x + 0.56 * s, y + 0.1 * s),
                          (x + 0.78 * s, y + 0.32 * s), (x + 0.72 * s, y + 0.38 * s), (x + 0.52 * s, y + 0.22 * s)]))


def app_mark(canvas, x, y, size):
    """The program's mark: a gold disc with a dark note."""
    r = size / 2
    gold = vertical("#f0c030", "#c98a00", size)
    canvas.fill(circle(x + r, y + r, r - 0.5), lambda px, py: gold(px, py - y))
    canvas.fill(note(size * 0.8, x + size * 0.12, y + size * 0.06), "#282828")
    return canvas


def app_icon(size):
    return app_mark(Canvas(size, size), 0, 0, size).png()


# The 32-pixel icons of panels and preference pages; one colour each, drawn in the same weight.
def books():
    return union(rect(5, 6, 5, 20, 1), rect(11, 9, 5, 17, 1), polygon([(17.5, 9), (22, 7.8), (26.5, 25), (22, 26.2)]),
                 rect(3, 27, 26, 2, 1))


def folder():
    return union(polygon([(3, 9), (3, 7), (5, 5), (12, 5), (14, 8), (27, 8), (29, 10), (29, 26), (3, 26)]))


PANEL_ICONS = {
    "Library_icon.png": ("#428fd3", lambda: books()),
    "Info_icon.png": ("#8b8b8b", lambda: minus(circle(16, 16, 13), circle(16, 9.5, 2.2), rect(14, 13.5, 4, 11, 1))),
    "Music_icon.png": ("#dfa904", lambda: note(28, 2, 1)),
    "Pack_icon.png": ("#67ac46", lambda: minus(union(polygon([(16, 3), (29, 9), (29, 23), (16, 29), (3, 23), (3, 9)])),
                                               polygon([(16, 15), (3, 9.5), (3, 11), (16, 16.8), (29, 11), (29, 9.5)]),
                                               rect(15.2, 16, 1.6, 14))),
    "PrefsGeneral.png": ("#8b8b8b", lambda: minus(union(circle(16, 16, 10), *[
        polygon([(16 + 13.5 * math.cos(a - 0.22), 16 + 13.5 * math.sin(a - 0.22)),
                 (16 + 13.5 * math.cos(a + 0.22), 16 + 13.5 * math.sin(a + 0.22)),
                 (16 + 8 * math.cos(a + 0.4), 16 + 8 * math.sin(a + 0.4)),
                 (16 + 8 * math.cos(a - 0.4), 16 + 8 * math.sin(a - 0.4))])
        for a in [k * math.pi / 4 for k in range(8)]]), circle(16, 16, 4.5))),
    "PrefsLibraries.png": ("#428fd3", lambda: books()),
    "PrefsFolders.png": ("#dfa904", lambda: folder()),
    "PrefsInternet.png": ("#35c2cf", lambda: union(ring(16, 16, 13, 2), minus(ellipse(16, 16, 6, 13), ellipse(16, 16, 4, 11)),
                                                   rect(15, 3, 2, 26), rect(3, 15, 26, 2),
                                                   minus(rect(5, 8.5, 22, 2), minus(rect(0, 0, 32, 32), circle(16, 16, 12))),
                                                   minus(rect(5, 21.5, 22, 2), minus(rect(0, 0, 32, 32), circle(16, 16, 12))))),
    "PrefsExport.png": ("#67ac46", lambda: union(minus(rect(4, 10, 18, 18, 2), rect(6.5, 12.5, 13, 13)),
                                                 line(13, 19, 26, 6, 2.8), polygon([(18, 4), (28, 4), (28, 14)]))),
    "PrefsPlugin.png": ("#d7d7d7", lambda: union(rect(8, 10, 16, 10, 3), rect(11, 3, 3, 8, 1), rect(18, 3, 3, 8, 1),
                                                 rect(14, 19, 4, 6), line(16, 25, 16, 29, 3))),
    "PrefsStore.png": ("#e3910e", lambda: union(minus(polygon([(5, 11), (27, 11), (25, 28), (7, 28)]), circle(12, 15, 1.5),
                                                      circle(20, 15, 1.5)),
                                                ring(16, 11, 6, 2))),
    "PrefsNetwork.png": ("#35c2cf", lambda: union(line(16, 8, 7, 24, 2), line(16, 8, 25, 24, 2), line(7, 24, 25, 24, 2),
                                                  circle(16, 8, 5), circle(7, 24, 5), circle(25, 24, 5))),
}


def panel_icon(name):
    colour, shape = PANEL_ICONS[name]
    return Canvas(32, 32).fill(shape(), colour).png()


def missing_folder():
    """A folder with a red cross: a location that is not there."""
    canvas = Canvas(32, 32).fill(folder(), "#8b8b8b")
    canvas.fill(circle(23, 21, 8), "#282828")
    canvas.fill(circle(23, 21, 6.5), "#d61212")
    return canvas.fill(union(line(20, 18, 26, 24, 2.2), line(26, 18, 20, 24, 2.2)), "#ffffff").png()


def waveform(canvas, x0, y0, width, height, colour, bar=4, gap=2):
    """Bars of a sound's level around a middle line, as the timeline draws a waveform."""
    mid = y0 + height / 2
    for i in range(int(width // (bar + gap))):
        t = i / max(1, width // (bar + gap))
        level = 0.18 + 0.8 * abs(math.sin(7 * t) * 0.6 + math.sin(23 * t + 1) * 0.3 + math.sin(51 * t) * 0.1)
        level *= min(1.0, 4 * t, 4 * (1 - t)) * 0.9 + 0.1
        h = max(2.0, level * height)
        canvas.fill(rect(x0 + i * (bar + gap), mid - h / 2, bar, h, bar / 2), colour)


def splash():
    """The splash and About picture, 640 x 432: the mark at the top left, the credits' place
    (50, 125 to 330, 300) and the version's (bottom right) left plain."""
    canvas = Canvas(640, 432, hexrgb("#1b1b1b") + (1.0,))
    canvas.fill(rect(0, 0, 640, 432), vertical("#282828", "#0a2a45", 432))
    app_mark(canvas, 50, 24, 88)
    waveform(canvas, 360, 150, 240, 120, "#dfa904")
    canvas.fill(rect(360, 300, 240, 2), "#064677")
    canvas.fill(rect(50, 380, 540, 1), "#064677")
    return canvas.png()


def product_box():
    canvas = Canvas(200, 240)
    canvas.fill(polygon([(30, 20), (170, 20), (190, 35), (190, 230), (50, 230), (30, 215)]), "#1b1b1b")
    canvas.fill(polygon([(170, 20), (190, 35), (190, 230), (170, 215)]), "#0a2a45")
    canvas.fill(rect(30, 20, 140, 195), vertical("#3f3f3f", "#064677", 215))
    app_mark(canvas, 60, 50, 80)
    waveform(canvas, 45, 150, 110, 40, "#dfa904", 3, 2)
    return canvas.png()


def screenshot():
    """A miniature of the main window: ruler, marker lane, three track lanes with cues."""
    canvas = Canvas(320, 200, hexrgb("#282828") + (1.0,))
    canvas.fill(rect(0, 0, 320, 14), "#3f3f3f")
    canvas.fill(rect(70, 14, 250, 12), "#282828")
    for x in range(70, 320, 25):
        canvas.fill(rect(x, 20, 1, 6), "#828282")
    canvas.fill(rect(0, 14, 70, 186), "#222222")
    for row, cues in enumerate([[(80, 110)], [(120, 90), (215, 80)], [(90, 60), (160, 140)]]):
        top = 34 + row * 52
        canvas.fill(rect(0, top + 50, 320, 1), "#000000")
        canvas.fill(rect(8, top + 8, 40, 6, 2), "#858585")
        canvas.fill(rect(56, top + 4, 6, 6, 3), ["#d61212", "#67ac46", "#35c2cf"][row])
        for x, w in cues:
            canvas.fill(rect(x, top + 4, w, 42, 2), "#064677")
            waveform(canvas, x + 3, top + 10, w - 6, 32, "#336796", 2, 1)
    canvas.fill(rect(200, 14, 1.5, 186), "#e3910e")
    return canvas.png()


def maker_logo():
    """A sheet folded once, bright on one side: the maker's mark, and a bar of the scheme's colours."""
    canvas = Canvas(160, 48)
    canvas.fill(polygon([(6, 6), (30, 6), (42, 24), (18, 24)]), "#d7d7d7")
    canvas.fill(polygon([(18, 24), (42, 24), (30, 42), (6, 42)]), "#428fd3")
    for i, colour in enumerate(["#d61212", "#67ac46", "#35c2cf", "#dfa904"]):
        canvas.fill(rect(54 + i * 26, 20, 22, 8, 2), colour)
    return canvas.png()


def vu_meter():
    def pixel(x, y):
        if y % 3 == 2:
            return (27, 27, 27, 255)
        f = 1 - y / 119
        colour = "#67ac46" if f < 0.7 else "#dfa904" if f < 0.9 else "#d61212"
        return hexrgb(colour) + (255,)
    return png(8, 120, pixel)


def png_table():
    table = {21: ("VUmeter.png", vu_meter()),
             38: ("icon_32x32.png", app_icon(32)), 39: ("icon_64x64.png", app_icon(64)),
             40: ("icon_128x128.png", app_icon(128)),
             129: ("MissingFolder.png", missing_folder()),
             130: ("qvr6-splash.png", splash()),
             208: ("qvr6box.png", product_box()),
             209: ("qvr6screenshot.png", screenshot()),
             210: ("Brightfold.png", maker_logo())}
    for ident, name in enumerate(["Library_icon.png", "Info_icon.png", "Music_icon.png", "Pack_icon.png",
                                  "PrefsGeneral.png", "PrefsLibraries.png", "PrefsFolders.png", "PrefsInternet.png",
                                  "PrefsExport.png", "PrefsPlugin.png", "PrefsStore.png", "PrefsNetwork.png"], 41):
        table[ident] = (name, panel_icon(name))
    return table


# The installed program's icon in the desktop's icon theme, one picture per size.
ICON_SIZES = (16, 32, 48, 64, 128, 256, 512)


def write_theme_icons():
    for size in ICON_SIZES:
        folder = os.path.join(ICONS, "%dx%d" % (size, size), "apps")
        os.makedirs(folder, exist_ok=True)
        path = os.path.join(folder, "tunewright.png")
        with open(path + ".tmp", "wb") as f:
            f.write(app_icon(size))
        os.replace(path + ".tmp", path)


def main():
    write_theme_icons()
    os.makedirs(OUT, exist_ok=True)
    table = names()
    pictures = png_table()
    overlap = set(table) & set(pictures)
    assert not overlap, overlap
    table.update(pictures)
    assert sorted(table) == list(range(223)), sorted(set(range(223)) - set(table))
    files = [table[ident] for ident in sorted(table)]
    extra = named()
    clash = set(name for name, _ in files) & set(extra)
    assert not clash, clash
    files += sorted(extra.items())
    for name, data in files:
        path = os.path.join(OUT, name)
        tmp = path + ".tmp"
        with open(tmp, "wb") as f:
            f.write(data.encode() if isinstance(data, str) else data)
        os.replace(tmp, path)
    print("%d pictures in %s, icons of %d sizes in %s" % (len(files), os.path.normpath(OUT), len(ICON_SIZES),
                                                          os.path.normpath(ICONS)))


if __name__ == "__main__":
    sys.exit(main())
