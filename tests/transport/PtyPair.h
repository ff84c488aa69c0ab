#pragma once

#include "protocol/Bytes.h"

#include <chrono>
#include <cstddef>
#include <string>

#include <termios.h>

namespace orvane::test {

/// A real pseudo-terminal: the test is the far side (the radio) on the master, the code under
/// test opens `slavePath`. The pair also keeps one slave descriptor of its own, opened before
/// the code under test, to read the line settings and to preset them.
class PtyPair {
public:
    PtyPair();
    ~PtyPair();

    PtyPair(const PtyPair &) = delete;
    PtyPair &operator=(const PtyPair &) = delete;

    const std::string &slavePath() const { return slavePath_; }

    /// Writes every byte to the master, as the radio sending.
    void writeToMaster(ByteView bytes);
    /// Reads from the master until `count` bytes came or `timeout` passed; returns what came.
    Bytes readFromMaster(std::size_t count, std::chrono::milliseconds timeout);
    /// Waits until the master has something to read.
    bool waitForMasterReadable(std::chrono::milliseconds timeout);
    /// Whether the line holds all it can, so that a writer on the slave waits for room.
    bool isFull() const;
    /// Hangs up the far side, as a radio that is unplugged.
    void closeMaster();

    /// The slave's line settings as the device sees them.
    termios slaveSettings() const;
    void setSlaveSettings(const termios &settings);

    /// How many descriptors of this process name the slave, the pair's own one included.
    int slaveOpenCount() const;
    /// How many descriptors of this process, other than the pair's own, name the slave and
    /// would stay open in a program this process starts.
    int slaveInheritedCount() const;

    /// How many bytes a pseudo-terminal holds before a non-blocking writer gets EAGAIN.
    static std::size_t capacity();

private:
    int master_ = -1;
    int slave_ = -1;
    std::string slavePath_;
};

} // namespace orvane::test
