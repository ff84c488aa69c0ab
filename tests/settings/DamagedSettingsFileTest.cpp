// A settings file this version cannot read whole: what can be read is used, the rest reads as
// the defaults, and the file stays as it was (for a later version, or a hand to mend it) until
// the user really changes a setting.

#include "settings/AppSettings.h"
#include "settings/MemoryCredentialStore.h"
#include "support/TemporarySettings.h"

#include <QDir>
#include <QFile>
#include <QSettings>

#include <gtest/gtest.h>

#include <unistd.h>

namespace orvane::testing {
namespace {

struct DamagedFileCase {
    const char *name;
    QByteArray contents;
    /// What this version reads from it.
    std::int64_t baudRate;
    RadioModel model;
    ConnectionType connectionType;
    std::int64_t tuningStepHz;
};

constexpr char corruptFile[] =
    "[General]\nrigModel=IC-7300\nbaudRate=19200\n\x01\xff\xfe\x80\0 [[[\n[General\nhost=x\n";

const DamagedFileCase damagedFiles[] = {
    // Lines lost to a crash or a bad copy, between good ones.
    {"corrupt", QByteArray(corruptFile, sizeof corruptFile - 1), 19'200, RadioModel::ic7300,
     ConnectionType::usb, 100},
    // A later version's values and keys.
    {"newerVersion",
     "[General]\nbaudRate=57600\nrigModel=IC-9700\nconnectionType=bluetooth\n"
     "tuningStepHz=5\nwaterfallTheme=ember\n",
     57'600, RadioModel::ic705, ConnectionType::usb, 100},
};

class DamagedSettingsFile : public ::testing::TestWithParam<DamagedFileCase> {
protected:
    void SetUp() override {
        QFile file(settingsFile.path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(GetParam().contents), GetParam().contents.size());
    }

    QByteArray fileBytes() const {
        QFile file(settingsFile.path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    /// Every setting assigned the value it already has, as windows that show them may do.
    static void assignEverySettingAsItIs(AppSettings &app) {
        app.setRigModel(app.rigModel());
        app.setCivAddress(app.civAddress());
        app.setConnectionType(app.connectionType());
        app.setSerialPort(app.serialPort());
        app.setBaudRate(app.baudRate());
        app.setHost(app.host());
        app.setPort(app.port());
        app.setUsername(app.username());
        app.setBookmarks(app.bookmarks());
        app.setInputDeviceUID(app.inputDeviceUID());
        app.setOutputDeviceUID(app.outputDeviceUID());
        app.setRadioAudioDeviceUID(app.radioAudioDeviceUID());
        app.setMicrophoneGainDB(app.microphoneGainDB());
        app.setTuningStepHz(app.tuningStepHz());
        app.setSpectrumDisplay(app.spectrumDisplay());
    }

    SettingsFile settingsFile;
    MemoryCredentialStore credentials;
};

TEST_P(DamagedSettingsFile, ReadsWhatItCanAndLeavesTheFileUntilTheUserChangesASetting) {
    const auto &c = GetParam();
    {
        QSettings store(settingsFile.path(), QSettings::IniFormat);
        AppSettings app(store, credentials);
        EXPECT_EQ(app.baudRate(), c.baudRate) << "what could be read is kept";
        EXPECT_EQ(app.rigModel(), c.model);
        EXPECT_EQ(app.connectionType(), c.connectionType);
        EXPECT_EQ(app.tuningStepHz(), c.tuningStepHz);
        EXPECT_TRUE(app.holdsBackWrites());

        assignEverySettingAsItIs(app);
        store.sync();
    }
    EXPECT_EQ(fileBytes(), c.contents) << "a run without a change leaves the file as it was";

    {
        QSettings store(settingsFile.path(), QSettings::IniFormat);
        AppSettings app(store, credentials);
        app.setHost(QStringLiteral("radio.lan"));
        EXPECT_FALSE(app.holdsBackWrites());
        // Once the user changed something, the rest is written as it is held too.
        app.setSerialPort(app.serialPort());
    }
    QSettings reread(settingsFile.path(), QSettings::IniFormat);
    EXPECT_EQ(reread.value(QStringLiteral("networkHost")).toString(), QStringLiteral("radio.lan"));
    EXPECT_EQ(reread.value(QStringLiteral("baudRate")).toLongLong(), c.baudRate);
    EXPECT_TRUE(reread.contains(QStringLiteral("serialPort")));
}

INSTANTIATE_TEST_SUITE_P(Files, DamagedSettingsFile, ::testing::ValuesIn(damagedFiles),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(DamagedSettingsFileAccess, AFileThatCannotBeOpenedReadsAsDefaultsAndIsNotReplaced) {
    SettingsFile settingsFile;
    MemoryCredentialStore credentials;
    // Root reads every file whatever its mode; a directory in its place it cannot read as one.
    const bool isRoot = ::geteuid() == 0;
    QByteArray contents("[General]\nbaudRate=19200\n");
    if (isRoot) {
        ASSERT_TRUE(QDir().mkpath(settingsFile.path()));
    } else {
        QFile file(settingsFile.path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
        file.close();
        ASSERT_TRUE(file.setPermissions({}));
    }
    {
        QSettings store(settingsFile.path(), QSettings::IniFormat);
        AppSettings app(store, credentials);
        EXPECT_EQ(app.baudRate(), 115'200);
        EXPECT_TRUE(app.holdsBackWrites());
        app.setBaudRate(app.baudRate());
        app.setTuningStepHz(app.tuningStepHz());
    }
    const QFileInfo info(settingsFile.path());
    if (isRoot) {
        EXPECT_TRUE(info.isDir());
    } else {
        QFile::setPermissions(settingsFile.path(), QFile::ReadOwner | QFile::WriteOwner);
        QFile file(settingsFile.path());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), contents);
    }
}

TEST(HealthySettingsFile, EveryAssignmentIsWrittenAsBefore) {
    SettingsFile settingsFile;
    MemoryCredentialStore credentials;
    {
        QSettings store(settingsFile.path(), QSettings::IniFormat);
        AppSettings app(store, credentials);
        EXPECT_FALSE(app.holdsBackWrites());
        app.setBaudRate(app.baudRate());
    }
    QSettings reread(settingsFile.path(), QSettings::IniFormat);
    EXPECT_EQ(reread.value(QStringLiteral("baudRate")).toLongLong(), 115'200);
}

} // namespace
} // namespace orvane::testing
