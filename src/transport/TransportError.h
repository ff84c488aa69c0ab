#pragma once

#include <optional>
#include <string>

namespace orvane {

/// Why a link could not be opened, or why the radio ended it. Carries the message the user sees.
class TransportError {
public:
    enum class Kind {
        openFailed,
        timeout,
        connectionFailed,
        noSerialPort,
        unsupportedOnPlatform,
        loginFailed,
        localNetworkDenied,
        radioBusy,
        disconnectedByRadio,
        noResponse,
    };

    static TransportError openFailed(std::string text) {
        return {Kind::openFailed, std::move(text)};
    }
    static TransportError timeout(std::string text) { return {Kind::timeout, std::move(text)}; }
    static TransportError connectionFailed(std::string text) {
        return {Kind::connectionFailed, std::move(text)};
    }
    static TransportError noSerialPort() { return {Kind::noSerialPort, {}}; }
    static TransportError unsupportedOnPlatform() { return {Kind::unsupportedOnPlatform, {}}; }
    static TransportError loginFailed() { return {Kind::loginFailed, {}}; }
    static TransportError localNetworkDenied() { return {Kind::localNetworkDenied, {}}; }
    static TransportError radioBusy() { return {Kind::radioBusy, {}}; }
    static TransportError disconnectedByRadio() { return {Kind::disconnectedByRadio, {}}; }
    static TransportError noResponse() { return {Kind::noResponse, {}}; }

    Kind kind() const { return kind_; }
    /// The detail carried by openFailed, timeout and connectionFailed; empty for the others.
    const std::string &text() const { return text_; }
    /// The sentence shown to the user.
    std::string description() const;

    bool operator==(const TransportError &) const = default;

private:
    TransportError(Kind kind, std::string text)
        : kind_(kind)
        , text_(std::move(text)) {}

    Kind kind_;
    std::string text_;
};

/// How an open() ended: the link is usable, it failed with an error to show, or close() was
/// called while it was still opening (nothing to show: the user asked for it).
class OpenResult {
public:
    static OpenResult opened() { return OpenResult(Outcome::opened); }
    static OpenResult failed(TransportError error) {
        return OpenResult(Outcome::failed, std::move(error));
    }
    static OpenResult cancelled() { return OpenResult(Outcome::cancelled); }

    bool isOpened() const { return outcome_ == Outcome::opened; }
    bool isCancelled() const { return outcome_ == Outcome::cancelled; }
    /// Present exactly when the open failed.
    const std::optional<TransportError> &error() const { return error_; }

    bool operator==(const OpenResult &) const = default;

private:
    enum class Outcome { opened, failed, cancelled };
    // Without an error there is no empty optional to move from, which g++ 12 takes for a
    // string that may be used uninitialised once many tests are compiled together.
    explicit OpenResult(Outcome outcome)
        : outcome_(outcome) {}
    OpenResult(Outcome outcome, std::optional<TransportError> error)
        : outcome_(outcome)
        , error_(std::move(error)) {}

    Outcome outcome_;
    std::optional<TransportError> error_;
};

} // namespace orvane
