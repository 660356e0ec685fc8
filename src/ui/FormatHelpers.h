#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class DataCenter;

// One kind of troop or spell in a troop list: its type (the hashed record name, or
// 250 to 252 for the guild's troops), how many, and its level (0-based).
struct TroopEntry {
    uint32_t type = 0;
    int32_t count = 0;
    int32_t level = 0;
};

// ---- values the scripts compute ---------------------------------------------------

// "UserData.getTotalExpByLevel" of level + 1; 1 without the function.
int getTotalExpByLevel(int level);
// "FuncUtil.resourceToGems"; 999999 without the function.
int resourceToGems(int amount);
// "FuncUtil.timeToGems"; 0 without the function.
int timeToGems(int seconds);

// ---- display texts ----------------------------------------------------------------

std::string intToString(int value);
std::string uintToString(unsigned value);
// "X" and the count, as a cell shows how many troops, gifts or items it stands for:
// "X12". Joined by appending, not by adding the number's text to a literal.
std::string timesText(int64_t count);
// Groups of three digits from the right, one blank between them: 1234567 is
// "1 234 567".
std::string formatThousands(uint32_t value);
// At most two units of day, hour, minute and second, each amount followed by its
// translated unit word, units of amount 0 left out: 86401 is 1 day, 1 second. A span
// of 0 or less is 0 seconds.
std::string formatTimeSpan(int seconds);
// "hh:mm:ss", the hours not wrapped at 24; "00:00:00" for 0 or less.
std::string formatClock(int seconds);
// 1 to 3 stars as "100", "110", "111"; anything else "000".
std::string starMaskText(int stars);
// The digits the star font draws as empty and full stars: 1 "523", 2 "543", 3 "545",
// anything else "323".
std::string starGlyphText(int stars);
// Posts 1 to 4 (member, elder, vice-chairman, chairman) in the UI language; else "".
std::string guildCareerText(int post);
// Join types 0 to 2 in the UI language; else "".
std::string guildJoinTypeText(unsigned type);
// Without leading and trailing blanks (0x20 only: tabs and line breaks stay).
std::string trimSpaces(const char* text);

// ---- hexadecimal ------------------------------------------------------------------

// Two lower-case digits per byte.
std::string bytesToHex(const uint8_t* data, size_t size);
void appendHex(std::string& out, const uint8_t* data, size_t size);
// One byte per pair of characters from the first: the pair's leading hexadecimal
// digits (one or two, either case) give the byte, and a pair that starts with no
// digit gives none ("zz10" is the single byte 0x10). A last lone character is read
// alone.
std::vector<uint8_t> hexToBytes(const std::string& text);

// ---- lookups ----------------------------------------------------------------------

// The building class index (0 "TownHall" ... 10 "Spell") of the record's "Class" at
// level 0, in the current race's data; 11 for no record or another class.
int objectClassIndex(uint32_t recordId);
// The same in the given data; 11 without it.
int objectClassIndex(const DataCenter* data, uint32_t recordId);
// The place of the troop type in the display order (0 "Infantry" ... 7 "Treants",
// then the spells 8 to 10); 0 for a type that is not in it.
int troopDisplayRank(uint32_t type);
// Sorts entries lo..hi (both included) by display rank, lowest first. Not stable:
// entries of one rank may change places. A range reaching outside the list is cut
// to it.
void sortTroopEntries(std::vector<TroopEntry>& list, int lo, int hi);
// Forgets the translated unit and guild words, so that the next text fetches them
// in the language then in use.
void clearWordCaches();
