#pragma once
// engine/core: delayed calls and waiting routines, drained once a frame after onFrame.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace sk {

class Component;

class Scheduler {
public:
    // Calls `method` of `owner` by name after delaySeconds of game time, then every period seconds when period >= 0.
    void invoke(Component* owner, std::string method, double now, double delay, double period = -1.0);
    // Runs `action` after delaySeconds of game time unless `owner` (may be null) is gone by then.
    void after(Component* owner, double now, double delay, std::function<void()> action);
    void cancel(const Component* owner, std::string_view method);  // empty method: all of the owner's calls
    bool isInvoking(const Component* owner, std::string_view method) const;

    RoutineHandle start(Component* owner, Routine routine, double now, double unscaledNow);
    void stop(RoutineHandle handle);
    void stopAll(const Component* owner);
    std::size_t routineCount() const { return routines_.size(); }
    std::size_t pendingCalls() const { return calls_.size(); }

    // Runs the due calls, then resumes the due routines. Calls and waits that become due during the pass wait for
    // the next frame.
    void run(double now, double unscaledNow);
    void clear();

private:
    struct Call {
        Ref<Component> owner;
        bool hasOwner = false;
        std::string method;  // empty for a plain action
        std::function<void()> action;
        double due = 0, period = -1;
        std::uint64_t seq = 0;
        bool cancelled = false;
    };
    struct Running {
        Ref<Component> owner;
        Routine::Handle handle;
        RoutineHandle id = 0;
        Routine::WaitKind wait = Routine::WaitKind::None;
        double resumeAt = 0;
        std::int64_t resumeFrame = 0;
        bool stopped = false;
    };
    void resume(Running& r, double now, double unscaledNow);
    void setWait(Running& r, double now, double unscaledNow);

    std::vector<Call> calls_;
    std::vector<Running> routines_;
    std::uint64_t seq_ = 0;
    RoutineHandle nextRoutine_ = 1;
    std::int64_t pass_ = 0;
    bool running_ = false;
};

}  // namespace sk
