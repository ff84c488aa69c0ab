/*
 * Computes a faded sine tone sample by sample and plays it through an output player while the
 * calling thread waits. The player's callback shares ownership of the generator, whose frame count
 * and phase carry on from block to block.
 */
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
            continue;
        }
        // The smallest of rise, fall and 1 wins: frame 240 gives 240 / 480 = 0.5, and frame 95,760
        // gives 0.5 again.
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

    std::mutex mutex;
    std::condition_variable_any wake;
    std::unique_lock lock(mutex);
    // The predicate is never true, so only the time-out or a stop request ends the wait.
    wake.wait_for(lock, cancel, std::chrono::milliseconds(2100), [] { return false; });
    lock.unlock();
    player.value()->stop();
    return std::nullopt;
}

} // namespace orvane
