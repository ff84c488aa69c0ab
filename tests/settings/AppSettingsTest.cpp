/*
 * Checks what AppSettings reads when the settings file is absent, complete, written by the run
 * before, partly unusable or garbage. The usual path is to put text in the file, call start() and
 * read the properties, in that order, since the file must be in place before the settings open it.
 * Expected values in the tables are QVariants made by small helpers, so one loop can compare
 * properties of different types by name. An unusable value must not stop the start; it gives way
 * to a default or a limit.
 */
#include "SettingsTestFixture.h"

#include <QMetaProperty>

#include <limits>

namespace orvane::testing {
namespace {

using AppSettingsTest = SettingsTest;

template <typename T> QVariant value(T v) {
    return QVariant::fromValue(v);
}
// Casts to the byte that civAddress holds. An argument above 255 would wrap, 300 to 44, so the
// tables give the clamped result, address(255), themselves.
QVariant address(int a) {
    return value(static_cast<std::uint8_t>(a));
}
QVariant integer(std::int64_t i) {
    return value(i);
}

// A call can stand inside a gtest macro as it is, whereas the commas of a braced list would be
// taken for separators unless put in parentheses.
SpectrumDisplaySettings display(std::int64_t sweeps, bool peakHold, double decay,
                                std::int64_t rate) {
    return SpectrumDisplaySettings{sweeps, peakHold, decay, rate};
}

// No file is written before start(), so these are the defaults themselves. Other tests here lean
// on them: 0xA4 is the address that goes with ic705, and 3, true, 0.25 and 20 are the spectrum
// values that the fall-back rows expect.
TEST_F(AppSettingsTest, FreshInstallReadsTheDefaults) {
    const auto run = start();
    const AppSettings &s = run->app;
    EXPECT_EQ(s.rigModel(), RadioModel::ic705);
    EXPECT_EQ(s.civAddress(), 0xA4);
    EXPECT_EQ(s.connectionType(), ConnectionType::usb);
    EXPECT_EQ(s.serialPort(), QString());
    EXPECT_EQ(s.baudRate(), 115'200);
    EXPECT_EQ(s.host(), QString());
    EXPECT_EQ(s.port(), 50'001);
    EXPECT_EQ(s.username(), QString());
    EXPECT_EQ(s.password(), QString());
    EXPECT_TRUE(s.bookmarks().empty());
    EXPECT_EQ(s.inputDeviceUID(), QString());
    EXPECT_EQ(s.outputDeviceUID(), QString());
    EXPECT_EQ(s.radioAudioDeviceUID(), QString());
    EXPECT_EQ(s.microphoneGainDB(), 0.0);
    EXPECT_EQ(s.tuningStepHz(), 100);
    EXPECT_EQ(s.spectrumDisplay(), display(3, true, 0.25, 20));
    EXPECT_FALSE(s.rigctlServerEnabled());
    EXPECT_EQ(s.rigctlServerPort(), 4532);
    EXPECT_FALSE(s.rigctlListensOnAllInterfaces());
    EXPECT_FALSE(s.rigctlAllowsEveryLocalUser());
    EXPECT_FALSE(s.civPortEnabled()) << "off until turned on, like the rigctl server";
    EXPECT_EQ(s.civPortPath(), QString());
    EXPECT_EQ(s.speakerVolume(), 100);
    EXPECT_EQ(s.panelSections(), (PanelSections{false, false, false}));
    EXPECT_EQ(s.storedMessages()[0].shortcut, QStringLiteral("Alt+1"));
    EXPECT_TRUE(s.storedMessages()[0].text.startsWith(QStringLiteral("CQ")));
}

// The key names are the persisted format: a file written by an earlier version must read.
TEST_F(AppSettingsTest, ReadsEveryKeyOfAnExistingFile) {
    // The values differ from the defaults, as a key that was ignored would otherwise go unseen.
    // civAddress=148 is 0x94 and not the 0xB2 that goes with IC-7760, so it also shows that a
    // stored address wins over the model's. A refresh rate of 0 is read as it is.
    writeSettingsFile(R"([General]
rigModel=IC-7760
civAddress=148
connectionType=network
serialPort=/dev/ttyUSB0
baudRate=19200
networkHost=radio.lan
networkPort=50011
networkUsername=op
audioInputDeviceUID=mic
audioOutputDeviceUID=speaker
radioAudioDeviceUID=codec
microphoneGainDB=-6.5
tuningStepHz=1000
spectrumAveragingSweeps=8
spectrumShowsPeakHold=false
spectrumPeakDecayPerSecond=0.5
spectrumRefreshRate=0
)");
    const auto run = start();
    const AppSettings &s = run->app;
    EXPECT_EQ(s.rigModel(), RadioModel::ic7760);
    EXPECT_EQ(s.civAddress(), 148);
    EXPECT_EQ(s.connectionType(), ConnectionType::network);
    EXPECT_EQ(s.serialPort(), QStringLiteral("/dev/ttyUSB0"));
    EXPECT_EQ(s.baudRate(), 19'200);
    EXPECT_EQ(s.host(), QStringLiteral("radio.lan"));
    EXPECT_EQ(s.port(), 50'011);
    EXPECT_EQ(s.username(), QStringLiteral("op"));
    EXPECT_EQ(s.inputDeviceUID(), QStringLiteral("mic"));
    EXPECT_EQ(s.outputDeviceUID(), QStringLiteral("speaker"));
    EXPECT_EQ(s.radioAudioDeviceUID(), QStringLiteral("codec"));
    EXPECT_EQ(s.microphoneGainDB(), -6.5);
    EXPECT_EQ(s.tuningStepHz(), 1000);
    EXPECT_EQ(s.spectrumDisplay(), display(8, false, 0.5, 0));
}

TEST_F(AppSettingsTest, WhatIsAssignedIsWhatTheNextRunReads) {
    // The largest 64-bit frequency has more digits than a double holds exactly, so it comes back
    // whole only if it stays an integer on the way through storage.
    const std::vector<RadioBookmark> bookmarks = {
        {Uuid::random(), "FT8", 14'074'000, 0x01},
        {Uuid::random(), "far away", std::numeric_limits<std::int64_t>::max(), 0xFF}};
    {
        auto run = start();
        AppSettings &s = run->app;
        // The model must be set before the address, because changing it sets the address as well:
        // the other way round, 0x42 would be replaced by 0xB6.
        s.setRigModel(RadioModel::ic7300mk2);
        s.setCivAddress(0x42);
        s.setConnectionType(ConnectionType::network);
        // The comma matters: QSettings splits an unquoted INI value at commas into a list, so this
        // path comes back as one string only because it is quoted on writing.
        s.setSerialPort(QStringLiteral("/dev/serial/by-id/usb-Icom_IC-7300MK2, port 0"));
        s.setBaudRate(9'600);
        s.setHost(QStringLiteral("192.0.2.7"));
        s.setPort(50'101);
        s.setUsername(QStringLiteral("ünïcode user"));
        s.setBookmarks(bookmarks);
        s.setInputDeviceUID(QStringLiteral("alsa_input.usb-mic"));
        s.setOutputDeviceUID(QStringLiteral("alsa_output.pci"));
        s.setRadioAudioDeviceUID(QStringLiteral("alsa_input.usb-codec"));
        s.setMicrophoneGainDB(-12.25);
        s.setTuningStepHz(10);
        s.setSpectrumDisplay(display(1, false, 0.02, 5));
        s.setRigctlServerEnabled(true);
        s.setRigctlServerPort(4600);
        s.setRigctlListensOnAllInterfaces(true);
        s.setSpeakerVolume(35);
        s.setPanelSections({false, true, true});
        s.setStoredMessage(1, {QStringLiteral("R 5NN 14"), QStringLiteral("Ctrl+Shift+E")});
        s.setStoredMessage(2, {QStringLiteral("DL1ABC"), QString()});
    }
    // The stored forms: model and connection as text, numbers as numbers.
    const QByteArray file = settingsFileBytes();
    for (const char *line : {"rigModel=IC-7300MK2", "civAddress=66", "connectionType=network",
                             "baudRate=9600", "spectrumShowsPeakHold=false"})
        EXPECT_TRUE(file.contains(line)) << line << " missing from\n" << file.toStdString();

    const auto run = start();
    const AppSettings &s = run->app;
    EXPECT_EQ(s.rigModel(), RadioModel::ic7300mk2);
    EXPECT_EQ(s.civAddress(), 0x42);
    EXPECT_EQ(s.connectionType(), ConnectionType::network);
    EXPECT_EQ(s.serialPort(), QStringLiteral("/dev/serial/by-id/usb-Icom_IC-7300MK2, port 0"));
    EXPECT_EQ(s.baudRate(), 9'600);
    EXPECT_EQ(s.host(), QStringLiteral("192.0.2.7"));
    EXPECT_EQ(s.port(), 50'101);
    EXPECT_EQ(s.username(), QStringLiteral("ünïcode user"));
    EXPECT_EQ(s.bookmarks(), bookmarks);
    EXPECT_EQ(s.inputDeviceUID(), QStringLiteral("alsa_input.usb-mic"));
    EXPECT_EQ(s.outputDeviceUID(), QStringLiteral("alsa_output.pci"));
    EXPECT_EQ(s.radioAudioDeviceUID(), QStringLiteral("alsa_input.usb-codec"));
    EXPECT_EQ(s.microphoneGainDB(), -12.25);
    EXPECT_EQ(s.tuningStepHz(), 10);
    EXPECT_EQ(s.spectrumDisplay(), display(1, false, 0.02, 5));
    EXPECT_TRUE(s.rigctlServerEnabled());
    EXPECT_EQ(s.rigctlServerPort(), 4600);
    EXPECT_TRUE(s.rigctlListensOnAllInterfaces());
    EXPECT_EQ(s.speakerVolume(), 35);
    EXPECT_EQ(s.panelSections(), (PanelSections{false, true, true}));
    EXPECT_EQ(s.storedMessages()[1],
              (StoredMessage{QStringLiteral("R 5NN 14"), QStringLiteral("Ctrl+Shift+E")}));
    EXPECT_EQ(s.storedMessages()[2], (StoredMessage{QStringLiteral("DL1ABC"), QString()}))
        << "an operator's cleared key stays cleared";
    EXPECT_EQ(s.storedMessages()[0].shortcut, QStringLiteral("Alt+1")) << "untouched";
}

// The text of a row can hold several keys split by a newline. One row needs that: rigModel=IC-7300
// with civAddress=x must give that model's 0x94, not the 0xA4 of the default model.
struct StoredCase {
    const char *lines; // under [General], as found in the file
    // Name of the property, not of the key: networkPort is read through port, and a panel key
    // through panelSections.
    const char *property;
    QVariant expected;
};

// Numbers out of range are treated in three ways. civAddress and speakerVolume clamp: 300 reads as
// 255 and -3 as 0, and an address with too many digits for 64 bits still gives 255.
// rigctlServerPort, scopeSplit and tuningStepHz go back to the default, so 65536 reads as 4532 and
// 0.99 as 0.45, not as the nearest limit. networkPort and baudRate come through as stored, 70000
// and 7 included. Text that isn't a number gives the default for all of these.
TEST_F(AppSettingsTest, UnusableStoredValuesFallBackAndOthersAreKept) {
    const SpectrumDisplaySettings defaults;
    // Case counts for names but not for booleans: ic-7300 and Network fall back, while TRUE is
    // accepted. The words yes and on and the digit 1 don't turn a switch on. A whole-number
    // setting takes no decimal point, so 9600.0 falls back to 115200. The comma in
    // networkHost=one, two makes QSettings deliver a list, which reads as an empty host.
    const StoredCase cases[] = {
        {"civAddress=300", "civAddress", address(255)},
        {"civAddress=-5", "civAddress", address(0)},
        {"civAddress=99999999999999999999999", "civAddress", address(255)},
        {"civAddress=18", "civAddress", address(18)},
        {"civAddress=lots", "civAddress", address(0xA4)},
        {"civAddress=148.5", "civAddress", address(0xA4)},
        {"civAddress=", "civAddress", address(0xA4)},
        {"rigModel=IC-7300\ncivAddress=x", "civAddress", address(0x94)},
        {"rigModel=IC-7760", "civAddress", address(0xB2)},
        {"rigModel=IC-9700", "rigModel", value(RadioModel::ic705)},
        {"rigModel=ic-7300", "rigModel", value(RadioModel::ic705)},
        {"rigModel=IC-7300MK2", "rigModel", value(RadioModel::ic7300mk2)},
        {"connectionType=Network", "connectionType", value(ConnectionType::usb)},
        {"connectionType=serial", "connectionType", value(ConnectionType::usb)},
        {"baudRate=fast", "baudRate", integer(115'200)},
        {"baudRate=9600.0", "baudRate", integer(115'200)},
        {"baudRate=7", "baudRate", integer(7)},
        {"networkPort=http", "port", integer(50'001)},
        {"networkPort=70000", "port", integer(70'000)},
        {"networkHost=one, two", "host", QVariant(QString())},
        {"scopeSplit=0.3", "scopeSplit", 0.3},
        {"scopeSplit=0.99", "scopeSplit", 0.45},
        {"scopeSplit=-1", "scopeSplit", 0.45},
        {"scopeSplit=half", "scopeSplit", 0.45},
        {"tuningStepHz=5", "tuningStepHz", integer(100)},
        {"tuningStepHz=0", "tuningStepHz", integer(100)},
        {"tuningStepHz=-10", "tuningStepHz", integer(100)},
        {"tuningStepHz=ten", "tuningStepHz", integer(100)},
        {"tuningStepHz=1", "tuningStepHz", integer(1)},
        {"microphoneGainDB=nan", "microphoneGainDB", value(0.0)},
        {"microphoneGainDB=inf", "microphoneGainDB", value(0.0)},
        {"microphoneGainDB=-inf", "microphoneGainDB", value(0.0)},
        {"microphoneGainDB=1e999", "microphoneGainDB", value(0.0)},
        {"microphoneGainDB=loud", "microphoneGainDB", value(0.0)},
        {"microphoneGainDB=3", "microphoneGainDB", value(3.0)},
        {"spectrumAveragingSweeps=many", "spectrumDisplay", value(defaults)},
        {"spectrumAveragingSweeps=-4", "spectrumDisplay", value(display(-4, true, 0.25, 20))},
        {"spectrumShowsPeakHold=maybe", "spectrumDisplay", value(defaults)},
        {"spectrumShowsPeakHold=1", "spectrumDisplay", value(defaults)},
        {"spectrumPeakDecayPerSecond=nan", "spectrumDisplay", value(defaults)},
        {"spectrumPeakDecayPerSecond=fast", "spectrumDisplay", value(defaults)},
        {"spectrumRefreshRate=1.5", "spectrumDisplay", value(defaults)},
        {"rigctlServerEnabled=yes", "rigctlServerEnabled", QVariant(false)},
        {"rigctlServerEnabled=true", "rigctlServerEnabled", QVariant(true)},
        {"rigctlServerPort=0", "rigctlServerPort", integer(4532)},
        {"rigctlServerPort=65536", "rigctlServerPort", integer(4532)},
        {"rigctlServerPort=rig", "rigctlServerPort", integer(4532)},
        {"rigctlServerPort=65535", "rigctlServerPort", integer(65'535)},
        {"rigctlListensOnAllInterfaces=1", "rigctlListensOnAllInterfaces", QVariant(false)},
        {"rigctlListensOnAllInterfaces=TRUE", "rigctlListensOnAllInterfaces", QVariant(true)},
        {"reconnectsWhenPluggedIn=1", "reconnectsWhenPluggedIn", QVariant(false)},
        {"reconnectsWhenPluggedIn=true", "reconnectsWhenPluggedIn", QVariant(true)},
        {"rigctlAllowsEveryLocalUser=1", "rigctlAllowsEveryLocalUser", QVariant(false)},
        {"rigctlAllowsEveryLocalUser=true", "rigctlAllowsEveryLocalUser", QVariant(true)},
        {"civPortEnabled=on", "civPortEnabled", QVariant(false)},
        {"civPortEnabled=true", "civPortEnabled", QVariant(true)},
        {"speakerVolume=150", "speakerVolume", integer(100)},
        {"speakerVolume=-3", "speakerVolume", integer(0)},
        {"speakerVolume=loud", "speakerVolume", integer(100)},
        {"speakerVolume=40", "speakerVolume", integer(40)},
        {"panelShowsMorse=true", "panelSections", value(PanelSections{false, false, true})},
        {"panelShowsReceive=no", "panelSections", value(PanelSections{false, false, false})},
        {"panelShowsReceive=true", "panelSections", value(PanelSections{true, false, false})},
    };
    for (const auto &c : cases) {
        writeSettingsFile(QByteArray("[General]\n") + c.lines + "\n");
        const auto run = start();
        // A misspelt property name gives an invalid QVariant, which fails the comparison too.
        EXPECT_EQ(run->app.property(c.property), c.expected) << c.lines;
    }
}

// Values set in this run keep their C++ type in QSettings instead of becoming text.
TEST_F(AppSettingsTest, UnusableTypedValuesFallBack) {
    struct Case {
        const char *key;
        QVariant stored;
        const char *property;
        QVariant expected;
    };
    const Case cases[] = {
        {"civAddress", 300, "civAddress", address(255)},
        {"civAddress", true, "civAddress", address(0xA4)},
        {"civAddress", 2.0, "civAddress", address(0xA4)},
        {"rigModel", QStringList{"IC-7300"}, "rigModel", value(RadioModel::ic705)},
        {"microphoneGainDB", std::numeric_limits<double>::quiet_NaN(), "microphoneGainDB",
         value(0.0)},
        {"spectrumPeakDecayPerSecond", std::numeric_limits<double>::infinity(), "spectrumDisplay",
         value(SpectrumDisplaySettings{})},
        {"networkUsername", 42, "username", QVariant(QString())},
        {"frequencyBookmarks", 42, "bookmarks", value(std::vector<RadioBookmark>{})},
    };
    for (const auto &c : cases) {
        QSettings settings(settingsPath(), QSettings::IniFormat);
        // The rows share one file, so what the row before stored must go, or its rigModel or
        // civAddress would reach this one too.
        settings.clear();
        settings.setValue(c.key, c.stored);
        // The constructor needs a store, though no row reads the password. It is declared before
        // app, as settings is, so that app is destroyed first.
        KeychainCredentialStore credentials;
        const AppSettings app(settings, credentials);
        EXPECT_EQ(app.property(c.property), c.expected)
            << c.key << " = " << ::testing::PrintToString(c.stored);
    }
}

TEST_F(AppSettingsTest, ACorruptFileStillStartsWithTheDefaults) {
    static const char head[] = "\x00\xff\xfe[Gen\x01\x02=\n\x7f==";
    // The length is given because the first byte is zero, where a constructor that looks for the
    // terminator would stop. The -1 leaves out the terminator that ends the literal.
    QByteArray garbage(head, sizeof head - 1);
    // 151 is odd, so 256 steps go through each byte value once and 512 steps twice, starting 7,
    // 158, 53. With a fixed formula in place of random bytes, a failure can be repeated.
    for (int i = 0; i < 512; ++i)
        garbage.append(static_cast<char>((i * 151 + 7) % 256));
    writeSettingsFile(garbage);
    const auto corrupt = start();
    const TemporarySettings fresh;
    const QMetaObject &meta = AppSettings::staticMetaObject;
    // Comparing with a fresh set of settings takes in a new property without an edit here. The
    // default values themselves are pinned by FreshInstallReadsTheDefaults.
    for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i) {
        const char *name = meta.property(i).name();
        EXPECT_EQ(corrupt->app.property(name), fresh.property(name)) << name;
    }
}

} // namespace
} // namespace orvane::testing
