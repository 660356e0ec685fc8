/*
 * Turns route records into a hexadecimal text and back. write adds up the record sizes, lays the
 * records end to end with writeRecord, compresses them and puts an uncompressed header in front;
 * read undoes those steps and checks every length before using it. Both directions go through the
 * same put and get helpers, which fix the byte order. Two buffers per thread hold the work: buffer
 * 0 is the input of the compression or inflation and buffer 1 its output.
 */
#include "src/game/controller/routes/RouteText.h"

#include <zlib.h>

#include <cmath>
#include <cstring>

#include "src/ui/FormatHelpers.h"

namespace {

// Four 16-bit fields, the launch delay and the speed: 4 * 2 + 4 + 4 bytes.
constexpr uint8_t kRecordHead = 16;

// Low byte first, whatever the machine's own order: 0x0102 is stored as 02 01.
void putU16(uint8_t* at, uint16_t v) {
    at[0] = static_cast<uint8_t>(v);
    at[1] = static_cast<uint8_t>(v >> 8);
}

void putU32(uint8_t* at, uint32_t v) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Copies the float's bits instead of converting its value, so a number comes back exactly as it
// was written.
void putF32(uint8_t* at, float v) {
    uint32_t bits = 0;
    std::memcpy(&bits, &v, 4);
    putU32(at, bits);
}

uint16_t getU16(const uint8_t* at) { return static_cast<uint16_t>(at[0] | (at[1] << 8)); }

// Each byte is widened before its shift, since at[3] << 24 in a plain int could run into the sign
// bit.
uint32_t getU32(const uint8_t* at) {
    return static_cast<uint32_t>(at[0]) | (static_cast<uint32_t>(at[1]) << 8) | (static_cast<uint32_t>(at[2]) << 16) |
           (static_cast<uint32_t>(at[3]) << 24);
}

float getF32(const uint8_t* at) {
    const uint32_t bits = getU32(at);
    float v = 0.0f;
    std::memcpy(&v, &bits, 4);
    return v;
}

// Buffer `which` of this thread with room for at least `size` bytes (its contents
// undefined).
std::vector<uint8_t>& scratch(int which, size_t size) {
    // Callers hold both buffers at once, so the two uses must keep different indexes. The next
    // text on the same thread overwrites what is here.
    thread_local std::vector<uint8_t> buffers[2];
    std::vector<uint8_t>& buffer = buffers[which];
    if (buffer.size() < size) buffer.resize(size);
    return buffer;
}

// -1 for a character that is not a hexadecimal digit.
struct HexDigits {
    int8_t value[256];
    constexpr HexDigits() : value{} {
        for (int c = 0; c < 256; ++c) value[c] = -1;
        for (int c = 0; c < 10; ++c) value['0' + c] = static_cast<int8_t>(c);
        for (int c = 0; c < 6; ++c) {
            value['a' + c] = static_cast<int8_t>(10 + c);
            value['A' + c] = static_cast<int8_t>(10 + c);
        }
    }
};

const HexDigits& hexDigits() {
    static const HexDigits digits;
    return digits;
}

// "4f" gives 4 and 15, hence the byte 0x4f. On success out holds exactly half as many bytes as the
// text has characters, and read takes that size as the true length of the input.
bool fromHex(const std::string& text, std::vector<uint8_t>& out) {
    if (text.size() % 2 != 0) return false;
    const HexDigits& d = hexDigits();
    out.resize(text.size() / 2);
    const unsigned char* in = reinterpret_cast<const unsigned char*>(text.data());
    for (size_t i = 0; i < out.size(); ++i) {
        const int hi = d.value[in[2 * i]];
        const int lo = d.value[in[2 * i + 1]];
        // The -1 of a bad digit has its sign bit set, so the combined value is negative if either
        // digit is bad.
        if ((hi | lo) < 0) return false;
        out[i] = static_cast<uint8_t>((hi << 4) | lo);
    }
    return true;
}

// The caller provides recordSize() bytes at `at`. The fields must stay in the order readRecord
// takes them: head, points, then each entry with its drop times.
size_t writeRecord(const RouteRecord& route, uint8_t* at) {
    putU16(at, route.serial);
    putU16(at + 2, route.shipLevel);
    putU16(at + 4, static_cast<uint16_t>(route.troops.size()));
    putU16(at + 6, static_cast<uint16_t>(route.points.size()));
    putU32(at + 8, route.launchDelay);
    putF32(at + 12, route.speed);
    uint8_t* p = at + kRecordHead;
    for (const kestrel::Vector2F& point : route.points) {
        putF32(p, point.x);
        putF32(p + 4, point.y);
        p += 8;
    }
    for (const army_t& entry : route.troops) {
        putU32(p, entry.type);
        putU32(p + 4, entry.level);
        putU32(p + 8, entry.count());
        p += 12;
        for (uint32_t time : entry.dropTimes) {
            putU32(p, time);
            p += 4;
        }
    }
    return static_cast<size_t>(p - at);
}

// One record at `at` with `left` bytes available; 0 when it does not fit or is refused.
size_t readRecord(const uint8_t* at, size_t left, RouteRecord& route) {
    if (left < kRecordHead) return 0;
    route.serial = getU16(at);
    route.shipLevel = getU16(at + 2);
    const uint16_t entries = getU16(at + 4);
    const uint16_t points = getU16(at + 6);
    route.launchDelay = getU32(at + 8);
    route.speed = getF32(at + 12);
    // A record that is accepted therefore uses at least 24 bytes, which keeps 0 free to mean
    // refusal.
    if (points == 0 || points > routetext::kMaxPoints) return 0;
    size_t used = kRecordHead;
    // used never passes left, so the subtraction cannot wrap; the length is checked before the
    // points are allocated.
    if (left - used < size_t{8} * points) return 0;
    route.points.resize(points);
    for (kestrel::Vector2F& point : route.points) {
        point.x = getF32(at + used);
        point.y = getF32(at + used + 4);
        if (!std::isfinite(point.x) || !std::isfinite(point.y)) return 0;
        used += 8;
    }
    route.troops.clear();
    for (uint16_t e = 0; e < entries; ++e) {
        if (left - used < 12) return 0;
        army_t entry;
        entry.type = getU32(at + used);
        entry.level = getU32(at + used + 4);
        const uint32_t n = getU32(at + used + 8);
        used += 12;
        // Dividing the space avoids multiplying n, which comes from the text: 4 * 0x40000001 would
        // wrap to 4 in 32 bits and pass.
        if ((left - used) / 4 < n) return 0;
        entry.dropTimes.resize(n);
        for (uint32_t& time : entry.dropTimes) {
            time = getU32(at + used);
            used += 4;
        }
        route.troops.push_back(std::move(entry));
    }
    return used;
}

}  // namespace

// Has to match what writeRecord produces byte for byte, as write sizes its buffer by it. Two
// points and one entry with three drops give 16 + 16 + 12 + 12 = 56.
size_t RouteRecord::recordSize() const {
    if (points.empty()) return 0;
    size_t size = kRecordHead + 8 * points.size();
    for (const army_t& entry : troops) size += 12 + 4 * entry.dropTimes.size();
    return size;
}

namespace routetext {

std::string write(uint32_t race, const std::vector<const RouteRecord*>& records, size_t* recordBytes) {
    size_t total = 0;
    uint8_t count = 0;
    for (const RouteRecord* route : records) {
        const size_t size = route ? route->recordSize() : 0;
        if (size == 0) continue;
        // Stops before the one-byte count would wrap to 0; later records are left out of both the
        // count and the total.
        if (count == 255) break;
        ++count;
        total += size;
    }
    if (recordBytes) *recordBytes = total;
    if (total == 0) return std::string();
    // The records and the pad byte, which readers ignore. The buffers are kept for the
    // next text: fresh pages for each would cost as much as the packing.
    std::vector<uint8_t>& plain = scratch(0, total + 1);
    // The buffer may still hold bytes of an earlier text, so the pad is set explicitly.
    plain[total] = 0;
    size_t at = 0;
    uint8_t written = 0;
    for (const RouteRecord* route : records) {
        if (!route || route->points.empty()) continue;
        // Stops at the same record as the sizing loop did; writing a 256th record would run past
        // the total.
        if (written++ == count) break;
        at += writeRecord(*route, plain.data() + at);
    }
    // The worst case to allocate for; compress then replaces packedSize with the real length.
    uLongf packedSize = compressBound(static_cast<uLong>(total + 1));
    std::vector<uint8_t>& packed = scratch(1, packedSize);
    if (compress(packed.data(), &packedSize, plain.data(), static_cast<uLong>(total + 1)) != Z_OK) {
        return std::string();
    }
    uint8_t header[kHeaderBytes] = {};
    header[2] = count;
    header[3] = 1;
    putU32(header + 4, race);
    putU32(header + 8, static_cast<uint32_t>(total));
    std::string text;
    // Two characters for each byte, so the 12-byte header alone takes 24.
    text.reserve(2 * (kHeaderBytes + packedSize));
    appendHex(text, header, kHeaderBytes);
    appendHex(text, packed.data(), packedSize);
    return text;
}

bool read(const std::string& text, uint32_t& race, std::vector<RouteRecord>& records) {
    std::vector<uint8_t>& bytes = scratch(0, 0);
    if (!fromHex(text, bytes) || bytes.size() <= kHeaderBytes) return false;
    const uint8_t count = bytes[2];
    const uint32_t readRace = getU32(bytes.data() + 4);
    const uint32_t size = getU32(bytes.data() + 8);
    // The size limit comes before the allocation below, so a text cannot ask for more than 1 MiB
    // and a byte.
    if ((readRace != 1 && readRace != 2) || size > kMaxRecordBytes) return false;
    std::vector<uint8_t>& plain = scratch(1, size_t{size} + 1);
    uLongf plainSize = static_cast<uLongf>(size_t{size} + 1);
    // A stream longer than S + 1 bytes fails inside uncompress, and a shorter one is caught by the
    // comparison of plainSize. The buffer's own size says nothing, as it may be larger from
    // earlier use.
    if (uncompress(plain.data(), &plainSize, bytes.data() + kHeaderBytes,
                   static_cast<uLong>(bytes.size() - kHeaderBytes)) != Z_OK ||
        plainSize != size_t{size} + 1) {
        return false;
    }
    // Records are read into a local list and handed over only after the last one passes, which
    // leaves the caller's values alone on failure.
    std::vector<RouteRecord> read(count);
    size_t at = 0;
    for (RouteRecord& route : read) {
        const size_t used = readRecord(plain.data() + at, size - at, route);
        if (used == 0) return false;
        at += used;
    }
    race = readRace;
    records = std::move(read);
    return true;
}

}  // namespace routetext
