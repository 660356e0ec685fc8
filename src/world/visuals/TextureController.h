#pragma once

#include <cstdint>
#include <string>

// The pictures whose files the scripts choose (guild icons, rank grades, VIP icons and
// the like): each asks a function of the scripts' "Texture" table for the file name of
// an id; "" when the function is missing or gives no text.
class TextureController {
public:
    static TextureController* instance();

    std::string getGuildIcon(int32_t id);
    // Grades above 3 have no picture: "" without asking.
    std::string getRankGrade(int32_t grade);
    // Levels count from 0 here and from 1 in the scripts.
    std::string getVipIcon(int32_t level);
    std::string getRankChange(int32_t change);
    std::string getRes(uint32_t resourceType);
    std::string getAttriIcon(int32_t kind);
    std::string getPlayerIcon(int32_t id);
    std::string getShopMenuSelected(int32_t tab);
    // Tabs count from 0 here and from 1 in the scripts.
    std::string getShopMenuName(int32_t tab);

private:
    TextureController() = default;
};
