#pragma once

#include <string>
#include <vector>

namespace wren::platform {

// Where the device's own fonts are looked for, besides the program's data: by default
// /usr/share/fonts and /usr/local/share/fonts. An empty list goes back to the default.
void setSystemFontFolders(std::vector<std::string> folders);
// Forgets which font files were found where, so that files added since are seen.
void forgetFontFiles();

// The font file named `baseName` (its file name without folder and extension, as
// "DejaVuSans" for .../DejaVuSans.ttf): first among the program's data folders (the
// bundle and the search paths), then among the device's fonts. Empty when none is.
std::string findFontFile(const std::string& baseName);

}  // namespace wren::platform
