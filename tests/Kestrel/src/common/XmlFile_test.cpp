/*
 * Checks XmlFile's loading and saving against real files in the test folders. The fixture empties
 * those folders around each test, and the tests then place files in the bundle or writable folder
 * and load them by relative name or full path. Together they settle which inputs count as loaded,
 * which copy of a file wins, and what the saved text looks like.
 */
#include "Kestrel/src/common/XmlFile.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/Kestrel/src/os/TestFolders.h"

namespace kestrel {
namespace {

using test::TestFolders;
using testing::HasSubstr;

// The folders come from one shared TestFolders object, so they are cleared both before and after a
// test to keep files from leaking into the next one.
class XmlFileTest : public ::testing::Test {
protected:
    void SetUp() override { folders_.clear(); }
    void TearDown() override { folders_.clear(); }
    const TestFolders& folders_ = TestFolders::get();
};

TEST_F(XmlFileTest, LoadOutcomes) {
    struct Case {
        const char* name;
        std::string contents;  // empty: no file
        bool loads;
        bool logsEmpty;
    } cases[] = {
        {"missing file", "", false, false},
        {"element", "<cfg fps=\"30\"><child/></cfg>", true, false},
        {"declaration only", "<?xml version=\"1.0\"?>\n", false, true},
        {"comment only", "<!-- nothing -->", false, true},
        {"not XML", "<cfg><unclosed></cfg>", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All rows use the same file name, so a file left by the previous row would be loaded in
        // place of this one.
        folders_.clear();
        if (!c.contents.empty()) {
            ASSERT_TRUE(folders_.writeBundle("datafiles/x.cfg", c.contents));
        }
        XmlFile xml;
        testing::internal::CaptureStderr();
        EXPECT_EQ(xml.load("datafiles/x.cfg"), c.loads);
        const std::string log = testing::internal::GetCapturedStderr();
        // Text that parses but has no element fails with one log line; a missing file or malformed
        // XML fails silently.
        if (c.logsEmpty) {
            EXPECT_EQ(log, "kestrel    error  parse xml error: doc.empty\n");
        } else {
            EXPECT_EQ(log, "");
        }
    }
}

TEST_F(XmlFileTest, ReadsTheWritableCopyAndPackedFiles) {
    // Both copies share a name and differ in the "from" attribute, which tells the two apart after
    // loading.
    ASSERT_TRUE(folders_.writeBundle("datafiles/x.cfg", "<cfg from=\"bundle\"/>"));
    std::string update = "<cfg from=\"update\">";
    for (int i = 0; i < 20; ++i) update += "<item/>";
    update += "</cfg>";
    ASSERT_TRUE(folders_.writeWritable("datafiles/x.cfg", test::deflatedPackedFile(update)));
    XmlFile xml;
    ASSERT_TRUE(xml.load("datafiles/x.cfg"));
    EXPECT_STREQ(xml.document().first_child().attribute("from").value(), "update");
    // The size is that of the unpacked text, 19 + 20 * 7 + 6 = 165 bytes, not that of the packed
    // file on disk.
    EXPECT_EQ(xml.size(), update.size());
}

TEST_F(XmlFileTest, SaveWritesOneDeclarationAndTabs) {
    const std::string path = folders_.writable() + "/saved.xml";
    XmlFile xml;
    pugi::xml_node root = xml.document().append_child("settings");
    root.append_child("music").append_attribute("on") = "1";
    ASSERT_TRUE(xml.save(path));
    ASSERT_TRUE(xml.save(path));  // twice: still one declaration
    const std::string text = folders_.readWritable("saved.xml");
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u) << text;
    // Searching from index 1 skips the declaration at the start, so a hit would be a second one.
    EXPECT_EQ(text.find("<?xml", 1), std::string::npos) << text;
    EXPECT_THAT(text, HasSubstr("\n\t<music on=\"1\" />"));

    XmlFile again;
    ASSERT_TRUE(again.load(path));
    EXPECT_STREQ(again.document().document_element().name(), "settings");
    // Saving does not create missing folders; it returns false.
    EXPECT_FALSE(xml.save(folders_.writable() + "/no/such/folder/x.xml"));
}

}  // namespace
}  // namespace kestrel
