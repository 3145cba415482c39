/*
 * Copies a list of files and folders one item at a time while a progress box shows the count, the
 * name and a bar. Copy hands each entry of m_list to its own one-item SFileOps, so the loop can
 * update the box, skip an item or stop between two copies. The show lambda reads the loop's
 * remaining count by reference, both between items and from inside a running copy. The first error
 * or a Stop ends the loop, and every way out of it leads to the same closing steps.
 */
#include "ui/dialogs/SFileOpsUI.h"

#include <sys/stat.h>

#include "foundation/files/SFileErrors.h"
#include "foundation/system/SNestedLoop.h"
#include "foundation/text/SText.h"
#include "ui/dialogs/SProgressBox.h"

namespace
{
// lstat looks at a link itself, so a link whose target is gone still counts as present. An empty
// native path counts as absent.
bool ExistsNoFollow(const SFileSpec& item)
{
    struct stat st {};
    const std::string path = item.GetNativePath();
    return !path.empty() && lstat(path.c_str(), &st) == 0;
}
} // namespace

SString SFileOpsUI::ErrorText(int error, const SFileSpec& item)
{
    SString text(static_cast<long>(error));
    text += SString(u" file \"");
    text += FromUtf8(item.GetNativePath());
    text += SString(u"\".");
    return text;
}

int SFileOpsUI::Copy(const SFileSpec& destination, const SString& title, juce::Component* window)
{
    const auto strings = SText::Get()->GetStringPak(__FILE__);
    const long total = static_cast<long>(m_list.size());
    long remaining = total;
    const SString remainingLabel = strings->GetString("TEXT_NUM_ITEMS_REMAINING");

    SProgressBox box(window, true);
    box.SetTitle(title.IsEmpty() ? strings->GetString("WINDOW_TITLE") : title);
    box.GetBox().SetCancelText(strings->GetJuceString("BUTTON_STOP"));
    box.GetBox().SetClosesOnCancel(false); // a stopped copy, too, shows its end for a moment
    box.SetTaskMessage(remainingLabel + SString(u" ") + SString(remaining));
    box.SetProgressMessage(SString());
    box.Begin();

    // Shows how far the copy is: whole items done plus the share of the current item.
    const auto show = [&](double share) {
        box.SetTaskMessage(remainingLabel + SString(u" ") + SString(remaining));
        // With 4 items, 3 of them remaining and half of the current one copied, done is 1.5 and
        // the bar stands at 37. An empty list shows 100 instead of dividing by zero.
        const double done = static_cast<double>(total - remaining) + share;
        box.SetCurrentValue(total > 0 ? static_cast<long>(done / static_cast<double>(total) * 100.0) : 100);
    };

    const bool intoFolder = destination.Exists() && destination.IsFolder();
    int result = SFileError::kNoErr;
    SString error;
    for (const SFileSpec& item : m_list)
    {
        if (!ExistsNoFollow(item))
        {
            --remaining;
            continue;
        }
        box.SetProgressMessage(item.GetFileName());
        show(0.0);
        // A Stop pressed between two items is noticed here, before the next copy starts; the
        // callback below only sees one pressed during a copy.
        if (box.IsCancelled())
        {
            result = SFileError::kUserCanceled;
            break;
        }

        SFileOps one(std::vector<SFileSpec>{item});
        auto last = juce::Time::getMillisecondCounter();
        one.SetCopyProgress([&](std::uint64_t done, std::uint64_t size) {
            const auto now = juce::Time::getMillisecondCounter();
            // The counter is unsigned, so the difference stays right when it wraps around. The
            // size test keeps an empty file from dividing by zero.
            if (now - last >= static_cast<juce::uint32>(kUpdateIntervalMs) && size > 0)
            {
                last = now;
                show(static_cast<double>(done) / static_cast<double>(size));
            }
            return !box.IsCancelled();
        });

        int err;
        if (intoFolder && !item.IsFolder())
        {
            const SString name = item.GetFileName();
            if (!name.IsEmpty() && name.GetCharAtIndex(0) == u'.')
                continue; // hidden items are not copied, nor counted
            SFileSpec target = destination;
            target.AppendToPath(name);
            if (ExistsNoFollow(target))
            {
                --remaining; // what the folder holds already stays as it is
                continue;
            }
            err = one.CopyRenameNoUI(target);
        }
        else if (intoFolder)
            err = one.CopyNoUI(destination); // a folder keeps its name
        else
            err = one.CopyRenameNoUI(destination);

        if (err != SFileError::kNoErr)
        {
            result = err;
            // A Stop is no error to report, so its text stays empty.
            if (err != SFileError::kUserCanceled)
                error = ErrorText(err, item);
            break;
        }
        --remaining;
    }

    // The box shows the end for a moment, then closes.
    remaining = 0;
    show(0.0);
    // A quit ends the pause.
    if (box.GetBox().IsOpen())
        SNestedLoop().Pause(kFinalPauseMs);
    box.Finish();

    // A stopped copy therefore empties the stored text, while a successful one leaves it
    // untouched.
    if (result != SFileError::kNoErr)
        m_ErrorText = error;
    return result;
}
