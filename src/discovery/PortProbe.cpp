/*
 * Asks one serial port for a radio at one rate after another. probePort calls probeOpen, which
 * opens the port, looks for another holder and takes a flock before it changes any line setting.
 * At each rate it writes the identity reads for all addresses as one batch, then feeds what comes
 * back to an IdentityListener until that reports an answer or the deadline passes. A ProbeLine
 * owns the descriptor, so the returns after the open go through its destructor, which puts the
 * settings back and closes the port.
 */
#include "PortProbe.h"

#include "IdentityReply.h"
#include "PortHold.h"

#include "transport/SerialTransport.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace orvane {

namespace {

using WallClock = std::chrono::steady_clock;

/// How often a wait looks at the cancel flag.
constexpr std::chrono::milliseconds cancelCheck{25};

// A rate not listed here gives nullopt; probeOpen then skips it and leaves it out of the rates it
// reports as tried.
std::optional<speed_t> speedConstant(int rate) {
    switch (rate) {
    case 4800:
        return B4800;
    case 9600:
        return B9600;
    case 19200:
        return B19200;
    case 38400:
        return B38400;
    case 57600:
        return B57600;
    case 115200:
        return B115200;
    default:
        return std::nullopt;
    }
}

// Relaxed order is enough, since the flag only says stop and publishes no other data. Without a
// flag nothing is ever cancelled.
bool isCancelled(const std::atomic<bool> *cancel) {
    return cancel && cancel->load(std::memory_order_relaxed);
}

// Four characters hold two digits, the h and the terminating zero: 0x0A gives "0Ah".
std::string hex(std::uint8_t value) {
    char text[4];
    std::snprintf(text, sizeof text, "%02Xh", value);
    return text;
}

/// The open port, closed and given back as found however the probe ends.
class ProbeLine {
public:
    explicit ProbeLine(int fd)
        : fd_(fd) {}
    ~ProbeLine() {
        // Whatever of the reads the line has not sent goes now: a close waits for the line to
        // drain, up to half a minute on a port that takes nothing.
        (void)::tcflush(fd_, TCOFLUSH);
        if (exclusive_)
            (void)::ioctl(fd_, TIOCNXCL);
        // original_ holds the line's settings only once tcgetattr has succeeded. TCSANOW applies
        // them without waiting for output to drain.
        if (hasSettings_)
            (void)::tcsetattr(fd_, TCSANOW, &original_);
        ::close(fd_); // also drops the flock
    }
    // A copy would restore and close the same descriptor a second time.
    ProbeLine(const ProbeLine &) = delete;
    ProbeLine &operator=(const ProbeLine &) = delete;

    int fd() const { return fd_; }

    /// Raw 8N1 without flow control, as the radio's CI-V port speaks; false if the line refuses.
    bool makeRaw() {
        if (::tcgetattr(fd_, &original_) != 0)
            return false;
        hasSettings_ = true;
        // raw_ starts from the settings found and is only prepared here; setSpeed is what applies
        // it to the line, so makeRaw has to come first.
        raw_ = original_;
        ::cfmakeraw(&raw_);
        // CSIZE is the mask of the data-bit field and must be cleared before CS8 is set in it.
        // Without CSTOPB and PARENB the line has one stop bit and no parity.
        raw_.c_cflag &= ~static_cast<tcflag_t>(CSIZE | CSTOPB | PARENB | CRTSCTS);
        // CLOCAL makes the line ignore the carrier signal, which might otherwise count as a
        // hang-up.
        raw_.c_cflag |= CS8 | CREAD | CLOCAL;
        // Our own use, for the probe's length only: a program opening it meanwhile waits.
        exclusive_ = ::ioctl(fd_, TIOCEXCL) == 0;
        return true;
    }

    // Applies raw_ at the new speed, then drops what is queued both ways, so that bytes from the
    // last rate are not taken for this one's.
    bool setSpeed(speed_t speed) {
        if (::cfsetspeed(&raw_, speed) != 0 || ::tcsetattr(fd_, TCSANOW, &raw_) != 0)
            return false;
        (void)::tcflush(fd_, TCIOFLUSH);
        return true;
    }

private:
    int fd_;
    termios original_{};
    termios raw_{};
    bool hasSettings_ = false;
    bool exclusive_ = false;
};

// From writeAll, answered means only that every byte was accepted; from awaitAnswer it means that
// a radio's answer was recognised.
enum class WaitResult { answered, silent, hungUp, cancelled };

// The descriptor does not block, so one write may take only part of the bytes; `done` marks where
// the next goes on. While the line takes nothing, cancel and deadline are looked at between polls
// of at most 25 ms.
WaitResult writeAll(int fd, const Bytes &bytes, WallClock::time_point deadline,
                    const std::atomic<bool> *cancel) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        // EAGAIN and EINTR mean try again. EIO and ENXIO count as a device that went away and end
        // the probe; other errors count as silence, so that the next rate still gets its turn.
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return errno == EIO || errno == ENXIO ? WaitResult::hungUp : WaitResult::silent;
        if (isCancelled(cancel))
            return WaitResult::cancelled;
        if (WallClock::now() >= deadline)
            return WaitResult::silent; // a line that takes nothing has no radio listening
        pollfd room{fd, POLLOUT, 0};
        (void)::poll(&room, 1, static_cast<int>(cancelCheck.count()));
    }
    return WaitResult::answered;
}

WaitResult awaitAnswer(int fd, IdentityListener &listener, WallClock::time_point deadline,
                       const std::atomic<bool> *cancel, std::optional<RadioIdentity> &found) {
    std::uint8_t buffer[512];
    for (;;) {
        if (isCancelled(cancel))
            return WaitResult::cancelled;
        // Rounding up keeps a rest below one millisecond from becoming a zero time-out, with which
        // poll would spin: 0.4 ms left waits 1 ms, while 200 ms left waits 25 and looks at cancel
        // again.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - WallClock::now());
        if (left.count() <= 0)
            return WaitResult::silent;
        pollfd readable{fd, POLLIN, 0};
        const int ready =
            ::poll(&readable, 1, static_cast<int>(std::min(left, cancelCheck).count()));
        if (ready < 0 && errno != EINTR)
            return WaitResult::hungUp;
        if (ready <= 0)
            continue;
        // A hang-up can arrive together with unread bytes; those are read first, as they may
        // complete an answer.
        if ((readable.revents & (POLLHUP | POLLERR | POLLNVAL)) && !(readable.revents & POLLIN))
            return WaitResult::hungUp;
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n > 0) {
                // The assignment is intended: `found` takes the listener's result, and the
                // condition is whether it holds one.
                if ((found = listener.feed(ByteView(buffer, static_cast<std::size_t>(n)))))
                    return WaitResult::answered;
                continue;
            }
            // cfmakeraw asks for at least one byte per read, so an idle line fails with EAGAIN and
            // a plain 0 means the line has ended.
            if (n == 0 || errno == EIO || errno == ENXIO)
                return WaitResult::hungUp;
            break; // EAGAIN: all read for now
        }
    }
}

/// Why a held port is left: our own connection claims its line exclusively too, and is no other
/// program.
std::string heldText(const std::string &path, int fd, const std::string &how) {
    // The text must stay the same as the one portHolder returns, or our own connection would be
    // reported as another program. After a failed open fd is -1, which excludes no descriptor.
    if (how == "exclusive use" && isHeldByThisProcessAlone(path, fd))
        return path + ": in use by this program's own connection";
    return path + ": in use by another program (" + how + ")";
}

ProbeOutcome outcome(ProbeOutcome::Kind kind, std::string detail) {
    return {kind, std::nullopt, std::move(detail), {}};
}

} // namespace

std::vector<std::uint8_t> defaultProbeAddresses() {
    std::vector<std::uint8_t> addresses;
    for (const auto model : allRadioModels)
        addresses.push_back(defaultCIVAddress(model));
    return addresses;
}

std::string modelText(const std::optional<RadioModel> &model) {
    return model ? std::string(rawValue(*model)) : std::string("Icom radio");
}

std::optional<RadioModel> modelInPortName(const std::string &path) {
    // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole path is the
    // name.
    const auto name = path.substr(path.find_last_of('/') + 1);
    std::optional<RadioModel> best;
    std::size_t bestLength = 0;
    for (const auto model : allRadioModels) {
        const auto text = rawValue(model);
        // Bridges write the model with or without its hyphen.
        std::string plain(text);
        plain.erase(std::remove(plain.begin(), plain.end(), '-'), plain.end());
        for (const std::string &form : {std::string(text), plain}) {
            // Only a strictly longer form replaces the best one, so the order of allRadioModels
            // does not decide between "IC-7300" (7 characters) and "IC-7300MK2" (10).
            const auto at = name.find(form);
            if (at == std::string::npos || form.size() <= bestLength)
                continue;
            // "IC-7300" inside "IC-7300MK2" is the MK2, which the longer form already takes.
            best = model;
            bestLength = form.size();
        }
    }
    return best;
}

namespace {

ProbeOutcome probeOpen(const std::string &path, const ProbeOptions &options,
                       const std::atomic<bool> *cancel,
                       const std::function<void(int baudRate)> &onRate) {
    // O_NONBLOCK keeps the open from waiting for a carrier and gives the read and write loops the
    // EAGAIN they rely on. O_NOCTTY keeps the port from becoming our controlling terminal.
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // Saved at once, because building the texts below may change errno.
        const int error = errno;
        if (error == ENOENT || error == ENODEV || error == ENXIO)
            return outcome(ProbeOutcome::Kind::gone, path + ": the device is not there");
        if (error == EBUSY)
            return outcome(ProbeOutcome::Kind::held, heldText(path, -1, "exclusive use"));
        return outcome(ProbeOutcome::Kind::refused, serialOpenError(path, error).description());
    }
    ProbeLine line(fd);
    // This has to come before makeRaw, whose own TIOCEXCL would otherwise look like another
    // program's claim.
    if (const auto holder = portHolder(fd, path, options.lockDirectories))
        return outcome(ProbeOutcome::Kind::held, heldText(path, fd, *holder));
    // Held for the probe's length: a second finder, or our own connection, leaves it alone.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        return outcome(ProbeOutcome::Kind::held, path + ": in use by another program (locked)");
    if (!line.makeRaw())
        return outcome(ProbeOutcome::Kind::silent, path + ": not a serial line");

    IdentityListener listener(options.addresses);
    Bytes reads;
    // All addresses are asked in one batch, so a rate costs one wait however many there are.
    for (const auto address : options.addresses) {
        const auto request = identityRequest(address);
        reads.insert(reads.end(), request.begin(), request.end());
    }
    std::string tried;
    for (const int rate : options.baudRates) {
        if (isCancelled(cancel))
            return outcome(ProbeOutcome::Kind::cancelled, path);
        const auto speed = speedConstant(rate);
        if (!speed || !line.setSpeed(*speed))
            continue;
        if (onRate)
            onRate(rate);
        tried += (tried.empty() ? "" : ", ") + std::to_string(rate);
        // Half a frame from the last rate must not be joined to the bytes of this one.
        listener.reset();
        // Sending and waiting share this deadline, so a slow rate leaves less time for the answer:
        // at 4800 baud and ten bits a byte, 48 bytes take 100 ms.
        const auto deadline = WallClock::now() + options.replyWait;
        std::optional<RadioIdentity> found;
        auto result = writeAll(fd, reads, deadline, cancel);
        if (result == WaitResult::answered)
            result = awaitAnswer(fd, listener, deadline, cancel, found);
        switch (result) {
        case WaitResult::answered: {
            // A model in the port's name goes before the identity byte, which is looked up only
            // when the name gives none.
            auto model = modelInPortName(path);
            if (!model)
                model = radioModel(found->identity);
            FoundRadio radio{path, model, rate, found->address, {}, {}, {}};
            return {ProbeOutcome::Kind::found,
                    radio,
                    path + ": " + modelText(model) + " at " + std::to_string(rate) +
                        " baud, CI-V address " + hex(found->address),
                    {}};
        }
        case WaitResult::hungUp:
            return outcome(ProbeOutcome::Kind::hungUp, path + ": the device went away");
        case WaitResult::cancelled:
            return outcome(ProbeOutcome::Kind::cancelled, path);
        case WaitResult::silent:
            break;
        }
    }
    std::string addresses;
    for (const auto address : options.addresses)
        addresses += (addresses.empty() ? "" : ", ") + hex(address);
    return outcome(ProbeOutcome::Kind::silent, path + ": no answer at " +
                                                   (tried.empty() ? "any rate" : tried) +
                                                   " baud from CI-V addresses " + addresses);
}

} // namespace

ProbeOutcome probePort(const std::string &path, const ProbeOptions &options,
                       const std::atomic<bool> *cancel,
                       const std::function<void(int baudRate)> &onRate) {
    auto outcome = probeOpen(path, options, cancel, onRate);
    // Set here once, since the returns in probeOpen leave the port empty.
    outcome.port = path;
    return outcome;
}

} // namespace orvane
