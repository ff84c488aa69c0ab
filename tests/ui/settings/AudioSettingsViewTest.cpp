// The audio tab on a private PulseAudio server, hosted in a tab widget as the settings window
// hosts it: its pickers as devices come and go, the microphone meter's capture while the tab is
// shown, the gain and its reset, the speaker test's tone, and what it shows once the server is
// gone.

#include "support/EventLoop.h"
#include "support/TemporarySettings.h"

#include "ui/OperatorInput.h"

#include "audio/PulseServer.h"
#include "audio/ServerStopped.h"
#include "audio/SignalMeasure.h"

#include "audio/MicrophoneMonitor.h"
#include "ui/settings/AudioLevelMeter.h"
#include "ui/settings/AudioSettingsView.h"
#include "ui/settings/SettingsSlider.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <memory>
#include <ostream>
#include <sstream>
#include <thread>

// Readable failures: the picker titles as text rather than as UTF-16 code units.
static void PrintTo(const QString &text, std::ostream *out) {
    *out << '"' << text.toStdString() << '"';
}

namespace orvane {
namespace {

using namespace orvane::testing;
using namespace std::chrono_literals;

QStringList titles(const QComboBox &picker) {
    QStringList list;
    for (int i = 0; i < picker.count(); ++i)
        list << picker.itemText(i);
    return list;
}

// What the speaker test's row shows beside its button.
struct ToneRow {
    bool buttonEnabled;
    bool progress;
    bool warning;
    QString text; // empty: no text shown

    bool operator==(const ToneRow &) const = default;
    friend void PrintTo(const ToneRow &row, std::ostream *out) {
        *out << "{button " << (row.buttonEnabled ? "enabled" : "disabled")
             << (row.progress ? ", progress" : "") << (row.warning ? ", warning" : "") << ", \""
             << row.text.toStdString() << "\"}";
    }
};

ToneRow toneRow(const AudioSettingsView &view) {
    const auto &text = view.toneStatus();
    return {view.testButton().isEnabled(), view.toneProgress().isVisible(),
            view.toneWarning().isVisible(), text.isVisible() ? text.text() : QString()};
}

const ToneRow idleRow{true, false, false, {}};
const ToneRow playingRow{false, true, false, QStringLiteral("Playing 1 kHz tone\u2026")};

// The tab in a tab widget beside another page, as in the settings window: switching pages
// shows and hides it as the window does.
struct AudioTab : ::testing::Test {
    static constexpr int otherTab = 0;
    static constexpr int audioTab = 1;

    TemporarySettings settings;
    std::unique_ptr<QTabWidget> window = std::make_unique<QTabWidget>();
    AudioSettingsView *view = new AudioSettingsView(settings);

    AudioTab() {
        window->addTab(new QLabel(QStringLiteral("Another tab")), QStringLiteral("Connection"));
        window->addTab(view, QStringLiteral("Audio"));
        window->setCurrentIndex(audioTab);
        window->resize(640, 560);
    }

    void TearDown() override {
        window.reset();
        // Nothing of this test's may still hold the microphone or the speaker for the next.
        EXPECT_TRUE(spinUntil([] { return capturesOn("microphone") == 0; }));
        EXPECT_TRUE(spinUntil([] { return playingStreams() == 0; }));
    }

    void showTab(int index) {
        auto *bar = window->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
        ASSERT_EQ(window->currentIndex(), index);
    }
};

TEST_F(AudioTab, PickersOfferTheDefaultAndEveryDevice) {
    window->show();
    EXPECT_EQ(titles(view->microphonePicker()),
              (QStringList{"System Default (Microphone)", "Microphone", "USB Audio CODEC Input"}));
    EXPECT_EQ(titles(view->speakerPicker()),
              (QStringList{"System Default (Speaker)", "MicFeed", "Speaker", "USB Audio CODEC"}))
        << "the pickers list what the server has, sorted by name";
    EXPECT_EQ(titles(view->radioPicker()), (QStringList{"Automatic (USB Audio CODEC Input)",
                                                        "Microphone", "USB Audio CODEC Input"}));
    for (auto *picker : {&view->microphonePicker(), &view->speakerPicker(), &view->radioPicker()})
        EXPECT_EQ(picker->currentIndex(), 0) << picker->accessibleName().toStdString();

    struct Choice {
        QComboBox &picker;
        QString title;
        QString uid;
        std::function<QString()> stored;
    };
    const Choice choices[] = {
        {view->microphonePicker(), "USB Audio CODEC Input", "radio_in",
         [&] { return settings.inputDeviceUID(); }},
        {view->speakerPicker(), "Speaker", "speaker", [&] { return settings.outputDeviceUID(); }},
        {view->radioPicker(), "USB Audio CODEC Input", "radio_in",
         [&] { return settings.radioAudioDeviceUID(); }},
    };
    for (const auto &c : choices) {
        SCOPED_TRACE(c.picker.accessibleName().toStdString());
        pick(c.picker, c.title);
        EXPECT_EQ(c.stored(), c.uid);
        EXPECT_EQ(c.picker.currentText(), c.title);
    }

    // The system default's name is the server's default device, whichever that is.
    pactl("set-default-sink radio");
    pactl("set-default-source radio_in");
    click(view->refreshButton());
    EXPECT_EQ(view->speakerPicker().itemText(0), QString("System Default (USB Audio CODEC)"));
    EXPECT_EQ(view->microphonePicker().itemText(0),
              QString("System Default (USB Audio CODEC Input)"));
    pactl("set-default-sink speaker");
    pactl("set-default-source microphone");
}

// A configured device that is unplugged stays selected as "Unavailable Device" until the
// operator picks another; each picker on its own kind of device.
TEST_F(AudioTab, UnpluggedDeviceStaysSelectedUntilAnotherIsPicked) {
    struct Case {
        const char *name;
        std::string module;
        QString uid;
        QString title;
        std::function<QComboBox &(AudioSettingsView &)> picker;
        std::function<QString(AppSettings &)> stored;
    };
    const Case cases[] = {
        {"microphone", "module-null-source source_name=headset description=Headset", "headset",
         "Headset", &AudioSettingsView::microphonePicker, &AppSettings::inputDeviceUID},
        {"speaker", "module-null-sink sink_name=phones sink_properties=device.description=Phones",
         "phones", "Phones", &AudioSettingsView::speakerPicker, &AppSettings::outputDeviceUID},
        {"radio", "module-null-source source_name=ic705 \"description='IC-705 Audio'\"", "ic705",
         "IC-705 Audio", &AudioSettingsView::radioPicker, &AppSettings::radioAudioDeviceUID},
    };
    window->show();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto &picker = c.picker(*view);
        int module = loadModule(c.module);
        click(view->refreshButton());
        pick(picker, c.title);
        ASSERT_EQ(c.stored(settings), c.uid);

        unloadModule(module);
        click(view->refreshButton());
        EXPECT_EQ(picker.currentText(), QString("Unavailable Device"));
        EXPECT_EQ(picker.currentData().toString(), c.uid);
        EXPECT_EQ(picker.findText(c.title), -1) << "the device itself is gone from the list";
        EXPECT_EQ(c.stored(settings), c.uid) << "unplugging changes no setting";

        // Still there after the tab was away and back, and the device's own name once it is
        // plugged in again.
        showTab(otherTab);
        showTab(audioTab);
        EXPECT_EQ(picker.currentText(), QString("Unavailable Device"));
        module = loadModule(c.module);
        click(view->refreshButton());
        EXPECT_EQ(picker.currentText(), c.title);
        EXPECT_EQ(picker.findText("Unavailable Device"), -1);

        unloadModule(module);
        click(view->refreshButton());
        pick(picker, picker.itemText(0));
        EXPECT_EQ(c.stored(settings), QString());
        EXPECT_EQ(picker.findText("Unavailable Device"), -1) << "gone once another is picked";
    }
}

// The automatic radio entry names the device that would be used: the first input, in name
// order, that the radio rule recognises.
TEST_F(AudioTab, AutomaticEntryNamesTheRadioInputInUse) {
    window->show();
    const auto automatic = [&] {
        click(view->refreshButton());
        EXPECT_EQ(view->radioPicker().currentIndex(), 0);
        return view->radioPicker().currentText();
    };
    EXPECT_EQ(automatic(), QString("Automatic (USB Audio CODEC Input)"));

    const int ic705 = loadModule("module-null-source source_name=ic705 \"description='IC-705'\"");
    EXPECT_EQ(automatic(), QString("Automatic (IC-705)")) << "sorted before the codec";
    unloadModule(ic705);

    // Without the codec's sink its input goes too.
    unloadModule(std::stoi(pactl("list short modules | grep 'sink_name=radio ' | cut -f1")));
    EXPECT_TRUE(spinUntil(
        [] { return pactl("list short sources").find("\tradio_in\t") == std::string::npos; }));
    EXPECT_EQ(automatic(), QString("Automatic (none found)"));

    // The next test finds the server as it was.
    window->hide();
    PulseServer::instance().stop();
    PulseServer::instance().start();
}

// Waits until the meter has settled near `dB` for a few updates, or gives up.
bool settlesNear(const MicrophoneMonitor &monitor, float dB, float tolerance) {
    int near = 0;
    float last = monitor.level();
    return spinUntil([&] {
        if (monitor.level() != last) {
            last = monitor.level();
            near = std::fabs(last - dB) <= tolerance ? near + 1 : 0;
        }
        return near >= 5;
    });
}

TEST_F(AudioTab, MetersTheChosenMicrophoneOnlyWhileTheTabIsShown) {
    MicrophoneVoice voice(sine(500, 0.5, 0.2)); // RMS −9.03 dBFS
    window->setCurrentIndex(otherTab);
    window->show();
    EXPECT_FALSE(view->monitor().isRunning()) << "a tab not shown holds no microphone";
    EXPECT_EQ(capturesOn("microphone"), 0);

    showTab(audioTab);
    ASSERT_TRUE(spinUntil([] { return capturesOn("microphone") == 1; }));
    EXPECT_TRUE(settlesNear(view->monitor(), -9.03f, 1)) << view->monitor().level();
    EXPECT_TRUE(spinUntil([&] { return view->levelMeter().level() == view->monitor().level(); }));
    EXPECT_GT(view->levelMeter().peak(), -20);
    EXPECT_TRUE(view->levelMeter().isVisible());
    EXPECT_FALSE(view->problemLabel().isVisible());

    // Two page steps of the gain slider, 4 dB each: the running capture takes the gain at once.
    auto &slider = view->gainSlider().slider();
    QTest::keyClick(&slider, Qt::Key_PageUp);
    QTest::keyClick(&slider, Qt::Key_PageUp);
    EXPECT_NEAR(settings.microphoneGainDB(), 8, 1e-9);
    EXPECT_EQ(view->gainSlider().textLabel().text(), QString("+8.0 dB"));
    EXPECT_TRUE(settlesNear(view->monitor(), -1.03f, 1)) << view->monitor().level();

    // Another device replaces the capture rather than adding one.
    pick(view->microphonePicker(), "USB Audio CODEC Input");
    EXPECT_TRUE(spinUntil([] { return capturesOn("radio_in") == 1; }));
    EXPECT_TRUE(spinUntil([] { return capturesOn("microphone") == 0; }));

    showTab(otherTab);
    EXPECT_TRUE(spinUntil([] { return capturesOn("radio_in") == 0; }));
    EXPECT_EQ(view->levelMeter().level(), -120);
    showTab(audioTab);
    EXPECT_TRUE(spinUntil([] { return capturesOn("radio_in") == 1; })) << "shown again";
    window->close();
    EXPECT_TRUE(spinUntil([] { return capturesOn("radio_in") == 0; })) << "window closed";
}

// The gain as the operator reads it, from wherever it was set, and the row's menu putting it
// back to 0 dB; wherever on the row the right click lands.
TEST_F(AudioTab, GainTextAndResetToZero) {
    window->show();
    auto &gain = view->gainSlider();
    auto *form = qobject_cast<QFormLayout *>(gain.parentWidget()->layout());
    ASSERT_NE(form, nullptr);
    QWidget *title = form->labelForField(&gain);
    ASSERT_NE(title, nullptr);
    struct Case {
        double stored;
        QString text;
        QWidget *clicked;
    };
    const Case cases[] = {
        {0.2, "0 dB", title},
        {0.3, "+0.5 dB", &gain.slider()},
        {-20, "-20.0 dB", &gain.textLabel()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored);
        settings.setMicrophoneGainDB(c.stored);
        EXPECT_EQ(gain.textLabel().text(), c.text);
        EXPECT_EQ(QAccessible::queryAccessibleInterface(&gain.slider())->text(QAccessible::Value),
                  c.text);
        EXPECT_NEAR(gain.value(), c.stored, 0.01) << "the slider shows it too";
        EXPECT_DOUBLE_EQ(settings.microphoneGainDB(), c.stored) << "showing it stored nothing";

        EXPECT_TRUE(chooseFromContextMenu(*c.clicked, "Reset to 0 dB"));
        EXPECT_EQ(settings.microphoneGainDB(), 0);
        EXPECT_EQ(gain.textLabel().text(), QString("0 dB"));
        EXPECT_NEAR(gain.value(), 0, 1e-9);
    }
}

TEST_F(AudioTab, SpeakerTestPlaysOneToneOnTheChosenSpeaker) {
    settings.setOutputDeviceUID("speaker");
    window->show();
    EXPECT_EQ(toneRow(*view), idleRow);
    EXPECT_EQ(view->testButton().width(), view->testButton().sizeHint().width())
        << "the button keeps its own width while the row has nothing beside it";
    auto recording = startRecording("speaker.monitor", 5.0);
    auto &test = view->testButton();
    click(test);
    EXPECT_EQ(toneRow(*view), playingRow);
    click(test); // a second press while it plays
    ASSERT_TRUE(spinUntil([] { return playingStreams() > 0; }));

    int most = 0;
    EXPECT_TRUE(spinUntil([&] {
        most = std::max(most, playingStreams());
        return test.isEnabled();
    })) << "the tone never ended";
    EXPECT_EQ(most, 1) << "one tone only";
    EXPECT_EQ(toneRow(*view), idleRow);

    auto samples = recording.get().samples;
    std::span<const float> heard(samples);
    const auto first = onset(heard);
    const auto last = offset(heard);
    ASSERT_TRUE(first && last) << "no tone reached the speaker";
    ASSERT_LT(*last, heard.size()) << "the tone was still playing when the recording ended";
    EXPECT_NEAR(double(*last - *first), double(audioSamplesIn(2000)), audioSamplesIn(50))
        << "one tone of two seconds, not a second one after it";
    const auto steady = heard.subspan(*first + audioSamplesIn(100), audioSamplesIn(1000));
    EXPECT_NEAR(frequency(steady), 1000.0, 1);
    EXPECT_NEAR(dBFS(steadyRMS(steady)), dBFS(0.3 / std::sqrt(2.0)), 0.5);
}

TEST_F(AudioTab, ClosingWhileTheTonePlaysEndsIt) {
    window->show();
    auto recording = startRecording("speaker.monitor", 3.0);
    click(view->testButton());
    ASSERT_TRUE(spinUntil([] { return playingStreams() > 0; }));
    // A stream the server holds has not necessarily played yet: on a busy machine the window
    // could close before anything was heard. Closed once the tone is heard, it is still cut short.
    const double toneRMS = 0.3 / std::sqrt(2.0);
    ASSERT_NEAR(settledLevel("speaker.monitor", toneRMS, 0.05), toneRMS, 0.05)
        << "the tone never started";
    window.reset();
    EXPECT_TRUE(spinUntil([] { return playingStreams() == 0; }));
    // No report of the ended tone may reach the destroyed view.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();

    auto samples = recording.get().samples;
    std::span<const float> heard(samples);
    const auto first = onset(heard);
    const auto last = offset(heard);
    ASSERT_TRUE(first && last) << "the tone never started";
    EXPECT_LT(double(*last - *first), double(audioSamplesIn(1900)))
        << "cut off rather than played to its end";
}

TEST_F(AudioTab, WithoutAnAudioServerItStillWorks) {
    settings.setInputDeviceUID("headset");
    {
        ServerStopped gone;
        window->show();
        EXPECT_EQ(titles(view->microphonePicker()),
                  (QStringList{"System Default", "Unavailable Device"}));
        EXPECT_EQ(view->microphonePicker().currentText(), QString("Unavailable Device"));
        EXPECT_EQ(titles(view->speakerPicker()), (QStringList{"System Default"}));
        EXPECT_EQ(titles(view->radioPicker()), (QStringList{"Automatic (none found)"}));

        ASSERT_TRUE(spinUntil([&] { return view->problemLabel().isVisible(); }));
        EXPECT_TRUE(view->problemLabel().text().startsWith("Couldn't open the microphone: "))
            << view->problemLabel().text().toStdString();
        EXPECT_FALSE(view->levelMeter().isVisible());

        click(view->testButton());
        ASSERT_TRUE(spinUntil([&] { return view->testButton().isEnabled(); }));
        const auto failed = toneRow(*view);
        EXPECT_TRUE(failed.text.startsWith("Couldn't play on this speaker: "))
            << failed.text.toStdString();
        EXPECT_EQ(failed, (ToneRow{true, false, true, failed.text}))
            << "the warning and the message, and the button for another try";
        window->hide();
    }
    // The server back and the operator's device with it: the meter takes the problem's place.
    const int module = loadModule("module-null-source source_name=headset description=Headset");
    window->show();
    EXPECT_EQ(view->microphonePicker().currentText(), QString("Headset"));
    EXPECT_TRUE(spinUntil([&] { return view->levelMeter().isVisible(); }));
    window.reset();
    EXPECT_TRUE(spinUntil([] { return capturesOn("headset") == 0; }));
    unloadModule(module);
}

} // namespace
} // namespace orvane
