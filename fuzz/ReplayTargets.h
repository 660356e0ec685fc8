#pragma once

// The fuzz targets as the test build links them into one replaying program
// (fuzz/replay_main.cpp): each target's entry points under names of its own, listed in
// a table that the build generates (see fuzz/CMakeLists.txt).

#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/FuzzTarget.h"

namespace skyfort::fuzz {

struct ReplayTarget {
    const char* name;
    int (*run)(const uint8_t* data, size_t size);
    void (*seeds)(Seeds& seeds);
};

// Every target, in the order of their files' names.
const std::vector<ReplayTarget>& replayTargets();

}  // namespace skyfort::fuzz
