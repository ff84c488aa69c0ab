#pragma once

#include <QString>

#include <optional>

namespace orvane {

/// The one secret the application keeps: the network password, held by the system's credential
/// store as a single item whose data is the password's UTF-8 bytes. Failures are not reported:
/// a read that fails is none, a write or removal that fails leaves the previous state.
class CredentialStore {
public:
    virtual ~CredentialStore() = default;

    /// The stored text; none when there is no item, the read failed, or the data is not UTF-8.
    virtual std::optional<QString> read() = 0;
    /// Adds an item holding `password`. Callers remove any existing item first.
    virtual void write(const QString &password) = 0;
    /// Deletes the item if there is one.
    virtual void remove() = 0;

protected:
    CredentialStore() = default;
    CredentialStore(const CredentialStore &) = default;
    CredentialStore &operator=(const CredentialStore &) = default;
};

} // namespace orvane
