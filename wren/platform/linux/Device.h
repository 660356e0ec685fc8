#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace wren::platform {

// Bytes per memory page (sysconf); false when it cannot be read.
bool pageSize(uint32_t& out);
// The system's memory in pages, from /proc/meminfo: free (MemFree), active (Active),
// inactive (Inactive), and wired, the rest of MemTotal that the kernel holds outside
// its page lists, so that the four add up to the physical memory.
bool memoryPageCounts(uint64_t& freePages, uint64_t& activePages, uint64_t& inactivePages, uint64_t& wiredPages);
// The same from the text of a meminfo file, for a given page size.
bool parseMemInfo(const std::string& text, uint32_t pageSize, uint64_t& freePages, uint64_t& activePages,
                  uint64_t& inactivePages, uint64_t& wiredPages);

// The user's languages, most preferred first, as locale identifiers ("zh-CN"): the
// setting when one is made, else the first of LC_ALL, LC_MESSAGES and LANG that is
// set to a real locale ("zh_CN.UTF-8" -> "zh-CN"; "C" and "POSIX" name none);
// {"en"} when nothing says.
std::vector<std::string> preferredLanguages();
// The setting (empty = use the environment).
void setPreferredLanguages(std::vector<std::string> languages);
// A POSIX locale name as a locale identifier: encoding and modifier dropped, "_" -> "-".
// Empty for "C", "POSIX" and the empty name.
std::string localeIdentifierFromPosix(const std::string& posixLocale);
// The language code of a locale identifier, in lower case: "zh-Hans" -> "zh",
// "pt_BR" -> "pt", "en" -> "en".
std::string languageCodeOf(const std::string& localeIdentifier);

enum : int { kIdiomPhone = 0, kIdiomTablet = 1 };
// 0 phone, 1 tablet. Default: the environment variable SKYFORT_IDIOM ("tablet" or
// "phone"), else phone.
int userInterfaceIdiom();
// A negative value goes back to the default.
void setUserInterfaceIdiom(int idiom);

// Device pixels per point of the main screen. Default: the environment variable
// SKYFORT_SCREEN_SCALE when it holds a positive number, else 1.
float screenScale();
// A value not above 0 goes back to the default.
void setScreenScale(float scale);

// The screen's density from its scale and the interface idiom: 163 dots per inch per
// point on a phone, 132 on a tablet, 160 on any other idiom; truncated.
int dotsPerInch(float scale, int idiom);

enum : int {
    kOrientationPortrait = 1,
    kOrientationPortraitUpsideDown = 2,
    kOrientationLandscapeRight = 3,
    kOrientationLandscapeLeft = 4,
};
// How the interface is turned on the device (the game runs in landscape): default 3.
int statusBarOrientation();
// Any value is kept, so that a device reporting something unknown can be played.
void setStatusBarOrientation(int orientation);

}  // namespace wren::platform
