#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <optional>

class QWidget;

namespace orvane {
class RadioController;
}

namespace orvane::app {

/// Saves a picture of a window once the radio's spectrum has been drawn for a while, so that
/// the trace has settled and the waterfall has rows to show: the README's picture is made by
/// the program itself. Reports once, through `finished`: with no error when the file was
/// written; with the reason when the connection failed, nothing arrived within `patience`, or
/// the file could not be written.
class ScreenshotTaker : public QObject {
    Q_OBJECT

public:
    /// About ten seconds of spectrum at the default refresh rate: the waterfall shows a screenful.
    static constexpr int defaultSpectra = 200;
    static constexpr std::chrono::seconds defaultPatience{120};

    /// `radio` and `window` must outlive this object. The file's type follows its suffix (PNG
    /// when it has none Qt knows).
    ScreenshotTaker(RadioController &radio, QWidget &window, QString file,
                    int spectra = defaultSpectra,
                    std::chrono::milliseconds patience = defaultPatience,
                    QObject *parent = nullptr);

    /// Spectra counted so far.
    int spectraSeen() const { return seen_; }

signals:
    void finished(const std::optional<QString> &error);

private:
    void noteSpectrum();
    void finish(const std::optional<QString> &error);

    RadioController &radio_;
    QWidget &window_;
    QString file_;
    int wanted_;
    int seen_ = 0;
    bool isFinished_ = false;
    QTimer patience_;
};

} // namespace orvane::app
