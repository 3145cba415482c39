#pragma once

#include <cstdint>

#include "sequence/tracks/SViewExtrasBase.h"

/**
    The timeline's view settings of one track: on the root track the shown time range (project
    start and end) and the zoom, on every track the lane height, whether it is collapsed and
    which sub-lanes show. Saved in a `ViewExtras` node of the track that holds only the values
    that differ from their defaults (no node at all when none does); a missing value reads as
    its default. The default lane height follows the track's kind and the process-wide height
    type (0 small, 1 normal, 2 large).
*/
class SViewExtras : public SViewExtrasBase
{
public:
    enum eExpand : std::uint32_t
    {
        kExpandUndecided = 0,
        kExpandCollapsed = 1,
        kExpandExpanded = 2
    };

    static constexpr double kDefaultProjectStart = 0.0;
    static constexpr double kDefaultProjectEnd = 1800.0;
    static constexpr std::uint32_t kDefaultZoom = 75;

    /** The track height type of every track: 0 small, 1 normal, 2 large. */
    static std::uint32_t m_eHeightType;

    /** All zero and no track until SetParentSeqTrack. */
    SViewExtras() = default;

    void SetParentSeqTrack(SSeqTrackBase* track, bool reset) override;
    std::unique_ptr<SViewExtrasBase> Copy() const override;
    bool Serialize(bool load, SXMLBase* xml, DOMNode* node, unsigned long version) override;
    void LogObject() const override;
    /** The one-line description LogObject logs. */
    SString Describe() const;

    /** The default lane height of the track, in pixels, for the present height type. */
    static std::uint32_t GetDefaultTrackHeight(const SSeqTrackBase* track);

    SSeqTrackBase* GetParentSeqTrack() const { return m_pParent; }
    double GetProjectStart() const { return m_dProjectStart; }
    void SetProjectStart(double seconds) { m_dProjectStart = seconds; }
    double GetProjectEnd() const { return m_dProjectEnd; }
    void SetProjectEnd(double seconds) { m_dProjectEnd = seconds; }
    std::uint32_t GetProjectZoom() const { return m_ulProjectZoom; }
    void SetProjectZoom(std::uint32_t zoom) { m_ulProjectZoom = zoom; }
    std::uint32_t GetTrackHeight() const { return m_ulTrackHeight; }
    void SetTrackHeight(std::uint32_t height) { m_ulTrackHeight = height; }
    std::uint32_t GetExpandTrack() const { return m_ulExpandTrack; }
    void SetExpandTrack(std::uint32_t expand) { m_ulExpandTrack = expand; }
    bool GetShowSubItems() const { return m_bShowSubItems; }
    void SetShowSubItems(bool show) { m_bShowSubItems = show; }
    bool GetShowVolume() const { return m_bShowVolume; }
    void SetShowVolume(bool show) { m_bShowVolume = show; }
    bool GetShowPan() const { return m_bShowPan; }
    void SetShowPan(bool show) { m_bShowPan = show; }

    /** Whether every value is its default for the parent track. */
    bool IsDefault() const;

private:
    void Reset();

    SSeqTrackBase* m_pParent = nullptr;
    double m_dProjectStart = 0.0;
    double m_dProjectEnd = 0.0;
    std::uint32_t m_ulProjectZoom = 0;
    std::uint32_t m_ulTrackHeight = 0;
    std::uint32_t m_ulExpandTrack = 0;
    bool m_bShowSubItems = false;
    bool m_bShowVolume = false;
    bool m_bShowPan = false;
};
