#pragma once

#include "settings/CredentialStore.h"

#include <optional>

namespace orvane::testing {

/// A credential store in memory, for tests whose subject is not the Secret Service.
class MemoryCredentials final : public CredentialStore {
public:
    std::optional<QString> read() override { return stored; }
    void write(const QString &password) override { stored = password; }
    void remove() override { stored.reset(); }

    std::optional<QString> stored;
};

} // namespace orvane::testing
