/*
 * Reads typed values out of parsed JSON and falls back to a default or to one shared null value
 * when something is missing or of another type. The keyed reads go through a few local helpers
 * that check presence, array bounds and number ranges, so the public methods mostly choose the
 * fallback. Because the null value is neither object nor array, lookups can be chained through
 * missing levels without a test at each step. The parser at the end turns text into a document and
 * limits its depth before the recursive readers see it.
 */
#include "wren/layout-readers/JsonHelper.h"

#include <rapidjson/document.h>

#include <limits>
#include <utility>
#include <vector>

namespace wrenkit {

namespace {

// The member when present (not null), else null.
const rapidjson::Value* presentMember(const rapidjson::Value& root, const char* key) {
    if (!key || !root.IsObject()) return nullptr;
    // FindMember walks the members in document order, so a duplicated key reads its
    // first occurrence.
    const auto it = root.FindMember(key);
    if (it == root.MemberEnd() || it->value.IsNull()) return nullptr;
    return &it->value;
}

const rapidjson::Value* elementAt(const rapidjson::Value& array, int index) {
    // The negative test comes before the cast, which would otherwise turn -1 into a huge unsigned
    // index.
    if (!array.IsArray() || index < 0 || rapidjson::SizeType(index) >= array.Size()) return nullptr;
    return &array[rapidjson::SizeType(index)];
}

bool numberAsFloat(const rapidjson::Value& value, float& out) {
    if (!value.IsNumber()) return false;
    // Beyond float's range the conversion is undefined: clamp (NaN cannot occur in
    // parsed JSON).
    const double d = value.GetDouble();
    const double limit = double(std::numeric_limits<float>::max());
    // A value such as 1e300 becomes the largest float, and -1e300 its negative.
    out = static_cast<float>(d > limit ? limit : d < -limit ? -limit : d);
    return true;
}

bool numberAsInt(const rapidjson::Value& value, int& out) {
    // Whole numbers in int range take this exact path; a number written as 3.0 is stored as a
    // double and goes through the conversion below.
    if (value.IsInt()) {
        out = value.GetInt();
        return true;
    }
    if (!value.IsNumber()) return false;
    // Out-of-range and fractional numbers: truncated and clamped instead of the
    // undefined conversion.
    const double d = value.GetDouble();
    if (!(d == d)) return false;
    // 3.9 gives 3, -3.9 gives -3 and 1e10 gives 2147483647. The limits are tested first because
    // the cast is undefined outside them.
    if (d <= double(std::numeric_limits<int>::min())) out = std::numeric_limits<int>::min();
    else if (d >= double(std::numeric_limits<int>::max())) out = std::numeric_limits<int>::max();
    else out = static_cast<int>(d);
    return true;
}

}  // namespace

JsonHelper* JsonHelper::getInstance() {
    static JsonHelper* instance = new JsonHelper();
    return instance;
}

const rapidjson::Value& JsonHelper::nullValue() {
    // Allocated once and not deleted, so references handed out stay valid even while static
    // objects are being destroyed at exit.
    static const rapidjson::Value* value = new rapidjson::Value();
    return *value;
}

int JsonHelper::getIntValue(const rapidjson::Value& root, const char* key, int def) const {
    const rapidjson::Value* member = presentMember(root, key);
    // Starts at the default, but the value is used just when the conversion reports success.
    int out = def;
    if (member && numberAsInt(*member, out)) return out;
    return def;
}

float JsonHelper::getFloatValue(const rapidjson::Value& root, const char* key, float def) const {
    const rapidjson::Value* member = presentMember(root, key);
    float out = def;
    if (member && numberAsFloat(*member, out)) return out;
    return def;
}

bool JsonHelper::getBooleanValue(const rapidjson::Value& root, const char* key, bool def) const {
    const rapidjson::Value* member = presentMember(root, key);
    if (!member) return def;
    // The default covers a missing or null member; a present member of another type reads false
    // even if def is true.
    return member->IsTrue();
}

const char* JsonHelper::getStringValue(const rapidjson::Value& root, const char* key, const char* def) const {
    const rapidjson::Value* member = presentMember(root, key);
    if (member && member->IsString()) return member->GetString();
    return def;
}

int JsonHelper::getArrayCount(const rapidjson::Value& root, const char* key, int def) const {
    const rapidjson::Value* member = presentMember(root, key);
    if (member && member->IsArray()) return int(member->Size());
    return def;
}

const rapidjson::Value& JsonHelper::getSubDictionary(const rapidjson::Value& root, const char* key) const {
    if (!key || !root.IsObject()) return nullValue();
    const auto it = root.FindMember(key);
    // A member that is null is returned as itself, which reads the same as the shared null value.
    if (it == root.MemberEnd()) return nullValue();
    return it->value;
}

const rapidjson::Value& JsonHelper::getDictionaryFromArray(const rapidjson::Value& root, const char* key,
                                                           int index) const {
    // The element may be of any type despite the name: getFloatValueAt and getStringValueAt read
    // plain numbers and strings through here.
    const rapidjson::Value* member = presentMember(root, key);
    const rapidjson::Value* element = member ? elementAt(*member, index) : nullptr;
    return element ? *element : nullValue();
}

const rapidjson::Value& JsonHelper::getElement(const rapidjson::Value& array, int index) const {
    const rapidjson::Value* element = elementAt(array, index);
    return element ? *element : nullValue();
}

float JsonHelper::getFloatValueAt(const rapidjson::Value& root, const char* key, int index, float def) const {
    const rapidjson::Value& element = getDictionaryFromArray(root, key, index);
    float out = def;
    if (numberAsFloat(element, out)) return out;
    return def;
}

const char* JsonHelper::getStringValueAt(const rapidjson::Value& root, const char* key, int index,
                                         const char* def) const {
    const rapidjson::Value& element = getDictionaryFromArray(root, key, index);
    if (element.IsString()) return element.GetString();
    return def;
}

// Tests for null alone, so 0, false and an empty object all count as existing.
bool JsonHelper::checkObjectExist(const rapidjson::Value& value) const { return !value.IsNull(); }

bool JsonHelper::hasMember(const rapidjson::Value& value, const char* key) const {
    return key && value.IsObject() && value.HasMember(key);
}

bool JsonHelper::hasElement(const rapidjson::Value& value, int index) const {
    return elementAt(value, index) != nullptr;
}

bool parseJsonDocument(rapidjson::Document& document, const char* text, size_t length) {
    // Null text is treated as empty input, which is a parse error and so returns false.
    if (!text) length = 0;
    document.Parse<rapidjson::kParseIterativeFlag>(text ? text : "", length);
    if (document.HasParseError()) return false;
    // The readers walk documents recursively; refuse what would take them too deep.
    std::vector<std::pair<const rapidjson::Value*, int>> pending{{&document, 0}};
    while (!pending.empty()) {
        // Copied, not referenced, because pop_back and the later emplace_back calls would
        // invalidate a reference into the vector.
        const auto [value, depth] = pending.back();
        pending.pop_back();
        // The document itself is depth 0 and its direct members are depth 1, so a value at depth
        // 256 passes and one at 257 is refused.
        if (depth > kMaxJsonDepth) {
            document.SetNull();
            return false;
        }
        if (value->IsObject()) {
            for (const auto& member : value->GetObject()) pending.emplace_back(&member.value, depth + 1);
        } else if (value->IsArray()) {
            for (const auto& element : value->GetArray()) pending.emplace_back(&element, depth + 1);
        }
    }
    return true;
}

}  // namespace wrenkit
