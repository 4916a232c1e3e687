#pragma once
// engine/core: weak references between objects and components that know when their target is gone.
#include <memory>
#include <stdexcept>
#include <string>

namespace sk {

// Thrown when code follows a reference whose target was never set or has been destroyed. The engine catches it
// around every callback and logs it with the object and component, so one broken link ends one callback only.
class MissingReferenceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Base of everything a Ref can point at. The token dies with the target (or when it is destroyed by the engine),
// which is how stale references are caught instead of dangling.
class Tracked {
public:
    Tracked() : token_(std::make_shared<char>(0)) {}
    Tracked(const Tracked&) : token_(std::make_shared<char>(0)) {}
    Tracked& operator=(const Tracked&) { return *this; }
    virtual ~Tracked() = default;

    bool alive() const { return token_ != nullptr; }
    std::weak_ptr<char> token() const { return token_; }

protected:
    void kill() { token_.reset(); }

private:
    std::shared_ptr<char> token_;
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) { reset(target); }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) { reset(other.get()); }

    void reset(T* target = nullptr) {
        ptr_ = target;
        token_ = target ? static_cast<const Tracked*>(target)->token() : std::weak_ptr<char>();
    }
    // The target, or nullptr when it was never set or is gone.
    T* get() const { return (ptr_ && !token_.expired()) ? ptr_ : nullptr; }
    explicit operator bool() const { return get() != nullptr; }
    T* operator->() const { return &deref(); }
    T& operator*() const { return deref(); }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }

private:
    T& deref() const {
        T* p = get();
        if (!p) throw MissingReferenceError(ptr_ ? "the referenced object has been destroyed" : "a reference was not set");
        return *p;
    }
    T* ptr_ = nullptr;
    std::weak_ptr<char> token_;
};

}  // namespace sk
