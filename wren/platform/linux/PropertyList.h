#pragma once

#include <string>

#include "wren/base/Value.h"

namespace wren::platform {

// XML property lists (<plist><dict>/<array>...) as engine values. Kinds are kept
// apart: <true/>/<false/> read as BOOLEAN, <integer> as INTEGER, <real> as DOUBLE,
// <string> as STRING, <array> as VECTOR and <dict> as MAP. Dates and data blobs have
// no value kind and are left out of their container.

// Arrays and dictionaries nest at most this deep (the top level counts as 1). Deeper
// lists are refused whole, when read and when written: converting them would take one
// stack frame per level.
inline constexpr int kMaxPropertyListDepth = 512;

// The top-level object of a property-list text; false when the text is not one.
bool parsePropertyList(const std::string& text, Value& root);
// The top-level object of a property-list file; false when it cannot be read.
bool readPropertyListFile(const std::string& path, Value& root);
// A file whose top level is a dictionary (array); empty otherwise.
ValueMap readPropertyListMap(const std::string& path);
ValueVector readPropertyListVector(const std::string& path);

// The property-list text of `root`. FLOAT and DOUBLE are both written as <real>;
// values without a property-list kind (NONE, BYTE, integer-keyed maps) are left
// out, with their keys. Dictionary keys are written in sorted order. Empty when
// `root` nests too deep.
std::string serializePropertyList(const Value& root);
// Writes serializePropertyList(root) to `path` atomically.
bool writePropertyListFile(const Value& root, const std::string& path);

// Replaces `path` with `bytes` as a whole: written to a temporary file beside it,
// flushed, then renamed over it, so readers see the old or the new file, never a
// partial one.
bool writeFileAtomically(const std::string& path, const std::string& bytes);

}  // namespace wren::platform
