#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace pugi {
class xml_node;
}

// One bullet record: how an attack that names it makes its projectile.
struct BulletData {
    int32_t id = 0;
    // 1 plain, 2 bomb, 3 chain, 4 laser.
    int32_t type = 0;
    // The trajectory kind.
    int32_t move = 0;
    // Cells per second before the grid's cell size is applied.
    float speed = 0.0f;
    float value1 = 0.0f;
    float value2 = 0.0f;
    float value3 = 0.0f;
};

// One buff record.
struct BuffData {
    int32_t type = 0;
    // Seconds (milliseconds in the file).
    float life = 0.0f;
    float speed = 0.0f;
    float value1 = 0.0f;
    float value2 = 0.0f;
};

// The fight configuration, datafiles/fight/config.xml: the bullet records by id and the
// buff records by type, read once. The file can be replaced by download: it is read
// through the layer's data files, and a file that does not load leaves both tables
// empty.
class FightConfig {
public:
    static constexpr const char* kFile = "datafiles/fight/config.xml";

    // Reads the file on first use.
    static FightConfig& instance();

    // Null for an id without a record.
    const BulletData* bullet(int32_t id) const;
    const BuffData* buff(int32_t type) const;
    const std::map<int32_t, std::unique_ptr<BulletData>>& bullets() const { return bullets_; }
    const std::map<int32_t, std::unique_ptr<BuffData>>& buffs() const { return buffs_; }

    // Both tables from the document's "root" element (the first record of an id wins),
    // after emptying them.
    void read(const pugi::xml_node& document);
    // Both tables from the file, after emptying them; false when it does not load.
    bool load(const std::string& path);

private:
    FightConfig() = default;

    std::map<int32_t, std::unique_ptr<BulletData>> bullets_;
    std::map<int32_t, std::unique_ptr<BuffData>> buffs_;
};
