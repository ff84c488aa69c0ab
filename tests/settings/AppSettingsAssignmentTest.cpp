/*
 * Follows values from an AppSettings setter to the INI file and back through a second start of the
 * settings. A run holds the QSettings and the AppSettings that work on it, and letting go of the
 * run before the next start() is what makes the second one read from the file. The tests cover the
 * address that follows a change of model, the signals an assignment raises, numbers that aren't
 * finite, and the JSON form of the bookmarks.
 */
#include "SettingsTestFixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaProperty>
#include <QSignalSpy>

#include <limits>
#include <set>
#include <string>

namespace orvane::testing {
namespace {

using AppSettingsAssignmentTest = SettingsTest;

// The address goes in as decimal, so 0xA4 is written civAddress=164. It is made a QString first
// because this form of arg() takes strings and fills all three places in one pass.
QByteArray iniLines(RadioModel model, ConnectionType type, int address) {
    return QStringLiteral("[General]\nrigModel=%1\nconnectionType=%2\ncivAddress=%3\n")
        .arg(QString::fromUtf8(rawValue(model).data()), QString::fromUtf8(rawValue(type).data()),
             QString::number(address))
        .toUtf8();
}

// Assigning a different model replaces the address with that model's own and leaves the connection
// as it was: ic705 at 0x10 changed to ic7760 gives 0xB2. Assigning ic705 over ic705 leaves 0x10
// alone. Each row is checked as read, after the assignment and after a restart.
TEST_F(AppSettingsAssignmentTest, ModelRuleAppliesOnAssignmentOnly) {
    struct Case {
        const char *name;
        RadioModel model;
        ConnectionType type;
        int address;
        RadioModel newModel;
        int expectedAddress;
        ConnectionType expectedType;
    };
    using enum RadioModel;
    constexpr auto usb = ConnectionType::usb;
    constexpr auto network = ConnectionType::network;
    const Case cases[] = {
        // A station server stands in for the LAN port the IC-7300 lacks.
        {"IC-705 on the network to IC-7300", ic705, network, 0xA4, ic7300, 0x94, network},
        {"IC-705 on the network to IC-7760", ic705, network, 0xA4, ic7760, 0xB2, network},
        {"IC-7300 to IC-7300MK2", ic7300, usb, 0x94, ic7300mk2, 0xB6, usb},
        {"an address of one's own is replaced", ic705, usb, 0x10, ic7760, 0xB2, usb},
        {"the same model keeps the address", ic705, network, 0x10, ic705, 0x10, network},
        {"the same IC-7300 keeps its address and the network", ic7300, network, 0x20, ic7300, 0x20,
         network},
    };
    for (const auto &c : cases) {
        writeSettingsFile(iniLines(c.model, c.type, c.address));
        {
            // This run ends with the block, before next is started, so the checks after the
            // restart can't be met by values still in memory.
            auto run = start();
            AppSettings &s = run->app;
            // Reading applies no rule: an address of one's own reads as stored.
            ASSERT_EQ(s.rigModel(), c.model) << c.name;
            ASSERT_EQ(s.connectionType(), c.type) << c.name;
            ASSERT_EQ(s.civAddress(), c.address) << c.name;

            QSignalSpy modelSpy(&s, &AppSettings::rigModelChanged);
            QSignalSpy addressSpy(&s, &AppSettings::civAddressChanged);
            QSignalSpy typeSpy(&s, &AppSettings::connectionTypeChanged);
            // Whoever hears of the new model sees the address and connection that go with it.
            int addressSeen = -1;
            ConnectionType typeSeen = c.type;
            // The slot reads address and type from inside the signal, so the test fails if
            // rigModelChanged goes out before the new address is in place. Rows that keep their
            // model don't reach it, and addressSeen stays at -1, which is no valid address.
            QObject::connect(&s, &AppSettings::rigModelChanged, [&] {
                addressSeen = s.civAddress();
                typeSeen = s.connectionType();
            });

            s.setRigModel(c.newModel);

            EXPECT_EQ(s.rigModel(), c.newModel) << c.name;
            EXPECT_EQ(s.civAddress(), c.expectedAddress) << c.name;
            EXPECT_EQ(s.connectionType(), c.expectedType) << c.name;
            EXPECT_EQ(modelSpy.count(), c.newModel != c.model ? 1 : 0) << c.name;
            EXPECT_EQ(addressSpy.count(), c.expectedAddress != c.address ? 1 : 0) << c.name;
            EXPECT_EQ(typeSpy.count(), c.expectedType != c.type ? 1 : 0) << c.name;
            if (modelSpy.count() > 0) {
                EXPECT_EQ(addressSeen, c.expectedAddress) << c.name;
                EXPECT_EQ(typeSeen, c.expectedType) << c.name;
            }
        }
        const auto next = start();
        EXPECT_EQ(next->app.rigModel(), c.newModel) << c.name << ", after a restart";
        EXPECT_EQ(next->app.civAddress(), c.expectedAddress) << c.name << ", after a restart";
        EXPECT_EQ(next->app.connectionType(), c.expectedType) << c.name << ", after a restart";
    }
}

// Every property, through the property system that views bind to: assigning the value it
// already has writes its keys again but notifies nobody; a new value notifies exactly once.
TEST_F(AppSettingsAssignmentTest, AssignmentAlwaysWritesButNotifiesOnlyOnChange) {
    struct Case {
        const char *property;
        // Keys can differ from the property in name (host is networkHost) or in number
        // (spectrumDisplay has four). password lists none, so both loops over the keys pass it by
        // and just its signals are checked.
        std::vector<const char *> keys;
        // Must differ from what the property holds when its row is reached, or the one expected
        // signal doesn't come. The rows share a run: by then rigModel has moved the address to
        // 0xB6, so 0x10 is a change but 0xB6 wouldn't be.
        QVariant other;
    };
    const Case cases[] = {
        {"rigModel", {"rigModel"}, QVariant::fromValue(RadioModel::ic7300mk2)},
        {"civAddress", {"civAddress"}, QVariant::fromValue(std::uint8_t{0x10})},
        {"connectionType", {"connectionType"}, QVariant::fromValue(ConnectionType::network)},
        {"serialPort", {"serialPort"}, QStringLiteral("/dev/ttyACM0")},
        {"baudRate", {"baudRate"}, QVariant::fromValue(std::int64_t{9'600})},
        {"host", {"networkHost"}, QStringLiteral("radio.lan")},
        {"port", {"networkPort"}, QVariant::fromValue(std::int64_t{50'011})},
        {"username", {"networkUsername"}, QStringLiteral("op")},
        {"password", {}, QStringLiteral("secret")},
        {"bookmarks",
         {"frequencyBookmarks"},
         QVariant::fromValue(std::vector<RadioBookmark>{{Uuid::random(), "x", 7'074'000, 1}})},
        {"inputDeviceUID", {"audioInputDeviceUID"}, QStringLiteral("mic")},
        {"outputDeviceUID", {"audioOutputDeviceUID"}, QStringLiteral("speaker")},
        {"radioAudioDeviceUID", {"radioAudioDeviceUID"}, QStringLiteral("codec")},
        {"microphoneGainDB", {"microphoneGainDB"}, -3.0},
        {"tuningStepHz", {"tuningStepHz"}, QVariant::fromValue(std::int64_t{10})},
        {"spectrumDisplay",
         {"spectrumAveragingSweeps", "spectrumShowsPeakHold", "spectrumPeakDecayPerSecond",
          "spectrumRefreshRate"},
         QVariant::fromValue(SpectrumDisplaySettings{5, false, 0.5, 10})},
        {"rigctlServerEnabled", {"rigctlServerEnabled"}, true},
        {"rigctlServerPort", {"rigctlServerPort"}, QVariant::fromValue(std::int64_t{4533})},
        {"rigctlListensOnAllInterfaces", {"rigctlListensOnAllInterfaces"}, true},
        {"reconnectsWhenPluggedIn", {"reconnectsWhenPluggedIn"}, true},
        {"scopeSplit", {"scopeSplit"}, 0.3},
        {"rigctlAllowsEveryLocalUser", {"rigctlAllowsEveryLocalUser"}, true},
        {"civPortEnabled", {"civPortEnabled"}, true},
        {"civPortPath", {"civPortPath"}, QStringLiteral("/run/user/1000/radio")},
        {"speakerVolume", {"speakerVolume"}, QVariant::fromValue(std::int64_t{20})},
        {"panelSections",
         {"panelShowsReceive", "panelShowsTransmit", "panelShowsMorse"},
         QVariant::fromValue(PanelSections{true, true, false})},
    };

    auto run = start();
    AppSettings &s = run->app;
    const QMetaObject &meta = AppSettings::staticMetaObject;
    std::set<std::string> untested;
    // Starting at propertyOffset() leaves out what QObject itself declares, such as objectName.
    // Each row strikes its name from the set, so a property added to AppSettings without a row
    // here fails the test at the end.
    for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i)
        untested.insert(meta.property(i).name());

    for (const auto &c : cases) {
        untested.erase(c.property);
        const QMetaProperty property = meta.property(meta.indexOfProperty(c.property));
        ASSERT_TRUE(property.hasNotifySignal()) << c.property;
        QSignalSpy notified(&s, property.notifySignal());

        // The keys are removed first so that finding them again proves the assignment wrote them;
        // a key left from an earlier write would prove nothing.
        for (const char *key : c.keys)
            run->settings.remove(key);
        ASSERT_TRUE(s.setProperty(c.property, s.property(c.property))) << c.property;
        for (const char *key : c.keys)
            EXPECT_TRUE(run->settings.contains(key)) << c.property << " did not write " << key;
        EXPECT_EQ(notified.count(), 0) << c.property << " notified without a change";

        ASSERT_TRUE(s.setProperty(c.property, c.other)) << c.property;
        EXPECT_EQ(s.property(c.property), c.other) << c.property;
        EXPECT_EQ(notified.count(), 1) << c.property;
        s.setProperty(c.property, c.other);
        EXPECT_EQ(notified.count(), 1) << c.property << " notified for the same value";
    }
    // The message is evaluated on failure only, so begin() isn't dereferenced when the set is
    // empty.
    EXPECT_TRUE(untested.empty()) << "no case for " << *untested.begin();
}

// A NaN or an infinity may be assigned, but the next run must read 0.0 and 0.25 in their place. A
// NaN that came back would fail the comparison, as NaN equals nothing.
TEST_F(AppSettingsAssignmentTest, NonFiniteNumbersAssignedReadAsDefaultsNextRun) {
    {
        auto run = start();
        run->app.setMicrophoneGainDB(std::numeric_limits<double>::quiet_NaN());
        run->app.setSpectrumDisplay({3, true, std::numeric_limits<double>::infinity(), 20});
    }
    const auto run = start();
    EXPECT_EQ(run->app.microphoneGainDB(), 0.0);
    EXPECT_EQ(run->app.spectrumDisplay().peakDecayPerSecond, 0.25);
}

TEST_F(AppSettingsAssignmentTest, BookmarksAreStoredAsAJSONArrayOfFourKeyObjects) {
    const RadioBookmark first{*Uuid::fromString("6F1C2B7E-0A4D-4E8B-9C3F-2D5A7B9E1F03"), "20 m FT8",
                              14'074'000, 0x01};
    const RadioBookmark second{Uuid::random(), "70 cm", 435'000'000, 0x05};
    {
        auto run = start();
        run->app.setBookmarks({first, second});
    }
    // Opens the file past AppSettings, once the run that wrote it is gone, to see the stored form
    // itself and not what the reader makes of it.
    QSettings stored(settingsPath(), QSettings::IniFormat);
    const QJsonDocument document =
        QJsonDocument::fromJson(stored.value("frequencyBookmarks").toByteArray());
    ASSERT_TRUE(document.isArray());
    const QJsonArray array = document.array();
    ASSERT_EQ(array.size(), 2);
    const QJsonObject object = array.at(0).toObject();
    // QJsonObject returns its keys sorted, so this list is alphabetical and says nothing of the
    // order of writing. Equality also rules out a fifth key.
    EXPECT_EQ(object.keys(), (QStringList{"frequency", "id", "modeCode", "name"}));
    EXPECT_EQ(object.value("id").toString(), "6F1C2B7E-0A4D-4E8B-9C3F-2D5A7B9E1F03");
    EXPECT_EQ(object.value("name").toString(), "20 m FT8");
    EXPECT_EQ(object.value("frequency").toInteger(), 14'074'000);
    EXPECT_EQ(object.value("modeCode").toInteger(), 1);
    EXPECT_EQ(array.at(1).toObject().value("name").toString(), "70 cm");

    EXPECT_EQ(start()->app.bookmarks(), (std::vector<RadioBookmark>{first, second}));
}

// One bad bookmark costs the whole list: in the first case the entry named a is complete, yet
// nothing is returned. The unreadable text must not block a later assignment, which the second
// start of each case confirms.
TEST_F(AppSettingsAssignmentTest, AnUndecodableBookmarkListReadsEmptyAndIsReplacedByTheNext) {
    const QByteArray cases[] = {
        // The second bookmark lacks "modeCode".
        R"([{"id":"6F1C2B7E-0A4D-4E8B-9C3F-2D5A7B9E1F03","name":"a","frequency":7000000,"modeCode":3},)"
        R"({"id":"0B1C2B7E-0A4D-4E8B-9C3F-2D5A7B9E1F03","name":"b","frequency":7100000}])",
        // Cut off in the middle.
        R"([{"id":"6F1C2B7E-0A4D-4E8B-9C3F-2D5A7B9E1F03","name":"a","freq)",
    };
    const std::vector<RadioBookmark> replacement = {{Uuid::random(), "new", 3'573'000, 0x01}};
    for (const QByteArray &json : cases) {
        {
            // This QSettings saves when its block closes, so start() must come after that. In the
            // second pass it also overwrites the replacement left by the first.
            QSettings stored(settingsPath(), QSettings::IniFormat);
            stored.setValue("frequencyBookmarks", json);
        }
        {
            auto run = start();
            EXPECT_TRUE(run->app.bookmarks().empty()) << json.toStdString();
            run->app.setBookmarks(replacement);
        }
        EXPECT_EQ(start()->app.bookmarks(), replacement) << json.toStdString();
    }
}

} // namespace
} // namespace orvane::testing
