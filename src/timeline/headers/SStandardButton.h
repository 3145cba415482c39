#pragma once
// The small picture button of a timeline item (the enable, solo, expand and lock buttons of
// the track headers): it sits in the item's host component, toggles on a click unless told not
// to, never takes the keyboard focus, and reports a click to its item's NotifyChange with its
// kind.

#include <memory>

#include "JuceHeader.h"
#include "foundation/text/SString.h"
#include "foundation/types/SRect.h"

class STimelineItem;

/** The operations of a timeline item's button. */
class SStandardButtonBase
{
public:
    /** The kind of a button, handed to its item on a click. */
    enum eBtnType : int
    {
        kBtnNone = 0,
        kBtnEnable = 1,
        kBtnSolo = 2,
        kBtnExpand = 3,
        kBtnLock = 6
    };

    SStandardButtonBase() = default;
    SStandardButtonBase(const SStandardButtonBase&) = delete;
    SStandardButtonBase& operator=(const SStandardButtonBase&) = delete;
    virtual ~SStandardButtonBase() = default;

    /** (item, position, no toggle, kind, off, on, hot off and hot on picture names). */
    virtual void Init(STimelineItem* item, const SPoint& position, bool noToggle, eBtnType kind, const char* off,
                      const char* on, const char* hotOff, const char* hotOn) = 0;
    virtual SRect GetRect() const = 0;
    virtual void SetRect(const SRect& rect) = 0;
    virtual void SetPos(const SPoint& position) = 0;
    virtual bool IsVisible() const = 0;
    virtual void SetVisible(bool visible) = 0;
    virtual bool IsEnabled() const = 0;
    virtual void SetEnabled(bool enabled) = 0;
    virtual bool GetState() const = 0;
    virtual void SetState(bool on) = 0;
    virtual void SetTooltip(const SString& text) = 0;
};

/**
    The button of a timeline item in the toolkit. It also stands for the native button wrapper
    of such a button and its click target (MButtonWrapper, MButtonWrapperAction): the toolkit
    button (GetButton) holds the button with its faces, the wrapper's image and alternate image,
    and buttonClicked is the target's action, which tells the item's NotifyChange the kind and
    leaves the toolkit button to draw the face of its new state, as SetActiveImages gives the
    faces back.
*/
class SStandardButton : public SStandardButtonBase, private juce::Button::Listener
{
public:
    static constexpr int kWidth = 18;
    static constexpr int kHeight = 14;

    SStandardButton();
    ~SStandardButton() override;

    /**
        The button faces read from the picture files are kept while any button, or any holder
        of this answer, lives; a pane that makes and drops many buttons holds them so that each
        picture is read once.
    */
    static std::shared_ptr<void> HoldFaces();

    /**
        Makes the button: a drawable button "Timeline Button" of the four SVG faces when the off
        picture exists as SVG, else an image button of the off, hot-off and on PNG bitmaps. It
        is 18 × 14 at the position and is shown in the item's host component (none without a
        host). A second Init replaces the button.
    */
    void Init(STimelineItem* item, const SPoint& position, bool noToggle, eBtnType kind, const char* off,
              const char* on, const char* hotOff, const char* hotOn) override;
    SRect GetRect() const override;
    void SetRect(const SRect& rect) override;
    /** Moves the button, keeping its size. */
    void SetPos(const SPoint& position) override;
    bool IsVisible() const override;
    void SetVisible(bool visible) override;
    bool IsEnabled() const override;
    void SetEnabled(bool enabled) override;
    bool GetState() const override;
    /** The toggle state, set without a notification. */
    void SetState(bool on) override;
    void SetTooltip(const SString& text) override;

    eBtnType GetKind() const noexcept { return m_eKind; }
    STimelineItem* GetItem() const noexcept { return m_pItem; }
    /** The toolkit button; null before Init. */
    juce::Button* GetButton() const noexcept { return m_pButton.get(); }

private:
    void buttonClicked(juce::Button* button) override;

    STimelineItem* m_pItem = nullptr;
    eBtnType m_eKind = kBtnNone;
    std::unique_ptr<juce::Button> m_pButton;
    std::shared_ptr<void> m_pFaces;
};
