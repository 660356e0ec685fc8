#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace wren {

class Value;

using ValueVector = std::vector<Value>;
using ValueMap = std::unordered_map<std::string, Value>;
using ValueMapIntKey = std::unordered_map<int, Value>;

// Shared empties: what a container accessor answers for a value that holds
// some other kind, so readers of property lists never meet a null container.
extern const ValueVector ValueVectorNull;
extern const ValueMap ValueMapNull;
extern const ValueMapIntKey ValueMapIntKeyNull;

// Tagged variant of property lists and configuration. Numbers live in the
// payload itself; strings and containers are owned exclusively by the value.
class Value {
public:
    enum class Type : int32_t {
        NONE = 0,
        BYTE = 1,
        INTEGER = 2,
        FLOAT = 3,
        DOUBLE = 4,
        BOOLEAN = 5,
        STRING = 6,
        VECTOR = 7,
        MAP = 8,
        INT_KEY_MAP = 9,
    };

    static const Value Null;

    Value() { field_.doubleVal = 0; }
    explicit Value(unsigned char v) : type_(Type::BYTE) { field_.doubleVal = 0; field_.byteVal = v; }
    explicit Value(int v) : type_(Type::INTEGER) { field_.doubleVal = 0; field_.intVal = v; }
    explicit Value(float v) : type_(Type::FLOAT) { field_.doubleVal = 0; field_.floatVal = v; }
    explicit Value(double v) : type_(Type::DOUBLE) { field_.doubleVal = v; }
    explicit Value(bool v) : type_(Type::BOOLEAN) { field_.doubleVal = 0; field_.boolVal = v; }
    // A null text gives the empty string.
    explicit Value(const char* v);
    explicit Value(const std::string& v);
    explicit Value(std::string&& v);
    explicit Value(const ValueVector& v);
    explicit Value(ValueVector&& v);
    explicit Value(const ValueMap& v);
    explicit Value(ValueMap&& v);
    explicit Value(const ValueMapIntKey& v);
    explicit Value(ValueMapIntKey&& v);

    Value(const Value& other);
    Value(Value&& other) noexcept;
    ~Value() { clear(); }

    Value& operator=(const Value& other);
    Value& operator=(Value&& other) noexcept;

    Type getType() const { return type_; }
    bool isNull() const { return type_ == Type::NONE; }

    // Frees a held string or container; the value becomes NONE.
    void clear();

    // The held container itself. A value of another kind answers an empty
    // container (the const forms the shared empties; the mutable forms a
    // scratch container emptied on every such call, so writes to it are lost
    // but nothing else is touched).
    ValueVector& asValueVector();
    const ValueVector& asValueVector() const;
    ValueMap& asValueMap();
    const ValueMap& asValueMap() const;
    ValueMapIntKey& asIntKeyMap();
    const ValueMapIntKey& asIntKeyMap() const;

    int asInt() const;
    float asFloat() const;
    double asDouble() const;
    bool asBool() const;
    std::string asString() const;

private:
    // Takes over other's payload and type, leaving other NONE.
    void steal(Value& other) noexcept;

    union {
        unsigned char byteVal;
        int intVal;
        float floatVal;
        double doubleVal;
        bool boolVal;
        std::string* strVal;
        ValueVector* vectorVal;
        ValueMap* mapVal;
        ValueMapIntKey* intKeyMapVal;
    } field_;
    Type type_ = Type::NONE;
};

}  // namespace wren
