#pragma once

#include <string>

#include "wren/base/DataVisitor.h"
#include "wren/base/Ref.h"

namespace wren {

// Reference-counted text, one of the legacy containers' element kinds.
class __String : public Ref, public Clonable {
public:
    static __String* create(const std::string& text);

    explicit __String(std::string text) : string_(std::move(text)) {}
    ~__String() override;

    // True when `other` is a __String with the same text.
    virtual bool isEqual(const Ref* other) const;
    virtual void acceptVisitor(DataVisitor& visitor) const { visitor.visit(this); }
    __String* clone() const override;

    const std::string& getString() const { return string_; }
    const char* getCString() const { return string_.c_str(); }

private:
    std::string string_;
};

}  // namespace wren
