#include "ScopeControls.h"

#include "session/RadioController.h"
#include "ui/widgets/CachedToolButton.h"
#include "ui/widgets/DrawnSymbolIconEngine.h"

#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLocale>
#include <QPainter>
#include <QToolButton>

#include <algorithm>
#include <utility>

namespace orvane {

namespace {

constexpr int buttonSpacing = 6;
constexpr int padding = 4;
constexpr qreal cornerRadius = 7;
constexpr int centerId = 1;
constexpr int fixedId = 0;

const QColor ink(0xF2, 0xF2, 0xF7);

/// The bar's own colours, so that it is dark on a light desktop too.
QPalette darkPalette() {
    QPalette palette(QColor(0x3A, 0x3A, 0x3C), QColor(0x1C, 0x1C, 0x1E));
    auto faded = ink;
    faded.setAlphaF(0.35F);
    for (auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text}) {
        palette.setColor(QPalette::Active, role, ink);
        palette.setColor(QPalette::Inactive, role, ink);
        palette.setColor(QPalette::Disabled, role, faded);
    }
    palette.setColor(QPalette::Base, QColor(0x2C, 0x2C, 0x2E));
    palette.setColor(QPalette::AlternateBase, QColor(0x3A, 0x3A, 0x3C));
    palette.setColor(QPalette::Highlight, QColor(0x0A, 0x84, 0xFF));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::PlaceholderText, QColor(0xEB, 0xEB, 0xF5, 0xB0));
    return palette;
}

QToolButton *makeButton(QWidget *parent) {
    auto *button = new CachedToolButton(parent);
    // A click leaves the arrow keys to the window, which tunes with them.
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

} // namespace

ScopeControls::ScopeControls(RadioController &radio, QWidget *parent)
    : QWidget(parent)
    , radio_(radio) {
    setPalette(darkPalette());
    auto smaller = font();
    smaller.setPointSizeF(smaller.pointSizeF() * 0.9);
    setFont(smaller);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->setSpacing(buttonSpacing);
    // The bar floats over the scope with its natural size, which changes with the mode.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    auto *modeControl = new QWidget(this);
    modeControl->setAccessibleName(tr("Scope Mode"));
    modeControl->setToolTip(tr("Center follows the VFO; Fixed keeps the band edges still"));
    auto *segments = new QHBoxLayout(modeControl);
    segments->setContentsMargins(0, 0, 0, 0);
    segments->setSpacing(0);
    modeGroup_ = new QButtonGroup(this);
    modeGroup_->setExclusive(true);
    centerButton_ = makeButton(modeControl);
    centerButton_->setText(tr("Center"));
    fixedButton_ = makeButton(modeControl);
    fixedButton_->setText(tr("Fixed"));
    for (auto *segment : {centerButton_, fixedButton_}) {
        segment->setCheckable(true);
        segments->addWidget(segment);
    }
    centerButton_->setObjectName(QStringLiteral("leadingSegment"));
    fixedButton_->setObjectName(QStringLiteral("trailingSegment"));
    // Desktop styles draw a checked tool button barely apart from an unchecked one; a segmented
    // control must show its choice at a glance, on every style.
    modeControl->setStyleSheet(QStringLiteral(
        "QToolButton { color: #F2F2F7; background: rgba(255, 255, 255, 22);"
        " border: 1px solid rgba(255, 255, 255, 48); padding: 2px 9px; }"
        "QToolButton:checked { background: rgba(255, 255, 255, 84); }"
        "QToolButton:disabled { color: rgba(242, 242, 247, 90); }"
        "QToolButton:focus { border-color: #0A84FF; }"
        "QToolButton#leadingSegment { border-top-left-radius: 5px;"
        " border-bottom-left-radius: 5px; }"
        "QToolButton#trailingSegment { border-left: none; border-top-right-radius: 5px;"
        " border-bottom-right-radius: 5px; }"));
    modeGroup_->addButton(centerButton_, centerId);
    modeGroup_->addButton(fixedButton_, fixedId);
    layout->addWidget(modeControl);

    // The magnifiers are drawn here whatever the icon theme: Adwaita's zoom icons are a light
    // grey box with a plus or minus, which neither reads as zooming nor shows on the dark bar.
    zoomOutAction_ = new QAction(QIcon(new DrawnSymbolIconEngine(DrawnSymbol::magnifierMinus, ink)),
                                 tr("Zoom Out"), this);
    zoomOutAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Minus));
    zoomOutAction_->setToolTip(tr("Zoom out (Ctrl+−)"));
    zoomInAction_ = new QAction(QIcon(new DrawnSymbolIconEngine(DrawnSymbol::magnifierPlus, ink)),
                                tr("Zoom In"), this);
    // Ctrl+= is Ctrl++ without the Shift that + needs on most layouts.
    zoomInAction_->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Equal), QKeySequence(Qt::CTRL | Qt::Key_Plus)});
    zoomInAction_->setToolTip(tr("Zoom in (Ctrl++)"));

    zoomOutButton_ = makeButton(this);
    zoomInButton_ = makeButton(this);
    // The shortcuts live on the buttons, so they go quiet while the buttons are hidden, disabled
    // or in a disabled bar.
    zoomOutButton_->setDefaultAction(zoomOutAction_);
    zoomInButton_->setDefaultAction(zoomInAction_);
    for (auto *button : {zoomOutButton_, zoomInButton_}) {
        button->setAutoRaise(true);
        button->setIconSize(QSize(16, 16));
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    }
    zoomOutButton_->setAccessibleName(tr("Zoom Out"));
    zoomInButton_->setAccessibleName(tr("Zoom In"));

    spanMenu_ = new QComboBox(this);
    spanMenu_->setAccessibleName(tr("Span"));
    spanMenu_->setToolTip(tr("Scope span"));
    spanMenu_->setFocusPolicy(Qt::TabFocus);
    spanMenu_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    for (std::size_t i = 0; i < halfSpans.size(); ++i)
        spanMenu_->addItem(QString());
    labelSpans();

    layout->addWidget(zoomOutButton_);
    layout->addWidget(spanMenu_);
    layout->addWidget(zoomInButton_);

    connect(modeGroup_, &QButtonGroup::idClicked, this, &ScopeControls::pickMode);
    connect(spanMenu_, &QComboBox::activated, this, &ScopeControls::pickSpan);
    connect(zoomOutAction_, &QAction::triggered, this, [this] { radio_.zoom(false); });
    connect(zoomInAction_, &QAction::triggered, this, [this] { radio_.zoom(true); });
    connect(&radio_, &RadioController::statusChanged, this, &ScopeControls::takeStatus);
    connect(&radio_, &RadioController::spectrumChanged, this, &ScopeControls::takeSpectrum);

    isConnected_ = radio_.status().isConnected();
    setEnabled(isConnected_);
    showMode();
    showZoom();
    showSpan();
    takeSpectrum();
}

QString ScopeControls::spanText(std::int64_t halfSpan, const QLocale &locale) {
    const bool inMegahertz = halfSpan >= 1'000'000;
    const double value = static_cast<double>(halfSpan) / (inMegahertz ? 1e6 : 1e3);
    return QStringLiteral("±") + locale.toString(value, 'f', QLocale::FloatingPointShortest) +
           (inMegahertz ? QStringLiteral(" MHz") : QStringLiteral(" kHz"));
}

void ScopeControls::paintEvent(QPaintEvent *) {
    const qreal dpr = devicePixelRatioF();
    if (ground_.size() != size() * dpr || ground_.devicePixelRatio() != dpr) {
        ground_ = QPixmap(size() * dpr);
        ground_.setDevicePixelRatio(dpr);
        ground_.fill(Qt::transparent);
        QPainter ground(&ground_);
        ground.setRenderHint(QPainter::Antialiasing);
        // A thin translucent dark grey lets the trace show through faintly, and the hairline
        // keeps the edge visible over the black of an empty scope.
        ground.setPen(QPen(QColor(255, 255, 255, 36), 1));
        ground.setBrush(QColor(0x26, 0x26, 0x28, 0xE0));
        ground.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius,
                               cornerRadius);
    }
    QPainter painter(this);
    painter.drawPixmap(0, 0, ground_);
}

void ScopeControls::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LocaleChange) {
        labelSpans();
        showSpan();
    }
}

void ScopeControls::labelSpans() {
    for (std::size_t i = 0; i < halfSpans.size(); ++i)
        spanMenu_->setItemText(static_cast<int>(i), spanText(halfSpans[i], locale()));
}

void ScopeControls::takeStatus() {
    const bool connected = radio_.status().isConnected();
    if (connected == isConnected_)
        return;
    isConnected_ = connected;
    setEnabled(connected);
}

void ScopeControls::takeSpectrum() {
    // Called for every published sweep, up to 20 a second: only a change of the few values
    // shown touches a widget.
    const auto &spectrum = radio_.spectrum();
    Shown next;
    if (spectrum) {
        next.isCentered = spectrum->isCentered;
        next.showsZoom = spectrum->isCentered;
        if (spectrum->isCentered)
            next.width = spectrum->upperEdge - spectrum->lowerEdge;
    }
    if (next == shown_)
        return;
    apply(next);
}

void ScopeControls::apply(const Shown &shown) {
    const auto old = std::exchange(shown_, shown);
    if (old.isCentered != shown_.isCentered)
        showMode();
    if (old.showsZoom != shown_.showsZoom)
        showZoom();
    if (old.width != shown_.width)
        showSpan();
}

void ScopeControls::showMode() {
    (shown_.isCentered ? centerButton_ : fixedButton_)->setChecked(true);
}

void ScopeControls::showZoom() {
    for (QWidget *zoomControl :
         std::initializer_list<QWidget *>{zoomOutButton_, spanMenu_, zoomInButton_})
        zoomControl->setVisible(shown_.showsZoom);
}

void ScopeControls::showSpan() {
    const auto width = shown_.width;
    // A zoom is offered where the controller has a step to take.
    zoomOutAction_->setEnabled(width && RadioController::zoomedHalfSpan(*width, false));
    zoomInAction_->setEnabled(width && RadioController::zoomedHalfSpan(*width, true));
    if (!width) {
        spanMenu_->setCurrentIndex(-1);
        return;
    }
    const auto halfSpan = *width / 2;
    const auto *entry = std::find(halfSpans.begin(), halfSpans.end(), halfSpan);
    if (entry != halfSpans.end()) {
        spanMenu_->setCurrentIndex(static_cast<int>(entry - halfSpans.begin()));
        return;
    }
    // A span of the radio's own that the menu lacks: shown as text, with no entry marked.
    spanMenu_->setPlaceholderText(spanText(halfSpan, locale()));
    spanMenu_->setCurrentIndex(-1);
}

void ScopeControls::pickMode(int id) {
    const bool isCentered = id == centerId;
    if (isCentered != shown_.isCentered)
        radio_.setScopeCentered(isCentered);
    // The click checked a segment; the bar shows the radio's mode until a sweep says otherwise.
    showMode();
}

void ScopeControls::pickSpan(int index) {
    if (index < 0 || index >= static_cast<int>(halfSpans.size()))
        return;
    radio_.setScopeSpan(halfSpans[static_cast<std::size_t>(index)]);
    showSpan();
}

} // namespace orvane
