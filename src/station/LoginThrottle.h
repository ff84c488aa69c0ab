#pragma once

#include "protocol/Clock.h"

#include <chrono>
#include <cstddef>
#include <string>
#include <unordered_map>

namespace orvane::station {

/// Slows and then blocks password guessing from one address: after each failed login the
/// address waits twice as long as after the one before before its next login is even checked,
/// and after `failuresToBlock` failures it is refused outright for `block`. A success forgets
/// the address. Plain C++, time passed in.
class LoginThrottle {
public:
    struct Rules {
        int failuresToBlock = 5;
        Duration firstWait = std::chrono::seconds(1);
        Duration block = std::chrono::seconds(60);
        /// Addresses remembered at once, so that failures from many addresses cannot grow
        /// memory; beyond it the longest quiet one is forgotten.
        std::size_t addressLimit = 4096;
    };

    enum class Verdict {
        check,   ///< check the login
        tooSoon, ///< refuse without checking: still waiting after a failure
        blocked, ///< refuse without checking: too many failures
    };

    LoginThrottle() = default;
    explicit LoginThrottle(Rules rules)
        : rules_(rules) {}

    Verdict verdict(const std::string &address, MonotonicTime now);
    /// A checked login from `address` failed.
    void failed(const std::string &address, MonotonicTime now);
    void succeeded(const std::string &address) { records_.erase(address); }

    std::size_t addressesRemembered() const { return records_.size(); }

private:
    struct Record {
        int failures = 0;
        MonotonicTime lastFailure{};
        MonotonicTime nextTry{};
    };

    void forgetExpired(MonotonicTime now);

    Rules rules_;
    std::unordered_map<std::string, Record> records_;
};

} // namespace orvane::station
