#pragma once

#include <QString>

namespace orvane {

/// Where the controller's connection stands. Equal when the case and, for `failed`, the message
/// are equal.
class ConnectionStatus {
public:
    enum class Kind { disconnected, connecting, connected, failed };

    ConnectionStatus() = default;

    static ConnectionStatus disconnected() { return ConnectionStatus(Kind::disconnected, {}); }
    static ConnectionStatus connecting() { return ConnectionStatus(Kind::connecting, {}); }
    static ConnectionStatus connected() { return ConnectionStatus(Kind::connected, {}); }
    /// The last attempt or connection ended with `message`, shown to the user as it stands.
    static ConnectionStatus failed(QString message) {
        return ConnectionStatus(Kind::failed, std::move(message));
    }

    Kind kind() const { return kind_; }
    /// The failure's text; empty for the other cases.
    const QString &message() const { return message_; }

    bool isConnecting() const { return kind_ == Kind::connecting; }
    bool isConnected() const { return kind_ == Kind::connected; }
    /// Connecting or connected: a connection exists or is being made.
    bool isActive() const { return isConnecting() || isConnected(); }

    bool operator==(const ConnectionStatus &) const = default;

private:
    ConnectionStatus(Kind kind, QString message)
        : kind_(kind)
        , message_(std::move(message)) {}

    Kind kind_ = Kind::disconnected;
    QString message_;
};

} // namespace orvane
