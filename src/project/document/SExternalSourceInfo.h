#pragma once

#include "foundation/files/SFileSpec.h"
#include "foundation/text/SString.h"
#include "foundation/xml/SXMLBase.h"

/**
    Where a project made from an editor's file came from: the editor's project and sequence
    names, the application, the imported file and an identifier handed over with the import
    (kept and written back unchanged). The project file keeps it as the `ExternalSource` node.
*/
class SExternalSourceInfo
{
public:
    SExternalSourceInfo() = default;
    /** A deep copy of the other record (an empty record for null). */
    explicit SExternalSourceInfo(const SExternalSourceInfo* other);
    virtual ~SExternalSourceInfo() = default;
    SExternalSourceInfo(const SExternalSourceInfo&) = default;
    SExternalSourceInfo& operator=(const SExternalSourceInfo&) = default;

    /** Empties every field. */
    void Clear();
    /**
        Loading, node is the `ExternalSource` node and missing attributes read as empty text;
        saving, node is the `Project` node under which the `ExternalSource` node is made (false
        when it cannot be). The version is not used.
    */
    bool Serialize(bool load, SXMLBase* xml, DOMNode* node, unsigned long version);

    const SString& GetProjectName() const { return m_ProjectName; }
    const SFileSpec& GetSourceFile() const { return m_SourceFile; }
    const SString& GetSequenceName() const { return m_SequenceName; }
    const SString& GetSourceApplication() const { return m_SourceApplication; }
    const SString& GetTargetID() const { return m_TargetID; }
    void SetProjectName(const SString& name) { m_ProjectName = name; }
    void SetSourceFile(const SFileSpec& file) { m_SourceFile = file; }
    void SetSequenceName(const SString& name) { m_SequenceName = name; }
    void SetSourceApplication(const SString& application) { m_SourceApplication = application; }
    void SetTargetID(const SString& id) { m_TargetID = id; }

    bool operator==(const SExternalSourceInfo& other) const;

private:
    SString m_ProjectName;
    SFileSpec m_SourceFile;
    SString m_SequenceName;
    SString m_SourceApplication;
    SString m_TargetID;
};
