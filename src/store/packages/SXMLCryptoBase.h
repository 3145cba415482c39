#pragma once

#include "foundation/files/SFileSpec.h"
#include "foundation/xml/SXMLDatabase.h"

inline constexpr unichar UDM_NODE_UPDATES[] = u"Updates";
inline constexpr unichar FILETYPE_ENCRYPTED_UPDATE_DATABASE[] = u"sxml";
inline constexpr unichar FILETYPE_NOT_ENCRYPTED_UPDATE_DATABASE[] = u"xml";

/**
    An XML document that is stored enciphered when its file has the extension "sxml" (any
    case): the whole XML text is enciphered with the content cipher and the content key.
    Other files are plain XML.

    The plain text of an enciphered document exists only for the moment of a read or a write,
    in a private folder of its own (mode 0700) that is removed as soon as the operation ends.
    A missing or unreadable plain file opens as a new, empty document with the root node name;
    an enciphered file that cannot be deciphered does not open at all.
*/
class SXMLCryptoBase : public SXMLDatabase
{
public:
    explicit SXMLCryptoBase(const SFileSpec* file = nullptr);
    ~SXMLCryptoBase() override;

    /** Opens the given file (else the document's own); false when an enciphered file cannot be
        deciphered, or no document could be made. */
    bool Open(const SFileSpec* file = nullptr) override;
    /** Writes the document to the given file (else its own), enciphered for "sxml"; a failure
        leaves the previous file as it was. */
    bool Save(const SFileSpec* file, bool onlyIfChanged, bool wholeDocument) override;
    /** Closes the document and clears the queue-open flag. */
    void Close() override;
    /** Deletes the current update file when the queue is not open and the file exists. */
    virtual void DeleteDatabase();
    /** The root element made for new documents ("Updates" at first). */
    virtual void SetRootNodeName(const SString& name);

    const SString& GetRootNodeName() const { return m_RootNodeName; }
    const SFileSpec& GetCurrentUpdateFile() const { return m_CurrentUpdateFile; }
    void SetCurrentUpdateFile(const SFileSpec& file) { m_CurrentUpdateFile = file; }
    bool IsQueueOpen() const { return m_bQueueOpen; }
    bool IsEnciphered() const { return m_bEnciphered; }

    /** Whether a file reference names an enciphered document. */
    static bool IsEncipheredFile(const SFileSpec& file);

protected:
    SFileSpec m_CurrentUpdateFile;
    SString m_RootNodeName;
    bool m_bQueueOpen = false;
    bool m_bEnciphered = false;

private:
    /** The change count the stored file holds; an enciphering that failed does not count. */
    unsigned long m_ulStoredChangeCount = 0;
};
