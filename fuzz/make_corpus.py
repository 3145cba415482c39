#!/usr/bin/env python3
"""Writes the generated seed inputs of the fuzz targets into fuzz/corpus/<target>/.

The blocking-file and library-database seeds are copies of the demo library's files
(tools/make_demo_library.sh): pass its folder to refresh them. Everything else is made here.
Run again after changing a reader's format; the files are small and committed.
"""
import io
import json
import os
import shutil
import sqlite3
import struct
import subprocess
import sys
import tempfile
import wave
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
CORPUS = os.path.join(HERE, "corpus")


def put(target, name, data):
    folder = os.path.join(CORPUS, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data if isinstance(data, bytes) else data.encode("utf-8"))


def be16(v):
    return struct.pack(">H", v & 0xFFFF)


def be32(v):
    return struct.pack(">I", v & 0xFFFFFFFF)


# ----- atom containers: 10 reserved bytes, lock count, the 'sean' root -----

def atom(kind, ident, children=None, data=b""):
    body = b"".join(children) if children else data
    count = len(children) if children else 0
    return be32(20 + len(body)) + kind.encode() + be32(ident) + b"\0\0" + be16(count) + b"\0\0\0\0" + body


def container(children):
    return b"\0" * 10 + be16(0) + atom("sean", 1, children)


def legacy_project():
    element = lambda n, start, end: atom("list", n, [
        atom("Etyp", 1, data=be32(2)),
        atom("Enam", 1, data=("Cue %d" % n).encode("mac_roman")),
        atom("Erng", 1, data=be32(start * 44100) + be32(end * 44100)),
        atom("Eflg", 1, data=be32(0x10)),
    ])
    return container([
        atom("VrsA", 1, data=be32(512)),
        atom("VrsC", 1, data=be32(3)),
        atom("Mnam", 1, data=b"Spot 12"),
        atom("seqL", 1, [element(1, 0, 12), element(2, 12, 30)]),
        atom("File", 1, data=alias_v3("Night Drive.wav", "/Volumes/Music/Night Drive.wav")),
    ])


# ----- alias records -----

def tagged(tag, value):
    return be16(tag) + be16(len(value)) + value + (b"\0" if len(value) & 1 else b"")


def alias_v2(name, path):
    fixed = bytearray(150)
    fixed[0:4] = b"\0\0\0\0"
    fixed[6:8] = be16(2)
    fixed[8:10] = be16(0)
    fixed[10] = 5
    fixed[11:16] = b"Music"
    raw = name.encode("mac_roman")
    fixed[50] = len(raw)
    fixed[51:51 + len(raw)] = raw
    units = name.encode("utf-16-be")
    rest = tagged(14, be16(len(name)) + units) + tagged(18, path.encode()) + be16(0xFFFF) + be16(0)
    record = bytes(fixed) + rest
    return record[:4] + be16(len(record)) + record[6:]


def alias_v3(name, path):
    fixed = bytearray(58)
    fixed[6:8] = be16(3)
    units = name.encode("utf-16-be")
    rest = tagged(14, be16(len(name)) + units) + tagged(18, path.encode()) + be16(0xFFFF) + be16(0)
    record = bytes(fixed) + rest
    return record[:4] + be16(len(record)) + record[6:]


# ----- QuickTime movies -----

def box(kind, payload):
    return be32(8 + len(payload)) + kind.encode() + payload


def mvhd(scale, duration):
    return box("mvhd", b"\0\0\0\0" + be32(0) + be32(0) + be32(scale) + be32(duration) + b"\0" * 80)


def track(media, scale, duration, user_items):
    tkhd = box("tkhd", b"\0\0\0\x0f" + b"\0" * 80)
    mdhd = box("mdhd", b"\0\0\0\0" + be32(0) + be32(0) + be32(scale) + be32(duration) + be16(0) + be16(0))
    hdlr = box("hdlr", b"\0\0\0\0" + b"mhlr" + media.encode() + b"appl" + be32(0) + be32(0) + b"\x05Sound")
    parts = tkhd + box("mdia", mdhd + hdlr)
    if user_items:
        parts += box("udta", b"".join(user_items) + be32(0))
    return box("trak", parts)


def movie():
    ftyp = box("ftyp", b"qt  " + be32(0x200) + b"qt  ")
    project = box("sDoc", legacy_project())
    name = box("name", b"Spot 12")
    moov = box("moov", mvhd(600, 18000)
               + track("soun", 44100, 1323000, [box("trkN", be32(1))])
               + track("vide", 2997, 89910, [])
               + box("udta", project + name + be32(0)))
    return ftyp + moov + box("mdat", b"\0" * 16)


def legacy_project_movie(with_files=True):
    """A whole legacy project: files, elements of every kind, markers, volume points, settings.
    Without files nothing is missing, so the reader goes on to the elements."""
    def element(n, kind, name, start, end, flags, extra):
        return atom("list", n, [
            atom("Etyp", 1, data=kind),
            atom("Enam", 1, data=name.encode("mac_roman")),
            atom("Erng", 1, data=be32(start * 44100) + be32(end * 44100)),
            atom("Edur", 1, data=be32((end - start) * 44100)),
            atom("Eflg", 1, data=be32(flags)),
            atom("Elfd", 1, data=be32(22050)),
            atom("Erfd", 1, data=be32(44100)),
            atom("Esrc", 1, data=be32(1)),
        ] + extra)

    def marker(n, values):
        return atom("list", n, [atom(kind, 1, data=data) for kind, data in values])

    files = container([atom("File", 1, data=alias_v3("Night Drive.wav", "/Volumes/Music/Night Drive.wav")),
                       atom("File", 2, data=alias_v2("Take 2.aif", "/tmp/Take 2.aif"))])
    elements = container([
        element(1, b"eSMT", "Opening", 0, 12, 0x10, [atom("Evsi", 1, data=be32(2))]),
        element(2, b"eDBL", "Block", 12, 16, 0x300, [atom("Esrn", 1, data=be32(0) + be32(4 * 44100)),
                                                     atom("Esmi", 1, data=be32(3))]),
        element(3, b"eFIL", "Clip", 16, 20, 0x100, [atom("Ecrs", 1, data=be32(0)), atom("Ecrl", 1, data=be32(441)),
                                                    atom("Etrs", 1, data=be32(0)), atom("Etre", 1, data=be32(44100))]),
        element(4, be32(16), "Mood", 20, 24, 0, []),
    ])
    tags = [atom("VrsA", 1, data=be32(512)), atom("VrsC", 1, data=be32(0x10000))]
    markers = container(tags + [marker(1, [("Mnam", b"Spot B"), ("Msta", be32(12 * 44100)), ("Mlen", be32(44100))]),
                                marker(2, [("Mnam", b"Spot A"), ("Msta", be32(2 * 44100)), ("Mlen", be32(0))])])
    volumes = container(tags + [marker(1, [("Msta", be32(0)), ("Msvl", be32(128))]),
                                marker(2, [("Msta", be32(5 * 44100)), ("Msvl", be32(256))])])
    settings = container([atom("xxx1", 1, data=be32(150)), atom("xxx5", 1, data=be32(80)),
                          atom("RefV", 1, data=alias_v3("picture.mov", "/Volumes/Music/picture.mov"))])
    ftyp = box("ftyp", b"qt  " + be32(0x200) + b"qt  ")
    items = (box("filL", files) if with_files else b"") + box("seqL", elements) + box("marK", markers) + box("volU", volumes) + box("sDoc", settings)
    moov = box("moov", mvhd(600, 18000) + track("soun", 44100, 1323000, []) + box("udta", items + be32(0)))
    return ftyp + moov


# ----- RIFF and AIFF -----

def wav(markers=False, odd=False):
    out = io.BytesIO()
    with wave.open(out, "wb") as w:
        w.setnchannels(2)
        w.setsampwidth(2)
        w.setframerate(44100)
        w.writeframes(b"\x01\x00\xff\xff" * 6)
    data = out.getvalue()
    extra = b""
    if markers:
        cue = struct.pack("<I", 1) + struct.pack("<II4sIII", 1, 0, b"data", 0, 0, 3)
        labl = b"labl" + struct.pack("<I", 4 + 6) + struct.pack("<I", 1) + b"Verse\0"
        extra += b"cue " + struct.pack("<I", len(cue)) + cue
        extra += b"LIST" + struct.pack("<I", 4 + len(labl)) + b"adtl" + labl
    if odd:
        extra += b"_PMX" + struct.pack("<I", 3) + b"<x>" + b"\0"
    body = data[12:] + extra
    return b"RIFF" + struct.pack("<I", 4 + len(body)) + b"WAVE" + body


def aiff():
    comm = be16(2) + be32(4) + be16(16) + bytes.fromhex("400EAC44000000000000")
    ssnd = be32(0) + be32(0) + b"\0\1" * 8
    body = b"AIFF" + box("COMM", comm) + box("SSND", ssnd)
    return b"FORM" + be32(len(body)) + body


def aifc():
    comm = be16(1) + be32(2) + be16(16) + bytes.fromhex("400EAC44000000000000") + b"NONE" + b"\x0enot compressed\0"
    body = b"AIFC" + box("FVER", be32(0xA2805140)) + box("COMM", comm) + box("SSND", be32(0) + be32(0) + b"\0\1\0\2")
    return b"FORM" + be32(len(body)) + body


# ----- zip archives -----

def archive(entries, method=zipfile.ZIP_DEFLATED):
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", method) as z:
        for name, content in entries:
            z.writestr(name, content)
    return out.getvalue()


# ----- the string database -----

STRINGS = """<?xml version="1.0" encoding="UTF-8"?>
<Strings language="de">
  <Package name="Common" platform="Cross">
    <File>Common Strings</File>
    <Language type="en">
      <String ID="Shared">Common text</String>
      <String ID="Overridden">Common version</String>
    </Language>
  </Package>
  <Package name="Dialog" group="UI">
    <File>SomeDialog.cpp</File>
    <Language type="en">
      <String ID="Title">Choose a library</String>
      <String ID="Args">Copy %s to %s?</String>
      <String ID="Tags">#PRODUCT# #VERSION# on #PLATFORM#</String>
      <String ID="Escapes">One\\r\\nTwo\\tTabbed</String>
      <String ID="Empty"></String>
    </Language>
    <Language type="de">
      <String ID="Title">Eine Bibliothek w&#228;hlen</String>
    </Language>
  </Package>
</Strings>
"""

# ----- the element and track XML of a project document -----

SEQUENCE = """<Project>
  <SeqTrack class="Edit" name="Markers" solo="false">
    <usage>Markers</usage>
    <Element type="Marker" name="Verse" enabled="true" selected="true">
      <start>12.5000000000</start>
    </Element>
    <Element type="Marker" name="" enabled="false" selected="false">
      <start>95.2500000000</start>
    </Element>
  </SeqTrack>
  <SeqTrack class="Edit" name="Track 1 (Stereo)" solo="true">
    <usage>Group</usage>
    <usage>Audio</usage>
    <Element type="FileBlock" name="Night Drive" enabled="true" selected="false">
      <start>2.0000000000</start>
      <length>8.0000000000</length>
      <duration>8.0000000000</duration>
      <flags>-2147483632</flags>
      <SoundFileIndex>1</SoundFileIndex>
      <volume>0.5000000000</volume>
      <fadeLeft>1.2500000000</fadeLeft>
      <fadeRight>0.5000000000</fadeRight>
    </Element>
    <Element type="SmartBlock" name="Copper Sky">
      <start>10.0000000000</start>
      <length>4.0000000000</length>
      <duration>4.0000000000</duration>
    </Element>
  </SeqTrack>
</Project>
"""


def ogg_seeds():
    with tempfile.TemporaryDirectory() as tmp:
        for name, args in [("mono-8k.ogg", ["-r", "8000", "-c", "1"]), ("stereo-22k.ogg", ["-r", "22050", "-c", "2"])]:
            path = os.path.join(tmp, name)
            subprocess.run(["sox", "-n"] + args + ["-C", "-1", path, "synth", "0.05", "sine", "440"], check=True)
            with open(path, "rb") as f:
                put("ogg", name, bytes([1]) + f.read())


# ----- GVariant bodies of the notification channel (serialised by hand: no GLib here) -----

def gv_offsets(body, ends):
    """The body with its framing offsets, each in the smallest size that frames the whole."""
    for size in (1, 2, 4, 8):
        total = len(body) + size * len(ends)
        if total < (1 << (8 * size)):
            return body + b"".join(e.to_bytes(size, "little") for e in ends)
    raise ValueError("too large")


def gv_string(text):
    return text.encode() + b"\0"


def gv_string_array(items):
    body, ends = b"", []
    for item in items:
        body += gv_string(item)
        ends.append(len(body))
    return gv_offsets(body, ends)


def gv_dict_ss(pairs):
    body, ends = b"", []
    for key, value in pairs:
        key_bytes = gv_string(key)
        body += gv_offsets(key_bytes + gv_string(value), [len(key_bytes)])
        ends.append(len(body))
    return gv_offsets(body, ends)


def gv_notification(obj, name, pairs):
    # (s s a{ss}): the ends of the first two items framed, last first.
    first = gv_string(obj)
    second = gv_string(name)
    body = first + second + gv_dict_ss(pairs)
    return gv_offsets(body, [len(first) + len(second), len(first)])


# ----- library sound files, support files, preferences, host requests, purchases -----

def sdtw_wav():
    return b"SDTW" + wav()[4:]


def support_seeds():
    shutil.copy(os.path.join(CORPUS, "blocking", "demokeys.blx"), os.path.join(CORPUS, "support", "demokeys.blx"))
    put("support", "versioned.sdx", "<SDX><Version>12</Version><Library LibID=\"1\"/></SDX>")
    put("support", "userdata4.sxl",
        "<Libraries><SharedFolders><SharedFolder soundFileFolder=\"false\" default=\"true\">/nonexistent/keep"
        "</SharedFolder><SharedFolder soundFileFolder=\"true\">/nonexistent/sounds</SharedFolder></SharedFolders>"
        "<SoundFolders><SoundFolder>/nonexistent/old</SoundFolder></SoundFolders>"
        "<Library status=\"44k\" LibID=\"1\"><Cue UID=\"101\" favorite=\"Yes\"><UserNotes>notes</UserNotes></Cue></Library>"
        "<Library status=\"User File\" LibID=\"2\"><Cue UID=\"103\"><UserNotes>new</UserNotes></Cue></Library>"
        "</Libraries>")
    block = ('<B n="Part %d" S="%d" SD="%.10f" L="88200" LD="2.0000000000"><F>%d</F><C>%d</C></B>')
    cues = []
    for cue in (1, 2, 101, 300):
        blocks = "".join(block % (n, n * 88200, n * 2.0, 1073741824 if n == 0 else 4, n + 2) for n in range(6))
        cues.append('<Cue UID="%d" name="Cue %d"><Blocking bpm="120.0000000000" beatsperbar="4.0000000000" '
                    'beatsperblock="8">%s</Blocking></Cue>' % (cue, cue, blocks))
    put("support", "blocking.blx", "<Libraries><Version>3</Version><Library>%s</Library></Libraries>" % "".join(cues))
    # Size growth: the same shapes many times over, so mutations reach inputs of megabytes.
    many = "".join('<Library status="44k" LibID="%d"><Cue UID="%d" favorite="Yes"><UserNotes>%s</UserNotes></Cue>'
                   '</Library>' % (n % 50, n, "n" * (n % 40)) for n in range(3000))
    folders = "".join("<SharedFolder>/nonexistent/%d</SharedFolder>" % n for n in range(200))
    put("support", "large-userdata4.sxl", "<Libraries><SharedFolders>%s</SharedFolders>%s</Libraries>" % (folders, many))


def plist(entries):
    return ('<?xml version="1.0" encoding="UTF-8"?>\n<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" '
            '"http://www.apple.com/DTDs/PropertyList-1.0.dtd">\n<plist version="1.0"><dict>%s</dict></plist>\n'
            % "".join("<key>%s</key>%s" % (k, v) for k, v in entries))


def purchase_seeds():
    # Enciphered with the target's key by openssl (AES-128 in ECB mode, padded with 0xFE).
    key = "2b7e151628aed2a6abf7158809cf4f3c"
    for name, plain in (("short", b"RIFF" + b"\x10" * 7), ("wave", wav()), ("blocks", bytes(range(256)) * 3)):
        padded = plain + b"\xfe" * (-len(plain) % 16)
        cipher = subprocess.run(["openssl", "enc", "-aes-128-ecb", "-nopad", "-K", key], input=padded,
                                capture_output=True, check=True).stdout
        put("purchase", name + ".enc", cipher)
    put("purchase", "tagged-name.enc", "Cue Name~3AC.wav")
    put("purchase", "odd-length.enc", b"\x01" * 33)


def demo_seeds(folder):
    for target in ("blocking", "catalogue"):
        os.makedirs(os.path.join(CORPUS, target), exist_ok=True)
    for name in ("DemoEffects.BLX", "DemoKeys.BLX"):
        shutil.copy(os.path.join(folder, "Encoding", name), os.path.join(CORPUS, "blocking", name.lower()))
    # The smallest page size keeps the library database seed a few kilobytes.
    target = os.path.join(CORPUS, "catalogue", "demo-effects.twdb")
    shutil.copy(os.path.join(folder, "Libraries", "DemoEffects.twdb"), target)
    db = sqlite3.connect(target)
    db.execute("PRAGMA page_size = 512")
    db.execute("VACUUM")
    db.close()


def main():
    put("atoms", "project.atoms", legacy_project())
    put("atoms", "empty-root.atoms", container([]))
    put("atoms", "array.atoms", container([atom("list", 1, [atom("list", i, [atom("vers", 1, data=be32(i))]) for i in (1, 2, 3)])]))
    put("alias", "version2.alias", alias_v2("Night Drive.wav", "/Volumes/Music/Night Drive.wav"))
    put("alias", "version3.alias", alias_v3("Paper Boats.wav", "/home/editor/Music/Paper Boats.wav"))
    put("alias", "folder.alias", alias_v3("Music", "/tmp")[:8] + be16(1) + alias_v3("Music", "/tmp")[10:])
    put("movie", "legacy.mov", movie())
    put("movie", "legacy-project.mov", legacy_project_movie())
    put("movie", "legacy-project-no-files.mov", legacy_project_movie(with_files=False))
    put("movie", "bare-moov.mov", box("moov", mvhd(1000, 0)))
    put("movie", "large-size.mov", be32(1) + b"moov" + struct.pack(">Q", 16 + 108) + mvhd(1000, 5))
    put("chunks", "plain.wav", wav())
    put("chunks", "markers.wav", wav(markers=True, odd=True))
    put("chunks", "plain.aiff", aiff())
    put("chunks", "plain.aifc", aifc())
    put("zip", "two-entries.zip", archive([("Library.blx", "<Libraries/>"), ("sub/readme.txt", "x" * 300)]))
    put("zip", "stored.zip", archive([("a.txt", "hello")], zipfile.ZIP_STORED))
    put("json", "object.json", json.dumps({"result": {"id": "42", "count": 3, "items": [1, "two", None, True, 2.5]},
                                           "error": None}))
    put("json", "array.json", '[{"id":"a","name":"\\u00e9t\\u00e9"},[],{}] // a comment')
    put("json", "error.json", '{"error":{"code":-7,"message":"No such account"}}')
    put("strings", "strings.sxl", STRINGS)
    put("sequence", "tracks.xml", b"\x00" + SEQUENCE.encode())
    for name, text in [("plain", "01:02:03:04"), ("relative", "+1.5"), ("digits", "1234567"), ("negative", "-00:00:10;12"),
                       ("hours", "10:59:59:29"), ("samples", "00:01:02/22050")]:
        for pick in (0x07, 0x8D):
            put("timecode", "%s-%02x.txt" % (name, pick), bytes([pick, 0]) + text.encode())
    put("timecode", "utf16.txt", bytes([0x25, 1]) + "12:34".encode("utf-16-le"))
    ogg_seeds()
    put("soundfile", "plain.wav", wav())
    put("soundfile", "library.wav", sdtw_wav())
    put("soundfile", "markers-library.wav", b"SDTW" + wav(markers=True, odd=True)[4:])
    put("soundfile", "plain.aiff", aiff())
    put("soundfile", "plain.aifc", aifc())
    put("soundfile", "magic-only.wav", b"SDTW")
    put("notification", "notification.gv", b"\x00" + gv_notification("QVRCommApp", "PremiereInitInfo",
                                                                       [("Host", "PPro"), ("Path", "/tmp/a.wav")]))
    put("notification", "no-info.gv", b"\x00" + gv_notification("QVRCommPlugin", "HostCancel", []))
    put("notification", "files.gv", b"\x01" + gv_string_array(["/home/editor/a.seq", "/tmp/b.wav"]))
    put("notification", "wrong-type.gv", b"\x03" + gv_string("a") + gv_string("b") + b"\x02")
    put("hostrequest", "adobe-new.txt", "PremiereInitInfo\nHost=PPro\nProjectType=New\nPath=/tmp/Spot Music.aif")
    put("hostrequest", "adobe-existing.txt", "FileInfo\nHost=AfterEffects\nProjectType=Existing\nPath=/tmp")
    put("hostrequest", "adobe-legacy.txt", "PremiereInitInfo\nHost=Elements\nProjectType=Legacy\nPath=relative/x.wav")
    put("hostrequest", "fcpx.txt", "QVR::FCPX_plugin\nlength=30.5\nlibraryName=Tunewright Music\nimportName=Spot: A/B"
                                   "\naddTimestamp=yes\nsoundName= Theme \nkeyword=music")
    put("hostrequest", "fcpx-path.txt", "qvr::fcpx_PLUGIN\nlength=1e3\nlibraryName=/Users/editor/Movies/Show.fcpbundle"
                                        "\naddTimestamp=maybe")
    put("hostrequest", "cancel.txt", "HostCancel\n")
    put("prefs", "user.plist", plist([("ExportFolder", "<string>/home/editor/Music</string>"),
                                      ("SampleRateIndex", "<integer>2</integer>"), ("Volume", "<real>0.75</real>"),
                                      ("ShowTips", "<true/>"), ("Window", "<array><integer>10</integer><integer>20"
                                                                          "</integer><integer>300</integer><integer>400"
                                                                          "</integer></array>"),
                                      ("Colour", "<data>AACAPwAAAD8AAAAAAACAPw==</data>"),
                                      ("Nested", "<dict><key>a</key><string>b</string></dict>")]))
    put("prefs", "empty.plist", plist([]))
    put("prefs", "odd-values.plist", plist([("NaN", "<real>nan</real>"), ("Big", "<integer>99999999999999999999</integer>"),
                                            ("Date", "<date>2020-01-01T00:00:00Z</date>")]))
    os.makedirs(os.path.join(CORPUS, "support"), exist_ok=True)
    support_seeds()
    purchase_seeds()
    if len(sys.argv) > 1:
        demo_seeds(sys.argv[1])


if __name__ == "__main__":
    main()
