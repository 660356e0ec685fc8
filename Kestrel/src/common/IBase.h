#pragma once

#include <cstdint>
#include <type_traits>

namespace kestrel {

template <typename T>
class ref_ptr;

// Intrusively counted base of the layer's objects. A fresh object is owned by
// nobody (count 0); the first ref_ptr that takes it makes it 1 and the last one to
// let go deletes it. Objects that never reach a ref_ptr (stack or member objects)
// are destroyed by their owner in the ordinary way.
//
// The count is a plain integer: references to one object must be taken and
// dropped on one thread at a time.
class IBase {
public:
    IBase() = default;
    // A copy is a new object: it does not inherit the owners of the original.
    IBase(const IBase&) {}
    IBase& operator=(const IBase&) { return *this; }
    // Pure: an IBase is only ever part of another object. The compiler then never takes
    // IBase itself for the object a `delete this` below destroys, a guess that paired the
    // pooled classes' own operator new with the global delete in its warnings.
    virtual ~IBase() = 0;

    int32_t getRefCount() const { return refCount_; }

private:
    template <typename T>
    friend class ref_ptr;

    void addRef() { ++refCount_; }
    void releaseRef() {
        if (--refCount_ == 0) delete this;
    }

    int32_t refCount_ = 0;
};

inline IBase::~IBase() = default;

// Owning pointer to an IBase-derived object. Works whether T derives from IBase
// as a plain or as a virtual base.
template <typename T>
class ref_ptr {
public:
    ref_ptr() = default;
    ref_ptr(T* p) : ptr_(p) {  // NOLINT: implicit on purpose, like a raw pointer
        if (ptr_) base(ptr_)->addRef();
    }
    ref_ptr(const ref_ptr& other) : ref_ptr(other.ptr_) {}
    template <typename U>
    ref_ptr(const ref_ptr<U>& other) : ref_ptr(static_cast<T*>(other.get())) {}
    ref_ptr(ref_ptr&& other) noexcept : ptr_(other.ptr_) { other.ptr_ = nullptr; }
    ~ref_ptr() { reset(); }

    ref_ptr& operator=(const ref_ptr& other) { return assign(other.ptr_); }
    template <typename U>
    ref_ptr& operator=(const ref_ptr<U>& other) { return assign(static_cast<T*>(other.get())); }
    ref_ptr& operator=(T* p) { return assign(p); }
    ref_ptr& operator=(ref_ptr&& other) noexcept {
        if (this != &other) {
            T* old = ptr_;
            ptr_ = other.ptr_;
            other.ptr_ = nullptr;
            if (old) base(old)->releaseRef();
        }
        return *this;
    }

    // The new object is taken before the old one is let go, so that assigning an
    // object kept alive only through the old one is safe, and self-assignment is
    // a no-op.
    ref_ptr& assign(T* p) {
        if (p == ptr_) return *this;
        T* old = ptr_;
        ptr_ = p;
        if (ptr_) base(ptr_)->addRef();
        if (old) base(old)->releaseRef();
        return *this;
    }
    template <typename U>
    ref_ptr& assign(const ref_ptr<U>& other) { return assign(static_cast<T*>(other.get())); }

    T* get() const { return ptr_; }
    T* operator->() const { return ptr_; }
    T& operator*() const { return *ptr_; }
    explicit operator bool() const { return ptr_ != nullptr; }
    bool isNull() const { return ptr_ == nullptr; }

    friend bool operator==(const ref_ptr& a, const ref_ptr& b) { return a.ptr_ == b.ptr_; }
    friend bool operator==(const ref_ptr& a, const T* b) { return a.ptr_ == b; }

private:
    static IBase* base(T* p) { return static_cast<IBase*>(const_cast<std::remove_cv_t<T>*>(p)); }
    void reset() {
        if (ptr_) {
            T* old = ptr_;
            ptr_ = nullptr;
            base(old)->releaseRef();
        }
    }

    T* ptr_ = nullptr;
};

}  // namespace kestrel
