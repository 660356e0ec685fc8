#pragma once

#include <string>

namespace wren {

// Files named inside data files (layout images and fonts, sprite-sheet and particle
// property lists, armature and scene resources) may have arrived by download, so the
// names are not trusted to stay among the program's own files.

// The program's data folder, absolute, without a trailing "/".
std::string getBundleFolder();

// True when `name`, after normalisation, stays among the program's files: its full
// path (FileUtils::fullPathForFilename) lies under the bundle or the writable folder,
// and a relative name does not climb out of the folder it is looked up in.
bool isDataFilePathAllowed(const std::string& name);

// `name` itself when it is allowed (or empty), else the empty text with a log line
// naming `what` and the refused name. Loaders ignore an empty name.
std::string checkedDataFilePath(const std::string& name, const char* what);

}  // namespace wren
