// The star bars' bitmap font (datafiles/ui/font/stars.fnt and .png): the screens write a
// battle's stars as a mask of "1" and "0" ("110": two of three), which this font draws as
// a filled gold star and an empty one. Written by make-battle-sample.sh; the layouts of the
// result panels, the replay, the battle log and the mail name it from their folders.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "sample_lettering.h"
#include "sample_sheet.h"

// From a layout folder (datafiles/ui/layout/<design>/).
inline constexpr const char* kStarFont = "../../font/stars.fnt";
inline constexpr int kStarCell = 40;
inline constexpr int kStarSheetWidth = 128, kStarSheetHeight = 64;
// The colours the result panels' tests look for: a landed star's gold, an empty star's grey.
inline constexpr Ink kStarGold{250, 200, 40};
inline constexpr Ink kStarEmpty{200, 200, 212};

// The font's glyphs: "1" at x 0, "0" at x kStarCell + 4, each a cell high.
inline bool writeStarFont(const std::filesystem::path& fontFolder) {
    std::vector<uint8_t> rgba(static_cast<size_t>(kStarSheetWidth) * kStarSheetHeight * 4, 0);
    const int empty = kStarCell + 4;
    // A dark rim under each star, so that both stand out on any panel.
    bool ok = drawLetters(rgba, kStarSheetWidth, 0, 0, kStarCell, kStarCell, "\u2605", {110, 70, 0}, 1.0f, kSymbolFont) &&
              drawLetters(rgba, kStarSheetWidth, 3, 3, kStarCell - 6, kStarCell - 6, "\u2605", kStarGold, 1.0f, kSymbolFont) &&
              drawLetters(rgba, kStarSheetWidth, empty, 0, kStarCell, kStarCell, "\u2605", {50, 50, 62}, 1.0f, kSymbolFont) &&
              drawLetters(rgba, kStarSheetWidth, empty, 0, kStarCell, kStarCell, "\u2606", kStarEmpty, 1.0f, kSymbolFont);
    std::string text = "info face=\"stars\" size=" + std::to_string(kStarCell) +
                       " padding=0,0,0,0\ncommon lineHeight=" + std::to_string(kStarCell) + " base=" +
                       std::to_string(kStarCell - 4) + " scaleW=" + std::to_string(kStarSheetWidth) + " scaleH=" +
                       std::to_string(kStarSheetHeight) + " pages=1\npage id=0 file=\"stars.png\"\nchars count=2\n";
    for (const auto& [c, x] : {std::pair{'1', 0}, std::pair{'0', empty}}) {
        text += "char id=" + std::to_string(int(c)) + " x=" + std::to_string(x) + " y=0 width=" + std::to_string(kStarCell) +
                " height=" + std::to_string(kStarCell) + " xoffset=0 yoffset=0 xadvance=" + std::to_string(kStarCell) + "\n";
    }
    return ok && writeTextFile(fontFolder / "stars.fnt", text) &&
           writeRgbaPng((fontFolder / "stars.png").string(), kStarSheetWidth, kStarSheetHeight, rgba);
}

// The options of a text of the star font (its place and name are the caller's).
inline std::string starFontOptions(const std::string& text) {
    return std::string("\"fileNameData\": { \"path\": \"") + kStarFont + "\", \"resourceType\": 0 }, \"text\": \"" + text +
           "\"";
}
