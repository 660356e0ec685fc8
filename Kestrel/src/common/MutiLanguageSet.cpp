/*
 * Loads one language file into a map from key hash to text and answers lookups from it. load()
 * reads the whole file into memory, walks it with a bounds-checked reader and replaces the current
 * map only once every record has parsed. The folder must be set before load() or exists() can
 * succeed. Lookups return references into the map, or to a permanent empty string.
 */
#include "Kestrel/src/common/MutiLanguageSet.h"

#include <vector>

#include "Kestrel/src/common/Logger.h"
#include "Kestrel/src/os/FileSystem.h"

namespace kestrel {
namespace {

constexpr const char* kLanguageTag = "kestrel";

// Reads little-endian fields from a byte range, refusing anything past its end.
class Reader {
public:
    Reader(const uint8_t* data, size_t length) : data_(data), length_(length) {}

    bool u16(uint16_t& out) {
        // position_ never passes length_, so the subtraction cannot wrap, whereas adding to
        // position_ first could overflow for a large count.
        if (length_ - position_ < 2) return false;
        out = uint16_t(data_[position_] | (data_[position_ + 1] << 8));
        position_ += 2;
        return true;
    }
    bool u32(uint32_t& out) {
        if (length_ - position_ < 4) return false;
        // Each byte is widened to unsigned first; as a plain int, a byte of 128 or more shifted by
        // 24 would run into the sign bit.
        out = uint32_t(data_[position_]) | (uint32_t(data_[position_ + 1]) << 8) |
              (uint32_t(data_[position_ + 2]) << 16) | (uint32_t(data_[position_ + 3]) << 24);
        position_ += 4;
        return true;
    }
    bool bytes(size_t count, const uint8_t*& out) {
        if (length_ - position_ < count) return false;
        // Points into the source without copying, so it holds only as long as the caller's buffer.
        out = data_ + position_;
        position_ += count;
        return true;
    }

private:
    const uint8_t* data_;
    size_t length_;
    size_t position_ = 0;
};

// One field: a 16-bit length and that many bytes, at most the layer's limit.
bool readField(Reader& reader, const uint8_t*& bytes, uint16_t& length) {
    // The order matters: the length must be read before it is checked and used. A length of 1,024
    // passes, 1,025 fails.
    return reader.u16(length) && length <= MutiLanguageSet::kMaxFieldBytes && reader.bytes(length, bytes);
}

// A language is a name (a three-letter code), never a path: it arrives from the
// scripts and the settings, and its file must stay inside the language folder.
bool isLanguageName(const std::string& language) {
    return !language.empty() && language.find_first_of("/\\") == std::string::npos;
}

}  // namespace

bool MutiLanguageSet::load(const std::string& language) {
    if (folder_.empty()) {
        Logger::instance()->error(kLanguageTag, "MutiLanguageSet load language fail: file name empty.");
        return false;
    }
    if (language == language_) return true;
    if (!isLanguageName(language)) {
        Logger::instance()->error(kLanguageTag, "refused language name: %s", language.c_str());
        return false;
    }

    const std::string filePath = path(language);
    ref_ptr<XFile> file = FileSystem::instance()->open(filePath, "rb");
    if (!file || file->length() == 0) return false;

    std::vector<uint8_t> contents(file->length());
    // Cut to the number read() returns, so that the zero filler after a short read is not parsed
    // as records.
    contents.resize(file->read(contents.data(), contents.size(), 1));
    Reader reader(contents.data(), contents.size());

    uint32_t rawCount = 0;
    if (!reader.u32(rawCount)) {
        Logger::instance()->error(kLanguageTag, "MutiLanguageSet load language fail: '%s' is damaged.", filePath.c_str());
        return false;
    }
    // A stored 0xFFFFFFFF becomes -1: the loop is skipped and the load succeeds with no texts.
    const auto count = static_cast<int32_t>(rawCount);

    // Built aside so that a damaged file leaves the current language whole.
    std::map<uint32_t, std::string> texts;
    // The count is not trusted for reserving memory; one that is too large fails at the first
    // record the data does not hold.
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t* key = nullptr;
        const uint8_t* text = nullptr;
        uint16_t keyLength = 0;
        uint16_t textLength = 0;
        if (!readField(reader, key, keyLength) || !readField(reader, text, textLength)) {
            Logger::instance()->error(kLanguageTag, "MutiLanguageSet load language fail: record %d of '%s' is damaged.", i,
                                      filePath.c_str());
            return false;
        }
        const uint32_t id = HashString::hash(key, 1, keyLength);
        // emplace keeps the first text when an id repeats, whether from a duplicate key or from
        // two keys with the same hash.
        texts.emplace(id, std::string(reinterpret_cast<const char*>(text), textLength));
    }
    // The old texts are destroyed on return, so references obtained earlier from text() must not
    // be used after a successful load.
    texts_.swap(texts);
    language_ = language;
    return true;
}

bool MutiLanguageSet::exists(const std::string& language) const {
    if (folder_.empty() || !isLanguageName(language)) return false;
    return FileSystem::instance()->exists(path(language));
}

const std::string& MutiLanguageSet::text(uint32_t id) const {
    auto it = texts_.find(id);
    if (it != texts_.end()) return it->second;
    Logger::instance()->error(kLanguageTag, "MutiLanguage not find text: %u", id);
    return empty_;
}

const std::string& MutiLanguageSet::text(const HashString& key) const {
    const std::string& found = text(key.id());
    // An unknown key is logged twice, by id in the other overload and by name here; a text stored
    // as empty is logged here only.
    if (found.empty()) Logger::instance()->error(kLanguageTag, "MutiLanguage not find text: %s ", key.c_str());
    return found;
}

}  // namespace kestrel
