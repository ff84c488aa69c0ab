#pragma once

#include "protocol/OperatingMode.h"
#include "protocol/RadioLevel.h"
#include "protocol/RadioModel.h"
#include "protocol/RadioState.h"

#include <cstdint>

namespace orvane {

/// What one network client may do to the radio: the controller's own operations, so that the
/// range clamp, coalescing and the transmit rules hold for it as for the operator. Each client
/// has its own, so that keying knows who keyed.
class RigctlRadio {
public:
    virtual ~RigctlRadio() = default;

    virtual bool isConnected() const = 0;
    virtual RadioModel model() const = 0;
    virtual const RadioState &state() const = 0;
    /// Keying was asked for and not yet released, or the radio says it transmits.
    virtual bool isKeyed() const = 0;

    virtual void setFrequency(std::int64_t hertz) = 0;
    virtual void setMode(OperatingMode mode) = 0;
    virtual void setDataMode(std::int64_t value) = 0;
    virtual void setFilter(std::int64_t filter) = 0;
    virtual void setFilterWidth(std::int64_t index) = 0;
    /// One of the radio's 0...255 levels.
    virtual void setLevel(RadioLevel level, std::int64_t value) = 0;
    virtual void setPreamp(std::int64_t value) = 0;
    virtual void setAGC(std::int64_t value) = 0;
    virtual void setAttenuator(std::int64_t decibels) = 0;

    /// Where a key stands: taken by the radio, refused (by this application's rules or by the
    /// radio), or sent and not yet taken.
    enum class KeyAnswer { accepted, refused, pending };
    /// Keys as the transmit button would. While the answer is pending the client is told
    /// nothing; once the radio has settled it, `key` is asked again and gives the outcome.
    virtual KeyAnswer key() = 0;
    /// Releases the key, whoever pressed it: unkeying is always safe.
    virtual void unkey() = 0;
};

} // namespace orvane
