/*
 * Builds a growable list of retained objects on a RefArray. The factory and clone hand out
 * autoreleased arrays, while one made with the plain constructor has no storage until init or its
 * first addObject. Missing storage reads as an empty list.
 */
#include "wren/base/__Array.h"

#include <algorithm>

namespace wren {

__Array* __Array::create() {
    auto* array = new __Array();
    if (!array->init()) {
        delete array;
        return nullptr;
    }
    array->autorelease();
    return array;
}

__Array::~__Array() {
    refArrayFree(data_);
}

bool __Array::init() {
    return initWithCapacity(7);
}

bool __Array::initWithCapacity(int64_t capacity) {
    // Old storage is freed first, so a second init starts over with an empty array.
    refArrayFree(data_);
    data_ = refArrayNew(capacity);
    return data_ != nullptr;
}

void __Array::addObject(Ref* object) {
    if (!object) return;
    if (!data_ && !init()) return;
    refArrayAppendWithResize(data_, object);
}

Ref* __Array::getObjectAtIndex(int64_t index) const {
    if (!data_ || index < 0 || index >= data_->count) return nullptr;
    return data_->items[index];
}

__Array* __Array::clone() const {
    auto* copy = new __Array();
    // An empty source still asks for one slot: count 0 gives capacity 1, count 12 gives 12.
    if (!copy->initWithCapacity(std::max<int64_t>(count(), 1))) {
        delete copy;
        return nullptr;
    }
    copy->autorelease();
    for (int64_t i = 0; i < count(); ++i) {
        Ref* object = data_->items[i];
        if (!object) break;
        auto* clonable = dynamic_cast<Clonable*>(object);
        if (!clonable) continue;
        if (auto* cloned = dynamic_cast<Ref*>(clonable->clone())) copy->addObject(cloned);
    }
    return copy;
}

}  // namespace wren
