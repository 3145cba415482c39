#pragma once
// The open and save panels: every place where the user picks a file or folder to open, or
// names a file to save.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "JuceHeader.h"
#include "foundation/files/SFileSpec.h"
#include "foundation/text/SText.h"

/** One file panel as a chooser asks for it: what runs the panel, or a test's answerer, is given. */
struct SFilePanelRequest
{
    enum EKind
    {
        kOpenFile,
        kOpenFiles,
        kChooseFolder,
        kSaveFile
    };

    EKind kind = kOpenFile;
    /** The panel's title: the operation's message. */
    juce::String title;
    /** The folder the panel opens in. */
    juce::File folder;
    /** The name a save panel proposes. */
    juce::String fileName;
    /** The wildcards of the names the panel lists ("*" for every name). */
    juce::String patterns{"*"};
    bool canCreateFolders = false;
    /** Whether the panel shows, and so lets the user choose, an item; every item when empty. */
    std::function<bool(const SFileSpec&)> shows;
};

/**
    The panels' common part: the file-name prefix that saved files get, and the operations
    every chooser offers. Every operation takes the parent window first; the panels are modal
    for the whole application, so the window changes nothing. A cancelled panel gives an
    invalid reference, or an empty list and false.
*/
class SFileChooserBase
{
public:
    SFileChooserBase() = default;
    SFileChooserBase(const SFileChooserBase&) = delete;
    SFileChooserBase& operator=(const SFileChooserBase&) = delete;
    virtual ~SFileChooserBase() = default;

    /** A folder, opening in start when it exists; network volumes only when allowed. */
    virtual SFileSpec ChooseFolder(juce::Component* window, const SString& message, const SFileSpec& start,
                                   bool mayCreateFolders, bool allowNetworkVolumes) = 0;
    /** Any one file. */
    virtual SFileSpec ChooseFile(juce::Component* window, const SString& message) = 0;
    /** A project: "seq", or sound files that carry a project ("aif", "aiff", "wav"). */
    virtual SFileSpec ChooseQVRProject(juce::Component* window) = 0;
    /** A file the media framework opens. */
    virtual SFileSpec ChooseMovieFile(juce::Component* window) = 0;
    /** A sound file or update package; a file on an audio CD is first copied to a place the user names. */
    virtual SFileSpec ChooseAudioFile(juce::Component* window, const SString& message) = 0;
    /** Several sound files, as ChooseAudioFile; true when the list (cleared first) is not empty. */
    virtual bool ChooseMultipleAudioFiles(juce::Component* window, std::vector<SFileSpec>& files,
                                          const SString& message) = 0;
    /** Update packages ("twup", "twdl"); true when the list (cleared first) is not empty. */
    virtual bool ChooseUpdatePacks(juce::Component* window, std::vector<SFileSpec>& files) = 0;
    /** A file that announces a library ("sdx", "twdb", "twdl"). */
    virtual SFileSpec ChooseEnablerFile(juce::Component* window) = 0;
    /** Shows no panel: always an invalid reference. */
    virtual SFileSpec ChooseBlockaidFile(juce::Component* window) = 0;
    /** A text file ("txt"). */
    virtual SFileSpec ChooseTextFile(juce::Component* window) = 0;

    /** A file to save of the type named by a four-character code (its extension). */
    virtual SFileSpec DesignateFile(juce::Component* window, const SString& name, std::uint32_t type,
                                    const SString& message) = 0;
    /** A file to save under the name as typed. */
    virtual SFileSpec DesignateMovieFile(juce::Component* window, const SString& name, const SString& message) = 0;
    /** An "AIFF" file to save. */
    virtual SFileSpec DesignateAudioFile(juce::Component* window, const SString& name) = 0;
    /** A "seq" project file to save; nameOrPath proposes the folder and the name. */
    virtual SFileSpec DesignateQVRProject(juce::Component* window, const SString& nameOrPath,
                                          const SString& message) = 0;
    /** Shows no panel: always an invalid reference. */
    virtual SFileSpec DesignateBlockingFile(juce::Component* window, const SString& name, const SString& message) = 0;
    /** Shows no panel: always an invalid reference. */
    virtual SFileSpec DesignateBlockaidFile(juce::Component* window, const SString& name, const SString& message) = 0;
    /** A "wav" file to save. */
    virtual SFileSpec DesignateWaveFile(juce::Component* window, const SString& nameOrPath, const SString& message) = 0;
    /** An "aiff" file to save. */
    virtual SFileSpec DesignateAIFFFile(juce::Component* window, const SString& nameOrPath, const SString& message) = 0;
    /** An "xml" file to save. */
    virtual SFileSpec DesignateXMLFile(juce::Component* window, const SString& nameOrPath, const SString& message) = 0;

    /**
        The prefix, a blank and the name; a prefix added earlier (the application's export file
        prefix followed by a number above 0 and one blank) is cut from the name first. An empty
        prefix gives the name unchanged.
    */
    static SString AddPrefixToFileName(const SString& prefix, const SString& name);

    /** The prefix that the names of saved files get (empty for none). */
    void SetFilePrefix(const SString& prefix) { m_FilePrefix = prefix; }
    const SString& GetFilePrefix() const { return m_FilePrefix; }

protected:
    SString m_FilePrefix;
};

/**
    The panels on the toolkit's file chooser (the desktop's own panel where there is one).

    Save panels return the named file and never delete or touch what exists there: the caller
    writes the new file beside it and renames it into place when complete (SReplacementFile),
    so an existing file is replaced only once the new one is whole. When the name the user
    typed becomes, with the required extension and prefix, the name of an existing file, the
    user is asked whether to replace it first; declining opens the panel again.

    When boxes may not be shown (silent run mode, no display) no panel opens and every
    operation answers as if cancelled; a test answerer (SetAnswerer) stands in for the user.
*/
class SFileChooser : public SFileChooserBase
{
public:
    /** Answers a panel instead of the user: the chosen files, none for Cancel; for tests. */
    using Answerer = std::function<juce::Array<juce::File>(const SFilePanelRequest&)>;
    /** Stands in for the user in every panel; an empty function lets the panels open again. */
    static void SetAnswerer(Answerer answerer);

    /** The folder of the document the user works on; a missing folder when it has none yet. */
    using DocumentFolder = std::function<juce::File()>;
    /**
        Where panels without a folder of their own start until one has been used: the folder
        the function gives (the window that holds the documents sets it; an empty function
        leaves only the home folder).
    */
    static void SetDocumentFolder(DocumentFolder folder);
    /** Forgets the folder of the last panel, as at the program's start; for tests. */
    static void ForgetLastFolder();

    SFileChooser();
    ~SFileChooser() override;

    SFileSpec ChooseFolder(juce::Component* window, const SString& message, const SFileSpec& start,
                           bool mayCreateFolders, bool allowNetworkVolumes) override;
    SFileSpec ChooseFile(juce::Component* window, const SString& message) override;
    SFileSpec ChooseQVRProject(juce::Component* window) override;
    SFileSpec ChooseMovieFile(juce::Component* window) override;
    SFileSpec ChooseAudioFile(juce::Component* window, const SString& message) override;
    bool ChooseMultipleAudioFiles(juce::Component* window, std::vector<SFileSpec>& files,
                                  const SString& message) override;
    bool ChooseUpdatePacks(juce::Component* window, std::vector<SFileSpec>& files) override;
    SFileSpec ChooseEnablerFile(juce::Component* window) override;
    SFileSpec ChooseBlockaidFile(juce::Component* window) override;
    SFileSpec ChooseTextFile(juce::Component* window) override;
    /** An XML file ("xml"). */
    virtual SFileSpec ChooseXMLFile(juce::Component* window);
    /** A classic Final Cut Pro project file ("fcp"). */
    virtual SFileSpec ChooseFinalCutProject(juce::Component* window);
    /** A Final Cut Pro X XML file ("fcpxml"). */
    SFileSpec ChooseFCPXXMLFile(juce::Component* window);

    SFileSpec DesignateFile(juce::Component* window, const SString& name, std::uint32_t type,
                            const SString& message) override;
    SFileSpec DesignateMovieFile(juce::Component* window, const SString& name, const SString& message) override;
    SFileSpec DesignateAudioFile(juce::Component* window, const SString& name) override;
    SFileSpec DesignateQVRProject(juce::Component* window, const SString& nameOrPath, const SString& message) override;
    SFileSpec DesignateBlockingFile(juce::Component* window, const SString& name, const SString& message) override;
    SFileSpec DesignateBlockaidFile(juce::Component* window, const SString& name, const SString& message) override;
    SFileSpec DesignateWaveFile(juce::Component* window, const SString& nameOrPath, const SString& message) override;
    SFileSpec DesignateAIFFFile(juce::Component* window, const SString& nameOrPath, const SString& message) override;
    SFileSpec DesignateXMLFile(juce::Component* window, const SString& nameOrPath, const SString& message) override;
    /**
        The save panel of every Designate operation: opens in the folder of nameOrPath with its
        name (without extension) proposed; the accepted name gets the prefix and the required
        type as its extension (an empty type leaves it as typed).
    */
    virtual SFileSpec DesignateFileBase(juce::Component* window, const SString& nameOrPath,
                                        const SString& requiredType, const SString& message);

    /** The folder where the panel of an audio-CD copy opens: the home folder, then the folder of the last copy. */
    static juce::File GetLastSaveDirectory();

protected:
    /** Whether a file lies on an audio CD, whose tracks are copied before use. */
    virtual bool IsOnAudioCD(const SFileSpec& file) const;

private:
    /** Runs one panel (or the answerer) and answers the chosen items the panel's filter lets through. */
    juce::Array<juce::File> RunPanel(const SFilePanelRequest& request) const;
    /** One file of an open panel; invalid when cancelled. */
    SFileSpec ChooseOne(const juce::String& title, const juce::String& patterns,
                        std::function<bool(const SFileSpec&)> shows) const;
    /** The files of an open panel of several files. */
    std::vector<SFileSpec> ChooseSeveral(const juce::String& title, const juce::String& patterns,
                                         std::function<bool(const SFileSpec&)> shows) const;
    /**
        The save loop: a panel in folder proposing name; the answer with prefix (when asked for)
        and extension; a name refused by folderIsValid, or an existing file the user does not
        want replaced, opens the panel again.
    */
    SFileSpec RunSavePanel(const juce::String& title, juce::File folder, juce::String name, const SString& type,
                           bool withPrefix, const std::function<bool(const SFileSpec&)>& folderIsValid) const;
    /** The audio-CD handling: a file not on an audio CD unchanged; else its copy where the user
        puts it, or an invalid reference when the user cancels or the copy fails. */
    SFileSpec CopyFromAudioCD(juce::Component* window, const SFileSpec& file);
    /** The audio panel's filter. */
    std::function<bool(const SFileSpec&)> AudioFilter() const;
    juce::String Text(const char* key) const;

    std::unique_ptr<SStringPak> m_StringPak;
};
