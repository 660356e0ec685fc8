#pragma once

#include <vector>

#include "wren/base/Ref.h"

namespace wren::test {

// A Ref with an id that, when `destroyed` is given, reports its destruction there.
struct Item : Ref {
    explicit Item(int id, std::vector<int>* destroyed = nullptr) : id(id), destroyed(destroyed) {}
    ~Item() override {
        if (destroyed) destroyed->push_back(id);
    }
    int id;
    std::vector<int>* destroyed;
};

}  // namespace wren::test
