#pragma once

#include <QComboBox>

#include <cstdint>

namespace orvane {

class AppSettings;

/// The tuning step used by dragging the spectrum and by the arrow keys, bound both ways to the
/// stored step: 1 kHz, 100 Hz, 10 Hz and 1 Hz, in that order.
class TuningStepMenu : public QComboBox {
    Q_OBJECT

public:
    explicit TuningStepMenu(AppSettings &settings, QWidget *parent = nullptr);

    /// "1 kHz" for 1000 and above (in whole and fractional kHz), "100 Hz" below.
    static QString label(std::int64_t hertz);

private:
    void followSettings();

    AppSettings &settings_;
};

} // namespace orvane
