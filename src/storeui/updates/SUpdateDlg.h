#pragma once
// The front of the update window: what a caller sets before showing it and reads afterwards.

#include <vector>

#include "foundation/text/SString.h"
#include "store/update/SUpdateHost.h"

namespace juce
{
class Component;
}

class SUpdateInfo;
class SUpdateMgr;
class SUpdatePassRunner;

/**
    The update window's inputs and results. While a front exists the broadcaster holds its
    queued messages (they are delivered once it goes), so nothing changes under the window.
*/
class SUpdateDlgBase
{
public:
    explicit SUpdateDlgBase(juce::Component* parent);
    SUpdateDlgBase(const SUpdateDlgBase&) = delete;
    SUpdateDlgBase& operator=(const SUpdateDlgBase&) = delete;
    virtual ~SUpdateDlgBase();

    void SetTitleAndText(const SString& title, const SString& text)
    {
        m_Title = title;
        m_Text = text;
    }
    void SetPendingDownloads(bool pending) { m_bPendingDownloads = pending; }

    juce::Component* GetParent() const { return m_pParent; }
    bool GetCheckFailed() const { return m_bCheckFailed; }
    SUpdateHost::EChoice GetChoice() const { return m_Choice; }

protected:
    juce::Component* m_pParent;
    bool m_bPendingDownloads = false;
    bool m_bCheckFailed = false;
    SUpdateHost::EChoice m_Choice = SUpdateHost::eChoiceNone;
    SString m_Title;
    SString m_Text;

private:
    bool m_bWasPaused = false;
};

/** The update window over the toolkit: one at a time. */
class SUpdateDlg : public SUpdateDlgBase
{
public:
    using SUpdateDlgBase::SUpdateDlgBase;

    /**
        Runs the passes of the runner in the window (its flags say what it reads and whether it
        asks); check failed and the choice are copied back. False, with nothing run, while
        another update window is open; else true when a run completed without a failed entry.
    */
    bool Show(SUpdatePassRunner& runner);
    /**
        Pending-downloads mode: offers the entries and returns the user's choice (install now,
        later, remove); nothing is installed here. "Later" while another update window is open.
        The manager, when given, has the window as its progress box and hears the choice
        (`DisplayCallback`) before the window goes.
    */
    SUpdateHost::EChoice ShowPending(const std::vector<SUpdateInfo>& entries, SUpdateMgr* manager = nullptr);

    /** Whether an update window is open. */
    static bool IsOpen();
};
