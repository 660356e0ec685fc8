#include "src/data/DataKeys.h"

#include "Kestrel/src/common/HashString.h"

const char* const DataKeys::names[kCount] = {
#define SKYFORT_DATA_KEY_TEXT(name) #name,
    SKYFORT_DATA_KEY_NAMES(SKYFORT_DATA_KEY_TEXT)
#undef SKYFORT_DATA_KEY_TEXT
};

uint32_t DataKeys::ids[kCount] = {};

void DataKeys::init() {
    for (size_t i = 0; i < kCount; ++i) ids[i] = kestrel::HashString(names[i]).id();
}

namespace {

// The hash reads only constant data, so filling the keys here is safe whatever
// order the other initialisers run in.
const bool keysFilled = (DataKeys::init(), true);

}  // namespace
