#pragma once

#include "CredentialStore.h"

#include <optional>

namespace orvane {

/// A credential store that lives only as long as the program: for a password that must never
/// replace the user's own in the system's keychain (the simulated radio's), and for tests whose
/// subject is not the keychain.
class MemoryCredentialStore final : public CredentialStore {
public:
    std::optional<QString> read() override { return stored_; }
    void write(const QString &password) override { stored_ = password; }
    void remove() override { stored_.reset(); }

private:
    std::optional<QString> stored_;
};

} // namespace orvane
