/*
 * Reads bitmap-font descriptions and keeps the parsed results in a process-wide cache.
 * loadBMFontConfiguration looks in the cache and on a miss calls create, which reads the file and
 * hands its bytes to initWithData. That picks the text or the binary parser by the first three
 * bytes, and both parsers store characters through addCharacter and the page image through
 * setPageName. The cache has no lock, so loading and purging must not run at the same time on
 * different threads.
 */
#include "wren/text/BMFontConfiguration.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>

#include "wren/base/Data.h"
#include "wren/platform/FileUtils.h"

namespace wren {

namespace {

// Returns a reference to the pointer itself, so that purgeBMFontCache can reset it to null and the
// next load can build a new map.
std::map<std::string, BMFontConfiguration*>*& descriptionCache() {
    static std::map<std::string, BMFontConfiguration*>* cache = nullptr;
    return cache;
}

// The text from the first occurrence of `key` up to the next space, or empty.
std::string valueText(const std::string& line, const char* key) {
    // The result still contains the key, which is why the scan formats repeat it: for "char id=65
    // x=10" and the key "id=" it is "id=65".
    const size_t at = line.find(key);
    if (at == std::string::npos) return {};
    const size_t end = line.find(' ', at);
    return line.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

// `format` scanned from the value of `key`; a missing key leaves `out` at its default.
template <typename T>
void scanValue(const std::string& line, const char* key, const char* format, T& out) {
    const std::string text = valueText(line, key);
    // sscanf stops at the first character that is not part of the number, so a carriage return
    // after the last value does no harm.
    if (!text.empty()) std::sscanf(text.c_str(), format, &out);
}

bool startsWith(const std::string& line, const char* prefix) { return line.compare(0, std::strlen(prefix), prefix) == 0; }

// Little-endian values are put together byte by byte, so neither the alignment of p nor the host's
// byte order matters. The bytes 2C 01 give 300, and s16 turns FF FF into -1.
uint16_t u16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
int16_t s16(const unsigned char* p) { return static_cast<int16_t>(u16(p)); }
uint32_t u32(const unsigned char* p) {
    // Each byte is widened before its shift; a top byte of 80 or more shifted by 24 would overflow
    // a signed int.
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

}  // namespace

BMFontConfiguration* BMFontConfiguration::create(const std::string& file) {
    const Data data = FileUtils::getInstance()->getDataFromFile(file);
    if (data.isNull()) {
        log("BMFontConfiguration: cannot read %s", file.c_str());
        return nullptr;
    }
    auto* configuration = new BMFontConfiguration();
    if (!configuration->initWithData(data.getBytes(), static_cast<size_t>(data.getSize()), file)) {
        log("BMFontConfiguration: %s defines no character", file.c_str());
        configuration->release();
        return nullptr;
    }
    configuration->autorelease();
    return configuration;
}

bool BMFontConfiguration::initWithData(const unsigned char* data, size_t size, const std::string& file) {
    if (!data || size == 0) return false;
    if (size >= 3 && std::memcmp(data, "BMF", 3) == 0) {
        parseBinary(data, size, file);
    } else {
        parseText(std::string(reinterpret_cast<const char*>(data), size), file);
    }
    return !characterSet_.empty();
}

// The map holds positions rather than pointers because the vector moves its elements as it grows.
// The pointer returned here is likewise good only until another character is added.
const BMFontCharDefinition* BMFontConfiguration::findCharacter(unsigned int charId) const {
    auto it = characterIndex_.find(charId);
    return it == characterIndex_.end() ? nullptr : &definitionsInOrder_[it->second];
}

void BMFontConfiguration::addCharacter(const BMFontCharDefinition& definition) {
    // The size before push_back is the new entry's position. Reading the ids 65, 66, 65 leaves
    // three definitions, a lookup of 65 that gives position 2, and two ids in the set.
    characterIndex_[definition.charId] = definitionsInOrder_.size();
    definitionsInOrder_.push_back(definition);
    characterSet_.insert(definition.charId);
}

void BMFontConfiguration::setPageName(const std::string& name, const std::string& file) {
    atlasName_ = FileUtils::getInstance()->resolveReferencedFile(name, file);
}

void BMFontConfiguration::parseText(const std::string& text, const std::string& file) {
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        // A carriage return stays at the end of its line, after the last value.
        const std::string line = text.substr(start, end - start);
        start = end + 1;

        // The order of these tests matters: a "chars count" line also starts with "char", and
        // without its own earlier branch it would be stored as a character with id 0.
        if (startsWith(line, "info face")) {
            const std::string value = valueText(line, "padding=");
            if (!value.empty()) {
                std::sscanf(value.c_str(), "padding=%d,%d,%d,%d", &padding_.top, &padding_.right, &padding_.bottom,
                            &padding_.left);
            }
        } else if (startsWith(line, "common lineHeight")) {
            scanValue(line, "lineHeight=", "lineHeight=%d", commonHeight_);
        } else if (startsWith(line, "page id")) {
            // The name is taken from between the quotes because it may contain spaces, at which
            // valueText would stop. If either quote is missing, close is npos and the atlas name
            // is cleared.
            const size_t open = line.find('"');
            const size_t close = open == std::string::npos ? open : line.find('"', open + 1);
            if (close != std::string::npos) setPageName(line.substr(open + 1, close - open - 1), file);
            else atlasName_.clear();
        } else if (startsWith(line, "chars c")) {
            // The character count: nothing to keep.
        } else if (startsWith(line, "char")) {
            BMFontCharDefinition definition;
            scanValue(line, "id=", "id=%u", definition.charId);
            scanValue(line, "x=", "x=%f", definition.rect.origin.x);
            scanValue(line, "y=", "y=%f", definition.rect.origin.y);
            scanValue(line, "width=", "width=%f", definition.rect.size.width);
            scanValue(line, "height=", "height=%f", definition.rect.size.height);
            scanValue(line, "xoffset=", "xoffset=%hd", definition.xOffset);
            scanValue(line, "yoffset=", "yoffset=%hd", definition.yOffset);
            scanValue(line, "xadvance=", "xadvance=%hd", definition.xAdvance);
            addCharacter(definition);
        } else if (startsWith(line, "kerning first")) {
            int first = 0, second = 0, amount = 0;
            scanValue(line, "first=", "first=%d", first);
            scanValue(line, "second=", "second=%d", second);
            scanValue(line, "amount=", "amount=%d", amount);
            // The pair 65, 86 gets the key 65 * 65536 + 86 = 4259926. A repeated pair overwrites
            // the earlier amount.
            kernings_[kerningKey(static_cast<uint32_t>(first), static_cast<uint32_t>(second))] = amount;
        }
    }
}

void BMFontConfiguration::parseBinary(const unsigned char* data, size_t size, const std::string& file) {
    // "BMF" and a version byte, then blocks: a type byte, a 32-bit size, the data. A
    // block that claims more than the file holds is cut to what is there; records are
    // taken only whole.
    size_t at = 4;
    while (at + 5 <= size) {
        const unsigned char type = data[at];
        size_t length = u32(data + at + 1);
        at += 5;
        // The loop condition ensures that at is not beyond size, so the subtraction cannot wrap.
        // With 10 bytes left, a block claiming 50 is cut to 10, and the loop ends after it.
        length = std::min(length, size - at);
        const unsigned char* block = data + at;
        switch (type) {
        case 1:
            if (length >= 11) {
                padding_.top = block[7];
                padding_.right = block[8];
                padding_.bottom = block[9];
                padding_.left = block[10];
            }
            break;
        case 2:
            if (length >= 2) commonHeight_ = u16(block);
            break;
        case 3: {
            // The search is limited to the block, so a name without a terminator takes the whole
            // block. Of several names, the first is used.
            const void* terminator = std::memchr(block, 0, length);
            const size_t nameLength = terminator ? static_cast<size_t>(static_cast<const unsigned char*>(terminator) - block) : length;
            setPageName(std::string(reinterpret_cast<const char*>(block), nameLength), file);
            break;
        }
        case 4:
            // Records are 20 bytes, of which the first 18 are read. A block of 45 bytes gives
            // records at 0 and 20, and the last 5 bytes are skipped.
            for (size_t r = 0; r + 20 <= length; r += 20) {
                const unsigned char* p = block + r;
                BMFontCharDefinition definition;
                definition.charId = u32(p);
                definition.rect = Rect(u16(p + 4), u16(p + 6), u16(p + 8), u16(p + 10));
                definition.xOffset = s16(p + 12);
                definition.yOffset = s16(p + 14);
                definition.xAdvance = s16(p + 16);
                addCharacter(definition);
            }
            break;
        case 5:
            for (size_t r = 0; r + 10 <= length; r += 10) {
                const unsigned char* p = block + r;
                kernings_[kerningKey(u32(p), u32(p + 4))] = s16(p + 8);
            }
            break;
        default: break;
        }
        at += length;
    }
}

BMFontConfiguration* loadBMFontConfiguration(const std::string& file) {
    auto*& cache = descriptionCache();
    if (!cache) cache = new std::map<std::string, BMFontConfiguration*>();
    auto it = cache->find(file);
    if (it != cache->end()) return it->second;
    BMFontConfiguration* configuration = BMFontConfiguration::create(file);
    // The retain is the cache's own reference, and callers get a borrowed pointer. A failure is
    // not cached, so the next request tries the file again.
    if (configuration) {
        configuration->retain();
        cache->emplace(file, configuration);
    }
    return configuration;
}

// A configuration that someone else has retained outlives the purge; other pointers from
// loadBMFontConfiguration must not be used after it.
void purgeBMFontCache() {
    auto*& cache = descriptionCache();
    if (!cache) return;
    for (auto& entry : *cache) entry.second->release();
    delete cache;
    cache = nullptr;
}

}  // namespace wren
