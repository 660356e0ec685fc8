/*
 * Answers questions about the machine: memory in pages, languages, idiom, screen scale and
 * orientation. Languages, idiom and scale are looked up in layers: a value set by the program
 * wins, then the environment, then a fixed default. The set values live in globals under one
 * mutex, which is released before the environment is read. Memory figures go from the page size
 * and the text of /proc/meminfo through a parser that can also be fed text directly.
 */
#include "wren/platform/linux/Device.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>

namespace wren::platform {

namespace {

std::mutex g_settingsMutex;
// Empty means no setting was made, just as -1 does for the idiom and 0 for the scale.
std::vector<std::string> g_preferredLanguages;
int g_idiom = -1;
float g_screenScale = 0.0f;
int g_orientation = kOrientationLandscapeRight;

}  // namespace

bool pageSize(uint32_t& out) {
    const long size = sysconf(_SC_PAGESIZE);
    // sysconf gives -1 on failure, and the upper bound keeps the narrowing below from cutting off
    // bits.
    if (size <= 0 || size > static_cast<long>(UINT32_MAX)) return false;
    out = static_cast<uint32_t>(size);
    return true;
}

// The outputs are written only after all four fields were found, so a failed reading leaves the
// caller's values alone.
bool parseMemInfo(const std::string& text, uint32_t pageSize, uint64_t& freePages, uint64_t& activePages,
                  uint64_t& inactivePages, uint64_t& wiredPages) {
    if (pageSize == 0) return false;
    // Values are in kB; a missing field fails the whole reading.
    uint64_t total = 0, freeKb = 0, activeKb = 0, inactiveKb = 0;
    bool haveTotal = false, haveFree = false, haveActive = false, haveInactive = false;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        const size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        // The whole key must match, so a line such as "Active(anon)" does not overwrite "Active".
        const std::string key = line.substr(0, colon);
        const char* digits = line.c_str() + colon + 1;
        while (*digits == ' ' || *digits == '\t') ++digits;
        if (!std::isdigit(static_cast<unsigned char>(*digits))) continue;
        const uint64_t value = std::strtoull(digits, nullptr, 10);
        if (key == "MemTotal") { total = value; haveTotal = true; }
        else if (key == "MemFree") { freeKb = value; haveFree = true; }
        else if (key == "Active") { activeKb = value; haveActive = true; }
        else if (key == "Inactive") { inactiveKb = value; haveInactive = true; }
    }
    if (!haveTotal || !haveFree || !haveActive || !haveInactive) return false;
    const uint64_t listed = freeKb + activeKb + inactiveKb;
    // The fields may add up to more than the total; the unsigned subtraction would then wrap to a
    // huge number, so the rest counts as 0.
    const uint64_t wiredKb = total > listed ? total - listed : 0;
    // From kB to bytes to pages, rounded down: 10 kB with pages of 4096 bytes is 10240 / 4096, so
    // 2 pages.
    freePages = freeKb * 1024u / pageSize;
    activePages = activeKb * 1024u / pageSize;
    inactivePages = inactiveKb * 1024u / pageSize;
    wiredPages = wiredKb * 1024u / pageSize;
    return true;
}

bool memoryPageCounts(uint64_t& freePages, uint64_t& activePages, uint64_t& inactivePages, uint64_t& wiredPages) {
    uint32_t size = 0;
    if (!pageSize(size)) return false;
    std::ifstream file("/proc/meminfo");
    if (!file) return false;
    std::stringstream text;
    text << file.rdbuf();
    return parseMemInfo(text.str(), size, freePages, activePages, inactivePages, wiredPages);
}

std::string localeIdentifierFromPosix(const std::string& posixLocale) {
    // Cuts at whichever of the two marks comes first: "de_DE.UTF-8@euro" becomes "de_DE", then
    // "de-DE" below. "C.UTF-8" is cut to "C" and so gives an empty result.
    std::string id = posixLocale.substr(0, posixLocale.find_first_of(".@"));
    if (id.empty() || id == "C" || id == "POSIX") return std::string();
    std::replace(id.begin(), id.end(), '_', '-');
    return id;
}

std::vector<std::string> preferredLanguages() {
    {
        std::lock_guard<std::mutex> lock(g_settingsMutex);
        if (!g_preferredLanguages.empty()) return g_preferredLanguages;
    }
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (!value || !*value) continue;
        // POSIX takes the first variable that is set, even when it names the C locale.
        const std::string id = localeIdentifierFromPosix(value);
        // Ends the search instead of trying the next variable: LC_ALL=C with LANG=de_DE.UTF-8
        // gives "en".
        if (id.empty()) break;
        return {id};
    }
    return {"en"};
}

void setPreferredLanguages(std::vector<std::string> languages) {
    std::lock_guard<std::mutex> lock(g_settingsMutex);
    g_preferredLanguages = std::move(languages);
}

std::string languageCodeOf(const std::string& localeIdentifier) {
    std::string code = localeIdentifier.substr(0, localeIdentifier.find_first_of("-_.@"));
    // The cast to unsigned char is needed because tolower is undefined for negative char values.
    for (char& c : code) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return code;
}

int userInterfaceIdiom() {
    {
        std::lock_guard<std::mutex> lock(g_settingsMutex);
        if (g_idiom >= 0) return g_idiom;
    }
    const char* value = std::getenv("SKYFORT_IDIOM");
    if (value && std::string(value) == "tablet") return kIdiomTablet;
    return kIdiomPhone;
}

void setUserInterfaceIdiom(int idiom) {
    std::lock_guard<std::mutex> lock(g_settingsMutex);
    // All negative values are stored as -1, the mark for no setting.
    g_idiom = idiom < 0 ? -1 : idiom;
}

float screenScale() {
    {
        std::lock_guard<std::mutex> lock(g_settingsMutex);
        if (g_screenScale > 0.0f) return g_screenScale;
    }
    if (const char* value = std::getenv("SKYFORT_SCREEN_SCALE")) {
        char* end = nullptr;
        const float scale = std::strtof(value, &end);
        // When no number could be read, end still equals value. Text after the number is ignored,
        // so "2x" counts as 2.
        if (end != value && scale > 0.0f) return scale;
    }
    return 1.0f;
}

void setScreenScale(float scale) {
    std::lock_guard<std::mutex> lock(g_settingsMutex);
    g_screenScale = scale > 0.0f ? scale : 0.0f;
}

int dotsPerInch(float scale, int idiom) {
    float base = 160.0f;
    if (idiom == kIdiomTablet) base = 132.0f;
    else if (idiom == kIdiomPhone) base = 163.0f;
    // The cast drops the fraction: a phone at scale 1.5 gives 244.5, returned as 244.
    return static_cast<int>(scale * base);
}

int statusBarOrientation() {
    std::lock_guard<std::mutex> lock(g_settingsMutex);
    return g_orientation;
}

void setStatusBarOrientation(int orientation) {
    std::lock_guard<std::mutex> lock(g_settingsMutex);
    g_orientation = orientation;
}

}  // namespace wren::platform
