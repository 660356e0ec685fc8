/*
 * Runs the data centre on small CSV tables written to test folders and checks what can be read
 * back. A test writes its tables, loads them through an XML list and compares records, class
 * lists, unlock lists and log output as text. The list's attributes steer the load: flag picks how
 * a table is indexed, and keep decides whether its records stay available. Log text is part of the
 * expected result, so the stream captures have to be opened and closed round the call that writes
 * to them. One test works on a single record and its listener without any table.
 */
#include "src/data/DataCenter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Kestrel/src/common/HashString.h"
#include "Kestrel/src/common/XmlFile.h"
#include "src/data/DataCenterLists.h"
#include "src/data/DataKeys.h"
#include "src/data/Race.h"
#include "src/data/VariantDatabase.h"
#include "tests/Kestrel/src/os/TestFolders.h"
#include "tests/src/data/DataDump.h"

namespace {

using datatest::dump;
using kestrel::HashString;

// Records and columns are both addressed by the hash of their name, so this serves for either.
uint32_t id(const char* name) {
    return HashString(name).id();
}

// "key=count" for each entry, with key names looked up among `names`, sorted: a
// record's entries follow the order of its keys' hashed ids.
std::string entries(const std::vector<ObjectStore>* list, std::initializer_list<const char*> names) {
    // A level without a list reads "null", while a list without entries gives an empty text, so
    // the two can't be confused.
    if (!list) return "null";
    std::vector<std::string> items;
    for (const ObjectStore& e : *list) {
        // A key outside `names` stays visible as "?", so an unexpected column breaks the
        // comparison instead of vanishing.
        std::string key = "?";
        for (const char* n : names) {
            if (id(n) == e.id) key = n;
        }
        items.push_back(key + "=" + std::to_string(e.count));
        // The level is written only when it isn't 0, so an expected text without "@" also states
        // that the entries carry level 0.
        if (e.level != 0) items.back() += "@" + std::to_string(e.level);
    }
    std::sort(items.begin(), items.end());
    std::string out;
    for (const std::string& item : items) out += (out.empty() ? "" : " ") + item;
    return out;
}

class DataCenterTest : public ::testing::Test {
protected:
    // Cleared before the test as well as after it, so files left by a run that broke off can't be
    // loaded here.
    void SetUp() override { folders_.clear(); }
    void TearDown() override { folders_.clear(); }

    // Writes the tables and loads the list <list><t file=... flag=... keep=.../>...</list>.
    std::string load(DataCenter& center, const std::string& listXml) {
        pugi::xml_document doc;
        EXPECT_TRUE(doc.load_string(listXml.c_str()));
        // The warnings are returned for the caller to compare, an empty text meaning none.
        // GoogleTest allows one capture of a stream at a time, so the caller must not be capturing
        // stderr itself; capturing stdout round this call is fine.
        testing::internal::CaptureStderr();
        EXPECT_TRUE(center.loadSources(doc.document_element()));
        return testing::internal::GetCapturedStderr();
    }

    const kestrel::test::TestFolders& folders_ = kestrel::test::TestFolders::get();
};

TEST_F(DataCenterTest, RepeatedIdsKeepTheFirstRecord) {
    // The first row names the columns, the second gives their types, and records follow. Moat
    // costs 10 in the first table and 20 in the second, so the surviving cost tells which record
    // won.
    ASSERT_TRUE(folders_.writeBundle("datafiles/a.csv", "Name,Cost\nString,int\nMoat,10\n"));
    ASSERT_TRUE(folders_.writeBundle("datafiles/b.csv", "Name,Cost\nString,int\nMoat,20\nTower,5\n"));
    kestrel::ref_ptr<DataCenter> center = new DataCenter();
    EXPECT_EQ(load(*center, "<l><t file='datafiles/a.csv'/><t file='datafiles/b.csv'/></l>"),
              "kestrel    warn  try to add repeat data base object: " + std::to_string(DataKeys::Moat) + "\n");
    // Tower comes from the table with the repeated Moat: a repeat drops just that record, not the
    // rest of its table.
    EXPECT_EQ(dump(*center, {"Moat", "Tower"}, {"Name", "Cost"}), "Moat{Name0='Moat' Cost0=10} Tower{Name0='Tower' Cost0=5}");

    testing::internal::CaptureStderr();
    EXPECT_EQ(center->data(id("Nothing")), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "kestrel    warn  DataCenter no data: " + std::to_string(id("Nothing")) + "\n");

    const IDatabaseObject* moat = center->data(DataKeys::Moat);
    ASSERT_NE(moat, nullptr);
    // Moat has a single row and so a value at level 0 alone. Asking for level 1, or for a column
    // that doesn't exist, gives an invalid value.
    EXPECT_FALSE(moat->constValue(id("Cost"), 1).valid());
    EXPECT_FALSE(moat->constValue(id("Missing"), 0).valid());
    EXPECT_EQ(moat->constValue(id("Cost"), 0).asInt(), 10);

    testing::internal::CaptureStderr();
    center->clear();
    center->clear();  // nothing left: no second warning
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "kestrel    warn  DataCenter not empty while to be destoryed.\n");
    EXPECT_EQ(center->recordCount(), 0u);
}

// The world configuration may be downloaded: the tables it names stay among the
// program's files. A name leading out is one log line and loads nothing; the other
// tables of the list load as ever.
TEST_F(DataCenterTest, TablePathsStayInTheProgramsFolders) {
    const std::string table = "Name,Cost\nString,int\n";
    // This file really is written, one folder above the bundle, so its refusal must come from the
    // path and not from a missing file.
    ASSERT_TRUE(folders_.writeBundle("../outside.csv", table + "Outside,1\n"));
    ASSERT_TRUE(folders_.writeBundle("datafiles/inside.csv", table + "Inside,2\n"));
    ASSERT_TRUE(folders_.writeWritable("datafiles/downloaded.csv", table + "Downloaded,3\n"));
    ASSERT_TRUE(folders_.writeBundle("datafiles/absolute.csv", table + "Absolute,4\n"));
    const std::string absolute = folders_.bundle() + "/../outside.csv";
    // Three names reach the outside file: by a leading "..", by an absolute path and by ".." after
    // a proper folder. The absolute path to absolute.csv stays within the bundle and must load, so
    // being absolute is no ground for refusal.
    const std::string list = "<l><t file='../outside.csv'/><t file='datafiles/inside.csv'/><t file='" + absolute +
                             "'/><t file='datafiles/../../outside.csv'/><t file='" + folders_.bundle() +
                             "/datafiles/absolute.csv'/><t file='datafiles/downloaded.csv'/></l>";
    kestrel::ref_ptr<DataCenter> center = new DataCenter();
    // The refusals go to stdout while load() captures stderr, so both streams are checked in one
    // pass: three lines here and nothing there.
    testing::internal::CaptureStdout();
    EXPECT_EQ(load(*center, list), "");
    const std::string refused = " lies outside the program's files; not loaded\n";
    // The lines follow the order of the list and quote each name as the list spells it, with its
    // ".." unresolved.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "wren: data table: \"../outside.csv\"" + refused +
                                                          "wren: data table: \"" + absolute + "\"" + refused +
                                                          "wren: data table: \"datafiles/../../outside.csv\"" + refused);
    EXPECT_EQ(dump(*center, {"Outside", "Inside", "Absolute", "Downloaded"}, {"Name", "Cost"}),
              "Outside? Inside{Name0='Inside' Cost0=2} Absolute{Name0='Absolute' Cost0=4} Downloaded{Name0='Downloaded' Cost0=3}");
}

TEST_F(DataCenterTest, BuildingClassesInOrderOfFirstAppearance) {
    ASSERT_TRUE(folders_.writeBundle("datafiles/buildings.csv",
                                     "Name,Class,Level\nString,String,int\n"
                                     "Camp,Army,1\nHall,TownHall,1\nFactory,army,1\nBarracks,Army,1\nRock,,1\n"));
    ASSERT_TRUE(folders_.writeBundle("datafiles/hidden.csv", "Name,Class\nString,String\nSecret,Spell\n"));
    // Class is an int column here. Its 4 equals the index that Army gets, yet Odd must not turn up
    // under class 4: only class text files a record.
    ASSERT_TRUE(folders_.writeBundle("datafiles/typed.csv", "Name,Class\nString,int\nOdd,4\n"));
    kestrel::ref_ptr<DataCenter> center = new DataCenter();
    EXPECT_EQ(load(*center, "<l><t file='datafiles/buildings.csv' flag='1'/>"
                            "<t file='datafiles/hidden.csv' flag='1' keep='false'/>"
                            "<t file='datafiles/typed.csv' flag='1'/></l>"),
              "");

    // Keeps the order in which the centre returns the ids; an id that isn't among these names adds
    // nothing to the text.
    const auto ids = [&](int32_t classIndex) {
        std::string out;
        for (uint32_t i : center->idsOfClass(classIndex)) {
            for (const char* n : {"Camp", "Hall", "Factory", "Barracks", "Secret", "Odd"}) {
                if (id(n) == i) out += std::string(out.empty() ? "" : " ") + n;
            }
        }
        return out;
    };
    EXPECT_EQ(ids(4), "Camp Barracks");
    EXPECT_EQ(ids(0), "Hall");
    EXPECT_EQ(ids(DataCenter::kOtherClass), "Factory");  // the class text is compared exactly
    EXPECT_EQ(ids(10), "Secret");                        // listed although not kept
    // A class that no table mentions gives an empty list.
    EXPECT_EQ(ids(5), "");
    // Camp opens the list of class 4, Hall that of 0, Factory the one for other classes and Secret
    // that of 10. Barracks joins Camp's list, and Odd opens none.
    ASSERT_EQ(center->classLists().size(), 4u);
    EXPECT_EQ(center->classLists()[0].classIndex, 4);
    EXPECT_EQ(center->classLists()[1].classIndex, 0);
    EXPECT_EQ(center->classLists()[2].classIndex, DataCenter::kOtherClass);
    EXPECT_EQ(center->classLists()[3].classIndex, 10);
    EXPECT_EQ(center->recordCount(), 6u);  // the five buildings and Odd; Secret is dropped
    EXPECT_EQ(DataCenter::classIndexOf("Spell"), 10);
    EXPECT_EQ(DataCenter::classIndexOf(""), DataCenter::kOtherClass);
}

TEST_F(DataCenterTest, LevelTablesCollectIntegerCellsByLevel) {
    // Per town-hall level, how many of each building: a record of levels 0 to 14 and
    // one of levels 0 and 1, whose entries merge per level.
    std::string hall = "Name,Wall,Camp,Note\nString,int,int,String\nHall,1,0,x\n";
    // A row with an empty name continues the record above it at the next level. Wall is level + 1,
    // so level 1 holds 2 and level 14 holds 15; the Camp cells stay empty.
    for (int level = 1; level <= 14; ++level) hall += "," + std::to_string(level + 1) + ",,\n";
    ASSERT_TRUE(folders_.writeBundle("datafiles/hall.csv", hall));
    ASSERT_TRUE(folders_.writeBundle("datafiles/hall2.csv", "Name,Tower\nString,int\nExtra,7\n,8\n"));
    ASSERT_TRUE(folders_.writeBundle("datafiles/troops.csv", "Name,Infantry\nString,int\nField,1\n,2\n,3\n"));
    ASSERT_TRUE(folders_.writeBundle("datafiles/spells.csv", "Name,IceSpell\nString,int\nMagic,4\n,5\n"));
    ASSERT_TRUE(folders_.writeBundle("datafiles/towers.csv",
                                     "Name,Tower,Catapult\nString,int,int\nFacility,1,2\n,3,\n,,4\n,5,6\n"));
    kestrel::ref_ptr<DataCenter> center = new DataCenter();
    // The flags file the tables as town hall (2), troops (3), spells (4) and towers (6). No
    // other.csv is written, and its entry with flag 5 leaves stderr empty.
    EXPECT_EQ(load(*center, "<l><t file='datafiles/hall.csv' flag='2'/><t file='datafiles/hall2.csv' flag='2'/>"
                            "<t file='datafiles/troops.csv' flag='3' keep='no'/><t file='datafiles/spells.csv' flag='4'/>"
                            "<t file='datafiles/towers.csv' flag='6'/><t file='datafiles/other.csv' flag='5'/></l>"),
              "");

    const auto names = {"Wall", "Camp", "Tower", "Infantry", "IceSpell", "Catapult"};
    // A String value is not filed; an int of 0 is.
    EXPECT_EQ(entries(center->townHallUnlocks(0), names), "Camp=0 Tower=7 Wall=1");
    // Camp is missing at level 1 because its cell is empty, whereas the 0 written at level 0 was
    // filed. Tower=8 is merged in from the second table.
    EXPECT_EQ(entries(center->townHallUnlocks(1), names), "Tower=8 Wall=2");
    EXPECT_EQ(entries(center->townHallUnlocks(14), names), "Wall=15");
    EXPECT_EQ(entries(center->townHallUnlocks(15), names), "null");
    // The troop table is asked one level below the one it answers.
    EXPECT_EQ(entries(center->troopUnlocks(0), names), "Infantry=2");
    // Argument -1 reads level 0 and 0 reads level 1. Argument 2 would need level 3, which the
    // table lacks, and INT32_MAX has no next level in an int32_t, so both must give null.
    EXPECT_EQ(entries(center->troopUnlocks(-1), names), "Infantry=1");
    EXPECT_EQ(entries(center->troopUnlocks(2), names), "null");
    EXPECT_EQ(entries(center->troopUnlocks(INT32_MAX), names), "null");
    EXPECT_EQ(entries(center->spellUnlocks(1), names), "IceSpell=5");
    EXPECT_EQ(entries(center->towerUnlocks(2), names), "Catapult=4");
    testing::internal::CaptureStderr();
    EXPECT_EQ(center->data(id("Field")), nullptr) << "a table with keep 'no' is indexed, not kept";
    testing::internal::GetCapturedStderr();

    // The total covers the levels below n. Tower has 1, 3, nothing and 5 on levels 0 to 3, so n =
    // 2 gives 1 + 3 = 4 and n = 4 gives 9. An n past the end adds no more, zero or a negative n
    // gives 0, and Wall isn't in the tower table.
    struct Sum {
        int32_t n;
        const char* key;
        int32_t total;
    } sums[] = {
        {0, "Tower", 0}, {-3, "Tower", 0}, {1, "Tower", 1}, {2, "Tower", 4}, {4, "Tower", 9},
        {99, "Tower", 9}, {99, "Catapult", 12}, {99, "Wall", 0},
    };
    for (const Sum& s : sums) {
        EXPECT_EQ(center->calcTatolCanBuildTower(s.n, id(s.key)), s.total) << s.n << " " << s.key;
    }
}

TEST_F(DataCenterTest, RecordValuesAndTheirListeners) {
    struct Recorder : IDatabaseListener {
        void onValueChanging(const kestrel::MutiHash& key, const kestrel::Variant& value) override {
            // Writes "level:new<-old". The old value is read from the record during the call,
            // which shows whether the change is announced before it is stored.
            seen += std::to_string(key.level) + ":" + std::to_string(value.asInt()) + "<-" +
                   std::to_string(record->value(key).asInt()) + " ";
        }
        const IDatabaseObject* record = nullptr;
        std::string seen;
    };
    kestrel::ref_ptr<VariantDatabase> record = new VariantDatabase();
    Recorder recorder;
    // Must be set before the first notified change, since the callback reads through this pointer.
    recorder.record = record.get();
    record->addListener(&recorder);

    kestrel::Variant v;
    v.setInt(1);
    record->insertValue({7, 0}, v);
    v.setInt(2);
    record->insertValue({7, 0}, v);  // the first value stays, nobody is told
    EXPECT_EQ(record->value({7, 0}).asInt(), 1);
    EXPECT_EQ(recorder.seen, "");

    v.setInt(3);
    record->setValue({7, 0}, v);  // told while the old value is in place
    v.setInt(4);
    record->setValue({7, 1}, v);
    // Level 1 had no value before, so its old value reads as 0.
    EXPECT_EQ(recorder.seen, "0:3<-1 1:4<-0 ");
    EXPECT_EQ(record->value({7, 0}).asInt(), 3);
    record->setNotify(false);
    record->setValue({7, 0}, v);
    EXPECT_EQ(recorder.seen, "0:3<-1 1:4<-0 ");
    // Two keys were used, {7, 0} and {7, 1}; repeated inserts and sets on one key add no further
    // entry.
    EXPECT_EQ(record->values().size(), 2u);
}

// The world configuration's "Datacenter" element, read through the layer's XML reader.
TEST_F(DataCenterTest, WorldConfigurationListsPerRaceAndShared) {
    // The race comes from the element's name, while the table elements may be called table, t or
    // file. "elves" is no known race, and one table entry is wrapped round a comment to check that
    // comments are skipped.
    ASSERT_TRUE(folders_.writeBundle("datafiles/world.cfg", R"(<?xml version="1.0"?>
<World>
  <Datacenter>
    <RaceData>
      <mankind>
        <table file="datafiles/mankind/buildings.csv" flag="1"/>
        <!-- a comment is not a table -->
        <table file="datafiles/mankind/troops.csv" keep="no" flag="5"/>
      </mankind>
      <orc>
        <t file="datafiles/orc/buildings.csv" flag="1" keep="Yes"/>
      </orc>
      <elves><t file="datafiles/orc/buildings.csv"/></elves>
    </RaceData>
    <ShareData>
      <file file="datafiles/share/townhall.csv" flag="2"/>
    </ShareData>
  </Datacenter>
</World>
)"));
    ASSERT_TRUE(folders_.writeBundle("datafiles/mankind/buildings.csv", "Name,Class\nString,String\nTownHall,TownHall\n"));
    ASSERT_TRUE(folders_.writeBundle("datafiles/mankind/troops.csv", "Name,Speed\nString,Float\nInfantry,1.5\n"));
    ASSERT_TRUE(folders_.writeBundle("datafiles/orc/buildings.csv", "Name,Class\nString,String\nWorkerHut,People\n"));
    ASSERT_TRUE(folders_.writeBundle("datafiles/share/townhall.csv", "Name,Moat\nString,int\nTownHall,0\n,25\n"));

    kestrel::XmlFile xml;
    ASSERT_TRUE(xml.load("datafiles/world.cfg"));
    // The lists refer to nodes of the document in `xml`, so `xml` has to stay alive until the last
    // loadSources() below.
    const DataCenterLists lists = DataCenterLists::read(xml.document().child("World").child("Datacenter"));
    ASSERT_EQ(lists.races.size(), 3u);
    EXPECT_EQ(lists.races[0].race, MANKIND);
    EXPECT_EQ(lists.races[1].race, ORC);
    // An unknown race keeps its place in the list, marked as such, instead of being dropped.
    EXPECT_EQ(lists.races[2].race, RACE_UNKNOWN);
    ASSERT_TRUE(lists.shared);

    kestrel::ref_ptr<DataCenter> mankind = new DataCenter();
    kestrel::ref_ptr<DataCenter> orc = new DataCenter();
    kestrel::ref_ptr<DataCenter> shared = new DataCenter();
    testing::internal::CaptureStderr();
    mankind->loadSources(lists.races[0].tables);
    // Type and keep are those of the table loaded last: troops.csv with flag 5 and keep "no", not
    // buildings.csv before it.
    EXPECT_EQ(mankind->tableType(), 5);
    EXPECT_FALSE(mankind->keep());
    orc->loadSources(lists.races[1].tables);
    // "Yes" counts whatever its capital, and below, a table without the attribute is kept too.
    EXPECT_TRUE(orc->keep());
    shared->loadSources(lists.shared);
    EXPECT_TRUE(shared->keep());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    EXPECT_EQ(dump(*mankind, {"TownHall", "Infantry"}, {"Name", "Class"}), "TownHall{Name0='TownHall' Class0='TownHall'} Infantry?");
    EXPECT_EQ(mankind->idsOfClass(0), std::vector<uint32_t>{DataKeys::TownHall});
    EXPECT_EQ(dump(*orc, {"WorkerHut"}, {"Name", "Class"}), "WorkerHut{Name0='WorkerHut' Class0='People'}");
    EXPECT_EQ(orc->idsOfClass(9), std::vector<uint32_t>{DataKeys::WorkerHut});
    // "Moat" as a column: its key is the data key of the record named Moat.
    EXPECT_EQ(entries(shared->townHallUnlocks(1), {"Moat"}), "Moat=25");
    EXPECT_EQ(shared->data(DataKeys::TownHall)->constValue(DataKeys::Moat, 1).asInt(), 25);
}

}  // namespace
