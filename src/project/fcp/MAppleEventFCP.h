#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/files/SFileSpec.h"
#include "foundation/text/SString.h"
#include "foundation/xml/SXMLBase.h"
#include "platform/files/FolderTypes.h"
#include "project/fcp/MAppleEvent.h"

class SXMLDatabase;

/**
    The events of classic Final Cut Pro (class and signature 'KeyG'): the list of its open
    projects, a project, its table of contents or one of its items as xmeml 4.0, and the import
    of an xmeml document that places audio files into a project as clips.

    The event initialisers create the event, put the xmeml version 4.0 as 'xmlV' and the
    project file as 'fcpP'. The class functions run a whole exchange and turn every error into
    an empty result.
*/
class MAppleEventFCP : public MAppleEvent
{
public:
    static constexpr std::uint32_t kSignature = platform::FourCC("KeyG");
    static constexpr std::uint32_t kListProjects = platform::FourCC("fcLP");
    static constexpr std::uint32_t kExportXML = platform::FourCC("eXML");
    static constexpr std::uint32_t kExportTOC = platform::FourCC("eTCX");
    static constexpr std::uint32_t kExportItem = platform::FourCC("gXML");
    static constexpr std::uint32_t kImportXML = platform::FourCC("iXML");
    static constexpr std::uint32_t kKeyProject = platform::FourCC("fcpP");
    static constexpr std::uint32_t kKeyVersion = platform::FourCC("xmlV");
    static constexpr std::uint32_t kKeyXML = platform::FourCC("xmlD");
    static constexpr std::uint32_t kKeyItem = platform::FourCC("fcIU");
    static constexpr std::uint32_t kKeyOpenProjects = platform::FourCC("fcOP");
    static constexpr std::uint32_t kKeyProjectFile = platform::FourCC("fcPf");
    /** The time-out of the project list, in ticks. */
    static constexpr long kListTimeoutTicks = 300;
    static constexpr double kXMLVersion = 4.0;
    /** The bundle identifier by which the installed application is found. */
    static constexpr const char* kBundleIdentifier = "com.apple.FinalCutPro";

    bool InitWithProjectForImportToFCP(const SFileSpec& project);
    bool InitWithProjectToGetProjectTOC(const SFileSpec& project);
    bool InitWithProjectToGetXMLFromFCP(const SFileSpec& project);
    bool InitWithProjectXMLForItem(const SFileSpec& project, const SString& uuid);
    /** Creates the event of that id for Final Cut Pro with the version and the project. */
    bool SetFcpProjectFile(const SFileSpec& project, std::uint32_t eventType);
    /** Puts the whole document, as UTF-8 text, as 'xmlD'. */
    bool AddXMLDoc(const SXMLDatabase& document);
    bool SetVersion(double version);
    bool SetUuid(const SString& uuid);

    /** The POSIX paths of the reply's project list ('fcOP' records with 'fcPf'). */
    std::vector<SString> CreateProjectArray() const;
    /** The reply's XML text ('xmlD'); "" when absent. */
    std::string XmlResults() const;

    /** The paths of the projects open in Final Cut Pro; none when the event failed. */
    static std::optional<std::vector<SString>> FinalCutProjects();
    /** The project as xmeml; null when the exchange fails, the reply is empty or does not parse. */
    static std::unique_ptr<SXMLDatabase> CreateXMLDocumentFromFCPProject(const SFileSpec& project);
    static std::unique_ptr<SXMLDatabase> CreateXMLDocumentFromFCPProjectTOC(const SFileSpec& project);
    static std::unique_ptr<SXMLDatabase> CreateXMLDocumentFromFCP(const SFileSpec& project, const SString& uuid);
    /** Builds the import document and, when it could be built, sends it; true when sent. */
    static bool SendAppleEventToFCP(const SFileSpec& project, const std::vector<SFileSpec>& filesToImport);
    /**
        The xmeml import document: the import options, then one clip per local file in the
        given order, leaving out the files the project already holds. Null when the project's
        XML cannot be obtained.
    */
    static std::unique_ptr<SXMLDatabase> CreateFCPImportXMLDocument(const std::vector<SFileSpec>& filesToImport,
                                                                    const SFileSpec& project);
    /** Appends the clip element of a local file to the parent; null when it cannot be built. */
    static DOMNode* ClipXMLElement(SXMLBase& xml, DOMNode* parent, const SFileSpec& file);
    /** Appends a track element (its clip item, the file with or without its name and path). */
    static DOMNode* TrackElement(SXMLBase& xml, DOMNode* parent, const SString& name, const SString& escapedPath,
                                 bool includeFileInfo);

    /** The installed Final Cut Pro's short version text; "" when it is not found. */
    static SString FinalCutProVersion();
    /** Whether the installed version is at least the wanted one (see IsVersionAtLeast). */
    static bool IsFinalCutProVersionAtLeast(const std::optional<SString>& wanted);
    /**
        No or an empty installed version: false. No or an empty wanted version: true. Otherwise
        the dot-separated parts compare as integers, left to right; when every common part is
        equal, the installed version must have at least as many parts.
    */
    static bool IsVersionAtLeast(const std::optional<SString>& installed, const std::optional<SString>& wanted);

private:
    /** Runs one XML export exchange and parses its reply. */
    static std::unique_ptr<SXMLDatabase> ParseReply(MAppleEventFCP& event);
};
