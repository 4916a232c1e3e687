#pragma once
// engine/physics (internal): hands contact events to the components that should hear them.
#include <vector>

namespace sk {

class Engine;
struct ContactEvent;

// Each side hears the event on its collider's own object and, when a body on another (ancestor) object carries the
// collider, on that object too. A collider switched off by an earlier callback of the same step hears nothing
// more; objects destroyed meanwhile are skipped.
class EventSender {
public:
    static void send(Engine& engine, const std::vector<ContactEvent>& events);
};

}  // namespace sk
