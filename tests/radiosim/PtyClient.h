#pragma once

#include "protocol/CIVFrame.h"
#include "protocol/CIVParser.h"

#include <QString>

#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace orvane::sim::testing {

/// A controller's end of the simulator's pseudo-terminal, opened the way the serial transport
/// opens a radio's port: non-blocking, exclusive, raw, at the given speed, flushed. Reads wait
/// on the descriptor (poll) for at most the given time, never longer than the data takes.
class PtyClient {
public:
    explicit PtyClient(const QString &path, int baudRate = 115'200);
    ~PtyClient();

    PtyClient(const PtyClient &) = delete;
    PtyClient &operator=(const PtyClient &) = delete;

    bool isOpen() const { return fd_ >= 0; }
    /// The error number of a failed open.
    int openError() const { return openError_; }

    void send(ByteView bytes);
    /// The first frame that satisfies `wanted`, skipping the others; none at the time limit.
    std::optional<CIVFrame> next(std::function<bool(const CIVFrame &)> wanted,
                                 std::chrono::milliseconds limit = std::chrono::seconds(3));
    /// The next `count` frames in order; fewer at the time limit.
    std::vector<CIVFrame> frames(std::size_t count,
                                 std::chrono::milliseconds limit = std::chrono::seconds(3));
    /// Waits until reading reports the end of the line (end of file or EIO).
    bool waitForHangUp(std::chrono::milliseconds limit = std::chrono::seconds(5));

private:
    // Reads what is there within `limit`; false once the line has ended or the time is up.
    bool fill(std::chrono::steady_clock::time_point deadline);

    int fd_ = -1;
    int openError_ = 0;
    bool ended_ = false;
    CIVParser parser_;
    std::deque<CIVFrame> ready_;
};

} // namespace orvane::sim::testing
