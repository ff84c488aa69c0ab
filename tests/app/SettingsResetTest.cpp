// --reset-settings asks first: only a clear yes clears, and a closed terminal never does.

#include "app/SettingsReset.h"
#include "settings/MemoryCredentialStore.h"
#include "support/TemporarySettings.h"

#include <QSettings>
#include <QTextStream>

#include <gtest/gtest.h>

namespace orvane::app {
namespace {

struct ResetAnswerCase {
    const char *name;
    QByteArray typed;
    bool resets;
};

class ResetAnswer : public ::testing::TestWithParam<ResetAnswerCase> {};

TEST_P(ResetAnswer, OnlyAClearYesAgrees) {
    const auto &c = GetParam();
    // The parameter is const, while this QTextStream constructor takes a pointer to a mutable
    // array, hence the copy.
    QByteArray typed = c.typed;
    QTextStream in(&typed, QIODevice::ReadOnly);
    QString shown;
    QTextStream out(&shown, QIODevice::WriteOnly);
    EXPECT_EQ(confirmReset(in, out, QStringLiteral("the settings (/x/Orvane.conf)")), c.resets);
    // Checked for refusals and empty input too: the question is printed whatever the answer.
    EXPECT_EQ(shown, QStringLiteral("This deletes the settings (/x/Orvane.conf). Reset? [y/N] "));
}

// Case and surrounding spaces don't matter (" YES "), but a leading y is not enough ("yep").
// GoogleTest allows no spaces or punctuation in the names.
INSTANTIATE_TEST_SUITE_P(Answers, ResetAnswer,
                         ::testing::Values(ResetAnswerCase{"y", "y\n", true},
                                           ResetAnswerCase{"yesInCapitals", " YES \n", true},
                                           ResetAnswerCase{"no", "n\n", false},
                                           ResetAnswerCase{"justEnter", "\n", false},
                                           ResetAnswerCase{"endOfInput", "", false},
                                           ResetAnswerCase{"somethingElse", "yep\n", false},
                                           ResetAnswerCase{"onlyTheFirstLine", "n\ny\n", false}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(SettingsResetProfile, RemovesEveryKeyAndThePassword) {
    testing::SettingsFile file;
    MemoryCredentialStore credentials;
    credentials.write(QStringLiteral("secret"));
    {
        QSettings store(file.path(), QSettings::IniFormat);
        store.setValue(QStringLiteral("baudRate"), 9600);
        store.setValue(QStringLiteral("networkHost"), QStringLiteral("radio.lan"));
        // Puts both keys in the file first, so the reset has stored values to remove.
        store.sync();
        EXPECT_EQ(resetProfile(store, &credentials), std::nullopt);
    }
    // The first store's destructor has written any pending change by now.
    EXPECT_TRUE(QSettings(file.path(), QSettings::IniFormat).allKeys().isEmpty());
    EXPECT_EQ(credentials.read(), std::nullopt);
}

} // namespace
} // namespace orvane::app
