// Pictures of the library's dialogs as they open, written to screenshots/ in the build folder.
#include "library/DialogFixture.h"
#include "library/records/SCueInfo.h"
#include "library/dialogs/SLibraryCopyCDDlg.h"
#include "library/dialogs/SLibraryFormatDlg.h"
#include "library/dialogs/SLibraryRemoveDlg.h"
#include "library/dialogs/SLicenseAgreementDlg.h"
#include "library/dialogs/SRequestMediaDlg.h"
#include "library/dialogs/SRequestSupportFolderDlg.h"

namespace {

// This file's tests and helpers, in a namespace of their own: the test program compiles
// its files together in batches, and what this file uses stays out of the others.
namespace library_dialogs_screenshot_test
{
using namespace fixture;

/** The inside of the window the last photographed dialog showed in; empty without a window. */
juce::Rectangle<int> s_Window;

/** Shows a dialog, photographs its content (and notes its window's inside) and answers it with 0. */
template <class T>
juce::Image Photograph(const std::function<bool()>& show)
{
    // Stays a null image, 0 by 0, until the answerer below fills it, so a dialog that never
    // reached the answerer fails the size check in the test.
    juce::Image picture;
    // Cleared for each dialog, so that the bounds noted for the one before cannot pass for this
    // one's.
    s_Window = {};
    // Only installs the handler. T has to be the content class that the dialog in show puts up,
    // since the handler receives that type. The picture is captured by reference, which holds
    // because show runs before this function returns.
    Answer<T>([&picture](T& q) {
        picture = Snapshot(q);
        // The content has no such parent when it is answered without a window; s_Window then stays
        // empty and the size macro does not look at it.
        if (auto* window = q.template findParentComponentOfClass<juce::DialogWindow>())
            s_Window = window->getLocalBounds();
        // The picture is all that is wanted, so the dialog is answered at once and the result of
        // show is dropped.
        return 0;
    });
    show();
    // The handler refers to the local picture, so it must be gone before this function returns.
    SCrossPlatformDlg::SetAnswerer(nullptr);
    return picture;
}

/** The dialog showed at exactly its layout's size, and so did its window's inside. */
#define EXPECT_EXACT_SIZE(picture, width, height)                                                                 \
    do                                                                                                             \
    {                                                                                                              \
        ASSERT_EQ((picture).getWidth(), width);                                                                    \
        ASSERT_EQ((picture).getHeight(), height);                                                                  \
        if (HasDisplay())                                                                                          \
        {                                                                                                          \
            EXPECT_EQ(s_Window, juce::Rectangle<int>(0, 0, width, height));                                        \
        }                                                                                                          \
    } while (false)

// One test goes through the dialogs in turn: fill in the dialog, photograph it, save the picture,
// then check sizes and areas. The areas are x, y, width and height in the content's own pixels. A
// wrong picture size ends the whole test, so the dialogs after it are not photographed in that
// run.
TEST_F(LibraryDialogs, Screenshots)
{
    SCueInfo cue;
    cue.SetLibraryName(Text("Alpha Strings"));
    cue.SetCueName(Text("Morning Light"));
    SRequestMediaDlg media(nullptr);
    media.SetCue(&cue);
    media.SetCopyAtMount(true);
    const juce::Image mediaPicture =
        Photograph<SQueryRequestMediaDlg>([&] { return media.Show(nullptr, nullptr); });
    // Saved before the checks, so the picture is there to look at when one of them fails.
    Save(mediaPicture, "library-request-media.png");
    // A macro and not a function because ASSERT_EQ returns from the function it stands in: here it
    // leaves the test itself, before areas are read from a picture of the wrong size.
    EXPECT_EXACT_SIZE(mediaPicture, 500, 165);
    EXPECT_GT(Drawn(mediaPicture, {20, 15, 64, 64}), 1000);   // the icon
    EXPECT_GT(Drawn(mediaPicture, {99, 15, 381, 40}), 100);   // the request
    EXPECT_GT(Drawn(mediaPicture, {100, 83, 16, 16}), 100);   // the check box
    EXPECT_GT(Drawn(mediaPicture, {120, 70, 360, 40}), 100);  // its label
    EXPECT_GT(Drawn(mediaPicture, {380, 125, 100, 25}), 1000); // the button
    // The button ends at 125 + 25 = 150 and the dialog at 165, so the 15 rows between them must
    // stay empty.
    EXPECT_EQ(Drawn(mediaPicture, {0, 150, 500, 15}), 0);

    SLicenseAgreementDlg licence(nullptr);
    licence.SetLibraryName(Text("Alpha Strings"));
    licence.SetAgreementText(Text("Buyers may use this music in one production of their own, in any medium, "
                                  "for as long as the production is shown.\r\n\r\nThe music may not be sold, "
                                  "lent or given away on its own."));
    const juce::Image licencePicture =
        Photograph<SQueryLicenseAgreementDlg>([&] { return licence.Show(nullptr, nullptr); });
    Save(licencePicture, "library-licence-agreement.png");
    EXPECT_EXACT_SIZE(licencePicture, 500, 396);
    EXPECT_GT(Drawn(licencePicture, {20, 15, 460, 20}), 100);     // the header
    EXPECT_GT(Drawn(licencePicture, {30, 50, 460, 35}), 100);     // the body
    // The area has 440 x 200 = 88000 pixels. The high threshold asks for the ground behind the
    // text too, not just for the letters.
    EXPECT_GT(Drawn(licencePicture, {30, 105, 440, 200}), 50000); // the agreement on its light ground
    EXPECT_GT(Drawn(licencePicture, {30, 320, 460, 20}), 50);     // the question
    // The two buttons share a row: this one covers x 265 to 365, the next 380 to 480, which leaves
    // 15 between them and 20 to the right edge.
    EXPECT_GT(Drawn(licencePicture, {265, 355, 100, 25}), 1000);
    EXPECT_GT(Drawn(licencePicture, {380, 355, 100, 25}), 1000);

    SLibraryCopyCDDlg copy(nullptr);
    copy.SetLibraryName(Text("Alpha Strings"));
    const juce::Image copyPicture =
        Photograph<SQueryLibraryCopyCDDlg>([&] { return copy.Show(nullptr, nullptr); });
    Save(copyPicture, "library-copy-from-disc.png");
    EXPECT_EXACT_SIZE(copyPicture, 500, 280);
    EXPECT_GT(Drawn(copyPicture, {20, 15, 64, 64}), 1000);
    EXPECT_GT(Drawn(copyPicture, {99, 15, 381, 40}), 100);
    EXPECT_GT(Drawn(copyPicture, {99, 70, 381, 70}), 300);
    EXPECT_GT(Drawn(copyPicture, {136, 155, 286, 70}), 100);
    EXPECT_GT(Drawn(copyPicture, {265, 240, 100, 25}), 1000);
    EXPECT_GT(Drawn(copyPicture, {380, 240, 100, 25}), 1000);

    SLibraryFormatDlg format(nullptr);
    format.SetLabelPrefix(Text("Install the library from"));
    // Two names that SetFormats leaves side by side; names such as 44k and 22k would be cut down
    // to one entry, and the second row below would be missing.
    format.SetFormats({Text("Tunewright HD"), Text("Backup Disk")});
    const juce::Image formatPicture =
        Photograph<SQueryLibraryFormatDlg>([&] { return format.Show(nullptr, nullptr); });
    Save(formatPicture, "library-format.png");
    EXPECT_EXACT_SIZE(formatPicture, 500, 204);
    EXPECT_GT(Drawn(formatPicture, {20, 15, 460, 40}), 100);
    // The rows of check boxes are 23 apart: 65, 88 and, for a third entry, 111.
    EXPECT_GT(Drawn(formatPicture, {55, 65, 16, 16}), 100);
    EXPECT_GT(Drawn(formatPicture, {55, 88, 16, 16}), 100);
    EXPECT_EQ(Drawn(formatPicture, {55, 111, 16, 16}), 0); // no third entry
    // The second entry's label, which starts where its check box ends: 55 + 16 = 71.
    EXPECT_GT(Drawn(formatPicture, {71, 83, 400, 25}), 100);
    EXPECT_GT(Drawn(formatPicture, {380, 164, 100, 25}), 1000);

    SRequestSupportFolderDlg folder(nullptr);
    folder.SetFolder(SFileSpec::FromNativePath("/media/user/Music Disk/Sound Files", true));
    const juce::Image folderPicture =
        Photograph<SQueryRequestSupportFolderDlg>([&] { return folder.Show(nullptr, nullptr); });
    Save(folderPicture, "library-request-support-folder.png");
    EXPECT_EXACT_SIZE(folderPicture, 500, 150);
    EXPECT_GT(Drawn(folderPicture, {20, 15, 64, 64}), 1000);
    EXPECT_GT(Drawn(folderPicture, {99, 15, 381, 90}), 300);
    EXPECT_GT(Drawn(folderPicture, {380, 110, 100, 25}), 1000);

    // Photographed with and without local cues, because the check box and its label belong to the
    // first form only while the size is the same for both.
    for (const bool hasLocalCues : {true, false})
    {
        SLibraryRemoveDlg remove(nullptr);
        remove.SetLibraryName(Text("Alpha Strings"));
        remove.SetHasLocalCues(hasLocalCues);
        const juce::Image removePicture =
            Photograph<SQueryRemoveLibrary>([&] { return remove.Show(nullptr, nullptr); });
        // Each form has a file name of its own, or the second picture would replace the first.
        Save(removePicture, hasLocalCues ? "library-remove.png" : "library-remove-no-local-cues.png");
        EXPECT_EXACT_SIZE(removePicture, 500, 172);
        EXPECT_GT(Drawn(removePicture, {20, 20, 64, 64}), 1000);
        EXPECT_GT(Drawn(removePicture, {100, 20, 380, 48}), 100);
        // Compared with the flag, so the check works both ways: with local cues the box must be
        // drawn, without them the area may hold at most 100.
        EXPECT_EQ(Drawn(removePicture, {100, 88, 16, 16}) > 100, hasLocalCues);
        EXPECT_EQ(Drawn(removePicture, {120, 75, 350, 42}) > 100, hasLocalCues);
        EXPECT_GT(Drawn(removePicture, {215, 127, 120, 25}), 1000);
        EXPECT_GT(Drawn(removePicture, {360, 127, 120, 25}), 1000);
    }
}

} // namespace

} // namespace library_dialogs_screenshot_test

#undef EXPECT_EXACT_SIZE
