/*
 * Wraps a text as a reference-counted object whose clones are autoreleased copies; comparison goes
 * through a dynamic cast, so null or another type is unequal.
 */
#include "wren/base/__String.h"

namespace wren {

__String* __String::create(const std::string& text) {
    auto* object = new __String(text);
    object->autorelease();
    return object;
}

__String::~__String() {
    string_.clear();
}

bool __String::isEqual(const Ref* other) const {
    const auto* text = dynamic_cast<const __String*>(other);
    return text && text->string_ == string_;
}

__String* __String::clone() const {
    return create(string_);
}

}  // namespace wren
