#pragma once

#include <QString>

#include <functional>
#include <optional>
#include <utility>

namespace orvane {

/// The one secret the application keeps: the network password, held by the system's credential
/// store as a single item whose data is the password's UTF-8 bytes. A read that fails is none, a
/// write or removal that fails leaves the previous state; `problem` says what failed.
class CredentialStore {
public:
    virtual ~CredentialStore() = default;

    /// The stored text; none when there is no item, the read failed, or the data is not UTF-8.
    virtual std::optional<QString> read() = 0;
    /// Adds an item holding `password`. Callers remove any existing item first.
    virtual void write(const QString &password) = 0;
    /// Deletes the item if there is one.
    virtual void remove() = 0;

    /// What failed the last time the store was used, in the store's own words ("no keyring
    /// service is running"); none while it works. No item to read is no failure.
    virtual std::optional<QString> problem() const { return std::nullopt; }
    /// Called whenever `problem` changes; a write's outcome may come after `write` returned.
    void setProblemListener(std::function<void()> listener) {
        problemListener_ = std::move(listener);
    }

protected:
    CredentialStore() = default;
    CredentialStore(const CredentialStore &) = default;
    CredentialStore &operator=(const CredentialStore &) = default;

    void problemChanged() {
        if (problemListener_)
            problemListener_();
    }

private:
    std::function<void()> problemListener_;
};

} // namespace orvane
