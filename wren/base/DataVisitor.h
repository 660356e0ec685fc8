#pragma once

namespace wren {

class Ref;
class __String;
class __Dictionary;
class __Array;

// One operation per legacy container kind; each container's acceptVisitor
// hands itself to the matching one.
class DataVisitor {
public:
    virtual ~DataVisitor() = default;
    virtual void visitObject(const Ref* object) = 0;
    virtual void visit(const __String* string) = 0;
    virtual void visit(const __Dictionary* dictionary) = 0;
    virtual void visit(const __Array* array) = 0;
};

}  // namespace wren
