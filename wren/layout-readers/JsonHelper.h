#pragma once

#include <rapidjson/fwd.h>

#include <cstddef>

namespace wrenkit {

// Typed reads of JSON members with a default for everything missing, so that layout,
// timeline and armature readers degrade into defaults instead of failing. "Present"
// means: the value is an object that has the member and the member is not null.
// Reads of the wrong JSON type also give the default; index reads are checked, and
// past the end give the shared null value.
class JsonHelper {
public:
    static JsonHelper* getInstance();

    int getIntValue(const rapidjson::Value& root, const char* key, int def = 0) const;
    // Any JSON number, converted to float.
    float getFloatValue(const rapidjson::Value& root, const char* key, float def = 0.0f) const;
    // True only for the literal true: a number 1 or a string "true" read false.
    bool getBooleanValue(const rapidjson::Value& root, const char* key, bool def = false) const;
    // Valid as long as the document lives; `def` may be null.
    const char* getStringValue(const rapidjson::Value& root, const char* key, const char* def = nullptr) const;
    int getArrayCount(const rapidjson::Value& root, const char* key, int def = 0) const;

    // The member itself, or the shared null value when it is missing.
    const rapidjson::Value& getSubDictionary(const rapidjson::Value& root, const char* key) const;
    // Element `index` of the array member `key`, or the shared null value.
    const rapidjson::Value& getDictionaryFromArray(const rapidjson::Value& root, const char* key, int index) const;
    // Element `index` of `array`, or the shared null value.
    const rapidjson::Value& getElement(const rapidjson::Value& array, int index) const;
    float getFloatValueAt(const rapidjson::Value& root, const char* key, int index, float def = 0.0f) const;
    const char* getStringValueAt(const rapidjson::Value& root, const char* key, int index,
                                 const char* def = nullptr) const;

    bool checkObjectExist(const rapidjson::Value& value) const;
    // Also true for a member whose value is null.
    bool hasMember(const rapidjson::Value& value, const char* key) const;
    bool hasElement(const rapidjson::Value& value, int index) const;

    // One per process, never changed: what missing members and elements read as.
    static const rapidjson::Value& nullValue();

private:
    JsonHelper() = default;
};

// Parses a file's text into `document` without recursion, and refuses documents
// nested deeper than kMaxJsonDepth, so that neither the parser nor the recursive
// readers can exhaust the stack on a damaged file. False when it does not parse (the
// document is then null or in error). `text` need not be terminated.
inline constexpr int kMaxJsonDepth = 256;
bool parseJsonDocument(rapidjson::Document& document, const char* text, size_t length);

}  // namespace wrenkit
