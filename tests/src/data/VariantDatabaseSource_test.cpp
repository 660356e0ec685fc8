#include "src/data/VariantDatabaseSource.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Kestrel/src/common/HashString.h"
#include "src/data/DataCenter.h"
#include "tests/Kestrel/src/os/TestFolders.h"
#include "tests/src/data/DataDump.h"
#include "wren/platform/FileUtils.h"

namespace {

using datatest::dump;

class VariantDatabaseSourceTest : public ::testing::Test {
protected:
    void SetUp() override { folders_.clear(); }
    void TearDown() override { folders_.clear(); }

    // Parses the text as the table "t.csv" into a fresh data centre, every record kept;
    // returns what was logged.
    std::string parse(const std::string& text) {
        center_ = new DataCenter();
        kestrel::ref_ptr<VariantDatabaseSource> source = new VariantDatabaseSource(center_.get());
        testing::internal::CaptureStderr();
        source->parse(text, "t.csv");
        return testing::internal::GetCapturedStderr();
    }

    const kestrel::test::TestFolders& folders_ = kestrel::test::TestFolders::get();
    kestrel::ref_ptr<DataCenter> center_;
};

// The format's own cases: none of them is worth a message.
TEST_F(VariantDatabaseSourceTest, WellFormedTables) {
    struct Case {
        const char* name;
        std::string text;
        const char* records;  // expected dump of records A and B over columns a, "", b, c
    } cases[] = {
        {"final line end", "a,b\nString,int\nA,1\nB,2\n", "A{a0='A' b0=1} B{a0='B' b0=2}"},
        {"last row without a line end is read", "a,b\nString,int\nA,1\nB,2", "A{a0='A' b0=1} B{a0='B' b0=2}"},
        {"CR LF", "a,b\r\nString,int\r\nA,1\r\n,2\r\nB,3\r\n", "A{a0='A' b0=1 b1=2} B{a0='B' b0=3}"},
        {"lone CR", "a,b\rString,int\rA,1\r,2\rB,3\r", "A{a0='A' b0=1 b1=2} B{a0='B' b0=3}"},
        {"blank lines change no level", "\n\r\na,b\n\nString,int\n\n\nA,1\n\n,2\n\r\n\rB,3\n",
         "A{a0='A' b0=1 b1=2} B{a0='B' b0=3}"},
        {"a row of commas is a level without values", "a,b\nString,int\nA,1\n,,\n,3\n", "A{a0='A' b0=1 b2=3} B?"},
        {"empty cells store nothing", "a,b,c\nint,int,int\nA,,5\n", "A{a0=0 c0=5} B?"},
        {"a trailing comma names no column", "a,b,\nString,int\nA,1\n", "A{a0='A' b0=1} B?"},
        {"an empty name is key 0", "a,,b\nString,int,int\nA,1,2\n", "A{a0='A' 0=1 b0=2} B?"},
        {"type names are exact", "a,b\nString,INT\nA,7\n", "A{a0='A' b0=none} B?"},
        {"one id row and three continuations", "a,b\nString,int\nA,0\n,1\n,2\n,3\n",
         "A{a0='A' b0=0 b1=1 b2=2 b3=3} B?"},
        {"blanks are kept, numbers skip them", "a,b,c\nString,String,int\nA, x, 7\n", "A{a0='A' b0=' x' c0=7} B?"},
        {"the first of two columns of one name wins", "a,b,b\nString,int,int\nA,1,2\n", "A{a0='A' b0=1} B?"},
        // Not the number of the cell before, in the row or in the record before.
        {"a number that does not parse is 0", "a,b,c\nString,int,Float\nA,5,abc\nB,x,2.5\n,y,z\n",
         "A{a0='A' b0=5 c0=0} B{a0='B' b0=0 b1=0 c0=2.5 c1=0}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parse(c.text), "");
        EXPECT_EQ(dump(*center_, {"A", "B"}, {"a", "", "b", "c"}), c.records);
    }
}

// Downloaded tables: a line the format does not allow is refused on its own, with a
// warning naming the file and the line; every other record is kept.
TEST_F(VariantDatabaseSourceTest, DamagedTablesKeepEveryValidRecord) {
    const std::string header = "a,b\nString,int\n";
    const std::string warn = "kestrel    warn  data table t.csv line ";
    const std::string longest = "A," + std::string(VariantDatabaseSource::kMaxLineLength - 2, 'x');
    std::string nul = header + "A,1\nB,2";
    nul += '\0';
    nul += "3\nC,4\n";
    struct Case {
        const char* name;
        std::string text;
        const char* records;  // dump of A, B and C over columns a, b, c
        size_t recordCount;
        std::string log;
    } cases[] = {
        {"an id row of 1,024 characters goes with its continuations",
         header + "A,1\n" + std::string(1024, 'L') + "\n,5\n,6\nB,2\n", "A{a0='A' b0=1} B{a0='B' b0=2} C?", 2,
         warn + "4: longer than 1023 characters; record skipped with its continuation rows\n"},
        {"a continuation of 100,000 characters still counts its level",
         header + "A,1\n," + std::string(99999, 'x') + "\n,3\n", "A{a0='A' b0=1 b2=3} B? C?", 1,
         warn + "4: longer than 1023 characters; row skipped\n"},
        {"an overlong row before any record", header + "," + std::string(2000, 'x') + "\nA,1\n",
         "A{a0='A' b0=1} B? C?", 1, warn + "3: longer than 1023 characters, before any record; row skipped\n"},
        {"an overlong header line ends the file", "a," + std::string(1100, 'b') + "\nString,int\nA,1\n", "A? B? C?", 0,
         warn + "1: header line longer than 1023 characters; the file is not read further\n"},
        {"more cells than names", header + "A,1,2,3\nB,4\n", "A{a0='A' b0=1} B{a0='B' b0=4} C?", 2,
         warn + "3: 4 cells for 2 columns; the extra cells are ignored\n"},
        {"a short type line", "a,b,c\nString,int\nA,1,x\n", "A{a0='A' b0=1 c0=none} B? C?", 1,
         warn + "2: 2 types for 3 columns; the other columns have no type\n"},
        {"a continuation before any record", header + ",1\n,2\nA,3\n", "A{a0='A' b0=3} B? C?", 1,
         warn + "3: continuation row before any record; row skipped\n" + warn +
             "4: continuation row before any record; row skipped\n"},
        {"a zero byte ends the text", nul, "A{a0='A' b0=1} B? C?", 1,
         warn + "4: a zero byte ends the text; the rest is not read\n"},
        {"an unknown type is still type none, silently", "a,b\nString,Number\nA,7\n", "A{a0='A' b0=none} B? C?", 1,
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parse(c.text), c.log);
        EXPECT_EQ(dump(*center_, {"A", "B", "C"}, {"a", "b", "c"}), c.records);
        EXPECT_EQ(center_->recordCount(), c.recordCount);
    }

    // A line of exactly the longest length is an ordinary line.
    EXPECT_EQ(parse("a,b\nString,String\n" + longest + "\n"), "");
    EXPECT_EQ(center_->data(kestrel::HashString("A").id())->constValue(kestrel::HashString("b").id(), 0).asString(),
              longest.substr(2));

    // Bytes outside ASCII and control bytes pass through untouched.
    EXPECT_EQ(parse("a,b\nString,String\n\x80\xff\x01,\x7f\xfe\x1b\n"), "");
    EXPECT_EQ(dump(*center_, {"\x80\xff\x01"}, {"a", "b"}), "\x80\xff\x01{a0='\x80\xff\x01' b0='\x7f\xfe\x1b'}");
}

TEST_F(VariantDatabaseSourceTest, FilesComeThroughTheLayersFileSystem) {
    kestrel::ref_ptr<DataCenter> center = new DataCenter();
    kestrel::ref_ptr<VariantDatabaseSource> source = new VariantDatabaseSource(center.get());

    // Missing and empty files: nothing, silently.
    ASSERT_TRUE(folders_.writeBundle("datafiles/empty.csv", ""));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(source->loadFile("datafiles/missing.csv"));
    EXPECT_FALSE(source->loadFile("datafiles/empty.csv"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(center->recordCount(), 0u);

    // Two files of one centre, each with its own header.
    ASSERT_TRUE(folders_.writeBundle("datafiles/one.csv", "a,b\nString,int\nA,1\n"));
    ASSERT_TRUE(folders_.writeBundle("datafiles/two.csv", "b,c\nString,Float\nB,2.5\n,3.5"));
    EXPECT_TRUE(source->loadFile("datafiles/one.csv"));
    EXPECT_TRUE(source->loadFile("datafiles/two.csv"));
    EXPECT_EQ(dump(*center, {"A", "B"}, {"a", "b", "c"}), "A{a0='A' b0=1} B{b0='B' c0=2.5 c1=3.5}");

    // A file larger than the engine reads in one piece is refused before anything is
    // allocated for it (the file is sparse: it takes no room on the disk).
    const std::string big = folders_.writable() + "/datafiles/big.csv";
    ASSERT_TRUE(folders_.writeWritable("datafiles/big.csv", "a,b\n"));
    std::filesystem::resize_file(big, uintmax_t(wren::FileUtils::kMaxFileBytes) + 1);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(source->loadFile("datafiles/big.csv"));
    const std::string refusal = testing::internal::GetCapturedStdout();
    EXPECT_NE(refusal.find("big.csv: 268435457 bytes, more than a file may hold; not read"), std::string::npos)
        << refusal;
}

}  // namespace
