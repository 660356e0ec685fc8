#pragma once

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "wren/base/Ref.h"

namespace wrenkit {

// A table of reference-counted records by name that remembers the order in which
// names first arrived, so that walking it (bones built in file order, say) does not
// depend on hashing. It holds one reference to each record; a record stored under a
// name already present takes the old one's place and the old one is released.
template <typename T>
class NamedRefTable {
public:
    using Entry = std::pair<std::string, T*>;

    NamedRefTable() = default;
    NamedRefTable(const NamedRefTable&) = delete;
    NamedRefTable& operator=(const NamedRefTable&) = delete;
    ~NamedRefTable() { clear(); }

    void insert(const std::string& name, T* value) {
        if (!value) return;
        value->retain();
        auto found = index_.find(name);
        if (found != index_.end()) {
            T*& slot = entries_[found->second].second;
            T* old = slot;
            slot = value;
            old->release();
            return;
        }
        index_.emplace(name, entries_.size());
        entries_.emplace_back(name, value);
    }

    T* at(const std::string& name) const {
        auto found = index_.find(name);
        return found == index_.end() ? nullptr : entries_[found->second].second;
    }

    // Releases the record; false when the name is not there.
    bool erase(const std::string& name) {
        auto found = index_.find(name);
        if (found == index_.end()) return false;
        const size_t position = found->second;
        T* old = entries_[position].second;
        index_.erase(found);
        entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(position));
        for (size_t i = position; i < entries_.size(); ++i) index_[entries_[i].first] = i;
        old->release();
        return true;
    }

    void clear() {
        std::vector<Entry> old = std::move(entries_);
        entries_.clear();
        index_.clear();
        for (Entry& entry : old) entry.second->release();
    }

    size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    // In the order the names first arrived.
    const std::vector<Entry>& entries() const { return entries_; }

private:
    std::vector<Entry> entries_;
    std::unordered_map<std::string, size_t> index_;
};

}  // namespace wrenkit
