/*
 * Tests how an update note in HTML becomes styled text and links, how it is shown, and what
 * happens to an address a page wants to go to. ParseNote yields runs of text, which the text form
 * of the dialog displays; where a web view is used, the note is loaded there instead. Both forms
 * are opened through SStoreUIUpdateHost. The showing tests first install an answerer, which works
 * on the dialog while it is open and copies what it sees into locals; the checks follow once
 * ShowHTMLFile has returned.
 */
#include "storeui/StoreWebFixture.h"

#include <fstream>

#include "storeui/SStoreUIHosts.h"
#include "storeui/updates/SHTMLDlg.h"
#include "storeui/web/SStoreNavigation.h"
#include "support/FakeInput.h"

namespace
{
using NoteTest = StoreUiTest;

TEST_F(NoteTest, ANoteBecomesTextAndLinksWithNothingThatRuns)
{
    struct Case
    {
        const char* html;
        const char* text;
        std::vector<std::string> links;
    };
    // A refused link loses its address but keeps its words: a to e stay as "abcde" with no links,
    // as only the https and mailto addresses here are kept, not plain http. The > inside the
    // quoted data address must not end its tag, or the rest would leak into the text. Script,
    // style, form, iframe, object and noscript vanish with their content, yet the dropped form
    // still leaves a line break between "Before" and "after".
    const Case cases[] = {
        {"<p>One</p><p>Two  and\n three</p>", "One\nTwo and three", {}},
        {"<html><head><title>T</title><script>x()</script><style>p{}</style></head><body>Hi</body></html>", "Hi", {}},
        {"<p>See <a href='https://store.test/help'>help</a> or <a href='mailto:a@b.test'>mail</a>.</p>",
         "See help or mail.", {"https://store.test/help", "mailto:a@b.test"}},
        {"<a href='javascript:alert(1)'>a</a><a href='file:///etc/passwd'>b</a><a href='http://x.test/'>c</a>"
         "<a href='data:text/html,<b>'>d</a><a href='tw-app://go'>e</a>",
         "abcde", {}},
        {"<p>Before<form action='https://x.test'><input value='v'>kept out</form>after</p><img src='https://x.test/i.png'>"
         "<iframe src='https://x.test/'>frame</iframe><object>o</object>",
         "Before\nafter", {}},
        {"<p onclick='steal()' style='color:red'>Styled<br>line</p><noscript>no script</noscript>", "Styled\nline", {}},
        {"<p>unclosed <b>bold", "unclosed bold", {}},
        {"", "", {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.html);
        const SHTMLDlg::Note note = SHTMLDlg::ParseNote(c.html);
        EXPECT_EQ(c.text, note.Text());
        std::vector<std::string> links;
        // The link is a property of the run, and runs outside a link carry an empty one.
        for (const SHTMLDlg::Run& run : note.runs)
            if (!run.link.empty())
                links.push_back(run.link);
        EXPECT_EQ(c.links, links);
    }
    // The title is kept apart from the text and loses its outer spaces.
    EXPECT_EQ("T", SHTMLDlg::ParseNote("<html><head><title> T </title></head><body><p>x</p></body></html>").title);
}

TEST_F(NoteTest, ANoteKeepsItsHeadingsListsAndEmphasis)
{
    // Each case: the HTML, the text, and the styled runs as "h<level>|b|i:text" (plain runs left out).
    struct Case
    {
        const char* html;
        const char* text;
        std::vector<std::string> styled;
    };
    // Bullets and numbers are part of the text and sit in plain runs, so the pure list cases
    // expect no styled run. A nested list is indented by four spaces, and the outer count goes on
    // after it with 3. A space at the edge of a style stays inside the run, as in "i:slanted ". A
    // link starts a run of its own, which splits one heading into "h2:See " and "h2:this".
    const Case cases[] = {
        {"<h1>Title</h1><p>Body</p><h3>Small</h3>", "Title\nBody\nSmall", {"h1:Title", "h3:Small"}},
        {"<ul><li>one</li><li>two</li></ul>", "\u2022 one\n\u2022 two", {}},
        {"<ol><li>first</li><li>second<ul><li>inner</li></ul></li><li>third</li></ol>",
         "1. first\n2. second\n    \u2022 inner\n3. third", {}},
        {"<p>a <b>bold</b> and <em>slanted <strong>both</strong></em> word</p>", "a bold and slanted both word",
         {"b:bold", "i:slanted ", "bi:both"}},
        {"<h2>See <a href='https://store.test/x'>this</a></h2>after", "See this\nafter", {"h2:See ", "h2:this"}},
        {"<ul><li>unclosed<li>items</ul>", "\u2022 unclosed\n\u2022 items", {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.html);
        const SHTMLDlg::Note note = SHTMLDlg::ParseNote(c.html);
        EXPECT_EQ(c.text, note.Text());
        std::vector<std::string> styled;
        for (const SHTMLDlg::Run& run : note.runs)
        {
            // Bold and italic add up, giving "bi:both". A heading yields "h1" and not "h1b",
            // because the parser leaves the bold flag of such a run unset; FontOf makes it bold
            // when the font is chosen, as checked below.
            std::string style = run.heading > 0 ? "h" + std::to_string(run.heading) : "";
            style += std::string(run.bold ? "b" : "") + (run.italic ? "i" : "");
            if (!style.empty())
                styled.push_back(style + ":" + run.text);
        }
        EXPECT_EQ(c.styled, styled);
    }
    // A link inside a heading stays a link and a heading.
    const SHTMLDlg::Note linked = SHTMLDlg::ParseNote("<h2>See <a href='https://store.test/x'>this</a></h2>");
    // Asserted rather than expected, since runs[1] is read next and must exist.
    ASSERT_EQ(2u, linked.runs.size());
    EXPECT_EQ("https://store.test/x", linked.runs[1].link);
    // Headings are set larger and bold, body text plain at the note's size.
    SHTMLDlg::Run heading, body;
    heading.heading = 1;
    EXPECT_GT(SHTMLDlg::Content::FontOf(heading).getHeight(), SHTMLDlg::Content::FontOf(body).getHeight());
    EXPECT_TRUE(SHTMLDlg::Content::FontOf(heading).isBold());
    EXPECT_FALSE(SHTMLDlg::Content::FontOf(body).isBold());
    EXPECT_FLOAT_EQ(SHTMLDlg::Content::kTextSize, SHTMLDlg::Content::FontOf(body).getHeight());
}

TEST_F(NoteTest, AScriptedNoteShowsAsTextRunsNothingAndItsLinksFollowTheRule)
{
    SKIP_WITHOUT_DISPLAY();
    // The text form, as where there is no web view.
    SHTMLDlg::SetWebViewAllowed(false);
    // The note's script tries to create this file, so its absence afterwards shows that the script
    // did not run.
    const std::string marker = m_Tree.Folder("marker") + "/written";
    const std::string note = m_Tree.Folder("notes") + "/Read Me.html";
    {
        // The stream closes at the end of this inner block, so the whole note is on disk before
        // the host reads it.
        std::ofstream out(note);
        out << "<html><head><title>About this update</title>"
               "<script>document.title='changed'; require('fs').writeFileSync('"
            << marker
            << "', 'x');</script></head><body onload=\"document.title='changed'\">"
               "<h1>Drums Vol 2</h1><p>Twelve new cues. Read the "
               "<a href='https://store.test/notes'>release notes</a>, or "
               "<a href='javascript:document.title=1'>this</a>.</p>"
               "<h2>What is new</h2><ul><li>Eight <b>full-length</b> cues</li><li>Four stingers</li></ul>"
               "<ol><li>Open the Bin</li><li>Drag a cue</li></ol></body></html>";
    }
    SStoreUIUpdateHost host(nullptr);
    std::string title, text;
    bool linkOpened = false;
    SCrossPlatformDlg::SetAnswerer([&](juce::Component& content) {
        // The cast holds because the web view is switched off above, which makes the text form the
        // content of the dialog.
        auto& dialog = static_cast<SHTMLDlg::Content&>(content);
        title = SModalBox::WindowOf(dialog)->getName().toStdString();
        text = dialog.GetViewer().getText().toStdString();
        Shoot(dialog, "storeui_update_note.png");
        // A click on the link, as the user makes it.
        MTextViewWithLinks& viewer = dialog.GetViewer();
        // Two characters past the start puts the click on the "l" of "release", inside the link
        // and not on its edge.
        const int at = viewer.getText().indexOf("release notes") + 2;
        const juce::Rectangle<int> caret = viewer.getCaretRectangleForCharIndex(at);
        const juce::Point<float> where = caret.getCentre().toFloat();
        // The pointer goes over the link on the screen, where the view looks for it.
        juce::Desktop::setMousePosition(viewer.localPointToGlobal(caret.getCentre()));
        // The move is reported back by the window system later, so this waits until the view sees
        // the pointer where the click will land. The outcome is not checked here; a miss shows up
        // as linkOpened staying false.
        WaitFor([&] { return viewer.getMouseXYRelative() == caret.getCentre(); });
        juce::MouseInputSource source = juce::Desktop::getInstance().getMainMouseSource();
        const auto now = juce::Time::getCurrentTime();
        // One click, not dragged, with press and release at the same point, so that it does not
        // look like a text selection.
        const juce::MouseEvent down(source, where, juce::ModifierKeys::leftButtonModifier, 1.0f, 0, 0, 0, 0, &viewer,
                                    &viewer, now, where, now, 1, false);
        viewer.mouseDown(down);
        viewer.mouseUp(down.withNewPosition(where));
        linkOpened = !m_Opener->opened.empty();
        dialog.GetOkButton().triggerClick();
        return -1;
    });
    EXPECT_TRUE(host.ShowHTMLFile(SFileSpec(S(note.c_str()))));
    EXPECT_EQ("About this update", title) << "the script did not change it";
    EXPECT_EQ("Drums Vol 2\nTwelve new cues. Read the release notes, or this.\nWhat is new\n\u2022 Eight full-length "
              "cues\n\u2022 Four stingers\n1. Open the Bin\n2. Drag a cue",
              text);
    EXPECT_FALSE(juce::File(marker).exists());
    EXPECT_TRUE(linkOpened);
    EXPECT_EQ(std::vector<std::string>{"https://store.test/notes"}, m_Opener->opened);

    // A note that cannot be read is not shown, and says so.
    m_Boxes.clear();
    EXPECT_FALSE(host.ShowHTMLFile(SFileSpec(S((m_Tree.Folder("notes") + "/gone.html").c_str()))));
    ASSERT_EQ(1u, m_Boxes.size());
    EXPECT_NE(std::string::npos, m_Boxes[0].find("gone.html"));
    // The switch is static and outlives this test, so it is set back for the tests that need the
    // web view.
    SHTMLDlg::SetWebViewAllowed(true);
}

using WebNoteTest = StoreWebTest;

TEST_F(WebNoteTest, ANoteInTheWebViewRunsNothingLoadsNothingAndOnlyItsLinksLeave)
{
    SKIP_WITHOUT_DISPLAY();
    if (!SHTMLDlg::IsWebViewUsed())
        GTEST_SKIP() << "no web view here";
    // The page itself has to receive the click, not a JUCE component, so it is sent through the X
    // server instead of calling mouseDown.
    FakeInput input;
    if (!input.IsReady())
        GTEST_SKIP() << "the X test extension is not available";
    const std::string note = m_Tree.Folder("notes") + "/Read Me.html";
    {
        std::ofstream out(note);
        // The refresh, the script and the load handler would each lead to evil.test without a
        // click. The image and the frame point at the fixture's server, whose log would show a
        // fetch. The link comes first in a body without margins and is a block 80 pixels high, so
        // the click at 60, 30 from the corner of the view lands on it; changing this layout means
        // moving the click.
        out << "<html><head><title>About this update</title>"
               "<meta http-equiv='Refresh' content='0;url=https://evil.test/refresh'>"
               "<script>location.href='https://evil.test/script';</script></head>"
               "<body style='margin:0;background:#202020;color:#ddd;font-family:sans-serif' "
               "onload=\"location.href='https://evil.test/onload'\">"
               "<a href='https://store.test/notes' style='display:block;height:80px;font-size:32px;color:#8cf'>Release notes</a>"
               "<h1>Drums Vol 2</h1><p>Twelve new cues, <b>four</b> stingers.</p><ul><li>Eight full-length cues</li>"
               "<li>Four stingers</li></ul><img src='https://"
            << m_Host << "/pixel.png' alt=''><iframe src='https://" << m_Host << "/frame'></iframe></body></html>";
    }
    SStoreUIUpdateHost host(nullptr);
    std::string asked, title;
    bool loaded = false, shot = false, linkOpened = false;
    SCrossPlatformDlg::SetAnswerer([&](juce::Component& content) {
        auto* dialog = dynamic_cast<SHTMLDlg::WebContent*>(&content);
        // Any other dialog is answered with 1 at once. The locals then keep their starting values
        // and the checks after the run fail, instead of a bad cast crashing the test.
        if (dialog == nullptr)
            return 1;
        title = SModalBox::WindowOf(*dialog)->getName().toStdString();
        loaded = WaitFor([&] { return dialog->IsLoaded(); });
        shot = ScreenShot(*SModalBox::WindowOf(*dialog), "storeui_update_note_web.png");
        // The click reaches the page after its load and its refresh were due: had the note's
        // script, load handler or refresh run, their navigations would have been asked first.
        input.Click(dialog->GetView().getScreenPosition() + juce::Point<int>(60, 30));
        linkOpened = WaitFor([&] { return !m_Opener->opened.empty(); });
        // Read before the OK click, while the view still exists. It holds a line for each
        // navigation the page asked for, and the clicked link, marked "external", is the only one
        // expected.
        asked = dialog->GetAsked().joinIntoString("\n").toStdString();
        dialog->GetOkButton().triggerClick();
        return -1;
    });
    EXPECT_TRUE(host.ShowHTMLFile(SFileSpec(S(note.c_str()))));
    EXPECT_TRUE(loaded);
    EXPECT_TRUE(shot) << "no picture of the note";
    EXPECT_EQ("About this update", title);
    EXPECT_EQ(std::string::npos, asked.find("evil.test")) << asked;
    EXPECT_EQ(std::string::npos, ServerLog().find("/pixel.png")) << "the note fetched nothing";
    EXPECT_EQ(std::string::npos, ServerLog().find("/frame"));
    EXPECT_TRUE(linkOpened) << asked;
    EXPECT_EQ(std::vector<std::string>{"https://store.test/notes"}, m_Opener->opened);
    EXPECT_EQ("external https://store.test/notes", asked);
    // The answerer refers to locals of this test, so it is dropped before they go out of scope.
    SCrossPlatformDlg::SetAnswerer(nullptr);
}

TEST(StoreNavigationTest, EachAddressIsShownOpenedOutsideOrDropped)
{
    using A = SStoreNavigation::EAction;
    // An address on the relay is shown when it starts with this whole string, the 32 digits and
    // the closing slash included. The cases with other digits, or without that slash, are dropped
    // although host and port match.
    const std::string relay = "http://127.0.0.1:4321/0123456789abcdef0123456789abcdef/";
    struct Case
    {
        const char* address;
        A action;
    };
    // Away from the relay, https goes outside in either letter case while plain http is dropped.
    // The plain-text error page in a data address is shown, an HTML one is not. An https address
    // with no host or with a space in it is dropped, as is an empty one.
    const Case cases[] = {
        {"http://127.0.0.1:4321/0123456789abcdef0123456789abcdef/store/qvr/cart", A::kShow},
        {"about:blank", A::kShow},
        {"data:text/plain,Error loading page", A::kShow},
        {"https://other.test/checkout", A::kOpenExternally},
        {"HTTPS://other.test/", A::kOpenExternally},
        {"mailto:help@store.test", A::kOpenExternally},
        {"file:///etc/passwd", A::kDrop},
        {"data:text/html,<script>x</script>", A::kDrop},
        {"javascript:alert(1)", A::kDrop},
        {"tw-app://open", A::kDrop},
        {"http://127.0.0.1:4321/ffffffffffffffffffffffffffffffff/store/qvr/cart", A::kDrop},
        {"http://127.0.0.1:4321/0123456789abcdef0123456789abcdef", A::kDrop},
        {"http://store.test/", A::kDrop},
        {"https:///nohost", A::kDrop},
        {"https://other.test/a b", A::kDrop},
        {"", A::kDrop},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.action, SStoreNavigation::Classify(c.address, relay)) << c.address;
    // The user name, password, path and query are cut off, while the port stays as part of the
    // host.
    EXPECT_EQ("other.test:8443", SStoreNavigation::HostOf("https://user:pw@other.test:8443/path?session=1"));
}
} // namespace
