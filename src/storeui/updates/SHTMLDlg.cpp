#include "storeui/updates/SHTMLDlg.h"

#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include <cstring>

#include "foundation/text/FileText.h"
#include "storeui/web/SStoreNavigation.h"
#include "ui/dialogs/SModalBox.h"
#include "ui/look/SColorMgr.h"

namespace
{
// Elements whose content is never shown: what runs, what styles, what asks, what loads.
bool IsLeftOutElement(const char* name)
{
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

struct NoteWalker
{
    SHTMLDlg::Note& note;
    bool lastWasSpace = true;

    void Append(const std::string& text, const std::string& link)
    {
        if (text.empty())
            return;
        if (!note.runs.empty() && note.runs.back().link == link)
            note.runs.back().text += text;
        else
            note.runs.push_back({text, link});
    }

    void Break()
    {
        const std::string all = note.Text();
        if (all.empty() || all.back() == '\n')
            return;
        Append("\n", {});
        lastWasSpace = true;
    }

    void Walk(xmlNode* node, const std::string& link)
    {
        for (; node != nullptr; node = node->next)
        {
            if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE)
            {
                if (node->content != nullptr)
                    Append(CollapseSpace(reinterpret_cast<const char*>(node->content), lastWasSpace), link);
                continue;
            }
            if (node->type != XML_ELEMENT_NODE || node->name == nullptr)
                continue;
            const char* name = reinterpret_cast<const char*>(node->name);
            if (IsLeftOutElement(name))
                continue;
            std::string childLink = link;
            if (std::strcmp(name, "a") == 0)
            {
                childLink.clear();
                if (xmlChar* href = xmlGetProp(node, reinterpret_cast<const xmlChar*>("href")))
                {
                    const std::string address = reinterpret_cast<const char*>(href);
                    xmlFree(href);
                    // Only links the rule lets out become links; any other stays plain text.
                    if (SStoreNavigation::ClassifyLink(address) == SStoreNavigation::EAction::kOpenExternally)
                        childLink = address;
                }
            }
            const bool block = IsBlockElement(name);
            if (block)
                Break();
            Walk(node->children, childLink);
            if (block)
                Break();
        }
    }
};

std::string TitleOf(xmlNode* node)
{
    for (; node != nullptr; node = node->next)
    {
        if (node->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char*>(node->name), "title") == 0)
        {
            xmlChar* text = xmlNodeGetContent(node);
            std::string title = text != nullptr ? reinterpret_cast<const char*>(text) : "";
            xmlFree(text);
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
    std::string text;
    for (const Run& run : runs)
        text += run.text;
    return text;
}

SHTMLDlg::Note SHTMLDlg::ParseNote(const std::string& html)
{
    Note note;
    // No network, no entity loading beyond the built-in ones, and the parser's own messages off.
    const int options = HTML_PARSE_RECOVER | HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING |
                        HTML_PARSE_NOBLANKS | HTML_PARSE_NOIMPLIED;
    htmlDocPtr document = htmlReadMemory(html.data(), static_cast<int>(html.size()), nullptr, "UTF-8", options);
    if (document == nullptr)
        return note;
    xmlNode* root = xmlDocGetRootElement(document);
    note.title = TitleOf(root);
    NoteWalker walker{note};
    walker.Walk(root, {});
    xmlFreeDoc(document);
    // No trailing line break or blank.
    while (!note.runs.empty())
    {
        std::string& last = note.runs.back().text;
        while (!last.empty() && (last.back() == '\n' || last.back() == ' '))
            last.pop_back();
        if (!last.empty())
            break;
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
    m_Viewer.SetDelegate(this);
    for (const Run& run : note.runs)
    {
        const juce::String text = juce::String::fromUTF8(run.text.c_str());
        if (run.link.empty())
            m_Viewer.AppendText(text);
        else
            m_Viewer.AppendLink(MTextViewWithLinks::LinkString(text, juce::URL(juce::String::fromUTF8(run.link.c_str())),
                                                               juce::Font(kTextSize)));
    }
    addAndMakeVisible(m_Viewer);
    AddButton(m_Ok, {kWidth - 120, kHeight - 40, 100, 25}, "OK");
}

SHTMLDlg::Content::~Content() = default;

void SHTMLDlg::Content::resized()
{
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
    SStoreNavigation::OpenExternally(url.toString(true).toStdString());
    return true;
}

SHTMLDlg::SHTMLDlg(const SFileSpec& file, juce::Component* parent) : SCrossPlatformDlg(parent), m_File(file) {}

SHTMLDlg::~SHTMLDlg() = default;

bool SHTMLDlg::Show()
{
    if (!m_File.IsValid() || !m_File.Exists())
        return false;
    juce::MemoryBlock bytes;
    if (!juce::File(juce::String::fromUTF8(m_File.GetNativePath().c_str())).loadFileAsData(bytes))
        return false;
    const Note note = ParseNote(std::string(static_cast<const char*>(bytes.getData()), bytes.getSize()));
    Content content(note);
    const juce::String title = note.title.empty() ? m_File.GetFileNameNoExtension().GetJuceString()
                                                  : juce::String::fromUTF8(note.title.c_str());
    RunModal(content, title, SModalBox::FrontWindow());
    return true;
}
