#pragma once

#include <sys/types.h>

#include <algorithm>
#include <type_traits>
#include <utility>
#include <vector>

#include "wren/base/Ref.h"

namespace wren {

// Ordered list of object pointers holding one reference per element: adding
// retains, removing releases. Reading (indexing, size, search, iteration)
// never touches reference counts. Null pointers are never stored.
template <class T>
class Vector {
    // Only the pointer-ness is checked here: the pointee may still be
    // incomplete where a class declares a Vector of its own kind.
    static_assert(std::is_pointer_v<T>, "wren::Vector holds pointers to Ref subclasses");

public:
    using iterator = typename std::vector<T>::iterator;
    using const_iterator = typename std::vector<T>::const_iterator;
    using reverse_iterator = typename std::vector<T>::reverse_iterator;
    using const_reverse_iterator = typename std::vector<T>::const_reverse_iterator;

    Vector() = default;
    explicit Vector(ssize_t capacity) { reserve(capacity); }
    Vector(const Vector& other) : data_(other.data_) { retainAll(data_); }
    Vector(Vector&& other) noexcept : data_(std::move(other.data_)) { other.data_.clear(); }
    ~Vector() { clear(); }

    Vector& operator=(const Vector& other) {
        if (this == &other) return *this;
        std::vector<T> old = std::move(data_);
        data_ = other.data_;
        retainAll(data_);
        releaseAll(old);
        return *this;
    }

    Vector& operator=(Vector&& other) noexcept {
        if (this == &other) return *this;
        std::vector<T> old = std::move(data_);
        data_ = std::move(other.data_);
        other.data_.clear();
        releaseAll(old);
        return *this;
    }

    iterator begin() { return data_.begin(); }
    iterator end() { return data_.end(); }
    const_iterator begin() const { return data_.begin(); }
    const_iterator end() const { return data_.end(); }
    const_iterator cbegin() const { return data_.cbegin(); }
    const_iterator cend() const { return data_.cend(); }
    reverse_iterator rbegin() { return data_.rbegin(); }
    reverse_iterator rend() { return data_.rend(); }
    const_reverse_iterator rbegin() const { return data_.rbegin(); }
    const_reverse_iterator rend() const { return data_.rend(); }

    void reserve(ssize_t n) {
        if (n > 0) data_.reserve(static_cast<size_t>(n));
    }
    ssize_t capacity() const { return static_cast<ssize_t>(data_.capacity()); }
    ssize_t size() const { return static_cast<ssize_t>(data_.size()); }
    bool empty() const { return data_.empty(); }
    void shrinkToFit() { data_.shrink_to_fit(); }

    // Index of the first element that is `object`, or -1.
    ssize_t getIndex(T object) const {
        auto it = std::find(data_.begin(), data_.end(), object);
        return it == data_.end() ? -1 : static_cast<ssize_t>(it - data_.begin());
    }
    const_iterator find(T object) const { return std::find(data_.begin(), data_.end(), object); }
    iterator find(T object) { return std::find(data_.begin(), data_.end(), object); }
    bool contains(T object) const { return find(object) != data_.end(); }

    // Null when the index is out of range or the vector is empty.
    T at(ssize_t index) const { return inRange(index) ? data_[static_cast<size_t>(index)] : nullptr; }
    T front() const { return data_.empty() ? nullptr : data_.front(); }
    T back() const { return data_.empty() ? nullptr : data_.back(); }

    // Same elements in the same order.
    bool equals(const Vector& other) const { return data_ == other.data_; }

    void pushBack(T object) {
        if (!object) return;
        object->retain();
        data_.push_back(object);
    }

    void pushBack(const Vector& other) {
        // Copy first: `other` may be this vector.
        std::vector<T> added = other.data_;
        retainAll(added);
        data_.insert(data_.end(), added.begin(), added.end());
    }

    // Inserts before `index`; an index equal to size() appends.
    void insert(ssize_t index, T object) {
        if (!object || index < 0 || index > size()) return;
        object->retain();
        data_.insert(data_.begin() + index, object);
    }

    void popBack() {
        if (data_.empty()) return;
        T last = data_.back();
        data_.pop_back();
        last->release();
    }

    // Removes the first (or every) occurrence of `object`.
    void eraseObject(T object, bool removeAll = false) {
        if (!object) return;
        if (!removeAll) {
            auto it = find(object);
            if (it != data_.end()) erase(it);
            return;
        }
        auto it = std::remove(data_.begin(), data_.end(), object);
        const ssize_t removed = static_cast<ssize_t>(data_.end() - it);
        data_.erase(it, data_.end());
        // The vector already let go of every copy; drop their references now.
        for (ssize_t i = 0; i < removed; ++i) object->release();
    }

    // Removes the element at `position`; returns the iterator after it.
    iterator erase(const_iterator position) {
        T object = *position;
        auto next = data_.erase(position);
        object->release();
        return next;
    }

    iterator erase(const_iterator first, const_iterator last) {
        std::vector<T> removed(first, last);
        auto next = data_.erase(first, last);
        releaseAll(removed);
        return next;
    }

    // Removes the element at `index` (nothing when out of range).
    iterator erase(ssize_t index) {
        if (!inRange(index)) return data_.end();
        return erase(data_.cbegin() + index);
    }

    // Releases every element and empties the vector. The vector is already
    // empty while the releases run, so a destructor that looks at it sees no
    // half-released elements.
    void clear() {
        std::vector<T> old;
        old.swap(data_);
        releaseAll(old);
        // Keep the storage, a child list is typically refilled, unless a
        // destructor has already put something new in.
        if (data_.empty()) {
            old.clear();
            data_.swap(old);
        }
    }

    // Puts `object` at `index` in place of the element there.
    void replace(ssize_t index, T object) {
        if (!object || !inRange(index)) return;
        T old = data_[static_cast<size_t>(index)];
        object->retain();
        data_[static_cast<size_t>(index)] = object;
        old->release();
    }

    void swap(ssize_t index1, ssize_t index2) {
        if (!inRange(index1) || !inRange(index2)) return;
        std::swap(data_[static_cast<size_t>(index1)], data_[static_cast<size_t>(index2)]);
    }

    void reverse() { std::reverse(data_.begin(), data_.end()); }

private:
    bool inRange(ssize_t index) const { return index >= 0 && index < size(); }

    static void retainAll(const std::vector<T>& objects) {
        for (T object : objects) object->retain();
    }
    static void releaseAll(const std::vector<T>& objects) {
        for (T object : objects) object->release();
    }

    std::vector<T> data_;
};

}  // namespace wren
