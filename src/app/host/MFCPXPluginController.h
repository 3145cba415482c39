#pragma once

#include <ctime>
#include <functional>

#include "app/comm/MNotification.h"
#include "foundation/files/SFileSpec.h"
#include "foundation/text/SString.h"
#include "project/export/SFCPXLibrary.h"

class SExportSettings;
class SPluginManager;

/**
    The link with the Final Cut Pro X extension: the extension asks for music of a length,
    names the library, event, clip and keywords the result should get; the user picks the
    music in Curator (or on a timeline); the result is rendered into the temporary folder, an
    FCPX import document is made from the program's "importxml" template beside it, and Final
    Cut Pro X is asked to open that document. Main thread.
*/
class MFCPXPluginController
{
public:
    /** The library the extension's clips go into unless it names another. */
    static constexpr const char16_t* kDefaultLibraryName = SFCPXLibrary::kDefaultLibraryName;
    /** The keyword every delivered clip gets while the preference asks for it. */
    static constexpr const char16_t* kMakerKeyword = u"Tunewright";
    /** The application identifier of Final Cut Pro X. */
    static constexpr const char16_t* kFinalCutId = u"com.apple.FinalCut";
    /** The name of the import document written beside the rendered audio. */
    static constexpr const char16_t* kImportDocumentName = u"importXML.fcpxml";

    explicit MFCPXPluginController(SPluginManager& manager);
    MFCPXPluginController(const MFCPXPluginController&) = delete;
    MFCPXPluginController& operator=(const MFCPXPluginController&) = delete;

    /**
        Takes the extension's request: true when it holds a readable `length` (seconds, a
        finite number not below 0). An `addTimestamp` that is no boolean ("true", "false",
        "yes", "no", "1", "0" in any case) also makes it false. The other fields are taken
        in any case, cleaned of characters a file name cannot hold.
    */
    bool InitWithData(const MUserInfo& request);
    /** The store panel gets the request's length and the keyboard focus; the program comes forward. */
    void Activate();
    /** The export format from the per-user preferences, into the temporary folder; true. */
    bool GetFromPrefs(SExportSettings& settings);
    /** Renders the Curator cue or the active timeline and delivers it to Final Cut Pro X. */
    bool ExportTrack(bool curator);
    /** Writes the import document for the rendered file into the folder and asks Final Cut Pro X to open it. */
    bool SendToFinalCutTen(const SString& folder, const SString& filePath, const SString& clipName, double seconds);

    /** The text with "/", "\", "*", "?", ":", "~", "&", line feed and tab turned into spaces. */
    static SString RemoveBadFilenameChars(const SString& text);
    /** The first "<name>.fcpbundle" in ~/Movies, then ~/Documents (found true); else the name (found false). */
    static SString PathToFCPXLibrary(const SString& name, bool& found);
    /** "file://" and the percent-escaped path, without a trailing ".fcpbundle". */
    static SString PrepPathForFCPX(const SString& path);
    /**
        Makes the default library folder "Tunewright Music.fcpbundle" in ~/Movies, at most once
        per user (the preference FCPX_create_library is switched off first); true when the
        folder exists afterwards. False when ~/Movies does not exist.
    */
    static bool CreatePluginLibraryAndRegister();

    /**
        The import document for the values, from the template text: each placeholder is
        replaced in one pass by its value escaped for XML, so no value can add markup or a
        placeholder of its own. Empty when the result is no well-formed XML document.
    */
    static std::string MakeImportDocument(const std::string& templateText, const SString& libraryLocation,
                                          const SString& eventName, const SString& fileURL, const SString& clipName,
                                          const SString& keywords, double seconds);
    /** The event name for the import name at the local time `now` (see SendToFinalCutTen). */
    static SString EventName(const SString& importName, bool addTimestamp, std::time_t now);

    /** Where the current time comes from (tests give a fixed one). */
    void SetClock(std::function<std::time_t()> clock) { m_Clock = std::move(clock); }

    double GetLength() const { return m_dLength; }
    const SString& GetLibraryName() const { return m_sLibraryName; }
    bool IsLibraryAPath() const { return m_bLibraryIsAPath; }
    const SString& GetImportName() const { return m_sImportName; }
    const SString& GetSoundName() const { return m_sSoundName; }
    const SString& GetKeyword() const { return m_sKeyword; }
    bool GetAddTimestamp() const { return m_bAddTimestamp; }
    bool IsDelivered() const { return m_bDelivered; }
    const SFileSpec& GetExportTarget() const { return m_ExportTarget; }

private:
    SPluginManager& m_Manager;
    double m_dLength = 0.0;
    SString m_sLibraryName{kDefaultLibraryName};
    SString m_sImportName;
    SString m_sSoundName;
    SString m_sKeyword;
    bool m_bAddTimestamp = true;
    bool m_bLibraryIsAPath = false;
    bool m_bDelivered = false;
    SFileSpec m_ExportTarget;
    std::function<std::time_t()> m_Clock;
};
