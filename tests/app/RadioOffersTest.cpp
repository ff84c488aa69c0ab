// What the window offers about radios on USB, as they come and go, against what is set up:
// each found radio while none is set up or the set-up one is absent, Reconnect when the set-up
// one comes back (or a connection by itself, when asked for), nothing while connected.

#include "app/RadioOffers.h"

#include "support/TemporarySettings.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace orvane::app {
namespace {

class RadioOffersTest : public ::testing::Test {
protected:
    RadioOffersTest() {
        for (const char *name : {"ttyUSB0", "ttyUSB1"}) {
            QFile file(devices.filePath(name));
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        }
    }

    std::string port(const char *name) const { return devices.filePath(name).toStdString(); }

    FoundRadio ic7300() const {
        return {port("ttyUSB0"), RadioModel::ic7300, 38400, 0x94, "codec.in",
                "codec.out",     "USB Audio CODEC"};
    }
    FoundRadio ic705() const {
        return {port("ttyUSB1"), RadioModel::ic705, 115200, 0xA4, {}, {}, {}};
    }

    /// What the watcher reports of a radio unplugged: the radio, then its port by its names.
    void unplug(const FoundRadio &radio) {
        offers.radioLeft(radio);
        offers.portLeft({radio.port, "/dev/serial/by-id/usb-Icom-if00"});
    }

    QStringList texts() const {
        QStringList all;
        for (const auto &offer : offers.offers())
            all << offer.text + QStringLiteral(" / ") + offer.action;
        return all;
    }

    QTemporaryDir devices;
    testing::TemporarySettings settings;
    bool idle = true;
    int connects = 0;
    RadioOffers offers{settings, {[this] { return idle; }, [this] { ++connects; }}};
};

TEST_F(RadioOffersTest, WithNoRadioSetUpEachOneFoundIsOfferedAndSetUpWhenChosen) {
    offers.radioArrived(ic7300());
    offers.radioArrived(ic705());
    EXPECT_EQ(texts(), (QStringList{QStringLiteral("Found IC-7300 on USB (ttyUSB0) / Connect"),
                                    QStringLiteral("Found IC-705 on USB (ttyUSB1) / Connect")}));

    offers.accept(0);
    EXPECT_EQ(connects, 1);
    EXPECT_EQ(settings.rigModel(), RadioModel::ic7300);
    EXPECT_EQ(settings.civAddress(), 0x94);
    EXPECT_EQ(settings.connectionType(), ConnectionType::usb);
    EXPECT_EQ(settings.serialPort().toStdString(), port("ttyUSB0"));
    EXPECT_EQ(settings.baudRate(), 38400);
    EXPECT_EQ(settings.radioAudioDeviceUID(), QStringLiteral("codec.in"));
    // Set up and there now: nothing more to offer.
    EXPECT_TRUE(offers.offers().isEmpty());
}

TEST_F(RadioOffersTest, AnotherRadioIsOfferedOnlyWhileTheSetUpOneIsAbsent) {
    settings.setSerialPort(devices.filePath(QStringLiteral("ttyUSB0")));
    offers.radioArrived(ic705());
    EXPECT_TRUE(offers.offers().isEmpty());

    settings.setSerialPort(devices.filePath(QStringLiteral("ttyUSB9"))); // unplugged
    offers.refresh();
    EXPECT_EQ(texts(), QStringList{QStringLiteral("Found IC-705 on USB (ttyUSB1) / Connect")});

    offers.radioLeft(ic705());
    EXPECT_TRUE(offers.offers().isEmpty());
}

// The first thing a new user meets: the radio's port, which they may not open yet.
TEST_F(RadioOffersTest, APortThatMayNotBeOpenedSaysHowToGetThatRight) {
    offers.portRefused(port("ttyUSB1"), "Permission denied opening " + port("ttyUSB1") +
                                            ". Add your user to the dialout group (sudo usermod "
                                            "-aG dialout $USER), then log in again.");
    offers.radioArrived(ic7300());
    EXPECT_EQ(texts(),
              (QStringList{QStringLiteral("Found IC-7300 on USB (ttyUSB0) / Connect"),
                           QStringLiteral("ttyUSB1 may be a radio, but you may not open it yet: "
                                          "add yourself to the dialout group (sudo usermod -aG "
                                          "dialout $USER), then log in again. / ")}));
    offers.accept(1); // it has no button; nothing to do
    EXPECT_EQ(connects, 0);
    offers.portLeft({port("ttyUSB1")});
    EXPECT_EQ(offers.offers().size(), 1);
}

TEST_F(RadioOffersTest, NothingIsOfferedWhileConnectingOrConnected) {
    idle = false;
    offers.radioArrived(ic7300());
    EXPECT_TRUE(offers.offers().isEmpty());
    idle = true;
    offers.refresh();
    EXPECT_EQ(offers.offers().size(), 1);
}

TEST_F(RadioOffersTest, TheSetUpRadioBackAgainIsOfferedToReconnect) {
    settings.setSerialPort(devices.filePath(QStringLiteral("ttyUSB0")));
    // There from the start: the toolbar's Connect is for it, not an offer.
    offers.radioArrived(ic7300());
    EXPECT_TRUE(offers.offers().isEmpty());

    idle = false; // connected, then unplugged: the transport ends the connection
    unplug(ic7300());
    idle = true;
    offers.refresh();
    EXPECT_TRUE(offers.offers().isEmpty());
    offers.radioArrived(ic7300());
    EXPECT_EQ(texts(), QStringList{QStringLiteral("IC-7300 is back on USB (ttyUSB0) / Reconnect")});
    EXPECT_EQ(connects, 0);

    offers.accept(0);
    EXPECT_EQ(connects, 1);
    EXPECT_TRUE(offers.offers().isEmpty());
}

// The set-up port is not asked at start, so the watcher knows no radio on it: that it went is
// told by its port alone, under the name the settings have.
TEST_F(RadioOffersTest, TheSetUpPortGoingByANameOfItsOwnCountsAsUnplugged) {
    const QString byId = QStringLiteral("/dev/serial/by-id/usb-Icom_IC-7300_1234-if00-port0");
    settings.setSerialPort(byId);
    int searches = 0;
    QObject::connect(&offers, &RadioOffers::searchWanted, [&] { ++searches; });
    offers.portLeft({"/dev/ttyUSB3"}); // another port
    EXPECT_EQ(searches, 0);
    offers.portLeft({"/dev/ttyUSB0", byId.toStdString()});
    EXPECT_EQ(searches, 1);
    // Whatever is on USB now is worth asking, and so is the set-up port when it comes.
    EXPECT_TRUE(offers.wantsToHearOf(port("ttyUSB1")));
}

TEST_F(RadioOffersTest, OnlyPortsWhoseRadioWouldBeOfferedAreAsked) {
    EXPECT_TRUE(offers.wantsToHearOf(port("ttyUSB1"))); // none set up
    settings.setSerialPort(devices.filePath(QStringLiteral("ttyUSB0")));
    EXPECT_FALSE(offers.wantsToHearOf(port("ttyUSB1"))); // the set-up one is there
    EXPECT_TRUE(offers.wantsToHearOf(port("ttyUSB0")));  // itself, when it comes back
    settings.setSerialPort(devices.filePath(QStringLiteral("ttyUSB9")));
    EXPECT_TRUE(offers.wantsToHearOf(port("ttyUSB1"))); // the set-up one is absent
}

TEST_F(RadioOffersTest, TheSetUpRadioBackAgainReconnectsByItselfWhenAskedTo) {
    settings.setSerialPort(devices.filePath(QStringLiteral("ttyUSB0")));
    settings.setReconnectsWhenPluggedIn(true);
    offers.radioArrived(ic7300());
    EXPECT_EQ(connects, 0); // plugged in before the program started: the operator connects

    unplug(ic7300());
    offers.radioArrived(ic7300());
    EXPECT_EQ(connects, 1);
    EXPECT_TRUE(offers.offers().isEmpty());
    // It came back at the rate it answered at.
    EXPECT_EQ(settings.baudRate(), 38400);

    // Not while another connection is being made.
    unplug(ic7300());
    idle = false;
    offers.radioArrived(ic7300());
    EXPECT_EQ(connects, 1);
}

} // namespace
} // namespace orvane::app
