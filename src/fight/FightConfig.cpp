/*
 * Reads the bullet and buff records from an XML file into two maps and answers lookups by id or
 * type. The first use of the instance loads the file. The maps own the records, so a pointer from
 * a lookup is good only until the tables are read or loaded again.
 */
#include "src/fight/FightConfig.h"

#include <pugixml.hpp>

#include <cstdlib>
#include <limits>

#include "Kestrel/src/common/XmlFile.h"

namespace {

// Decimal; a missing or unreadable attribute reads 0, a number out of range is held
// inside the 32-bit range.
int32_t intOf(const pugi::xml_node& element, const char* name) {
    // Takes the leading digits, so "12abc" reads 12. The wide type lets the checks below hold
    // "3000000000" at 2147483647 before it is narrowed.
    const long long value = std::strtoll(element.attribute(name).as_string(""), nullptr, 10);
    if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(value);
}

float floatOf(const pugi::xml_node& element, const char* name) {
    return element.attribute(name).as_float(0.0f);
}

}  // namespace

FightConfig& FightConfig::instance() {
    static FightConfig config;
    // A static initializer runs once, so a failed load is not tried again by later calls.
    static const bool loaded = config.load(kFile);
    (void)loaded;
    return config;
}

const BulletData* FightConfig::bullet(int32_t id) const {
    const auto found = bullets_.find(id);
    return found == bullets_.end() ? nullptr : found->second.get();
}

const BuffData* FightConfig::buff(int32_t type) const {
    const auto found = buffs_.find(type);
    return found == buffs_.end() ? nullptr : found->second.get();
}

bool FightConfig::load(const std::string& path) {
    // Emptied before the file is opened, so a failed load leaves no old records behind.
    bullets_.clear();
    buffs_.clear();
    kestrel::XmlFile file;
    if (!file.load(path)) return false;
    read(file.document());
    return true;
}

void FightConfig::read(const pugi::xml_node& document) {
    bullets_.clear();
    buffs_.clear();
    // A missing element gives pugixml's null node, whose children are an empty range; the loops
    // then do nothing.
    const pugi::xml_node root = document.child("root");
    for (const pugi::xml_node& element : root.child("Bullets").children()) {
        // Comments and text between the elements are nodes too.
        if (element.type() != pugi::node_element) continue;
        auto record = std::make_unique<BulletData>();
        record->id = intOf(element, "id");
        record->type = intOf(element, "type");
        record->move = intOf(element, "move");
        record->speed = floatOf(element, "speed");
        // A missing attribute keeps the default of the struct.
        if (element.attribute("value1")) record->value1 = floatOf(element, "value1");
        if (element.attribute("value2")) record->value2 = floatOf(element, "value2");
        if (element.attribute("value3")) record->value3 = floatOf(element, "value3");
        // An id already present keeps its first record; the new one is then freed at the end of
        // this pass.
        bullets_.try_emplace(record->id, std::move(record));
    }
    for (const pugi::xml_node& element : root.child("Buffs").children()) {
        if (element.type() != pugi::node_element) continue;
        auto record = std::make_unique<BuffData>();
        record->type = intOf(element, "type");
        // Milliseconds to seconds: 2500 becomes 2.5.
        record->life = floatOf(element, "life") / 1000.0f;
        if (element.attribute("speed")) record->speed = floatOf(element, "speed") / 1000.0f;
        if (element.attribute("value1")) record->value1 = floatOf(element, "value1");
        if (element.attribute("value2")) record->value2 = floatOf(element, "value2");
        buffs_.try_emplace(record->type, std::move(record));
    }
}
