#pragma once

// Every reader of outside bytes has a fuzz target: one file fuzz/<name>_fuzz.cpp that
// defines the libFuzzer entry point and the seeds it starts from.
//
//   extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { ...; return 0; }
//   void skyfortFuzzSeeds(skyfort::fuzz::Seeds& seeds) { seeds.add("name", bytes); ... }
//
// The seeds are made by code, never downloaded. scripts/fuzz.sh builds the targets
// with clang's libFuzzer; the normal test build links the same file to a replaying
// main and runs every seed and every past finding (fuzz/findings/<name>/) as a test.

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace skyfort::fuzz {

class Seeds {
public:
    void add(std::string name, std::string bytes) { items_.emplace_back(std::move(name), std::move(bytes)); }
    void add(std::string name, const std::vector<uint8_t>& bytes) {
        add(std::move(name), std::string(bytes.begin(), bytes.end()));
    }
    const std::vector<std::pair<std::string, std::string>>& items() const { return items_; }

private:
    std::vector<std::pair<std::string, std::string>> items_;
};

}  // namespace skyfort::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
void skyfortFuzzSeeds(skyfort::fuzz::Seeds& seeds);
