#pragma once
// engine/render: the enabled components of one kind (renderers, trails, particle systems, cameras, lights), kept in a
// list as they are enabled and disabled, so a frame never has to walk the whole scene to find them.
#include <vector>

namespace sk {

// T keeps its slot in `int enabledSlot_` (befriend EnabledList<T, Ordered>). An ordered list keeps the enabling
// order on removal ("the first enabled camera" means the same thing every frame); an unordered one swaps the last
// entry into the hole, so tearing down a big scene stays linear.
template <class T, bool Ordered = false>
class EnabledList {
public:
    static const std::vector<T*>& items() { return list(); }
    static void add(T* t) {
        if (t->enabledSlot_ >= 0) return;
        t->enabledSlot_ = static_cast<int>(list().size());
        list().push_back(t);
    }
    static void remove(T* t) {
        if (t->enabledSlot_ < 0) return;
        auto& v = list();
        auto slot = static_cast<std::size_t>(t->enabledSlot_);
        if constexpr (Ordered) {
            v.erase(v.begin() + static_cast<std::ptrdiff_t>(slot));
            for (std::size_t i = slot; i < v.size(); ++i) v[i]->enabledSlot_ = static_cast<int>(i);
        } else {
            v[slot] = v.back();
            v[slot]->enabledSlot_ = static_cast<int>(slot);
            v.pop_back();
        }
        t->enabledSlot_ = -1;
    }

private:
    static std::vector<T*>& list() {
        static std::vector<T*> v;
        return v;
    }
};

}  // namespace sk
