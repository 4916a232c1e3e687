#pragma once
// engine/core: a shared library opened on its first call instead of at program start. Linked directly, a library
// and everything it needs are loaded before main on every run, headless or not; the window, sound and font
// libraries are only needed by a run that opens a window. A file that forwards a library's functions defines each
// with the library's own declaration (so the compiler checks it against the library's header) through
// SK_LAZY_FUNCTION.
#include <dlfcn.h>

#include <string>
#include <type_traits>

namespace sk {

class LazyLibrary {
public:
    explicit LazyLibrary(const char* soname) {
        handle_ = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
        if (!handle_) {
            const char* why = dlerror();
            error_ = std::string(soname) + " cannot be loaded: " + (why ? why : "no reason given");
        }
    }
    // The library's own function (not a forwarder of ours), or null when the library or the name is missing.
    template <class F> F find(const char* name) const { return handle_ ? reinterpret_cast<F>(dlsym(handle_, name)) : nullptr; }
    const std::string& error() const { return error_; }

private:
    void* handle_ = nullptr;
    std::string error_;
};

// What a forwarded call returns when its library is missing: nothing, null, zero or false.
template <class R> R lazyMissing() {
    if constexpr (std::is_void_v<R>) return;
    else return R{};
}

}  // namespace sk

// Defines `ret name params` (with the calling convention `call`) to forward to the function of that name in `lib`
// (an expression giving a LazyLibrary&); `missing` is returned when the library cannot be loaded.
#define SK_LAZY_FUNCTION(lib, call, ret, name, params, args, missing)         \
    extern "C" ret call name params {                                         \
        static const auto f = (lib).find<decltype(&::name)>(#name);           \
        if (!f) return missing;                                               \
        return f args;                                                        \
    }
