#include "ToneGenerator.h"

#include "AudioOutputPlayer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <numbers>

namespace orvane {

void ToneGenerator::render(std::span<float> samples) {
    constexpr double twoPi = 2 * std::numbers::pi;
    for (auto &sample : samples) {
        if (frame_ >= totalFrames) {
            sample = 0.0f;
            finished_.store(true, std::memory_order_relaxed);
            continue;
        }
        double envelope = std::min({static_cast<double>(frame_) / fadeFrames,
                                    static_cast<double>(totalFrames - frame_) / fadeFrames, 1.0});
        sample = static_cast<float>(envelope) * amplitude * static_cast<float>(std::sin(phase_));
        phase_ += phaseIncrement;
        if (phase_ > twoPi)
            phase_ -= twoPi;
        ++frame_;
    }
}

std::optional<AudioError> ToneGenerator::play(const std::string &deviceUID,
                                              std::stop_token cancel) {
    auto generator = std::make_shared<ToneGenerator>();
    auto player =
        AudioOutputPlayer::create(deviceUID, sampleRate, [generator](std::span<float> samples) {
            generator->render(samples);
        });
    if (!player)
        return player.error();

    // The tone lasts 2 s once the output pulls it; a busy machine's audio server may start it
    // late or pause it, and stopping on the clock alone would cut its tail off with a click.
    // So the end waits for the last sample to be rendered, and the 0.1 s it takes to play it.
    using Clock = std::chrono::steady_clock;
    const auto started = Clock::now();
    auto end = started + shortestPlay;
    const auto latest = started + longestPlay;
    constexpr auto playOut = std::chrono::milliseconds(100);
    bool seenFinished = false;
    std::mutex mutex;
    std::condition_variable_any wake;
    std::unique_lock lock(mutex);
    while (!cancel.stop_requested()) {
        auto now = Clock::now();
        if (!seenFinished && generator->hasFinished()) {
            seenFinished = true;
            end = std::min(std::max(end, now + playOut), latest);
        }
        if (now >= (seenFinished ? end : latest))
            break;
        wake.wait_for(lock, cancel, std::chrono::milliseconds(20), [] { return false; });
    }
    lock.unlock();
    player.value()->stop();
    return std::nullopt;
}

} // namespace orvane
