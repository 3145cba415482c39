// The external source record written as the `ExternalSource` node and read back.
#include "project/document/SExternalSourceInfo.h"

#include "project/document/ProjectDocumentFixture.h"

namespace projectdoc
{
using SExternalSourceInfoTest = ProjectDocumentTest;

// Round-trips two external source records, one with every property set and one with only a project
// name, through a fresh XML document each. The record is written below the Project element, and
// the node found there is read into an empty record that must equal the first.
TEST_F(SExternalSourceInfoTest, WritesAllFiveAttributesAndReadsTheSameRecordBack)
{
    SExternalSourceInfo full;
    full.SetProjectName(SString(u"Feature Cut"));
    full.SetSequenceName(SString(u"Reel 2 & \"3\""));
    full.SetSourceApplication(SString(u"Final Cut Pro X"));
    full.SetSourceFile(SFileSpec::FromNativePath("/media/edit/Reel 2.fcpxml"));
    full.SetTargetID(SString(u"target-7"));
    SExternalSourceInfo nameOnly;
    nameOnly.SetProjectName(SString(u"Only a name"));

    for (const SExternalSourceInfo* record : {&full, &nameOnly})
    {
        SXMLDatabase xml;
        ASSERT_TRUE(xml.CreateDocument(SString(u"Project")));
        DOMNode* project = xml.FindOneOf(SString(u"/Project"));
        // The first argument picks the direction: false adds a node below the given parent, while
        // true, further down, reads from the node itself.
        ASSERT_TRUE(SExternalSourceInfo(record).Serialize(false, &xml, project, 101));
        DOMNode* node = xml.FindOneOf(SString(u"/Project/ExternalSource"));
        ASSERT_NE(node, nullptr);
        // Five is expected for the name-only record too, so properties that were never set still
        // get their attribute.
        EXPECT_EQ(xml.GetCountOf(SString(u"/Project/ExternalSource/@*")), 5u);

        SExternalSourceInfo read;
        ASSERT_TRUE(read.Serialize(true, &xml, node, 101));
        EXPECT_TRUE(read == *record) << Utf8(record->GetProjectName());
        EXPECT_EQ(read.GetSourceFile().IsValid(), record->GetSourceFile().IsValid());
    }
}
} // namespace projectdoc
