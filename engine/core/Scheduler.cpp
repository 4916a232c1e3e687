/*
 * Keeps two queues, delayed calls and waiting coroutines, and drains both in run(), calls first.
 * invoke and after queue a call with an absolute due time, while start runs a routine up to its
 * first wait and keeps it if it has not finished. Cancelling and stopping just set a flag, and
 * run() later removes the flagged entries. Queued code may add, cancel or stop entries while run()
 * goes through the lists, so run() works by index and on copies.
 */
#include "engine/core/Scheduler.h"

#include <algorithm>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"

namespace sk {

void Scheduler::invoke(Component* owner, std::string method, double now, double delay, double period) {
    Call c;
    c.owner.reset(owner);
    c.hasOwner = true;
    c.method = std::move(method);
    c.due = now + std::max(0.0, delay);
    c.period = period;
    c.seq = ++seq_;
    calls_.push_back(std::move(c));
}

void Scheduler::after(Component* owner, double now, double delay, std::function<void()> action) {
    Call c;
    c.owner.reset(owner);
    // hasOwner records that there was an owner to begin with, because a dead reference and a null
    // owner both read as null later.
    c.hasOwner = owner != nullptr;
    c.action = std::move(action);
    c.due = now + std::max(0.0, delay);
    c.seq = ++seq_;
    calls_.push_back(std::move(c));
}

void Scheduler::cancel(const Component* owner, std::string_view method) {
    // Calls made with after() have no method name, so they stay queued even when method is empty.
    // Matches are flagged and not erased, since run() may be holding indexes into calls_.
    for (auto& c : calls_)
        if (c.hasOwner && c.owner.get() == owner && !c.method.empty() && (method.empty() || c.method == method)) c.cancelled = true;
}

bool Scheduler::isInvoking(const Component* owner, std::string_view method) const {
    for (const auto& c : calls_)
        if (!c.cancelled && c.hasOwner && c.owner.get() == owner && !c.method.empty() && (method.empty() || c.method == method))
            return true;
    return false;
}

RoutineHandle Scheduler::start(Component* owner, Routine routine, double now, double unscaledNow) {
    Running r;
    r.owner.reset(owner);
    r.handle = routine.release();
    r.id = nextRoutine_++;
    // An empty routine gives handle 0, which no stored routine has since ids start at 1.
    if (!r.handle) return 0;
    // A routine runs at once up to its first wait.
    resume(r, now, unscaledNow);
    RoutineHandle id = r.id;
    if (r.handle) routines_.push_back(r);
    return id;
}

void Scheduler::stop(RoutineHandle handle) {
    // Destroying waits for run(), because a routine may stop itself and a running coroutine must
    // not be destroyed.
    for (auto& r : routines_)
        if (r.id == handle) r.stopped = true;
}

void Scheduler::stopAll(const Component* owner) {
    for (auto& r : routines_)
        if (r.owner.get() == owner) r.stopped = true;
}

void Scheduler::setWait(Running& r, double now, double unscaledNow) {
    auto& p = r.handle.promise();
    r.wait = p.wait;
    switch (p.wait) {
        case Routine::WaitKind::Seconds: r.resumeAt = now + p.waitFor; break;
        case Routine::WaitKind::UnscaledSeconds: r.resumeAt = unscaledNow + p.waitFor; break;
        case Routine::WaitKind::Frame:
        // pass_ goes up at the start of run(), so a frame wait set during pass 8 is met in pass 9.
        case Routine::WaitKind::None: r.resumeFrame = pass_ + 1; break;
    }
}

void Scheduler::resume(Running& r, double now, double unscaledNow) {
    Component* owner = r.owner.get();
    Engine::guard(owner, "routine", [&] {
        r.handle.resume();
        if (auto err = r.handle.promise().error) {
            // The frame is destroyed and the handle cleared before the error goes on, so the null
            // handle tells the code below that the routine is over.
            r.handle.promise().error = nullptr;
            r.handle.destroy();
            r.handle = {};
            std::rethrow_exception(err);
        }
    });
    if (!r.handle) return;
    if (r.handle.done()) {
        r.handle.destroy();
        r.handle = {};
        return;
    }
    setWait(r, now, unscaledNow);
}

void Scheduler::run(double now, double unscaledNow) {
    ++pass_;
    // Delayed calls, in order of due time, then of request.
    std::vector<std::size_t> due;
    std::size_t n = calls_.size();
    for (std::size_t i = 0; i < n; ++i)
        if (!calls_[i].cancelled && calls_[i].due <= now) due.push_back(i);
    // std::sort does not keep equal items in order, so seq decides ties.
    std::sort(due.begin(), due.end(), [&](std::size_t a, std::size_t b) {
        return calls_[a].due != calls_[b].due ? calls_[a].due < calls_[b].due : calls_[a].seq < calls_[b].seq;
    });
    std::vector<std::uint64_t> fired;
    for (std::size_t idx : due) {
        // calls_ may grow while we run: copy what we need first.
        Call c = calls_[idx];
        // An earlier call in this pass may have cancelled this one.
        if (calls_[idx].cancelled) continue;
        Component* owner = c.owner.get();
        if (c.hasOwner && !owner) {
            calls_[idx].cancelled = true;
            continue;
        }
        // Rescheduling comes before the call, so a cancel from inside it holds. The next time
        // counts from the old due time: due 1.0 with period 0.5, run at 2.2, fires once and
        // becomes due at 1.5.
        if (c.period >= 0) {
            calls_[idx].due = c.due + std::max(c.period, 1e-6);
        } else {
            calls_[idx].cancelled = true;
        }
        if (!c.method.empty()) {
            Engine::guard(owner, c.method.c_str(), [&] {
                if (!owner->callMethod(c.method, nullptr))
                    throw std::runtime_error("no method \"" + c.method + "\" to call with a delay");
            });
        } else if (c.action) {
            if (owner) Engine::guard(owner, "delayed call", c.action);
            else {
                try {
                    c.action();
                } catch (const std::exception& e) {
                    Log::error("delayed call: {}", e.what());
                }
            }
        }
    }
    calls_.erase(std::remove_if(calls_.begin(), calls_.end(),
                                [](const Call& c) { return c.cancelled || (c.hasOwner && !c.owner.get()); }),
                 calls_.end());

    // Waiting routines.
    std::size_t rn = routines_.size();
    for (std::size_t i = 0; i < rn; ++i) {
        if (routines_[i].stopped || !routines_[i].owner.get()) continue;
        Running r = routines_[i];
        bool ready = false;
        switch (r.wait) {
            case Routine::WaitKind::Seconds: ready = now >= r.resumeAt; break;
            case Routine::WaitKind::UnscaledSeconds: ready = unscaledNow >= r.resumeAt; break;
            default: ready = pass_ >= r.resumeFrame; break;
        }
        if (!ready) continue;
        resume(r, now, unscaledNow);
        // Resuming may have grown routines_, so the results go back by index. stopped is left out
        // to keep a stop made from inside the routine.
        routines_[i].handle = r.handle;
        routines_[i].wait = r.wait;
        routines_[i].resumeAt = r.resumeAt;
        routines_[i].resumeFrame = r.resumeFrame;
        if (!r.handle) routines_[i].stopped = true;
    }
    for (auto& r : routines_)
        if ((r.stopped || !r.owner.get()) && r.handle) {
            r.handle.destroy();
            r.handle = {};
        }
    routines_.erase(std::remove_if(routines_.begin(), routines_.end(), [](const Running& r) { return !r.handle; }),
                    routines_.end());
}

void Scheduler::clear() {
    for (auto& r : routines_)
        if (r.handle) r.handle.destroy();
    // The counters run on, so an old handle cannot match a later routine.
    routines_.clear();
    calls_.clear();
}

}  // namespace sk
