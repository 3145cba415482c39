#pragma once
// The title row over the header column: the pictures that name the columns of the track
// headers (layer bars, solo, mute, lock) and the row's border lines. It takes no input.

#include "timeline/framework/STimelineImage.h"
#include "timeline/framework/STimelineItem.h"

class SProjectController;

class SInfoLabelItem : public STimelineItem
{
public:
    static constexpr long kHeight = 31;

    /** A column title: its picture's name and rectangle (x, y, width, height) in the pane. */
    struct Title
    {
        const char* picture;
        long x, y, width, height;
    };
    /** Aligned with the columns of the track headers below. */
    static constexpr Title kTitles[4] = {
        {"Layers", 30, 7, 20, 13},
        {"Solo", 74, 7, 18, 13},
        {"Mute", 97, 7, 18, 13},
        {"Lock", 120, 7, 18, 13},
    };

    SInfoLabelItem();

    void SetProjectController(SProjectController* controller) { m_pProjectController = controller; }
    SProjectController* GetProjectController() const noexcept { return m_pProjectController; }
    /** The row's height whatever is asked: the titles do not follow the track height type. */
    void SetHeight(long height) override;
    void DrawBack(SDraw& draw, const SRect& area) const override;

    static SRect TitleRect(const Title& title)
    {
        return SRect(title.x, title.y, title.x + title.width, title.y + title.height);
    }

private:
    STimelineImage m_Pictures[4];
    SProjectController* m_pProjectController = nullptr;
};
