#pragma once

#include "spectrum/Waterfall.h"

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
    /// A sweep for every row of the waterfall's history and a few more (about 16 s at 20 sweeps a
    /// second), so that the picture shows it filled to the bottom rather than a black strip.
    static constexpr int defaultSpectra = static_cast<int>(Waterfall::rows) + 20;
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
