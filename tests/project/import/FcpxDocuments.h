// Final Cut Pro X XML documents of each version the importers meet, as an editor exports them:
// markers, a chapter marker inside a clip of the primary storyline, music placeholders (clips of
// the generator "Tunewright Music Placeholder") connected on lanes and in the storyline itself.
#pragma once

#include <string>

namespace fcpx
{
/**
    Version 1.3: the project at the top. The clip "Scene" sits in the primary storyline at
    1.5 s (offset 3600/2400s) and starts its own time line at 7200 s, so a time t inside it
    lands at t - 7200 + 1.5 in the storyline.
      marker "Logo" 7201s -> 2.5 s; chapter "Act Two" 7210s -> 11.5 s;
      placeholders "Opener" lane 1 at 10 s for 20 s, "Sting" lane 2 at 5 s for 2 s,
      "Bed" lane -1 at 12 s for 15 s, "Outro" in the storyline at 31.5 s for 10 s;
      a clip of another generator on lane 3, which is not music.
*/
inline const char* const kVersion13 = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE fcpxml>
<fcpxml version="1.3">
    <project name="Harbour Trailer" uid="5E1D7A3C-22B4-4F0E-9C51-0A7D2E6B8F10">
        <resources>
            <format id="r1" name="FFVideoFormat1080p30" frameDuration="100/3000s" width="1920" height="1080"/>
            <effect id="r2" name="Tunewright Music Placeholder" uid="~/Generators.localized/Tunewright/Tunewright Music Placeholder.motn"/>
            <effect id="r3" name="Custom" uid=".../Generators.localized/Solids.localized/Custom.localized/Custom.motn"/>
        </resources>
        <sequence format="r1" duration="41.5s" tcStart="0s" tcFormat="NDF">
            <spine>
                <gap name="Gap" offset="0s" start="0s" duration="3600/2400s"/>
                <clip name="Scene" offset="3600/2400s" start="7200s" duration="30s">
                    <video ref="r2" lane="1" offset="7208.5s" name="Opener" duration="20s"/>
                    <video ref="r2" lane="2" offset="7203.5s" name="Sting" duration="2s"/>
                    <video ref="r2" lane="-1" offset="7210.5s" name="Bed" duration="15s"/>
                    <video ref="r3" lane="3" offset="7200s" name="Backdrop" duration="30s"/>
                    <marker start="7201s" value="Logo"/>
                    <chapter-marker start="7210s" value="Act Two"/>
                </clip>
                <video ref="r2" offset="75600/2400s" name="Outro" duration="10s"/>
            </spine>
        </sequence>
    </project>
</fcpxml>
)";

/**
    The library layout of 1.4 and later, with the version given: a gap of 40 s in the
    storyline holding the placeholder "Theme" on lane 1 at 4 s for 30 s, the marker "Title"
    at 1 s and the chapter marker "Part 2" at 20 s.
*/
inline std::string LibraryDocument(const std::string& version)
{
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE fcpxml>
<fcpxml version=")" + version + R"(">
    <resources>
        <format id="r1" name="FFVideoFormat1080p25" frameDuration="100/2500s" width="1920" height="1080"/>
        <effect id="r2" name="Tunewright Music Placeholder" uid="~/Generators.localized/Tunewright/Tunewright Music Placeholder.motn"/>
    </resources>
    <library location="file:///Users/editor/Movies/Harbour.fcpbundle/">
        <event name="Day 1" uid="8B0C4B8E-6F3E-4D61-A1C2-7E9F5D3A2B14">
            <project name="Harbour Cut" uid="C1F0E2D3-4A5B-4C6D-8E7F-901A2B3C4D5E">
                <sequence format="r1" duration="40s" tcStart="0s" tcFormat="NDF">
                    <spine>
                        <gap name="Gap" offset="0s" start="0s" duration="40s">
                            <video ref="r2" lane="1" offset="4s" name="Theme" duration="30s"/>
                            <marker start="1s" value="Title"/>
                            <chapter-marker start="20s" value="Part 2"/>
                        </gap>
                    </spine>
                </sequence>
            </project>
        </event>
    </library>
</fcpxml>
)";
}

/**
    A 1.5 document cut off in the middle, with an unescaped "&" in a name: recovery still reads
    the marker "Still here" at 3 s and the placeholder "Cue" on lane 1 at 2 s for 6 s.
*/
inline const char* const kDamaged = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE fcpxml>
<fcpxml version="1.5">
    <resources>
        <format id="r1" name="FFVideoFormat1080p25" frameDuration="100/2500s" width="1920" height="1080"/>
        <effect id="r2" name="Tunewright Music Placeholder" uid="~/Generators.localized/Tunewright/Tunewright Music Placeholder.motn"/>
    </resources>
    <library>
        <event name="Day & Night">
            <project name="Damaged">
                <sequence format="r1" duration="20s">
                    <spine>
                        <gap name="Gap" offset="0s" start="0s" duration="20s">
                            <video ref="r2" lane="1" offset="2s" name="Cue" duration="6s"/>
                            <marker start="3s" value="Still here"/>
                            <marker start="5s" value="Cut off
)";

/** A 1.4 document whose placeholder effect has no clip: nothing musical comes of it. */
inline const char* const kEffectWithoutClips = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE fcpxml>
<fcpxml version="1.4">
    <resources>
        <format id="r1" name="FFVideoFormat1080p25" frameDuration="100/2500s" width="1920" height="1080"/>
        <effect id="r2" name="Tunewright Music Placeholder" uid="~/Generators.localized/Tunewright/Tunewright Music Placeholder.motn"/>
        <effect id="r3" name="Custom" uid=".../Custom.motn"/>
    </resources>
    <library>
        <event name="Day 1">
            <project name="Quiet">
                <sequence format="r1" duration="10s">
                    <spine>
                        <gap name="Gap" offset="0s" start="0s" duration="10s">
                            <video ref="r3" lane="1" offset="1s" name="Backdrop" duration="5s"/>
                        </gap>
                    </spine>
                </sequence>
            </project>
        </event>
    </library>
</fcpxml>
)";
} // namespace fcpx
