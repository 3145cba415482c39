/*
 * Asks the user for files or folders to open, or for a name to save under, and gives the answer
 * back as an SFileSpec that is invalid when nothing was chosen. The operations that show a panel
 * fill in an SFilePanelRequest and end up in RunPanel: open panels mostly by way of ChooseOne or
 * ChooseSeveral, save panels by way of RunSavePanel, which loops until the name can be used.
 * RunPanel takes the items from the toolkit's panel or from the answerer and checks them against
 * the request's filter. Chosen sound files then go through CopyFromAudioCD, which may run a save
 * panel of its own. The answerer and the remembered folders are static, so all choosers share
 * them.
 */
#include "ui/dialogs/SFileChooser.h"

#include <unistd.h>

#include "foundation/system/SAppInfo.h"
#include "foundation/log/SLog.h"
#include "foundation/files/SReplacementFile.h"
#include "foundation/volumes/SVolume.h"
#include "ui/dialogs/MFileChooserUtils.h"
#include "ui/dialogs/SFileOpsUI.h"
#include "ui/dialogs/SMessageDialog.h"
#include "ui/dialogs/SModalBox.h"
#include "ui/look/SColorMgr.h"

namespace
{
// While set, it replaces RunToolkitPanel in every chooser, and it lets RunPanel go on where no box
// can show, unless boxes are silenced.
SFileChooser::Answerer s_FileChooserAnswerer;
// Belongs to audio-CD copies alone and moves only after a copy has succeeded; the other panels
// start from s_LastPanelFolder.
juce::File s_LastSaveDirectory;
/** The folder of the last item any panel gave (a chosen folder itself); none before the first. */
juce::File s_LastPanelFolder;
// Called anew each time a start folder is needed and no last panel folder is usable, so it follows
// the user from document to document.
SFileChooser::DocumentFolder s_DocumentFolder;

// The folder mark comes from the caller, not from the disk: leaving out isFolder describes the
// item as a file even if a folder is there.
SFileSpec FileSpecOf(const juce::File& file, bool isFolder = false)
{
    return SFileSpec::FromNativePath(file.getFullPathName().toStdString(), isFolder);
}

juce::File Home()
{
    return juce::File::getSpecialLocation(juce::File::userHomeDirectory);
}

/**
    Where a panel without a folder of its own starts: the last one used while it is there, else
    the folder of the document the user works on, else home.
*/
juce::File PanelStartFolder()
{
    // This looks at the disk, so a folder deleted or unmounted since the last panel falls through
    // to the next choice, as does the empty File set before the first panel.
    if (s_LastPanelFolder.isDirectory())
        return s_LastPanelFolder;
    // An empty std::function throws when called, so it is tested first. Its answer is tested too,
    // because a document that was never saved may have no folder.
    if (s_DocumentFolder)
        if (const juce::File document = s_DocumentFolder(); document.isDirectory())
            return document;
    return Home();
}

/**
    The chosen items of the toolkit's own panel, run modally for a request: drawn with the
    program's look and feel on the program's dark dialog background (a desktop's panel would
    draw light inside the dark window).
*/
juce::Array<juce::File> RunToolkitPanel(const SFilePanelRequest& request)
{
    // A save panel starts at a file path, from which the browser takes both the folder and the
    // name it proposes; the file need not exist. With no name to propose, the folder alone is
    // passed.
    const juce::File start = request.kind == SFilePanelRequest::kSaveFile && request.fileName.isNotEmpty()
                                 ? request.folder.getChildFile(request.fileName)
                                 : request.folder;
    int flags = 0;
    switch (request.kind)
    {
    case SFilePanelRequest::kOpenFile: flags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles; break;
    case SFilePanelRequest::kOpenFiles:
        flags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles |
                juce::FileBrowserComponent::canSelectMultipleItems;
        break;
    case SFilePanelRequest::kChooseFolder:
        flags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories;
        break;
    // The replacement of an existing file is asked for by the caller, once the name has its
    // extension and prefix.
    case SFilePanelRequest::kSaveFile: flags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles; break;
    }
    // Empty patterns would match no file, so they become "*". The second "*" is for folders, which
    // stay visible whatever the file patterns are, so the user can still walk through them. The
    // browser keeps a pointer to this filter, so it has to be declared before the browser and
    // outlive it.
    const juce::WildcardFileFilter filter(request.patterns.isEmpty() ? juce::String("*") : request.patterns, "*", {});
    juce::FileBrowserComponent browser(flags, start, request.kind == SFilePanelRequest::kChooseFolder ? nullptr : &filter,
                                       nullptr);
    // The false switches off the box's own overwrite warning, which would judge the name as typed
    // and not the final name that RunSavePanel builds from it.
    juce::FileChooserDialogBox box(request.title, {}, browser, false, kBackgroundColor);
    juce::Array<juce::File> chosen;
    // A cancelled box leaves the list empty, and an empty list is what every caller of RunPanel
    // reads as Cancel.
    if (box.show())
        for (int i = 0; i < browser.getNumSelectedFiles(); ++i)
            chosen.add(browser.getSelectedFile(i));
    return chosen;
}

/** The four characters of a type code, without trailing blanks or NULs. */
SString TypeOfCode(std::uint32_t code)
{
    std::string text;
    // The highest byte is the first character: 0x77617620 gives 'w', 'a', 'v' and a blank, which
    // the loop below trims to "wav".
    for (int shift = 24; shift >= 0; shift -= 8)
        text += static_cast<char>((code >> shift) & 0xff);
    // The empty test has to come first, since back() on an empty string is undefined. A code of 0
    // gives four NULs, all of which are removed, so no text is left.
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0'))
        text.pop_back();
    SString type;
    type.AssignCString(text.c_str());
    return type;
}

// The returned function holds its own copy of the list, so it stays usable after the caller's
// array is gone.
std::function<bool(const SFileSpec&)> TypeFilter(juce::StringArray extensions)
{
    return [extensions](const SFileSpec& item) { return MFileChooserUtils::HasExtension(item, extensions); };
}
} // namespace

// ---------------------------------------------------------------------------------------

SString SFileChooserBase::AddPrefixToFileName(const SString& prefix, const SString& name)
{
    if (prefix.IsEmpty())
        return name;
    SString rest = name;
    // The number of an earlier prefix may differ from the new one, so the cut goes by the fixed
    // part alone. If that part is "Take", the name "Take12 Song" with the new prefix "Take13"
    // leaves "12 Song" here, then "Song", and ends as "Take13 Song". A name no longer than the
    // fixed part cannot hold a number after it and is kept whole.
    const SString& earlier = SAppInfo::Get()->GetExportFilePrefix();
    if (!earlier.IsEmpty() && name.Length() > earlier.Length() && name.Left(earlier.Length()) == earlier)
    {
        // A prefix added before: the export file prefix, a number above 0 and one blank.
        const SString after = name.Middle(earlier.Length(), 0);
        unsigned long digits = 0;
        while (digits < after.Length() && after.GetCharAtIndex(digits) >= u'0' && after.GetCharAtIndex(digits) <= u'9')
            ++digits;
        // Both tests guard names that merely begin like the prefix: with "Take" as the fixed part,
        // "Take Song" has no digits and "Take0 Song" has the value 0, so both keep their full text
        // behind the new prefix.
        if (digits > 0 && after.Left(digits).GetLongValue() > 0)
        {
            // Just one blank is dropped, the one that joining prefix and name puts in; further
            // blanks belong to the name.
            if (after.GetCharAtIndex(digits) == u' ')
                ++digits;
            // The number may reach the end of the name; then nothing is left to keep, and Middle
            // is not asked for a position past the end.
            rest = digits < after.Length() ? after.Middle(digits, 0) : SString();
        }
    }
    SString result = prefix;
    result += SString(u" ");
    result += rest;
    return result;
}

// ---------------------------------------------------------------------------------------

void SFileChooser::SetAnswerer(Answerer answerer)
{
    s_FileChooserAnswerer = std::move(answerer);
}

void SFileChooser::SetDocumentFolder(DocumentFolder folder)
{
    s_DocumentFolder = std::move(folder);
}

void SFileChooser::ForgetLastFolder()
{
    // An empty File is no directory, so PanelStartFolder passes over it. The folder of the last
    // audio-CD copy is not touched.
    s_LastPanelFolder = juce::File();
}

// The texts are asked for by this source file's path as the compiler sees it, so moving or
// renaming the file changes what is asked for.
SFileChooser::SFileChooser() : m_StringPak(SText::Get()->GetStringPak(__FILE__))
{
    // Only the first chooser finds this empty; later ones must not reset the folder a copy has
    // left here.
    if (s_LastSaveDirectory == juce::File())
        s_LastSaveDirectory = Home();
}

SFileChooser::~SFileChooser() = default;

juce::File SFileChooser::GetLastSaveDirectory()
{
    // Being static, this can be called before any chooser has been constructed, when the folder is
    // still empty.
    return s_LastSaveDirectory == juce::File() ? Home() : s_LastSaveDirectory;
}

juce::String SFileChooser::Text(const char* key) const
{
    return m_StringPak->GetJuceString(key);
}

// Virtual, and asked twice for a sound file: by the panel's filter and again by CopyFromAudioCD.
// An override therefore changes both what may be chosen and what is copied.
bool SFileChooser::IsOnAudioCD(const SFileSpec& file) const
{
    return SVolume(file).IsAudioCD();
}

juce::Array<juce::File> SFileChooser::RunPanel(const SFilePanelRequest& request) const
{
    // A panel opens only where someone can answer it; a test's answerer stands in for the user.
    if (!SModalBox::CanShow() && !(s_FileChooserAnswerer && !SModalBox::IsSilenced()))
    {
        // Reached when no box can show and either no answerer is set or boxes are silenced. The
        // log line is the only trace that tells this apart from a user's Cancel.
        SLog::Get()->Log(SString(u"File panel not shown: ") + SString(request.title), eLogInformation);
        return {};
    }
    // Two things end the loop: a choice without a refused item, Cancel included, or a message box
    // that does not come back with OK.
    while (true)
    {
        const juce::Array<juce::File> chosen = s_FileChooserAnswerer ? s_FileChooserAnswerer(request) : RunToolkitPanel(request);

        // The toolkit's panel filters by wildcards only: what the panel's own filter would not
        // have shown is not taken. The user is told which item could not be used and chooses
        // again; a choice is never dropped as if it were Cancel.
        juce::Array<juce::File> taken;
        // Holds the first refused name only, but one is enough to reject the whole choice: with
        // three files chosen and one refused, the two good ones are not returned either and the
        // panel opens again.
        juce::String refused;
        for (const juce::File& file : chosen)
        {
            if (file == juce::File())
                continue;
            // The filter gets the real kind of the item, read from the disk, because a panel for
            // files can also hand back a folder.
            if (!request.shows || request.shows(FileSpecOf(file, file.isDirectory())))
                taken.add(file);
            else if (refused.isEmpty())
                refused = file.getFileName();
        }
        // Cancel comes through here as well, with nothing taken, and so leaves the remembered
        // folder alone. Otherwise choosing /music/a.wav remembers /music, and choosing the folder
        // /music remembers /music itself. Save panels count too, even if RunSavePanel then turns
        // the name down.
        if (refused.isEmpty())
        {
            // The next panel without a folder of its own starts where this one ended.
            if (!taken.isEmpty())
                s_LastPanelFolder = request.kind == SFilePanelRequest::kChooseFolder ? taken.getFirst()
                                                                                     : taken.getFirst().getParentDirectory();
            return taken;
        }
        // Where no box can ask (or the user closes it) the panel ends as cancelled.
        if (!SMessageDialog::Get()->ShowMessage("ERR_FILE_CANNOT_BE_CHOSEN", SMessageDialogBase::kErrTypeOk,
                                                SString(refused)))
            return {};
    }
}

SFileSpec SFileChooser::ChooseOne(const juce::String& title, const juce::String& patterns,
                                  std::function<bool(const SFileSpec&)> shows) const
{
    SFilePanelRequest request;
    request.kind = SFilePanelRequest::kOpenFile;
    request.title = title;
    // Read for each request, so a panel opened right after another starts where that one ended.
    request.folder = PanelStartFolder();
    request.patterns = patterns;
    request.shows = std::move(shows);
    const juce::Array<juce::File> files = RunPanel(request);
    return files.isEmpty() ? SFileSpec() : FileSpecOf(files.getFirst());
}

std::vector<SFileSpec> SFileChooser::ChooseSeveral(const juce::String& title, const juce::String& patterns,
                                                   std::function<bool(const SFileSpec&)> shows) const
{
    SFilePanelRequest request;
    request.kind = SFilePanelRequest::kOpenFiles;
    request.title = title;
    request.folder = PanelStartFolder();
    request.patterns = patterns;
    request.shows = std::move(shows);
    std::vector<SFileSpec> files;
    // The files keep the order in which the panel gave them; Cancel leaves the vector empty.
    for (const juce::File& file : RunPanel(request))
        files.push_back(FileSpecOf(file));
    return files;
}

std::function<bool(const SFileSpec&)> SFileChooser::AudioFilter() const
{
    // The function keeps a pointer to this chooser, so it must not outlive it. That holds here
    // because the request carrying it is finished before the choosing operation returns.
    return [this](const SFileSpec& item) { return MFileChooserUtils::AudioChooserShows(item, IsOnAudioCD(item)); };
}

// --- open panels -------------------------------------------------------------------------

SFileSpec SFileChooser::ChooseFolder(juce::Component*, const SString& message, const SFileSpec& start,
                                     bool mayCreateFolders, bool allowNetworkVolumes)
{
    SFilePanelRequest request;
    request.kind = SFilePanelRequest::kChooseFolder;
    request.title = message.IsEmpty() ? Text("Choose Folder") : message.GetJuceString();
    // A start that is invalid, gone or a file is silently replaced by the usual start folder, so
    // callers may pass a remembered folder without checking it.
    request.folder = start.IsValid() && start.Exists() && start.IsFolder() ? start.GetJuceFile() : PanelStartFolder();
    request.canCreateFolders = mayCreateFolders;
    // When network volumes are allowed the filter stays empty, which RunPanel takes as letting
    // every item through.
    if (!allowNetworkVolumes)
        request.shows = MFileChooserUtils::NoNetworkAssetsShows;
    const juce::Array<juce::File> folders = RunPanel(request);
    return folders.isEmpty() ? SFileSpec() : FileSpecOf(folders.getFirst(), true);
}

SFileSpec SFileChooser::ChooseFile(juce::Component*, const SString& message)
{
    // The nullptr becomes an empty filter, so any file the user picks is accepted.
    return ChooseOne(message.GetJuceString(), "*", nullptr);
}

SFileSpec SFileChooser::ChooseQVRProject(juce::Component*)
{
    // One list feeds both the wildcards that decide what is listed and the filter that checks what
    // was chosen, so a new type needs adding only here. The other operations with a types list
    // work the same way.
    const juce::StringArray types{"seq", "aif", "aiff", "wav"};
    return ChooseOne(juce::String(), MFileChooserUtils::PatternsOf(types), TypeFilter(types));
}

SFileSpec SFileChooser::ChooseMovieFile(juce::Component*)
{
    // The operation has no message of its own; the panel's window still says what it asks for.
    return ChooseOne(Text("Choose a Video File"), MFileChooserUtils::MediaPatterns(), MFileChooserUtils::MovieChooserShows);
}

SFileSpec SFileChooser::ChooseAudioFile(juce::Component* window, const SString& message)
{
    // The wildcards are only the first, coarse selection; AudioFilter decides, since it can also
    // take into account whether the file lies on an audio CD.
    const juce::String patterns = MFileChooserUtils::MediaPatterns() + ";" + MFileChooserUtils::PatternsOf({"twup", "twdl"});
    const SFileSpec file = ChooseOne(message.GetJuceString(), patterns, AudioFilter());
    // For a track on an audio CD the caller gets the copy's reference, never the track's, and an
    // invalid one if the copy did not come about.
    return file.IsValid() ? CopyFromAudioCD(window, file) : SFileSpec();
}

bool SFileChooser::ChooseMultipleAudioFiles(juce::Component* window, std::vector<SFileSpec>& files,
                                            const SString& message)
{
    // Cleared before the panel runs, so that after Cancel the caller does not find files from an
    // earlier call.
    files.clear();
    const juce::String patterns = MFileChooserUtils::MediaPatterns() + ";" + MFileChooserUtils::PatternsOf({"twup", "twdl"});
    // Each audio-CD track asks for its own destination. One that is cancelled or fails is left out
    // and the rest go on: of three tracks with the second cancelled, two files are returned and
    // the result is true.
    for (const SFileSpec& chosen : ChooseSeveral(message.GetJuceString(), patterns, AudioFilter()))
    {
        if (!chosen.IsValid())
            continue;
        const SFileSpec file = CopyFromAudioCD(window, chosen);
        if (file.IsValid())
            files.push_back(file);
    }
    return !files.empty();
}

bool SFileChooser::ChooseUpdatePacks(juce::Component*, std::vector<SFileSpec>& files)
{
    const juce::StringArray types{"twup", "twdl"};
    // The assignment replaces the old contents even when the panel is cancelled, so no separate
    // clear is needed.
    files = ChooseSeveral(Text("PROMPT_CHOOSE_UPDATE_PACK"), MFileChooserUtils::PatternsOf(types), TypeFilter(types));
    return !files.empty();
}

SFileSpec SFileChooser::ChooseEnablerFile(juce::Component*)
{
    const juce::StringArray types{"sdx", "twdb", "twdl"};
    return ChooseOne(Text("PROMPT_CHOOSE_LIBRARY"), MFileChooserUtils::PatternsOf(types), TypeFilter(types));
}

SFileSpec SFileChooser::ChooseBlockaidFile(juce::Component*)
{
    return SFileSpec();
}

SFileSpec SFileChooser::ChooseTextFile(juce::Component*)
{
    const juce::StringArray types{"txt"};
    return ChooseOne(Text("Choose a TXT File"), MFileChooserUtils::PatternsOf(types), TypeFilter(types));
}

SFileSpec SFileChooser::ChooseXMLFile(juce::Component*)
{
    const juce::StringArray types{"xml"};
    return ChooseOne(Text("Choose an XML File"), MFileChooserUtils::PatternsOf(types), TypeFilter(types));
}

SFileSpec SFileChooser::ChooseFinalCutProject(juce::Component*)
{
    const juce::StringArray types{"fcp"};
    return ChooseOne(Text("Please select a Final Cut Pro project file."), MFileChooserUtils::PatternsOf(types),
                     TypeFilter(types));
}

SFileSpec SFileChooser::ChooseFCPXXMLFile(juce::Component*)
{
    const juce::StringArray types{"fcpxml"};
    return ChooseOne(Text("Choose a Final Cut Pro X XML File"), MFileChooserUtils::PatternsOf(types),
                     TypeFilter(types));
}

// --- save panels -------------------------------------------------------------------------

SFileSpec SFileChooser::DesignateFile(juce::Component* window, const SString& name, std::uint32_t type,
                                      const SString& message)
{
    // A code made up only of blanks or NULs leaves no type, and the name is then saved as typed.
    return DesignateFileBase(window, name, TypeOfCode(type), message);
}

SFileSpec SFileChooser::DesignateMovieFile(juce::Component* window, const SString& name, const SString& message)
{
    // The empty type makes RunSavePanel list every name and leave the extension alone.
    return DesignateFileBase(window, name, SString(), message);
}

SFileSpec SFileChooser::DesignateAudioFile(juce::Component* window, const SString& name)
{
    // The type is passed in capitals here, while DesignateAIFFFile passes it in small letters. The
    // empty message leaves the panel's title blank unless a file prefix is set.
    return DesignateFileBase(window, name, SString(u"AIFF"), SString());
}

SFileSpec SFileChooser::DesignateQVRProject(juce::Component* window, const SString& nameOrPath, const SString& message)
{
    return DesignateFileBase(window, nameOrPath, SString(u"seq"), message);
}

SFileSpec SFileChooser::DesignateBlockingFile(juce::Component*, const SString&, const SString&)
{
    return SFileSpec();
}

SFileSpec SFileChooser::DesignateBlockaidFile(juce::Component*, const SString&, const SString&)
{
    return SFileSpec();
}

SFileSpec SFileChooser::DesignateWaveFile(juce::Component* window, const SString& nameOrPath, const SString& message)
{
    return DesignateFileBase(window, nameOrPath, SString(u"wav"), message);
}

SFileSpec SFileChooser::DesignateAIFFFile(juce::Component* window, const SString& nameOrPath, const SString& message)
{
    return DesignateFileBase(window, nameOrPath, SString(u"aiff"), message);
}

SFileSpec SFileChooser::DesignateXMLFile(juce::Component* window, const SString& nameOrPath, const SString& message)
{
    return DesignateFileBase(window, nameOrPath, SString(u"xml"), message);
}

SFileSpec SFileChooser::DesignateFileBase(juce::Component*, const SString& nameOrPath, const SString& requiredType,
                                          const SString& message)
{
    // A path proposes its folder and its name; a plain name opens in the last folder used.
    const juce::String text = nameOrPath.GetJuceString();
    juce::File folder = PanelStartFolder();
    juce::String name = text;
    // "/projects/Song.seq" opens in /projects with "Song.seq" as the name. A relative
    // "mix/Song.seq" gives only its last part, as there is no telling what folder it is relative
    // to, and the usual start folder stays.
    if (juce::File::isAbsolutePath(text))
    {
        folder = juce::File(text).getParentDirectory();
        name = juce::File(text).getFileName();
    }
    else if (text.containsChar('/'))
        name = text.fromLastOccurrenceOf("/", false, false);
    // The leading "/" only makes the name a full path so that SFileSpec can split off the
    // extension; nothing at that path is read. An empty name is left out because "/" alone would
    // mean the root folder.
    if (name.isNotEmpty())
        name = SFileSpec::FromNativePath("/" + name.toStdString()).GetFileNameNoExtension().GetJuceString();

    juce::String title = message.GetJuceString();
    // Shows the user the prefix that will be put before the typed name. With an empty message this
    // starts with a blank, which the trim below removes.
    if (!m_FilePrefix.IsEmpty())
        title << " " << m_StringPak->GetJuceString("TXT_FILE_PREFIX", m_FilePrefix);
    // The null function means the folder is not checked here; only the audio-CD copy passes such a
    // check.
    return RunSavePanel(title.trim(), folder, name, requiredType, true, nullptr);
}

SFileSpec SFileChooser::RunSavePanel(const juce::String& title, juce::File folder, juce::String name,
                                     const SString& type, bool withPrefix,
                                     const std::function<bool(const SFileSpec&)>& folderIsValid) const
{
    SFilePanelRequest request;
    request.kind = SFilePanelRequest::kSaveFile;
    request.title = title;
    request.patterns = type.IsEmpty() ? juce::String("*") : MFileChooserUtils::PatternsOf({type.GetJuceString()});
    while (true)
    {
        // Only the folder and the name change from round to round, so after a refusal the panel
        // opens where the user left it.
        request.folder = folder;
        request.fileName = name;
        const juce::Array<juce::File> answer = RunPanel(request);
        if (answer.isEmpty())
            return SFileSpec();

        SFileSpec result = FileSpecOf(answer.getFirst());
        // The prefix goes on first and the extension last, so the result ends in the required
        // type: "Song" with the prefix "Take13" and the type "wav" becomes "Take13 Song", then
        // "Take13 Song.wav".
        if (withPrefix && !m_FilePrefix.IsEmpty())
            result.SetFileName(AddPrefixToFileName(m_FilePrefix, result.GetFileName()));
        if (!type.IsEmpty())
            result.SetFileNameExtension(type);
        const juce::File chosen = result.GetJuceFile();
        // Both are taken from the finished name, so another round proposes it with the prefix
        // already on. AddPrefixToFileName cuts a numbered export prefix before adding it again,
        // which keeps "Take13 Song" from growing into "Take13 Take13 Song".
        folder = chosen.getParentDirectory();
        name = chosen.getFileNameWithoutExtension();

        // Anything more is a question to the user, which only a box can ask.
        const bool canAsk = SModalBox::CanShow();
        SMessageDialog* box = SMessageDialog::Get();
        if (folderIsValid && !folderIsValid(FileSpecOf(folder, true)))
        {
            // An answerer can get this far without any box being available. Going round again
            // could then bring the same answer forever, so this check and the two below end as
            // cancelled instead.
            if (!canAsk)
                return SFileSpec();
            box->ShowMessage("ERR_FOLDER_NOT_WRITABLE", SMessageDialogBase::kErrTypeOk, SString(folder.getFullPathName()));
            continue;
        }
        // Has to come before the test for an existing file: exists() is true for folders as well,
        // and the user would be asked to replace a folder.
        if (chosen.isDirectory())
        {
            if (!canAsk)
                return SFileSpec();
            box->ShowMessage("ERR_SAVE_ONTO_FOLDER", SMessageDialogBase::kErrTypeOk, SString(chosen.getFileName()));
            continue;
        }
        if (chosen.exists())
        {
            // The file stays as it is: the caller's new file replaces it once complete.
            if (!canAsk)
                return SFileSpec();
            if (!box->ShowMessage("PROMPT_REPLACE_FILE", SMessageDialogBase::kErrTypeOkCancel,
                                  SString(chosen.getFileName()), SString(folder.getFullPathName())))
                continue;
        }
        return result;
    }
}

// --- audio CDs ---------------------------------------------------------------------------

SFileSpec SFileChooser::CopyFromAudioCD(juce::Component* window, const SFileSpec& file)
{
    if (!IsOnAudioCD(file))
        return file;
    // The copy is the track's bytes, so it keeps the track's own extension.
    const SString type = file.GetFileNameExtension().IsEmpty() ? SString(u"aiff") : file.GetFileNameExtension();
    // The track keeps its plain name, without the file prefix, and the folder is checked before
    // the copy starts, so an unsuitable one brings the panel back and not a failed copy.
    const SFileSpec destination =
        RunSavePanel(Text("IMPORT_PROMPT"), GetLastSaveDirectory(), file.GetFileNameNoExtension().GetJuceString(),
                     type, false, MFileChooserUtils::SaveFolderIsValid);
    if (!destination.IsValid())
        return SFileSpec();

    // Copied beside the chosen file under a temporary name, which replaces it only when whole.
    // The copy creates its file itself (exclusively), so the temporary's name is handed over
    // free, and the copied file is taken hold of again before it replaces the destination.
    SReplacementFile replacement(destination);
    if (replacement.GetTemporary().IsValid())
        ::unlink(replacement.GetTemporary().GetNativePath().c_str());
    SFileOpsUI copy(file);
    int result = copy.Copy(replacement.GetTemporary(), m_StringPak->GetString("TXT_COPY_FILES"), window);
    // Taken straight after the copy, so it can only describe the copy's own failure; one from the
    // two steps below leaves it empty.
    SString error = copy.GetErrorText();
    // Each step runs only if the one before gave 0, and the first other value stays in result. If
    // the copy gives 0 and Reopen gives 5, Commit is skipped, the destination is not replaced, and
    // the text for 5 is looked up below.
    if (result == 0 && (result = replacement.Reopen()) == 0)
        result = replacement.Commit();
    if (result != 0 && error.IsEmpty())
        error = SFileOpsUI::ErrorText(result, destination);
    if (result != 0)
    {
        if (result != -128) // stopped by the user, who needs no report of it
            SMessageDialog::Get()->ShowSimpleAlert(window, 0, SString(u"Copying error:"), error, false);
        return SFileSpec();
    }
    // Set only now, so a cancelled or failed copy does not move the folder that the next copy's
    // panel opens in.
    s_LastSaveDirectory = destination.GetJuceFile().getParentDirectory();
    return destination;
}
