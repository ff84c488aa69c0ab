#pragma once

#include <QPixmap>
#include <QWidget>

#include <array>
#include <cstdint>
#include <optional>

class QAction;
class QButtonGroup;
class QComboBox;
class QLocale;
class QToolButton;

namespace orvane {

class RadioController;

/// The small bar that floats over the scope: centre or fixed mode and, in centre mode, the zoom
/// buttons and the span menu. Every control is a request to the controller; what the bar shows
/// comes from the published spectrum alone, so a pick shows only once the radio's next sweep
/// carries it.
///
/// It is drawn dark on its own translucent background whatever the desktop's colours, since it
/// sits on the dark scope. The whole bar is disabled unless the controller is connected. Ctrl+-
/// zooms out, Ctrl+= and Ctrl++ zoom in, while the zoom buttons are shown and enabled.
class ScopeControls : public QWidget {
    Q_OBJECT

public:
    /// The span menu, Hz either side of the centre, narrowest first.
    static constexpr std::array<std::int64_t, 8> halfSpans{2'500,  5'000,   10'000,  25'000,
                                                           50'000, 100'000, 250'000, 500'000};

    explicit ScopeControls(RadioController &radio, QWidget *parent = nullptr);

    /// "±2.5 kHz", "±1 MHz": the number in the locale with no trailing zeros.
    static QString spanText(std::int64_t halfSpan, const QLocale &locale);

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    /// The few values the bar shows; a new spectrum that leaves them alike changes nothing.
    struct Shown {
        bool isCentered = true;
        bool showsZoom = false;
        /// upperEdge − lowerEdge of the spectrum; none without one.
        std::optional<std::int64_t> width;

        bool operator==(const Shown &) const = default;
    };

    void takeStatus();
    void takeSpectrum();
    void apply(const Shown &shown);
    void showMode();
    void showZoom();
    void showSpan();
    void labelSpans();
    void pickMode(int id);
    void pickSpan(int index);

    RadioController &radio_;
    Shown shown_;
    bool isConnected_ = false;

    QButtonGroup *modeGroup_ = nullptr;
    QToolButton *centerButton_ = nullptr;
    QToolButton *fixedButton_ = nullptr;
    QAction *zoomOutAction_ = nullptr;
    QAction *zoomInAction_ = nullptr;
    QToolButton *zoomOutButton_ = nullptr;
    QComboBox *spanMenu_ = nullptr;
    /// The bar's rounded ground at its size and pixel ratio. The bar floats over the spectrum,
    /// so it is repainted with every sweep; an antialiased rounded rectangle each time cost as
    /// much as the trace.
    QPixmap ground_;
    QToolButton *zoomInButton_ = nullptr;
};

} // namespace orvane
