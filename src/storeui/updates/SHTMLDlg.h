#pragma once

#include <memory>
#include <string>
#include <vector>

#include "JuceHeader.h"
#include "foundation/files/SFileSpec.h"
#include "ui/controls/text/MTextViewWithLinks.h"
#include "ui/dialogs/SCrossPlatformDlg.h"

/**
    Shows a note an update installed (an HTML file) modally, until OK: rendered in the toolkit's
    web view where there is one, else as text with links. Either way the note runs nothing and
    loads nothing. In the web view it is a page of its own address with a content policy that
    allows no script and no request (only its inline styles and pictures written into it), and
    only a link the rule lets out leaves the page. As text, the HTML parser keeps its structure
    (headings in larger bold type, paragraphs, bulleted and numbered list items indented by
    their depth, bold and italic text, links), and scripts, styles, forms, frames and images
    are left out. A link goes to the user's browser or
    mail program only when it is an https or mailto address; any other is dropped.
*/
class SHTMLDlg : public SCrossPlatformDlg
{
public:
    /** One run of the note's text in one style; a run with an address is a link. */
    struct Run
    {
        std::string text;
        std::string link;
        /** The heading level (1 to 6) of the run's block; 0 in body text. */
        int heading = 0;
        bool bold = false;
        bool italic = false;

        bool SameStyle(const Run& other) const
        {
            return link == other.link && heading == other.heading && bold == other.bold && italic == other.italic;
        }
    };
    /** The note's runs, with blocks separated by line breaks; a list item starts with its
        bullet ("• ") or number ("1. "), four blanks further in for each list it sits in. */
    struct Note
    {
        std::string title;
        std::vector<Run> runs;
        /** The plain text of every run, in order. */
        std::string Text() const;
    };

    /** Reads HTML into text runs; never fetches or runs anything. */
    static Note ParseNote(const std::string& html);

    SHTMLDlg(const SFileSpec& file, juce::Component* parent);
    ~SHTMLDlg() override;

    /** Shows the note until OK; false when the file cannot be read (nothing is shown). */
    bool Show();

    /** Whether notes show in the toolkit's web view: where the page engine can be opened and
        there is a display, unless switched off (the text form then shows them). */
    static bool IsWebViewUsed();
    static void SetWebViewAllowed(bool allowed);

    /** The note's window content as text. */
    class Content;
    /** The note's window content in the web view. */
    class WebContent;

private:
    SFileSpec m_File;
};

class SHTMLDlg::Content : public SQueryDlgBase, private MTextViewWithLinks::Delegate
{
public:
    static constexpr int kWidth = 560;
    static constexpr int kHeight = 420;
    static constexpr float kTextSize = 13.0f * 1.25f;

    /** The type of a run: headings 1 to 3 larger, every heading bold. */
    static juce::Font FontOf(const Run& run);

    explicit Content(const Note& note);
    ~Content() override;

    void buttonClicked(juce::Button* button) override;
    void resized() override;

    MTextViewWithLinks& GetViewer() { return m_Viewer; }
    juce::TextButton& GetOkButton() { return m_Ok; }

private:
    bool LinkClicked(const juce::URL& url, int index, MTextViewWithLinks& view) override;

    MTextViewWithLinks m_Viewer;
    juce::TextButton m_Ok;
};

class SQuietWebView;

class SHTMLDlg::WebContent : public SQueryDlgBase
{
public:
    static constexpr int kWidth = 640;
    static constexpr int kHeight = 480;
    /** The policy put at the head of every note: nothing runs and nothing is fetched. */
    static constexpr const char* kContentPolicy =
        "default-src 'none'; style-src 'unsafe-inline'; img-src data:; form-action 'none'; frame-src 'none'";

    explicit WebContent(const std::string& html);
    ~WebContent() override;

    /** The note's page: the policy first, then the note as it is. */
    static std::string PageOf(const std::string& html);
    /** The page's own address (a data address of the page). */
    static std::string AddressOf(const std::string& html);

    void buttonClicked(juce::Button* button) override;
    void resized() override;

    juce::WebBrowserComponent& GetView();
    juce::TextButton& GetOkButton() { return m_Ok; }
    /** Whether the note's page has finished loading. */
    bool IsLoaded() const;
    /** The addresses the page asked for beside its own, as the rule judged them. */
    const juce::StringArray& GetAsked() const;

private:
    class View;
    std::unique_ptr<View> m_View;
    juce::TextButton m_Ok;
};
