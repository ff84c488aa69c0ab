#pragma once

#include <QElapsedTimer>

namespace orvane {

/// Which frames of a meter bar's slide to a new value are worth drawing. A meter fed 20 to 25
/// times a second is always on its way somewhere: a frame every `frameMs` is smooth enough, and
/// a step too small to move the bar's end by a device pixel is not drawn at all. The last frame
/// always is.
class MeterFrames {
public:
    static constexpr int frameMs = 30;

    /// Whether the frame that puts the bar's end at `pixels` device pixels is drawn.
    bool shouldDraw(bool isLast, int pixels) const {
        if (isLast)
            return true;
        if (clock_.isValid() && clock_.elapsed() < frameMs)
            return false;
        return pixels != drawnPixels_;
    }
    /// A frame was asked for.
    void asked() { clock_.start(); }
    /// A paint drew the bar's end at `pixels`.
    void drew(int pixels) { drawnPixels_ = pixels; }

private:
    QElapsedTimer clock_;
    int drawnPixels_ = -1;
};

} // namespace orvane
