/*
 * Counts spectra as the radio delivers them and grabs the window when the wanted number is
 * reached. A failed connection or the patience timer can end the wait earlier; all these ways meet
 * in finish(), which lets only the first one report.
 */
#include "ScreenshotTaker.h"

#include "session/RadioController.h"

#include <QFileInfo>
#include <QImageWriter>
#include <QPixmap>
#include <QWidget>

namespace orvane::app {

ScreenshotTaker::ScreenshotTaker(RadioController &radio, QWidget &window, QString file, int spectra,
                                 std::chrono::milliseconds patience, QObject *parent)
    : QObject(parent)
    , radio_(radio)
    , window_(window)
    , file_(std::move(file))
    , wanted_(spectra) {
    connect(&radio_, &RadioController::spectrumChanged, this, &ScreenshotTaker::noteSpectrum);
    connect(&radio_, &RadioController::statusChanged, this, [this] {
        const auto status = radio_.status();
        if (status.kind() == ConnectionStatus::Kind::failed)
            finish(QStringLiteral("the connection failed: %1").arg(status.message()));
    });
    patience_.setSingleShot(true);
    connect(&patience_, &QTimer::timeout, this, [this, patience] {
        // The cast drops fractions, so a patience of 1500 ms reads as 1 s.
        finish(QStringLiteral("%1 of %2 spectra arrived within %3 s")
                   .arg(seen_)
                   .arg(wanted_)
                   .arg(std::chrono::duration_cast<std::chrono::seconds>(patience).count()));
    });
    patience_.start(patience);
}

void ScreenshotTaker::noteSpectrum() {
    // The change signal also comes without a spectrum, and such a change is not counted.
    if (isFinished_ || !radio_.spectrum())
        return;
    if (++seen_ < wanted_)
        return;
    const QPixmap picture = window_.grab();
    // "shot.JPG" is saved as jpg; "shot" has no suffix, so it is saved as PNG under that same
    // name.
    const QByteArray suffix = QFileInfo(file_).suffix().toLower().toLatin1();
    const QByteArray format =
        QImageWriter::supportedImageFormats().contains(suffix) ? suffix : QByteArray("png");
    if (picture.isNull() || !picture.save(file_, format.constData()))
        finish(QStringLiteral("the picture could not be written to %1").arg(file_));
    else
        finish(std::nullopt);
}

void ScreenshotTaker::finish(const std::optional<QString> &error) {
    if (isFinished_)
        return;
    // Set before emitting, so that nothing a receiver sets off can report a second time.
    isFinished_ = true;
    patience_.stop();
    emit finished(error);
}

} // namespace orvane::app
