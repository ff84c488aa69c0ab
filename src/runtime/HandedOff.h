#pragma once

#include <utility>

#if defined(__SANITIZE_THREAD__)
#define ORVANE_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define ORVANE_THREAD_SANITIZER 1
#endif
#endif

#if defined(ORVANE_THREAD_SANITIZER)
#include <sanitizer/tsan_interface.h>
#endif

namespace orvane {

/// An order between two threads that Qt keeps with locks of its own, told to ThreadSanitizer:
/// what one thread did before `release` is seen by the thread that calls `acquire` after it.
///
/// Qt's locks live inside the Qt library, which is not built with ThreadSanitizer, so the
/// order they keep is invisible to it: every hand-over through a queued invocation, a blocking
/// one or the thread pool would be reported as a race. Outside a ThreadSanitizer build this is
/// nothing at all.
class Handover {
public:
#if defined(ORVANE_THREAD_SANITIZER)
    void release() {
        __tsan_release(this);
    }
    void acquire() const {
        __tsan_acquire(const_cast<Handover *>(this));
    }
#else
    void release() {}
    void acquire() const {}
#endif
};

/// Work handed to another thread through Qt: an event queue (a queued invocation) or the thread
/// pool (QtConcurrent::run). Wrap the callable in it where it is handed over: each constructor
/// ends by releasing the work, and each use (a move or copy out of it, the call, the
/// destruction) begins by acquiring it, wherever Qt keeps it in between.
///
/// The hand-over itself is Qt's: the work runs when and where it would unwrapped.
template <typename Work> class HandedOff {
public:
    explicit HandedOff(Work work)
        : work_(std::move(work)) {
        handover_.release();
    }
    HandedOff(HandedOff &&other)
        : work_((other.handover_.acquire(), std::move(other.work_))) {
        handover_.release();
    }
    HandedOff(const HandedOff &other)
        : work_((other.handover_.acquire(), other.work_)) {
        handover_.release();
    }
    HandedOff &operator=(const HandedOff &) = delete;
    HandedOff &operator=(HandedOff &&) = delete;
    ~HandedOff() { handover_.acquire(); }

    /// Released again once the work returns: the slot object that holds it may be destroyed on
    /// the thread that handed it over (a blocking invocation) after the call.
    decltype(auto) operator()() {
        handover_.acquire();
        const ReleaseOnReturn again{handover_};
        return work_();
    }

private:
    struct ReleaseOnReturn {
        Handover &handover;
        ~ReleaseOnReturn() { handover.release(); }
    };

    Work work_;
    Handover handover_;
};

} // namespace orvane
