#pragma once

#include "audio/AudioDevice.h"

#include <QWidget>

#include <optional>
#include <string>
#include <vector>

class QComboBox;
class QFormLayout;
class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;

namespace orvane {

class AppSettings;
class AudioLevelMeter;
class MicrophoneMonitor;
class SettingsSlider;
class SpeakerTest;

/// The Audio tab of the settings window: the microphone, speaker and radio USB audio pickers,
/// the microphone gain with a live level meter, and the speaker test. Every control writes
/// the settings store at once.
///
/// The device lists are read again each time the tab appears and on "Refresh Devices"; the
/// microphone is metered only while the tab is shown, so it is not held open otherwise.
class AudioSettingsView : public QWidget {
    Q_OBJECT

public:
    explicit AudioSettingsView(AppSettings &settings, QWidget *parent = nullptr);
    ~AudioSettingsView() override;

    /// Parts for tests.
    QComboBox &microphonePicker() const { return *microphone_; }
    QComboBox &speakerPicker() const { return *speaker_; }
    QComboBox &radioPicker() const { return *radio_; }
    SettingsSlider &gainSlider() const { return *gain_; }
    AudioLevelMeter &levelMeter() const { return *meter_; }
    /// The monitor's problem, shown instead of the meter while there is one.
    QLabel &problemLabel() const { return *problem_; }
    MicrophoneMonitor &monitor() const { return *monitor_; }
    QPushButton &testButton() const { return *test_; }
    /// The speaker test's row beside the button: progress while playing, the warning symbol
    /// when it failed, and the text of either.
    QProgressBar &toneProgress() const { return *busy_; }
    QLabel &toneWarning() const { return *toneIcon_; }
    QLabel &toneStatus() const { return *toneText_; }
    QPushButton &refreshButton() const { return *refresh_; }

    /// Reads the device lists again and rebuilds the pickers.
    void refreshDevices();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QWidget *buildFirstSection();
    QWidget *buildSecondSection();
    QWidget *buildToneRow();
    void showMicrophoneOptions();
    void showSpeakerOptions();
    void showRadioOptions();
    void showGain();
    void showMonitor();
    void showTone();
    void startMonitor();

    AppSettings &settings_;
    std::vector<AudioDevice> inputs_;
    std::vector<AudioDevice> outputs_;
    /// The server's default devices' names, as last read.
    std::optional<std::string> defaultInput_;
    std::optional<std::string> defaultOutput_;
    MicrophoneMonitor *monitor_;
    SpeakerTest *tone_;
    bool isMonitoring_ = false;

    QComboBox *microphone_ = nullptr;
    QComboBox *speaker_ = nullptr;
    QComboBox *radio_ = nullptr;
    QFormLayout *firstForm_ = nullptr;
    QFormLayout *secondForm_ = nullptr;
    SettingsSlider *gain_ = nullptr;
    QStackedWidget *level_ = nullptr;
    AudioLevelMeter *meter_ = nullptr;
    QLabel *problem_ = nullptr;
    QPushButton *test_ = nullptr;
    QProgressBar *busy_ = nullptr;
    QLabel *toneIcon_ = nullptr;
    QLabel *toneText_ = nullptr;
    QPushButton *refresh_ = nullptr;
};

} // namespace orvane
