#pragma once

#include "settings/CredentialStore.h"

#include <optional>

namespace orvane::testing {

/// A desktop without a keyring: nothing is read, nothing written is kept, and it says why;
/// `fix` brings a keyring up.
class NoKeyring final : public CredentialStore {
public:
    std::optional<QString> read() override { return kept_; }
    void write(const QString &password) override {
        if (!problem_)
            kept_ = password;
    }
    void remove() override { kept_.reset(); }
    std::optional<QString> problem() const override { return problem_; }
    void fix() {
        problem_.reset();
        problemChanged();
    }

private:
    std::optional<QString> problem_ = QStringLiteral("no keyring service is running");
    std::optional<QString> kept_;
};

} // namespace orvane::testing
