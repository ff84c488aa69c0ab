#pragma once

#include "protocol/CIVParser.h"
#include "protocol/Clock.h"
#include "transport/RadioTransport.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace orvane {

/// One run of the settings window's connection test on a transport of its own: open it, ask
/// the radio at `civAddress` for its identity (19 00), and report the radio's name or why not.
///
/// Lives on the GUI thread. The completion runs exactly once, after the transport has been
/// closed: with the message for the user, the open error, or `noResponse` when no identity reply
/// came within `replyTimeout` of the request or the link ended first. Destroying the test before
/// it finishes drops the completion.
class ConnectionTest : public QObject {
    Q_OBJECT

public:
    using Result = std::variant<QString, TransportError>;
    using Completion = std::function<void(Result)>;

    static constexpr std::chrono::seconds replyTimeout{3};

    ConnectionTest(Clock &clock, std::unique_ptr<RadioTransport> transport, std::uint8_t civAddress,
                   Completion completion, QObject *parent = nullptr);
    ~ConnectionTest() override;

    void start();
    bool isFinished() const { return isFinished_; }

    /// "Connected to IC-7300 (CI-V address 94h)." for an identity reply; "an Icom radio" names an
    /// identity that is no model of ours.
    static QString messageForIdentity(const CIVFrame &reply);

private:
    void opened(const OpenResult &result);
    void received(const Bytes &chunk);
    void finish(Result result);

    Clock &clock_;
    std::unique_ptr<RadioTransport> transport_;
    std::unique_ptr<Timer> timeout_;
    CIVParser parser_;
    std::uint8_t civAddress_;
    Completion completion_;
    bool isFinished_ = false;
};

} // namespace orvane
