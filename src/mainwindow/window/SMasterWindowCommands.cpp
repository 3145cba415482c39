// The main window's own commands until the full command table comes: the File commands on the
// document in front, Quit and Play/Stop. Undo and Redo are the document tab's.

#include "mainwindow/window/SMasterWindow.h"

#include "mainwindow/panels/SControlBarPlaceholder.h"
#include "timeline/document/SJuceTimelineView.h"
#include "ui/focus/STransportInterface.h"

void SMasterWindow::getAllCommands(juce::Array<juce::CommandID>& commands)
{
    for (const juce::CommandID id : {kCmdNew, kCmdOpen, kCmdClose, kCmdSave, kCmdSaveAs, kCmdRevert, kCmdQuit,
                                     kCmdPlayStop})
        commands.add(id);
}

void SMasterWindow::getCommandInfo(juce::CommandID command, juce::ApplicationCommandInfo& info)
{
    SJuceTimelineView* front = GetCurrentDocument();
    const bool document = HaveDocuments();
    switch (command)
    {
    case kCmdNew:
        info.setInfo("New", "Create a new file", "File", 0);
        info.addDefaultKeypress('n', juce::ModifierKeys::commandModifier);
        break;
    case kCmdOpen:
        info.setInfo("Open...", "Open a file", "File", 0);
        info.addDefaultKeypress('o', juce::ModifierKeys::commandModifier);
        break;
    case kCmdClose:
        info.setInfo("Close", "Close current project", "File", 0);
        info.addDefaultKeypress('w', juce::ModifierKeys::commandModifier);
        info.setActive(document);
        break;
    case kCmdSave:
        info.setInfo("Save", "Save current project", "File", 0);
        info.addDefaultKeypress('s', juce::ModifierKeys::commandModifier);
        info.setActive(front != nullptr);
        break;
    case kCmdSaveAs:
        info.setInfo("Save As...", "Save with a different file name", "File", 0);
        info.addDefaultKeypress('s', juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier);
        info.setActive(front != nullptr);
        break;
    case kCmdRevert:
        // Offered only where there is a saved file to go back to.
        info.setInfo("Revert To Saved", "Revert to last saved version", "File", 0);
        info.setActive(front != nullptr && front->IsModified() && front->CanRevert());
        break;
    case kCmdQuit:
        // Ctrl+Q, as desktop programs here quit.
        info.setInfo("Quit", "Quit QVR", "File", 0);
        info.addDefaultKeypress('q', juce::ModifierKeys::commandModifier);
        break;
    case kCmdPlayStop:
        info.setInfo("Play/Stop", "Play or stop", "Playback", 0);
        info.addDefaultKeypress(juce::KeyPress::spaceKey, 0);
        break;
    default:
        break;
    }
}

bool SMasterWindow::perform(const InvocationInfo& info)
{
    switch (info.commandID)
    {
    case kCmdNew:
        AddDocumentView(nullptr);
        return true;
    case kCmdOpen:
        OpenDocument();
        return true;
    case kCmdClose:
        CloseCurrentDocument(false);
        return true;
    case kCmdSave:
        if (SJuceTimelineView* front = GetCurrentDocument())
            front->SaveDocument();
        return true;
    case kCmdSaveAs:
        if (SJuceTimelineView* front = GetCurrentDocument())
            front->SaveAsDocument();
        return true;
    case kCmdRevert:
        if (SJuceTimelineView* front = GetCurrentDocument())
            front->Revert();
        return true;
    case kCmdQuit:
        RequestQuit();
        return true;
    case kCmdPlayStop:
        // The space key counts as handled even when no player holds the transport focus.
        if (SControlBarPlaceholder* bar = GetControlBar())
            if (STransportInterface* player = bar->GetFocusedPlayer())
                player->OnPlayPressed(false);
        return true;
    default:
        return false;
    }
}
