/*
 * Writes small language files into test folders and checks how a set loads them and looks texts
 * up. A file is a 32-bit record count followed by records, each a key and a text preceded by their
 * 16-bit lengths, low byte first. A load either replaces the whole content or fails and leaves the
 * current language in use, so many tests load ENG first and look for it again afterwards. Error
 * messages are part of what is checked, by capturing stderr around the call.
 */
#include "Kestrel/src/common/MutiLanguageSet.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tests/Kestrel/src/os/TestFolders.h"

namespace kestrel {
namespace {

using test::TestFolders;

// Low byte first whatever the host's byte order: 600 is 0x0258 and is written as 58 02.
std::string le16(uint16_t v) { return std::string{char(v & 0xFF), char(v >> 8)}; }
std::string le32(uint32_t v) { return std::string{char(v & 0xFF), char(v >> 8), char(v >> 16), char(v >> 24)}; }

// A language file with `count` as written and the given records.
std::string mlt(uint32_t count, const std::vector<std::pair<std::string, std::string>>& records) {
    // The count is passed apart from the records so that a test can write one that does not match
    // them.
    std::string bytes = le32(count);
    for (const auto& [key, text] : records) {
        bytes += le16(static_cast<uint16_t>(key.size())) + key;
        bytes += le16(static_cast<uint16_t>(text.size())) + text;
    }
    return bytes;
}
// The well-formed case, where the count is the number of records.
std::string mlt(const std::vector<std::pair<std::string, std::string>>& records) {
    return mlt(static_cast<uint32_t>(records.size()), records);
}

// Gives each test a fresh set pointed at the language folder. The folders come from a shared
// accessor and not from the fixture, so they are cleared before and after each test to keep one
// test's files from reaching the next.
class MutiLanguageSetTest : public ::testing::Test {
protected:
    void SetUp() override {
        folders_.clear();
        set_ = new MutiLanguageSet();
        set_->setFolder("datafiles/language");
    }
    void TearDown() override { folders_.clear(); }
    void writeLanguage(const std::string& name, const std::string& bytes) {
        // A failed ASSERT returns from this helper only; the test that called it carries on,
        // marked as failed.
        ASSERT_TRUE(folders_.writeBundle("datafiles/language/" + name + ".mlt", bytes));
    }

    const TestFolders& folders_ = TestFolders::get();
    ref_ptr<MutiLanguageSet> set_;
};

TEST_F(MutiLanguageSetTest, LooksUpByKeyAndId) {
    writeLanguage("ENG", mlt({{"TID_OK", "OK"}, {"TID_CANCEL", "Cancel"}, {"TID_EMPTY", ""}}));
    ASSERT_TRUE(set_->load("ENG"));
    EXPECT_EQ(set_->language(), "ENG");
    EXPECT_EQ(set_->size(), 3u);
    EXPECT_EQ(set_->text(HashString("TID_OK")), "OK");
    // The bare id finds the same record as the hashed string it came from.
    EXPECT_EQ(set_->text(HashString("TID_CANCEL").id()), "Cancel");
}

TEST_F(MutiLanguageSetTest, UnknownKeysLogAndGiveAnEmptyText) {
    writeLanguage("ENG", mlt({{"TID_EMPTY", ""}}));
    ASSERT_TRUE(set_->load("ENG"));
    const HashString unknown("TID_NOPE");
    testing::internal::CaptureStderr();
    // The bare id carries no key text, so the one message can give only the number.
    EXPECT_EQ(set_->text(unknown.id()), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "kestrel    error  MutiLanguage not find text: " + std::to_string(unknown.id()) + "\n");
    testing::internal::CaptureStderr();
    // Looking up by HashString logs twice for an unknown key: first the line with the id, then one
    // with the key's name.
    EXPECT_EQ(set_->text(unknown), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "kestrel    error  MutiLanguage not find text: " + std::to_string(unknown.id()) +
                  "\nkestrel    error  MutiLanguage not find text: TID_NOPE \n");
    // A key whose text is empty is reported by name only.
    testing::internal::CaptureStderr();
    EXPECT_EQ(set_->text(HashString("TID_EMPTY")), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "kestrel    error  MutiLanguage not find text: TID_EMPTY \n");
}

TEST_F(MutiLanguageSetTest, FirstOfDuplicateKeysWins) {
    writeLanguage("ENG", mlt({{"TID_A", "first"}, {"TID_B", "b"}, {"TID_A", "second"}}));
    ASSERT_TRUE(set_->load("ENG"));
    // Three records make two entries, since the repeated key is dropped and does not replace the
    // first text.
    EXPECT_EQ(set_->size(), 2u);
    EXPECT_EQ(set_->text(HashString("TID_A")), "first");
}

TEST_F(MutiLanguageSetTest, DamagedFilesAreRefusedAndKeepTheCurrentLanguage) {
    writeLanguage("ENG", mlt({{"TID_OK", "OK"}}));
    ASSERT_TRUE(set_->load("ENG"));
    // 1,024 bytes is the longest key or text accepted. These are one byte over, and the pair below
    // sits exactly on the limit.
    const std::string oversizedKey(1025, 'k');
    const std::string oversizedText(1025, 't');
    const std::string longestKey(1024, 'k');
    const std::string longestText(1024, 't');
    // The name serves as trace label and as language name, so it must not contain a slash or
    // backslash, which would be refused before the file is read.
    struct Case {
        const char* name;
        std::string bytes;
        bool loads;
    } cases[] = {
        {"longest key and text", mlt({{longestKey, longestText}}), true},
        {"key over 1,024 bytes", mlt({{oversizedKey, "x"}}), false},
        {"text over 1,024 bytes", mlt({{"TID_X", oversizedText}}), false},
        {"key longer than the file", le32(1) + le16(600) + "short", false},
        {"text longer than the file", le32(1) + le16(5) + "TID_X" + le16(900) + "short", false},
        {"count above the records", mlt(5, {{"TID_X", "x"}}), false},
        {"count cut short", std::string("\x01\x00", 2), false},
        {"huge count with no records", le32(0x7FFFFFFF), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeLanguage(c.name, c.bytes);
        testing::internal::CaptureStderr();
        EXPECT_EQ(set_->load(c.name), c.loads);
        const std::string log = testing::internal::GetCapturedStderr();
        if (c.loads) {
            EXPECT_EQ(set_->text(HashString(longestKey)), longestText);
            // The accepted case replaced ENG, so a new set loads it again; the next case relies on
            // ENG being current.
            set_ = new MutiLanguageSet();
            set_->setFolder("datafiles/language");
            ASSERT_TRUE(set_->load("ENG"));
        } else {
            EXPECT_THAT(log, testing::HasSubstr("MutiLanguageSet load language fail"));
            // The name and the texts must both survive, even when the damage comes after the start
            // of the records.
            EXPECT_EQ(set_->language(), "ENG");
            EXPECT_EQ(set_->text(HashString("TID_OK")), "OK");
        }
    }
}

TEST_F(MutiLanguageSetTest, CountsOfZeroOrBelowGiveAnEmptySet) {
    writeLanguage("ENG", mlt({{"TID_OK", "OK"}}));
    writeLanguage("ZERO", mlt(0, {}));
    // 0x80000000 is negative as a signed 32-bit number, so it counts as no records and the one
    // that follows is ignored. The largest positive count, 0x7FFFFFFF, is refused as damaged in
    // the test above.
    writeLanguage("NEG", mlt(0x80000000u, {{"TID_OK", "ignored"}}));
    ASSERT_TRUE(set_->load("ENG"));
    ASSERT_TRUE(set_->load("ZERO"));
    EXPECT_EQ(set_->size(), 0u);
    // Fills the set again, so that the negative count has something to clear.
    ASSERT_TRUE(set_->load("ENG"));
    ASSERT_TRUE(set_->load("NEG"));
    EXPECT_EQ(set_->size(), 0u);
}

TEST_F(MutiLanguageSetTest, ReloadingTheSameLanguageReadsNothingAndAnotherReplacesAll) {
    writeLanguage("ENG", mlt({{"TID_OK", "OK"}}));
    writeLanguage("FRE", mlt({{"TID_OUI", "Oui"}}));
    ASSERT_TRUE(set_->load("ENG"));
    // ENG is still current, so the load below succeeds without looking at the changed file.
    writeLanguage("ENG", mlt({{"TID_OK", "changed"}}));
    ASSERT_TRUE(set_->load("ENG"));
    EXPECT_EQ(set_->text(HashString("TID_OK")), "OK");
    ASSERT_TRUE(set_->load("FRE"));
    EXPECT_EQ(set_->size(), 1u);
    EXPECT_EQ(set_->text(HashString("TID_OUI")), "Oui");
    // Missing and empty files fail quietly and keep what was loaded.
    writeLanguage("NONE", "");
    testing::internal::CaptureStderr();
    // No GER file was written, while NONE exists with no bytes; both are told apart from damaged
    // files by the silence.
    EXPECT_FALSE(set_->load("GER"));
    EXPECT_FALSE(set_->load("NONE"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(set_->language(), "FRE");
}

TEST_F(MutiLanguageSetTest, PackedLanguageFilesAndExistence) {
    // This one goes to the writable folder, packed and deflated, and must load like a plain file
    // from the bundle.
    ASSERT_TRUE(folders_.writeWritable("datafiles/language/SPA.mlt", test::deflatedPackedFile(mlt({{"TID_SI", "Sí"}}))));
    EXPECT_TRUE(set_->exists("SPA"));
    EXPECT_FALSE(set_->exists("ITA"));
    ASSERT_TRUE(set_->load("SPA"));
    EXPECT_EQ(set_->text(HashString("TID_SI")), "Sí");

    // Without a folder no file name can be built: exists() simply answers false, while load() also
    // logs an error.
    MutiLanguageSet noFolder;
    EXPECT_FALSE(noFolder.exists("SPA"));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(noFolder.load("SPA"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "kestrel    error  MutiLanguageSet load language fail: file name empty.\n");
}

// A language is a name: one that would climb out of the folders, or name a file in a
// folder below, loads nothing and says so once.
TEST_F(MutiLanguageSetTest, ALanguageThatIsAPathIsRefused) {
    writeLanguage("ENG", mlt({{"TID_OK", "OK"}}));
    ASSERT_TRUE(set_->load("ENG"));
    // Found from the bundle's language folder, were the name taken as a path.
    ASSERT_TRUE(folders_.writeBundle("../outside/x.mlt", mlt({{"TID_OK", "outside"}})));
    // Both files really exist and are well formed, so the failures below come from the name and
    // not from a missing file.
    ASSERT_TRUE(folders_.writeBundle("datafiles/language/sub/FRE.mlt", mlt({{"TID_OK", "below"}})));
    // Covers climbing out, a folder below, backslashes as separators, an empty name and an
    // absolute path.
    const char* refused[] = {"../../../outside/x", "sub/FRE", "..\\..\\..\\outside\\x", "", "/etc/passwd"};
    for (const char* language : refused) {
        testing::internal::CaptureStderr();
        EXPECT_FALSE(set_->load(language)) << language;
        // The exact text also proves that nothing else is logged, such as a second message from
        // the loader.
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  std::string("kestrel    error  refused language name: ") + language + "\n");
        EXPECT_FALSE(set_->exists(language)) << language;
    }
    EXPECT_EQ(set_->language(), "ENG");
    EXPECT_EQ(set_->text(HashString("TID_OK")), "OK");
}

}  // namespace
}  // namespace kestrel
