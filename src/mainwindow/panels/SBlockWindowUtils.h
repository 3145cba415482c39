#pragma once
// The drawing of one cell of the bin's block and section grids: a rounded box whose colour
// says whether the block may follow the block selected on the timeline, the block's
// waveform, its name, its start and end marks, and an outline when selected.

#include "foundation/types/SColor.h"
#include "foundation/types/SRect.h"

class SDraw;
class SElementBase;
class SProjectData;

class SBlockWindowUtils
{
public:
    /** The vertical value scale of a waveform. */
    struct SScale
    {
        long m_lPixelHeight = 0;
        float m_fStart = 0.0f;
        float m_fEnd = 0.0f;
        float m_fValuePerPixel = 1.0f;

        /** The range; the value per pixel := (end − start) / height, 1 under one pixel. */
        void SetValueScale(float start, float end);
    };

    /** The cell colours. */
    static const SColor kNormalFill;
    static const SColor kNotHintedFill;
    static const SColor kSelectionOutline;
    static const SColor kWaveBody;
    static const SColor kWaveEdge;

    /** Loads the start and end marks the first time. */
    static void Init();
    /** Frees the marks (the main window, when it goes). */
    static void StaticPurge();
    /** One cell: box, waveform of first, its name, first's start and last's end marks, the outline. */
    static void DrawBlock(SDraw& draw, const SRect& rect, SElementBase& first, SElementBase& last, bool selected);
    /**
        Whether the cells need hinting against the active project's selection: one track only,
        its first selected element a library block of a cue with blocking, that cue being the
        block's own sound file.
    */
    static bool IsHintingNeeded(const SElementBase& block);
    /** The active project's last selected element accepts the block after it. */
    static bool IsBlockHinted(const SElementBase& block);
    /** The same two questions against a given project (null: no hint). */
    static bool IsHintingNeeded(SProjectData* project, const SElementBase& block);
    static bool IsBlockHinted(SProjectData* project, const SElementBase& block);
    /** The element's waveform over the rectangle; nothing until the file's overview is loaded. */
    static void DrawWaveData(SDraw& draw, const SRect& rect, const SElementBase& element, bool unused = false);
    /** The seconds one column of a cell stands for: the length in whole 44,100 Hz samples over the width. */
    static double SecondsPerPixel(double lengthSeconds, long width);
    /** The project the hinting asks: the active project's data, or null. */
    static SProjectData* ActiveProjectData();
};
