/*
 * Shows an HTML note from a file in a modal box, in one of two ways. Show reads the file and
 * ParseNote turns it into a title and a list of styled runs. Where a web view can be used,
 * WebContent shows the page itself, rebuilt by PageOf behind a content policy and loaded as a data
 * address; otherwise Content draws the runs in a text view. The title comes from ParseNote in both
 * cases. In both, SStoreNavigation::ClassifyLink decides which links may open outside.
 */
#include "storeui/updates/SHTMLDlg.h"

#include <libxml/HTMLparser.h>
#include <libxml/HTMLtree.h>
#include <libxml/tree.h>

#include <cstring>
#include <strings.h>

#include <dlfcn.h>

#include "foundation/text/FileText.h"
#include "storeui/web/SQuietWebView.h"
#include "storeui/web/SStoreNavigation.h"
#include "ui/dialogs/SModalBox.h"
#include "ui/look/SColorMgr.h"

namespace
{
// Elements whose content is never shown: what runs, what styles, what asks, what loads.
bool IsLeftOutElement(const char* name)
{
    // Walk skips a match together with everything inside it. The parser delivers element names in
    // lower case, so a plain strcmp is enough. "head" is listed, which keeps the title out of the
    // text; TitleOf reads it separately.
    static const char* const kLeftOut[] = {"script", "style", "form", "img", "iframe", "frame", "frameset", "object",
                                           "embed", "applet", "head", "noscript", "template", "svg", "math",
                                           "video", "audio", "canvas", "input", "button", "select", "textarea",
                                           "link", "meta", "base"};
    for (const char* leftOut : kLeftOut)
        if (std::strcmp(name, leftOut) == 0)
            return true;
    return false;
}

bool IsBlockElement(const char* name)
{
    // These start and end on a line of their own. Table cells are absent, so the cells of one row
    // share a line.
    static const char* const kBlocks[] = {"p", "div", "br", "h1", "h2", "h3", "h4", "h5", "h6", "li", "tr",
                                          "ul", "ol", "table", "blockquote", "pre", "hr", "dt", "dd", "section"};
    for (const char* block : kBlocks)
        if (std::strcmp(name, block) == 0)
            return true;
    return false;
}

// Collapses runs of white space into one blank, as a browser shows them.
std::string CollapseSpace(const std::string& text, bool& lastWasSpace)
{
    // lastWasSpace carries over from one call to the next, so "a " followed by " b" in another
    // node still gives "a b". Starting with true drops leading blanks. Going byte by byte is fine
    // for UTF-8, whose multi-byte characters contain none of these values.
    std::string out;
    for (const char c : text)
    {
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f')
        {
            if (!lastWasSpace)
                out += ' ';
            lastWasSpace = true;
        }
        else
        {
            out += c;
            lastWasSpace = false;
        }
    }
    return out;
}

int HeadingLevel(const char* name)
{
    // "h3" gives 3, while "hr" and "h10" give 0. The tests run left to right, so a shorter name
    // stops at its terminator and is not read beyond it.
    if (name[0] == 'h' && name[1] >= '1' && name[1] <= '6' && name[2] == '\0')
        return name[1] - '0';
    return 0;
}

// Turns the parsed tree into runs by a depth-first walk, appending to a note owned by the caller.
// The members carry the state between nodes: current style, open lists and whether the last
// character was a blank. ParseNote fills them by position, so their order matters.
struct NoteWalker
{
    SHTMLDlg::Note& note;
    bool lastWasSpace = true;
    /** The style the next text takes. */
    SHTMLDlg::Run style;
    /** The lists the walk is in, innermost last: ordered or not, and the items so far. */
    struct List
    {
        bool ordered;
        int items;
    };
    std::vector<List> lists;

    void Append(const std::string& text)
    {
        if (text.empty())
            return;
        // Neighbouring text of the same style joins one run; a run ends only where the style
        // changes. "a<b>b</b>c" makes three runs.
        if (!note.runs.empty() && note.runs.back().SameStyle(style))
            note.runs.back().text += text;
        else
        {
            SHTMLDlg::Run run = style;
            run.text = text;
            note.runs.push_back(run);
        }
    }

    void Break()
    {
        // Nothing is added at the very start or after an existing line break, so nested blocks
        // closing together, as in "<div><p>x</p></div>", give one break and not several.
        const std::string all = note.Text();
        if (all.empty() || all.back() == '\n')
            return;
        const SHTMLDlg::Run kept = style;
        // The break is appended in plain style, so it never becomes part of a link or a heading.
        style = SHTMLDlg::Run();
        Append("\n");
        style = kept;
        // White space that follows in the source would otherwise indent the new line.
        lastWasSpace = true;
    }

    /** The bullet or number of a new item of the innermost list, indented by its depth. */
    void ItemMarker()
    {
        // An item outside any list gets no marker.
        if (lists.empty())
            return;
        List& list = lists.back();
        ++list.items;
        const SHTMLDlg::Run kept = style;
        style = SHTMLDlg::Run();
        // The third item of an ordered list inside another list gets four blanks and "3. ". The
        // blanks survive because they go straight to Append, past CollapseSpace.
        Append(std::string(4 * (lists.size() - 1), ' ') + (list.ordered ? std::to_string(list.items) + ". " : "\u2022 "));
        style = kept;
        lastWasSpace = true;
    }

    // Handles a node and its following siblings, calling itself for the children. Each element
    // changes the style for its own content only, and the open lists are the same on return as on
    // entry.
    void Walk(xmlNode* node)
    {
        for (; node != nullptr; node = node->next)
        {
            if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE)
            {
                // lastWasSpace is updated here even when the result is empty, so white space
                // between elements collapses too.
                if (node->content != nullptr)
                    Append(CollapseSpace(reinterpret_cast<const char*>(node->content), lastWasSpace));
                continue;
            }
            if (node->type != XML_ELEMENT_NODE || node->name == nullptr)
                continue;
            const char* name = reinterpret_cast<const char*>(node->name);
            if (IsLeftOutElement(name))
                continue;
            // Saved before the element alters it and put back after its children, so bold inside a
            // link keeps the link and drops only the bold at its end.
            const SHTMLDlg::Run outer = style;
            if (std::strcmp(name, "a") == 0)
            {
                // An anchor without an accepted address must not inherit the link of an enclosing
                // one.
                style.link.clear();
                if (xmlChar* href = xmlGetProp(node, reinterpret_cast<const xmlChar*>("href")))
                {
                    // xmlGetProp returns an allocated copy, so it is taken into a string before
                    // being freed.
                    const std::string address = reinterpret_cast<const char*>(href);
                    xmlFree(href);
                    // Only links the rule lets out become links; any other stays plain text.
                    if (SStoreNavigation::ClassifyLink(address) == SStoreNavigation::EAction::kOpenExternally)
                        style.link = address;
                }
            }
            else if (std::strcmp(name, "b") == 0 || std::strcmp(name, "strong") == 0)
                style.bold = true;
            else if (std::strcmp(name, "i") == 0 || std::strcmp(name, "em") == 0)
                style.italic = true;
            else if (const int level = HeadingLevel(name); level > 0)
                style.heading = level;
            const bool list = std::strcmp(name, "ul") == 0 || std::strcmp(name, "ol") == 0;
            // Pushed before the children are walked, so that their items find this list innermost.
            // The first letter is enough to tell "ol" from "ul" here.
            if (list)
                lists.push_back({name[0] == 'o', 0});
            const bool block = IsBlockElement(name);
            if (block)
                Break();
            // Comes after the opening Break, so the marker stands at the start of the item's line.
            if (std::strcmp(name, "li") == 0)
                ItemMarker();
            Walk(node->children);
            if (block)
                Break();
            if (list)
                lists.pop_back();
            style = outer;
        }
    }
};

std::string TitleOf(xmlNode* node)
{
    // Searches depth first and returns the first title found with text. A null node, as from a
    // document without a root, gives an empty string.
    for (; node != nullptr; node = node->next)
    {
        if (node->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char*>(node->name), "title") == 0)
        {
            xmlChar* text = xmlNodeGetContent(node);
            std::string title = text != nullptr ? reinterpret_cast<const char*>(text) : "";
            xmlFree(text);
            // Starting with true drops a leading blank; the loop below removes the trailing one.
            bool space = true;
            std::string collapsed = CollapseSpace(title, space);
            while (!collapsed.empty() && collapsed.back() == ' ')
                collapsed.pop_back();
            return collapsed;
        }
        const std::string inner = TitleOf(node->children);
        if (!inner.empty())
            return inner;
    }
    return {};
}
} // namespace

std::string SHTMLDlg::Note::Text() const
{
    // Built anew on each call; the walker's Break uses it to look at the last character.
    std::string text;
    for (const Run& run : runs)
        text += run.text;
    return text;
}

SHTMLDlg::Note SHTMLDlg::ParseNote(const std::string& html)
{
    Note note;
    // No network, no entity loading beyond the built-in ones, and the parser's own messages off.
    // The implied html and body elements stay: without them the parser hangs a fragment's later
    // blocks inside its first one.
    const int options = HTML_PARSE_RECOVER | HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING |
                        HTML_PARSE_NOBLANKS;
    // The encoding is given here, so the bytes are read as UTF-8. A document the parser cannot
    // produce at all gives an empty note.
    htmlDocPtr document = htmlReadMemory(html.data(), static_cast<int>(html.size()), nullptr, "UTF-8", options);
    if (document == nullptr)
        return note;
    xmlNode* root = xmlDocGetRootElement(document);
    note.title = TitleOf(root);
    // Starts as if after a blank, so the note's leading white space is dropped.
    NoteWalker walker{note, true, Run(), {}};
    walker.Walk(root);
    // The runs and the title are string copies, so nothing points into the tree any more.
    xmlFreeDoc(document);
    // No trailing line break or blank.
    while (!note.runs.empty())
    {
        std::string& last = note.runs.back().text;
        while (!last.empty() && (last.back() == '\n' || last.back() == ' '))
            last.pop_back();
        if (!last.empty())
            break;
        // A run left empty goes, and trimming continues in the one before: a bold "x " followed by
        // a plain line break ends as "x".
        note.runs.pop_back();
    }
    return note;
}

SHTMLDlg::Content::Content(const Note& note)
{
    setSize(kWidth, kHeight);
    m_Viewer.setMultiLine(true, true);
    m_Viewer.setReadOnly(true);
    m_Viewer.setScrollbarsShown(true);
    m_Viewer.setCaretVisible(false);
    m_Viewer.setColour(juce::TextEditor::backgroundColourId, kTableDarkRowColor);
    m_Viewer.setColour(juce::TextEditor::textColourId, kBrightTextColor);
    m_Viewer.setFont(juce::Font(kTextSize));
    // Clicks on the links appended below arrive in LinkClicked.
    m_Viewer.SetDelegate(this);
    // The view places a line by its first run's type: room above for a first line in larger type.
    m_Viewer.setIndents(6, 6 + juce::roundToInt(FontOf(Run{{}, {}, 1, false, false}).getHeight() - kTextSize));
    for (const Run& run : note.runs)
    {
        const juce::String text = juce::String::fromUTF8(run.text.c_str());
        if (run.link.empty())
        {
            // The editor's font applies to text added afterwards, so it is set before each piece.
            m_Viewer.setFont(FontOf(run));
            m_Viewer.AppendText(text);
        }
        else
            m_Viewer.AppendLink(MTextViewWithLinks::LinkString(text, juce::URL(juce::String::fromUTF8(run.link.c_str())),
                                                               FontOf(run)));
    }
    m_Viewer.setFont(juce::Font(kTextSize));
    // The note is read from its start.
    m_Viewer.moveCaretToTop(false);
    addAndMakeVisible(m_Viewer);
    AddButton(m_Ok, {kWidth - 120, kHeight - 40, 100, 25}, "OK");
    SetKeyButtons(&m_Ok, &m_Ok);
}

SHTMLDlg::Content::~Content() = default;

juce::Font SHTMLDlg::Content::FontOf(const Run& run)
{
    // Indexed by heading level, with entry 0 for ordinary text and for levels out of range. Levels
    // 4 to 6 have the size of the text and stand out only by being bold.
    static constexpr float kHeadingScale[] = {1.0f, 1.6f, 1.35f, 1.15f, 1.0f, 1.0f, 1.0f};
    const float size = kTextSize * kHeadingScale[run.heading >= 0 && run.heading <= 6 ? run.heading : 0];
    int style = juce::Font::plain;
    if (run.bold || run.heading > 0)
        style |= juce::Font::bold;
    if (run.italic)
        style |= juce::Font::italic;
    return juce::Font(size, style);
}

void SHTMLDlg::Content::resized()
{
    // The view ends 55 above the bottom edge; the button begins at 40, which leaves a gap of 15.
    // Both end 20 from the right.
    m_Viewer.setBounds(20, 20, getWidth() - 40, getHeight() - 75);
    m_Ok.setBounds(getWidth() - 120, getHeight() - 40, 100, 25);
}

void SHTMLDlg::Content::buttonClicked(juce::Button* button)
{
    if (button == &m_Ok)
        EndWith(1);
}

bool SHTMLDlg::Content::LinkClicked(const juce::URL& url, int, MTextViewWithLinks&)
{
    // No check is needed here, because Walk made a link only of addresses that ClassifyLink lets
    // out. Passing true keeps the query parameters, which juce::URL holds apart from the address.
    SStoreNavigation::OpenExternally(url.toString(true).toStdString());
    return true;
}

/** The note's view: its own page shows; a link the rule lets out opens outside; the rest is dropped. */
class SHTMLDlg::WebContent::View : public SQuietWebView
{
public:
    explicit View(std::string address) : m_Address(std::move(address)) {}

    bool pageAboutToLoad(const juce::String& newURL) override
    {
        // Returning false stops the navigation. The note's own data address must pass, or the page
        // itself would not load.
        const std::string address = newURL.toStdString();
        if (address == m_Address || address == "about:blank")
            return true;
        Leave(address);
        return false;
    }

    void newWindowAttemptingToLoad(const juce::String& newURL) override { Leave(newURL.toStdString()); }

    void pageFinishedLoading(const juce::String& url) override
    {
        SQuietWebView::pageFinishedLoading(url);
        // about:blank may finish too, but it does not count as the note being loaded.
        if (url.toStdString() == m_Address)
            m_bLoaded = true;
    }

    bool m_bLoaded = false;
    // Every address the page tried to go to, in order, prefixed with "external " or "dropped ".
    juce::StringArray m_Asked;

private:
    void Leave(const std::string& address)
    {
        const bool out = SStoreNavigation::ClassifyLink(address) == SStoreNavigation::EAction::kOpenExternally;
        m_Asked.add(juce::String(out ? "external " : "dropped ") + juce::String::fromUTF8(address.c_str()));
        if (out)
            SStoreNavigation::OpenExternally(address);
    }

    std::string m_Address;
};

namespace
{
// A page that goes elsewhere by itself: the element that asks for it.
bool IsRefresh(xmlNode* node)
{
    if (node->type != XML_ELEMENT_NODE || std::strcmp(reinterpret_cast<const char*>(node->name), "meta") != 0)
        return false;
    xmlChar* how = xmlGetProp(node, reinterpret_cast<const xmlChar*>("http-equiv"));
    // Attribute values keep the case they were written in, unlike element names, hence the
    // comparison without case.
    const bool refresh = how != nullptr && ::strcasecmp(reinterpret_cast<const char*>(how), "refresh") == 0;
    xmlFree(how);
    return refresh;
}

void DropRefreshes(xmlNode* node)
{
    while (node != nullptr)
    {
        // Taken first, because the node may be freed below.
        xmlNode* next = node->next;
        if (IsRefresh(node))
        {
            // xmlFreeNode does not detach the node, so without unlinking, its parent and siblings
            // would keep pointing at freed memory.
            xmlUnlinkNode(node);
            xmlFreeNode(node);
        }
        else
            DropRefreshes(node->children);
        node = next;
    }
}
} // namespace

std::string SHTMLDlg::WebContent::PageOf(const std::string& html)
{
    // The note as the parser reads it, without a refresh (which would leave the page by itself).
    std::string note;
    // Blank nodes are kept here, unlike in ParseNote, since this tree is written out again as a
    // page.
    const int options = HTML_PARSE_RECOVER | HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING;
    if (htmlDocPtr document = htmlReadMemory(html.data(), static_cast<int>(html.size()), nullptr, "UTF-8", options))
    {
        if (xmlNode* root = xmlDocGetRootElement(document))
        {
            DropRefreshes(root);
            xmlBufferPtr buffer = xmlBufferCreate();
            // A failed dump returns a negative number; the note then stays empty and the page
            // holds only the policy and the charset.
            if (buffer != nullptr && htmlNodeDump(buffer, document, root) >= 0)
                note.assign(reinterpret_cast<const char*>(xmlBufferContent(buffer)), static_cast<size_t>(xmlBufferLength(buffer)));
            xmlBufferFree(buffer);
        }
        xmlFreeDoc(document);
    }
    // A policy ahead of the note goes into the head of the page the engine builds, before
    // anything of the note; a second policy in the note can only narrow it.
    std::string page = "<meta http-equiv=\"Content-Security-Policy\" content=\"";
    // Placed inside a double-quoted attribute, so the policy must not contain a double quote
    // itself.
    page += kContentPolicy;
    page += "\"><meta charset=\"utf-8\">";
    page += note;
    return page;
}

std::string SHTMLDlg::WebContent::AddressOf(const std::string& html)
{
    // Base64 lets the page contain quotes, "#" and "%" without breaking the address.
    const std::string page = PageOf(html);
    return "data:text/html;charset=utf-8;base64," + juce::Base64::toBase64(page.data(), page.size()).toStdString();
}

SHTMLDlg::WebContent::WebContent(const std::string& html)
{
    // Built once for both the view and Load: pageAboutToLoad compares the whole string, and a
    // differing address would be refused.
    const std::string address = AddressOf(html);
    m_View = std::make_unique<View>(address);
    addAndMakeVisible(*m_View);
    // Must follow the creation of the view, because the resize runs resized(), which uses m_View.
    setSize(kWidth, kHeight);
    AddButton(m_Ok, {kWidth - 120, kHeight - 40, 100, 25}, "OK");
    SetKeyButtons(&m_Ok, &m_Ok);
    m_View->Load(juce::String::fromUTF8(address.c_str()));
}

SHTMLDlg::WebContent::~WebContent()
{
    // Done in the destructor's body, while the view still exists; the member itself is destroyed
    // afterwards.
    m_View->Drain();
}

void SHTMLDlg::WebContent::resized()
{
    m_View->setBounds(0, 0, getWidth(), getHeight() - 55);
    m_Ok.setBounds(getWidth() - 120, getHeight() - 40, 100, 25);
}

void SHTMLDlg::WebContent::buttonClicked(juce::Button* button)
{
    if (button == &m_Ok)
        EndWith(1);
}

juce::WebBrowserComponent& SHTMLDlg::WebContent::GetView()
{
    return *m_View;
}

bool SHTMLDlg::WebContent::IsLoaded() const
{
    return m_View->m_bLoaded;
}

const juce::StringArray& SHTMLDlg::WebContent::GetAsked() const
{
    return m_View->m_Asked;
}

namespace
{
bool& WebViewAllowed()
{
    // Returned by reference, so the setter writes the same flag that IsWebViewUsed reads.
    static bool allowed = true;
    return allowed;
}
} // namespace

void SHTMLDlg::SetWebViewAllowed(bool allowed)
{
    WebViewAllowed() = allowed;
}

bool SHTMLDlg::IsWebViewUsed()
{
    // Asked on every call, unlike the library probe below, so a later SetWebViewAllowed still
    // takes effect.
    if (!WebViewAllowed() || juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        return false;
    // The toolkit opens these two by these names when it makes a web view.
    static const bool engine = [] {
        // Runs once per process, and the answer is kept. Both libraries must open; the handles are
        // closed again because only their presence matters.
        for (const char* library : {"libgtk-3.so", "libwebkit2gtk-4.0.so"})
        {
            void* handle = ::dlopen(library, RTLD_LAZY | RTLD_LOCAL);
            if (handle == nullptr)
                return false;
            ::dlclose(handle);
        }
        return true;
    }();
    return engine;
}

SHTMLDlg::SHTMLDlg(const SFileSpec& file, juce::Component* parent) : SCrossPlatformDlg(parent), m_File(file) {}

SHTMLDlg::~SHTMLDlg() = default;

bool SHTMLDlg::Show()
{
    // False means that no box was shown: the file is missing here, or cannot be read below.
    if (!m_File.IsValid() || !m_File.Exists())
        return false;
    juce::MemoryBlock bytes;
    if (!juce::File(juce::String::fromUTF8(m_File.GetNativePath().c_str())).loadFileAsData(bytes))
        return false;
    // Built with the length, since the block has no terminator and may contain zero bytes.
    const std::string html(static_cast<const char*>(bytes.getData()), bytes.getSize());
    const Note note = ParseNote(html);
    // A note without a title is headed by its file name, without the extension.
    const juce::String title = note.title.empty() ? m_File.GetFileNameNoExtension().GetJuceString()
                                                  : juce::String::fromUTF8(note.title.c_str());
    if (IsWebViewUsed())
    {
        // The content is a local object, so nothing may hold on to it once RunModal returns.
        WebContent content(html);
        RunModal(content, title, SModalBox::FrontWindow());
        return true;
    }
    Content content(note);
    RunModal(content, title, SModalBox::FrontWindow());
    return true;
}
