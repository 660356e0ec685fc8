/*
 * Turns an id into a picture file name by calling a script function with that one number. The
 * getters differ only in the function they name and in how they adjust the number first; the
 * askTexture template makes the call, and its int32_t overload supplies the usual signed push.
 */
#include "src/world/visuals/TextureController.h"

#include "Kestrel/src/script/ScriptSystem.h"

namespace {

constexpr int32_t kHighestRankGrade = 3;

// The script function's text for one argument; "" without the function.
template <typename Push>
std::string askTexture(const char* function, Push&& push) {
    kestrel::ScriptSystem& scripts = kestrel::ScriptSystem::instance();
    // Leaves before anything is pushed, so no endCall is due on this path.
    if (!scripts.getFunction(function)) return std::string();
    push(scripts);
    // One argument in, one result out: push has to add exactly one value. The result is taken into
    // a string of its own before endCall closes the call.
    scripts.call(1, 1);
    std::string file = scripts.popString();
    scripts.endCall();
    return file;
}

std::string askTexture(const char* function, int32_t value) {
    return askTexture(function, [value](kestrel::ScriptSystem& s) { s.pushInt(value); });
}

// One more, without wrapping past the largest number.
int32_t nextOf(int32_t value) { return value < INT32_MAX ? value + 1 : value; }

}  // namespace

TextureController* TextureController::instance() {
    static TextureController controller;
    return &controller;
}

std::string TextureController::getGuildIcon(int32_t id) { return askTexture("Texture.getGuildIcon", id); }

std::string TextureController::getRankGrade(int32_t grade) {
    // Grade 3 is still asked for and 4 is not; zero and negative grades go to the script as they
    // are.
    if (grade > kHighestRankGrade) return std::string();
    return askTexture("Texture.getRankGrade", grade);
}

std::string TextureController::getVipIcon(int32_t level) { return askTexture("Texture.getVipIcon", nextOf(level)); }

std::string TextureController::getRankChange(int32_t change) { return askTexture("Texture.getRankChange", change); }

std::string TextureController::getRes(uint32_t resourceType) {
    return askTexture("Texture.getRes", [resourceType](kestrel::ScriptSystem& s) { s.pushUInt(resourceType); });
}

std::string TextureController::getAttriIcon(int32_t kind) { return askTexture("Texture.getAttriIcon", kind); }

std::string TextureController::getPlayerIcon(int32_t id) { return askTexture("Texture.getPlayerIcon", id); }

std::string TextureController::getShopMenuSelected(int32_t tab) {
    return askTexture("Texture.getShopMenuSelected", tab);
}

std::string TextureController::getShopMenuName(int32_t tab) { return askTexture("Texture.getShopMenuName", nextOf(tab)); }
