// What the sample data must hold for every building and task each camp has: a destroyed
// building leaves the ruin of its size (datafiles/scene/nodes/<camp>/dead<size>.x, as
// GameObject::setDestroyed loads it), and a battle task shows the camp's soldier picture
// (datafiles/ui/solider_high/<camp>/Battle.png). A missing file shows nothing at all.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>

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
