#pragma once

#include <cstdint>

#include "wren/base/DataVisitor.h"
#include "wren/base/Ref.h"
#include "wren/base/RefArray.h"

namespace wren {

// Legacy reference-counted array of objects over a RefArray; each element
// is retained while it is in the array.
class __Array : public Ref, public Clonable {
public:
    // A new, empty, autoreleased array (null when memory runs out).
    static __Array* create();

    __Array() = default;
    ~__Array() override;

    // Storage for 7 elements.
    bool init();
    // Appends with growth, retaining the object; null is ignored.
    void addObject(Ref* object);

    int64_t count() const { return data_ ? data_->count : 0; }
    // Null when the index is out of range.
    Ref* getObjectAtIndex(int64_t index) const;

    virtual void acceptVisitor(DataVisitor& visitor) const { visitor.visit(this); }
    // Clones of the elements that can clone themselves, in order.
    __Array* clone() const override;

private:
    bool initWithCapacity(int64_t capacity);

    RefArray* data_ = nullptr;
};

}  // namespace wren
