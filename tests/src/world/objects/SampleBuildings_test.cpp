// What the sample data must hold for every building and task each camp has: each level
// a building, troop, spell or tower can reach has its row and its price (a tower its
// figures too); a destroyed building leaves the ruin of its size (datafiles/scene/nodes/
// <camp>/dead<size>.x, as GameObject::setDestroyed loads it), and a battle task shows
// the camp's soldier picture (datafiles/ui/solider_high/<camp>/Battle.png). A missing
// file shows nothing at all.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kData = fs::path(SKYFORT_SOURCE_DIR) / "assets/datafiles";

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The sides of the square footprints of a camp's buildings ("3x3" -> 3), from the
// third column of its buildings table; the two header rows name and type the columns.
std::set<int> buildingSizes(const std::string& camp) {
    std::set<int> sizes;
    std::istringstream table(readFile(kData / "data" / camp / "buildings.csv"));
    std::string line;
    for (int row = 0; std::getline(table, line); ++row) {
        if (row < 2) continue;
        std::istringstream cells(line);
        std::string cell;
        for (int column = 0; column < 3 && std::getline(cells, cell, ','); ++column) {}
        int width = 0;
        int height = 0;
        char by = 0;
        if (std::istringstream(cell) >> width >> by >> height && by == 'x' && width == height) sizes.insert(width);
    }
    return sizes;
}

// A table's records: each the cells of its first row, then of its continuation rows
// (those with an empty first cell), one row a level.
using Record = std::vector<std::vector<std::string>>;

std::vector<std::string> cellsOf(const std::string& line) {
    std::vector<std::string> cells;
    std::istringstream in(line);
    for (std::string cell; std::getline(in, cell, ',');) cells.push_back(cell);
    return cells;
}

std::vector<Record> records(const fs::path& table, std::vector<std::string>& header) {
    std::vector<Record> out;
    std::istringstream in(readFile(table));
    std::string line;
    for (int row = 0; std::getline(in, line); ++row) {
        std::vector<std::string> cells = cellsOf(line);
        if (row == 0) header = cells;
        if (row < 2 || cells.empty()) continue;
        if (!cells[0].empty()) out.emplace_back();
        if (!out.empty()) out.back().push_back(cells);
    }
    return out;
}

std::string cell(const std::vector<std::string>& row, size_t column) {
    return column < row.size() ? row[column] : std::string();
}

// Without a row a level reads no value at all: an upgrade to it would cost nothing and
// leave a tower without reach or damage.
TEST(SampleData, EveryLevelABuildingTroopOrSpellReachesHasItsRowAndPrice) {
    for (const std::string camp : {"mankind", "orc"}) {
        for (const std::string table : {"buildings", "production"}) {
            std::vector<std::string> header;
            const std::vector<Record> all = records(kData / "data" / camp / (table + ".csv"), header);
            ASSERT_FALSE(all.empty()) << camp << "/" << table;
            const auto column = [&](const char* name) {
                return static_cast<size_t>(std::find(header.begin(), header.end(), name) - header.begin());
            };
            const size_t maxLevel = column("MaxLevel");
            const size_t cost = column("BuildingCost");
            const size_t kind = column("Class");
            for (const Record& record : all) {
                const std::string what = camp + "/" + table + " " + record[0][0];
                // The defence facility's towers are priced by their own column (below).
                if (cell(record[0], kind) == "Tower") continue;
                const int levels = std::max(1, std::atoi(cell(record[0], maxLevel).c_str()));
                EXPECT_EQ(static_cast<int>(record.size()), levels) << what << ": one row a level";
                for (size_t level = 1; level < record.size(); ++level) {
                    EXPECT_GT(std::atoi(cell(record[level], cost).c_str()), 0) << what << " level " << level + 1;
                }
            }
        }
    }
}

// The defence facility makes the towers its level table names (datafiles/data/share/
// towers.csv); the laboratory takes each up to its "MaxLevel". Every level shows its
// price in the facility and its figures in the information window, and fights with its
// hit points: a level without them shows and fights with nothing.
TEST(SampleData, EveryLevelOfEachTowerTheDefenceFacilityMakesHasItsFigures) {
    std::vector<std::string> offered;
    records(kData / "data/share/towers.csv", offered);
    ASSERT_GT(offered.size(), 1u) << "the facility's table names no tower";
    offered.erase(offered.begin());
    for (const std::string camp : {"mankind", "orc"}) {
        std::vector<std::string> header;
        const std::vector<Record> all = records(kData / "data" / camp / "production.csv", header);
        const auto column = [&](const char* name) {
            const auto at = std::find(header.begin(), header.end(), name);
            EXPECT_NE(at, header.end()) << camp << " production table has no column " << name;
            return static_cast<size_t>(at - header.begin());
        };
        for (const std::string& tower : offered) {
            const std::string what = camp + " " + tower;
            const auto record = std::find_if(all.begin(), all.end(), [&](const Record& r) { return r[0][0] == tower; });
            ASSERT_NE(record, all.end()) << what << ": the facility makes a tower the camp has no record of";
            const int levels = std::atoi(cell(record->front(), column("MaxLevel")).c_str());
            EXPECT_GE(levels, 1) << what;
            EXPECT_EQ(static_cast<int>(record->size()), levels) << what << ": one row a level";
            for (size_t level = 0; level < record->size(); ++level) {
                for (const char* figure : {"CastleBuildingCost", "BuildingCost", "HitPoint", "Damage"}) {
                    EXPECT_GT(std::atof(cell((*record)[level], column(figure)).c_str()), 0.0)
                        << what << " level " << level + 1 << ": no " << figure;
                }
            }
            // Read at the first level, as the battle reads them.
            for (const char* figure : {"AttackSpeed", "AttackRange", "AttackTargetType"}) {
                EXPECT_GT(std::atof(cell(record->front(), column(figure)).c_str()), 0.0) << what << ": no " << figure;
            }
        }
    }
}

TEST(SampleData, EveryCampHasTheRuinOfEachBuildingSizeAndItsBattlePicture) {
    for (const std::string camp : {"mankind", "orc"}) {
        const std::set<int> sizes = buildingSizes(camp);
        EXPECT_GE(sizes.size(), 3u) << camp << ": the table was read";
        for (int size : sizes) {
            const fs::path ruin = kData / "scene/nodes" / camp / ("dead" + std::to_string(size) + ".x");
            EXPECT_NE(readFile(ruin).find("id=\"ruin\""), std::string::npos) << ruin;
        }
        const std::string picture = readFile(kData / "ui/solider_high" / camp / "Battle.png");
        EXPECT_EQ(picture.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8)) << camp << "/Battle.png";
    }
}

}  // namespace
