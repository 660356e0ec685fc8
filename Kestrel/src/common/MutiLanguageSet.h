#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "Kestrel/src/common/HashString.h"
#include "Kestrel/src/common/IBase.h"

namespace kestrel {

// The translated texts of one language, from "<folder>/<language>.mlt", looked up
// by the hashed id of the text key.
//
// The file: a 32-bit count (read as signed; 0 or less means no record), then per
// record a 16-bit key length, the key, a 16-bit text length and the text, all
// little-endian. Keys and texts are at most 1,024 bytes.
class MutiLanguageSet : public virtual IBase {
public:
    static constexpr uint16_t kMaxFieldBytes = 1024;

    MutiLanguageSet() = default;
    ~MutiLanguageSet() override = default;

    void setFolder(const std::string& folder) { folder_ = folder; }
    const std::string& folder() const { return folder_; }
    const std::string& language() const { return language_; }

    // Loads a language; loading the current one again reads nothing. A failed
    // load (missing, empty or damaged file) keeps the texts and the name it had.
    bool load(const std::string& language);
    bool exists(const std::string& language) const;

    // The stored text, or an empty text (logged) for an unknown key.
    const std::string& text(uint32_t id) const;
    const std::string& text(const HashString& key) const;

    size_t size() const { return texts_.size(); }

private:
    std::string path(const std::string& language) const { return folder_ + "/" + language + ".mlt"; }

    std::string folder_;
    std::string language_;
    std::map<uint32_t, std::string> texts_;
    const std::string empty_;
};

}  // namespace kestrel
