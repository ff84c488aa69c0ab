#pragma once

#include <QObject>
#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace orvane {

class MicrophoneEngine;

/// The model behind the microphone level meter of the audio settings: the chosen input's level
/// after the chosen gain, in dBFS (floor −120), with a peak hold that falls at 20 dB per second.
///
/// Lives on the GUI thread (a QCoreApplication must exist). Capture is opened and closed on the
/// thread pool; every start and stop moves the generation on, and results of older starts are
/// dropped, so quick device changes leave only the newest capture running.
class MicrophoneMonitor : public QObject {
    Q_OBJECT
    Q_PROPERTY(float level READ level NOTIFY levelChanged)
    Q_PROPERTY(float peak READ peak NOTIFY peakChanged)
    Q_PROPERTY(std::optional<QString> problem READ problem NOTIFY problemChanged)

public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    /// Asks for microphone access and calls back once, on the GUI thread, with the answer.
    using Permission = std::function<void(std::function<void(bool granted)>)>;

    explicit MicrophoneMonitor(QObject *parent = nullptr);
    MicrophoneMonitor(Permission permission, Clock clock, QObject *parent = nullptr);
    ~MicrophoneMonitor() override;

    float level() const { return level_; }
    float peak() const { return peak_; }
    const std::optional<QString> &problem() const { return problem_; }

    /// Starts metering `deviceUID` (empty: the default input) with `gainDB`; returns at once.
    void start(const std::string &deviceUID, double gainDB);
    /// Stops metering; the capture closes in the background.
    void stop();
    /// Applies to the running capture from its next block.
    void setGain(double gainDB);

    /// One block's (RMS, peak), linear, from the start tagged `generation`. The capture posts
    /// these; public so that the meter's arithmetic can be tested in virtual time.
    void update(std::int64_t generation, float rms, float peak);
    std::int64_t generation() const { return generation_; }
    /// Whether a capture is running; for tests.
    bool isRunning() const { return engine_ != nullptr; }

signals:
    void levelChanged();
    void peakChanged();
    void problemChanged();

private:
    void setLevel(float value);
    void setPeak(float value);
    void setProblem(std::optional<QString> value);
    void openEngine(std::int64_t generation, const std::string &deviceUID, double gainDB);

    Permission permission_;
    Clock clock_;
    float level_ = -120;
    float peak_ = -120;
    std::optional<QString> problem_;
    std::shared_ptr<MicrophoneEngine> engine_;
    std::int64_t generation_ = 0;
    std::chrono::steady_clock::time_point lastPeakUpdate_;
};

} // namespace orvane
