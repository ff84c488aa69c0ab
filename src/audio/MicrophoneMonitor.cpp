/*
 * Feeds a level meter from a microphone capture that is opened and closed on the thread pool.
 * `start` closes the previous capture, asks for permission and has a pool thread create the
 * engine; the result is queued back to the GUI thread, which keeps or discards it. Block levels
 * take the same queued route into `update`. The members need no lock because the other threads
 * only carry copies and post calls.
 */
#include "MicrophoneMonitor.h"

#include "MicrophoneEngine.h"
#include "MicrophonePermission.h"
#include "runtime/HandedOff.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

#include <cmath>

namespace orvane {

namespace {

constexpr float floorDB = -120;

float toDBFS(float linear) {
    // The negated test also catches NaN, which would otherwise reach the logarithm. An RMS of 0.5
    // gives about -6; 1e-7 would give -140 and is held at -120.
    if (!(linear > 0))
        return floorDB;
    return std::max(floorDB, 20 * std::log10(linear));
}

float linearGain(double gainDB) {
    return static_cast<float>(std::pow(10.0, gainDB / 20.0));
}

// Stopping a capture waits for the audio system; never on the GUI thread.
void stopInBackground(std::shared_ptr<MicrophoneEngine> engine) {
    if (engine)
        QThreadPool::globalInstance()->start(HandedOff([engine] { engine->stop(); }));
}

} // namespace

MicrophoneMonitor::MicrophoneMonitor(QObject *parent)
    : MicrophoneMonitor([](auto done) { requestMicrophoneAccess(done); },
                        [] { return std::chrono::steady_clock::now(); }, parent) {}

// `lastPeakUpdate_` comes from the member `clock_`, as the parameter has been moved from by then;
// this relies on `clock_` being declared first in the class.
MicrophoneMonitor::MicrophoneMonitor(Permission permission, Clock clock, QObject *parent)
    : QObject(parent)
    , permission_(std::move(permission))
    , clock_(std::move(clock))
    , lastPeakUpdate_(clock_()) {}

MicrophoneMonitor::~MicrophoneMonitor() {
    ++generation_;
    stopInBackground(std::move(engine_));
}

void MicrophoneMonitor::stop() {
    ++generation_;
    stopInBackground(std::move(engine_));
    engine_.reset();
    setLevel(floorDB);
    setPeak(floorDB);
}

void MicrophoneMonitor::start(const std::string &deviceUID, double gainDB) {
    stop();
    // Read after `stop` has moved it on, so this start has its own number. If it is 5, a further
    // `start` makes it 6, and a capture arriving with tag 5 is closed instead of kept.
    const std::int64_t generation = generation_;
    QPointer<MicrophoneMonitor> self(this);
    permission_([self, generation, deviceUID, gainDB](bool granted) {
        if (!self)
            return;
        if (!granted) {
            self->setProblem(QStringLiteral("Microphone access is off. Allow it in System "
                                            "Settings \u203A Privacy & Security \u203A "
                                            "Microphone."));
            return;
        }
        if (self->generation_ != generation)
            return;
        self->openEngine(generation, deviceUID, gainDB);
    });
}

void MicrophoneMonitor::openEngine(std::int64_t generation, const std::string &deviceUID,
                                   double gainDB) {
    QPointer<MicrophoneMonitor> self(this);
    // Posted calls go to the application object because the monitor may be destroyed while the
    // worker runs. The worker only copies `self`; testing and using it is left to the GUI thread.
    QObject *gui = QCoreApplication::instance();
    QThreadPool::globalInstance()->start(HandedOff([self, gui, generation, deviceUID, gainDB] {
        // Level reports go to the GUI thread and find the monitor only if it still exists.
        auto onLevel = [self, gui, generation](float rms, float peak) {
            QMetaObject::invokeMethod(gui, HandedOff([self, generation, rms, peak] {
                                          if (self)
                                              self->update(generation, rms, peak);
                                      }),
                                      Qt::QueuedConnection);
        };
        auto created = MicrophoneEngine::create(deviceUID, linearGain(gainDB), onLevel);
        std::shared_ptr<MicrophoneEngine> engine;
        std::optional<QString> error;
        if (created)
            engine = created.take();
        else
            error = QString::fromStdString(created.error().description());
        QMetaObject::invokeMethod(
            gui, HandedOff([self, generation, engine, error] {
                if (!self) {
                    stopInBackground(engine);
                    return;
                }
                if (error) {
                    self->setProblem(QStringLiteral("Couldn't open the microphone: ") + *error);
                    return;
                }
                if (self->generation_ != generation) {
                    stopInBackground(engine);
                    return;
                }
                self->engine_ = engine;
                self->setProblem(std::nullopt);
            }),
            Qt::QueuedConnection);
    }));
}

void MicrophoneMonitor::setGain(double gainDB) {
    if (engine_)
        engine_->setGain(linearGain(gainDB));
}

void MicrophoneMonitor::update(std::int64_t generation, float rms, float peak) {
    if (generation != generation_)
        return;
    auto now = clock_();
    double elapsed = std::chrono::duration<double>(now - lastPeakUpdate_).count();
    lastPeakUpdate_ = now;
    setLevel(toDBFS(rms));
    // The hold falls with elapsed time: from -10, a block 0.05 s later leaves -11 unless its own
    // peak is higher. The clamp stops a negative interval from raising the hold and limits one
    // step to 20 dB. The result stays at or above -120 because `toDBFS` does.
    float held = peak_ - 20 * static_cast<float>(std::min(std::max(elapsed, 0.0), 1.0));
    setPeak(std::max(toDBFS(peak), held));
}

void MicrophoneMonitor::setLevel(float value) {
    if (value == level_)
        return;
    level_ = value;
    emit levelChanged();
}

void MicrophoneMonitor::setPeak(float value) {
    if (value == peak_)
        return;
    peak_ = value;
    emit peakChanged();
}

void MicrophoneMonitor::setProblem(std::optional<QString> value) {
    if (value == problem_)
        return;
    problem_ = std::move(value);
    emit problemChanged();
}

} // namespace orvane
