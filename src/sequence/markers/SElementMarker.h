#pragma once

#include <cstdint>

#include "sequence/elements/SElementBase.h"

/**
    A named point on the project's marker track: a spotting note, a chapter marker from an
    editor's project, or one of the two markers that bound the music ("Music In", "Music Out").
    Its position is the element's start; it has no length, duration or flags in the project file.
*/
class SElementMarker : public SElementBase
{
public:
    enum eMarkerType : std::int32_t
    {
        eMarkerPlain = 0,
        eMarkerMusicIn = 1,
        eMarkerMusicOut = 2
    };

    /** Set by importers; stored and copied only. */
    enum eMarkerSubType : std::int32_t
    {
        eMarkerOrdinary = 0,
        eMarkerChapter = 1,
        eMarkerPlaceholder = 3 ///< made from an editor's music placeholder
    };

    SElementMarker() = default;

    /** A new marker with this one's element state, type and subtype. */
    SElementPtr MakeCopy() const override;
    eElementType GetType() const override { return eElementMarker; }
    /** The name, or the name of the marker's type when it has none; never the file. */
    SString GetName(bool withFile) const override;
    /** The element's part, then `MarkerType` and `MarkerSubType`. */
    bool Serialize(bool load, SXMLBase* xml, DOMNode* node, SSoundFileMap& files, unsigned long version) override;
    /** The element's particles, then the start edge at 0. */
    void GenerateParticles() override;

    /** A change raises 0x20. */
    bool SetMarkerType(eMarkerType type);
    eMarkerType GetMarkerType() const { return m_Type; }
    /** Stores the subtype; no change flag. */
    void SetMarkerSubType(eMarkerSubType subType) { m_SubType = subType; }
    eMarkerSubType GetMarkerSubType() const { return m_SubType; }

    /** "Music In" for 1, "Music Out" for 2, empty otherwise. */
    static SString s_GetMarkerTypeName(eMarkerType type);

private:
    eMarkerType m_Type = eMarkerPlain;
    eMarkerSubType m_SubType = eMarkerOrdinary;
};
