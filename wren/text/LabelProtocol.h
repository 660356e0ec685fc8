#pragma once

#include <string>

namespace wren {

// A node that shows a text it can be given and asked for.
class LabelProtocol {
public:
    virtual ~LabelProtocol() = default;
    virtual void setString(const std::string& text) = 0;
    virtual const std::string& getString() const = 0;
};

}  // namespace wren
