#pragma once

#include <QWidget>

class QAction;

namespace orvane {

class AppSettings;
class LevelSlider;

/// The receiver's volume on this computer's speaker, beside Mute: a slider in percent with its
/// value, and Ctrl+Up and Ctrl+Down from anywhere in the window. It sets the stored volume,
/// which the session plays at; it never touches the radio, whose own loudspeaker has the
/// "Radio speaker" control, nor what other programs record from the shared receive device.
class SpeakerVolume : public QWidget {
    Q_OBJECT

public:
    /// The step of a key press, in percent.
    static constexpr int keyStep = 5;

    explicit SpeakerVolume(AppSettings &settings, QWidget *parent = nullptr);

    LevelSlider &slider() const { return *slider_; }
    QAction &louderAction() const { return *louder_; }
    QAction &quieterAction() const { return *quieter_; }

private:
    void show();

    AppSettings &settings_;
    LevelSlider *slider_;
    QAction *louder_;
    QAction *quieter_;
};

} // namespace orvane
