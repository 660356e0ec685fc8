/*
 * Turns the tables of a battle video into one byte string and back. Writing appends the header and
 * the chunks through a small byte writer. Reading walks the same layout with a cursor whose
 * getters do not check bounds, so the reader asks for the room before it takes bytes. It fills a
 * copy of the caller's tables and moves that over them only after the last chunk, so a refusal
 * part-way changes nothing. The number after a chunk's type counts records for the tables and
 * bytes for the texts.
 */
#include "src/fight/BattleVideoFile.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <utility>

namespace {

// Bytes of one record in the file, without struct padding: seven four-byte fields and the one-byte
// `skip` make 7 * 4 + 1 = 29. The reader multiplies a chunk's count by these sizes before its
// loop, so they must change together with the fields written and read.
constexpr uint32_t kDropBytes = 29;
constexpr uint32_t kControlFireBytes = 12;
constexpr uint32_t kMoatBytes = 8;
// Time and value of one event; the count in front of each group comes on top of this.
constexpr uint32_t kEventBytes = 8;

class Out {
public:
    explicit Out(std::string& bytes) : bytes_(bytes) {}
    void u8(uint8_t v) { bytes_.push_back(static_cast<char>(v)); }
    // Low byte first whatever the host's byte order: 0x01020304 goes out as 04 03 02 01.
    void u32(uint32_t v) {
        for (int i = 0; i < 4; ++i) u8(static_cast<uint8_t>(v >> (8 * i)));
    }
    void i32(int32_t v) { u32(static_cast<uint32_t>(v)); }
    // The bit pattern is copied, so the reader gets back exactly the same value; memcpy does this
    // without breaking the aliasing rules.
    void f32(float v) {
        uint32_t bits = 0;
        std::memcpy(&bits, &v, 4);
        u32(bits);
    }
    void chunk(uint32_t type, size_t size) {
        u32(type);
        u32(static_cast<uint32_t>(size));
    }
    void text(const std::string& t) { bytes_.append(t); }

private:
    // Not owned: the string must outlive the writer.
    std::string& bytes_;
};

// A cursor over bytes it does not own. The getters advance without a check, so has() must have
// covered them first; that also keeps `at_` from passing `size_`, on which the subtraction in
// left() relies.
class In {
public:
    In(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    size_t left() const { return size_ - at_; }
    bool done() const { return at_ == size_; }
    // Compares with what is left instead of adding to the position, so nothing can wrap. The
    // 64-bit parameter takes a full count times a record size.
    bool has(uint64_t bytes) const { return bytes <= left(); }
    uint8_t u8() { return data_[at_++]; }
    uint32_t u32() {
        uint32_t v = 0;
        // Widened before the shift: a plain uint8_t would become a signed int, and a high byte
        // shifted by 24 could run into its sign bit.
        for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(data_[at_++]) << (8 * i);
        return v;
    }
    int32_t i32() { return static_cast<int32_t>(u32()); }
    float f32() {
        const uint32_t bits = u32();
        float v = 0.0f;
        std::memcpy(&v, &bits, 4);
        return v;
    }
    // `size` bytes, up to the first NUL.
    std::string cText(uint32_t size) {
        const char* at = reinterpret_cast<const char*>(data_ + at_);
        // The cursor passes the whole field even when the text ends early, so the next chunk is
        // met at its start: a size of 6 holding "ab" and a NUL gives "ab" and still moves on by 6.
        at_ += size;
        return std::string(at, strnlen(at, size));
    }
    std::string bytes(uint32_t size) {
        std::string out(reinterpret_cast<const char*>(data_ + at_), size);
        at_ += size;
        return out;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

bool finite(float x, float y) { return std::isfinite(x) && std::isfinite(y); }

// A trace line, when there is somewhere to write it.
__attribute__((format(printf, 2, 3))) void note(std::FILE* trace, const char* format, ...) {
    if (!trace) return;
    va_list args;
    va_start(args, format);
    std::vfprintf(trace, format, args);
    va_end(args);
}

}  // namespace

std::string BattleVideoFile::write(const VideoTables& tables, const std::string* extra) {
    std::string bytes;
    // Only an estimate that saves reallocations: the event group counts are not in it, and the
    // string grows when it falls short.
    bytes.reserve(kHeaderBytes + 64 + tables.routeText.size() + tables.mapJson.size() + 29 * tables.drops.size() +
                  8 * tables.events.size() + 12 * tables.controlFires.size() + 8 * tables.moatSpells.size());
    bytes.append(kHeader, kHeaderBytes);
    Out out(bytes);

    // The routes go out without a NUL and are read back by length; the map and the extra text
    // carry a NUL that their size includes.
    out.chunk(5, tables.routeText.size());
    out.text(tables.routeText);

    out.chunk(6, tables.mapJson.size() + 1);
    out.text(tables.mapJson);
    out.u8(0);

    // The size is the number of events, not of groups. Events at 5, 5 and 9 give size 3, then a 2
    // with two records and a 1 with one: 2 * 4 + 3 * 8 = 32 bytes of payload.
    out.chunk(4, tables.events.size());
    for (auto group = tables.events.begin(); group != tables.events.end();) {
        // Equal keys lie side by side in a multimap, so this is the start of the next group and a
        // group has at least one record.
        const auto end = tables.events.upper_bound(group->first);
        out.u32(static_cast<uint32_t>(std::distance(group, end)));
        for (; group != end; ++group) {
            out.i32(group->first);
            out.i32(group->second);
        }
    }

    out.chunk(1, tables.drops.size());
    for (const auto& [key, drop] : tables.drops) {
        out.i32(drop.race);
        // The table's key is written, not `drop.key`; the reader sets both from this one number.
        out.i32(key);
        out.u32(drop.type);
        out.i32(drop.level);
        out.u8(drop.skip);
        out.i32(drop.tag);
        out.f32(drop.x);
        out.f32(drop.y);
    }

    out.chunk(2, tables.controlFires.size());
    for (const auto& [time, point] : tables.controlFires) {
        out.i32(time);
        out.f32(point.x);
        out.f32(point.y);
    }

    out.chunk(3, tables.moatSpells.size());
    for (const auto& [time, state] : tables.moatSpells) {
        out.i32(time);
        out.i32(state);
    }

    // `fightTimes` needs at least one element, since the reader refuses a chunk 7 with a count of
    // 0.
    out.chunk(7, tables.fightTimes.size());
    for (int32_t time : tables.fightTimes) out.i32(time);

    // Null writes no chunk, while an empty text still writes one of size 1; the reader reports the
    // difference through `hasExtra`.
    if (extra) {
        out.chunk(8, extra->size() + 1);
        out.text(*extra);
        out.u8(0);
    }
    return bytes;
}

bool BattleVideoFile::read(const uint8_t* data, size_t size, VideoTables& tables, std::string& extra, bool& hasExtra,
                           std::FILE* trace) {
    note(trace, "VideoHeader Format of System %s\n", kHeader);
    // The file's header as text, up to its NUL or as far as the file goes; bytes that
    // are no printable text are not sent to a terminal as they are.
    std::string fileHeader;
    for (size_t i = 0; i < std::min(size, kHeaderBytes) && data[i] != 0; ++i) {
        fileHeader.push_back(data[i] >= 0x20 && data[i] < 0x7f ? static_cast<char>(data[i]) : '?');
    }
    note(trace, "VideoHeader Format of File   %s\n", fileHeader.c_str());
    // The size is tested first, so the comparison does not run past a short file. It takes in the
    // NUL as well.
    if (size < kHeaderBytes || std::memcmp(data, kHeader, kHeaderBytes) != 0) {
        note(trace, "VideoReadFail! Header\n");
        return false;
    }
    In in(data + kHeaderBytes, size - kHeaderBytes);
    // A copy and not an empty set, because the file's records are added to those the caller
    // already has.
    VideoTables read = tables;
    std::string readExtra;
    bool readHasExtra = false;
    bool timesRead = false;
    uint32_t type = 0;
    uint32_t count = 0;
    // A refusal names the chunk it met it in.
    const auto refused = [&] {
        note(trace, "VideoReadFail! DateType %u, DateSize %u\n", type, count);
        return false;
    };
    while (!in.done()) {
        if (!in.has(8)) {
            // Too few bytes are left for a type and a size; zeros keep the message from naming the
            // chunk before.
            type = count = 0;
            return refused();
        }
        type = in.u32();
        count = in.u32();
        note(trace, "Video DateType %d, DateSize%u\n", static_cast<int32_t>(type), count);
        switch (type) {
        case 1:
            // Widened before multiplying: in 32 bits a count of 148102321 times 29 would wrap to
            // 13 and pass the check.
            if (!in.has(uint64_t{count} * kDropBytes)) return refused();
            for (uint32_t i = 0; i < count; ++i) {
                VideoSoliderData drop;
                drop.race = in.i32();
                drop.key = in.i32();
                drop.type = in.u32();
                drop.level = in.i32();
                drop.skip = in.u8();
                drop.tag = in.i32();
                drop.x = in.f32();
                drop.y = in.f32();
                if (!finite(drop.x, drop.y)) return refused();
                // A multimap puts a new record behind those of equal key, which keeps the order of
                // the file.
                read.drops.emplace(drop.key, drop);
            }
            break;
        case 2:
            if (!in.has(uint64_t{count} * kControlFireBytes)) return refused();
            for (uint32_t i = 0; i < count; ++i) {
                const int32_t time = in.i32();
                kestrel::Vector2F point;
                point.x = in.f32();
                point.y = in.f32();
                if (!finite(point.x, point.y)) return refused();
                note(trace, "%d, x = %f, y = %f\n", time, double(point.x), double(point.y));
                read.controlFires.emplace(time, point);
            }
            break;
        case 3:
            if (!in.has(uint64_t{count} * kMoatBytes)) return refused();
            for (uint32_t i = 0; i < count; ++i) {
                // Read in a statement of its own, because the order in which a call's arguments
                // are evaluated is not fixed.
                const int32_t time = in.i32();
                read.moatSpells.emplace(time, in.i32());
            }
            break;
        case 4: {
            // Each group is its count and that many records: N records need at least
            // N records' bytes, which bounds the loop before any is read.
            if (!in.has(uint64_t{count} * kEventBytes)) return refused();
            uint32_t seen = 0;
            while (seen < count) {
                // The check above covered the records alone, so each group count and its records
                // are checked again.
                if (!in.has(4)) return refused();
                const uint32_t group = in.u32();
                // `seen` is below `count` here, so the subtraction cannot wrap. With a count of 3,
                // groups of 2 and 1 pass, while 2 and 2 are refused because only 1 is left.
                if (group == 0 || group > count - seen || !in.has(uint64_t{group} * kEventBytes)) return refused();
                for (uint32_t i = 0; i < group; ++i) {
                    const int32_t time = in.i32();
                    read.events.emplace(time, in.i32());
                }
                seen += group;
            }
            break;
        }
        case 5:
            if (count > kMaxTextBytes || !in.has(count)) return refused();
            // A chunk of size 0 keeps the text already there. Chunk 8 differs: size 0 gives an
            // empty text that counts as present.
            if (count > 0) read.routeText = in.bytes(count);
            break;
        case 6:
            if (count > kMaxTextBytes || !in.has(count)) return refused();
            if (count > 0) read.mapJson = in.cText(count);
            break;
        case 7:
            if (count == 0 || !in.has(uint64_t{count} * 4)) return refused();
            // The size check comes first, so a count beyond the file's bytes allocates nothing.
            // The values replace the earlier ones, and a second chunk 7 would replace the first.
            read.fightTimes.resize(count);
            for (int32_t& time : read.fightTimes) {
                time = in.i32();
                note(trace, "getFightTime %d\n", time);
            }
            timesRead = true;
            break;
        case 8:
            if (count > kMaxTextBytes || !in.has(count)) return refused();
            readExtra = in.cText(count);
            readHasExtra = true;
            break;
        default:
            // An unknown type cannot be skipped: its size may count records or bytes, so the start
            // of the next chunk is not known.
            return refused();
        }
    }
    if (!timesRead) {
        // Without the battle's length there is no end to replay to.
        type = 7;
        count = 0;
        return refused();
    }
    // `extra` and `hasExtra` too are written only from here on, so a refusal leaves them as they
    // were.
    tables = std::move(read);
    extra = std::move(readExtra);
    hasExtra = readHasExtra;
    note(trace, "VideoReadSuccess\n");
    return true;
}
