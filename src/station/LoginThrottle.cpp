#include "LoginThrottle.h"

#include <algorithm>

namespace orvane::station {

LoginThrottle::Verdict LoginThrottle::verdict(const std::string &address, MonotonicTime now) {
    const auto found = records_.find(address);
    if (found == records_.end())
        return Verdict::check;
    const Record &record = found->second;
    if (now >= record.nextTry) {
        if (record.failures >= rules_.failuresToBlock)
            records_.erase(found); // the block is over: a fresh start
        return Verdict::check;
    }
    return record.failures >= rules_.failuresToBlock ? Verdict::blocked : Verdict::tooSoon;
}

void LoginThrottle::failed(const std::string &address, MonotonicTime now) {
    if (!records_.contains(address) && records_.size() >= rules_.addressLimit) {
        forgetExpired(now);
        if (records_.size() >= rules_.addressLimit) {
            const auto quietest = std::min_element(
                records_.begin(), records_.end(), [](const auto &a, const auto &b) {
                    return a.second.lastFailure < b.second.lastFailure;
                });
            records_.erase(quietest);
        }
    }
    Record &record = records_[address];
    ++record.failures;
    record.lastFailure = now;
    if (record.failures >= rules_.failuresToBlock) {
        record.nextTry = now + rules_.block;
    } else {
        // 1, 2, 4 ... times the first wait; capped so that odd rules cannot overflow the shift.
        const int doublings = std::min(record.failures - 1, 16);
        record.nextTry = now + rules_.firstWait * (1 << doublings);
    }
}

void LoginThrottle::forgetExpired(MonotonicTime now) {
    std::erase_if(records_, [&](const auto &entry) {
        // A record past its wait by a whole block has done its work.
        return entry.second.nextTry + rules_.block <= now;
    });
}

} // namespace orvane::station
