/*
 * Parses XML text on construction and answers lookups and exports from the result. The framework
 * runs from before the import until the object goes, so nodes found through it must not be used
 * afterwards.
 */
#pragma once

#include <string>

#include "assembly/blocking/XName.h"
#include "foundation/types/SDataBlock.h"
#include "foundation/xml/SXMLDatabase.h"

/** An XML document parsed from text, for tests that store and load elements. */
class XmlText
{
public:
    explicit XmlText(const std::string& text)
    {
        SXMLDatabase::InitializeXMLFramework();
        const SDataBlock block(text.data(), static_cast<unsigned long>(text.size()));
        m_Open = m_Db.ImportXMLString(block);
    }
    ~XmlText()
    {
        /* m_Db is destroyed only after this body, so it is closed by hand while the framework
           still runs. */
        m_Db.Close();
        SXMLDatabase::TerminateXMLFramework();
    }
    XmlText(const XmlText&) = delete;
    XmlText& operator=(const XmlText&) = delete;

    bool IsOpen() const { return m_Open; }
    SXMLDatabase& Database() { return m_Db; }
    /** The root element. */
    DOMNode* Root() const { return m_Db.FindOneOf(XNameText("/*")); }
    DOMNode* Find(const char* xpath) const { return m_Db.FindOneOf(XNameText(xpath)); }
    /** The whole document as text. */
    std::string Text() const
    {
        SDataBlock block;
        if (!m_Db.ExportXMLString(block))
            return std::string();
        return std::string(static_cast<const char*>(block.GetPtr()), block.GetSize());
    }

private:
    SXMLDatabase m_Db;
    bool m_Open = false;
};
