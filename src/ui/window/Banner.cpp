#include "Banner.h"

#include "session/RadioController.h"
#include "settings/AppSettings.h"
#include "ui/widgets/Announcer.h"
#include "ui/widgets/BannerProgress.h"
#include "ui/widgets/SymbolIcons.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

namespace orvane {

namespace {

using Kind = BannerContent::Kind;

const QColor orange(0xFF, 0xA5, 0x00);

const char *symbolFor(Kind kind) {
    switch (kind) {
    case Kind::failed:
        return "exclamationmark.triangle.fill";
    case Kind::transmitIssue:
        return "mic.slash.fill";
    case Kind::audioIssue:
        return "speaker.slash.fill";
    case Kind::passwordIssue:
    case Kind::scopeStalled:
        return "exclamationmark.triangle.fill";
    case Kind::none:
    case Kind::activity:
        break;
    }
    return nullptr;
}

QPushButton *makeButton(const QString &text, QWidget *parent) {
    auto *button = new QPushButton(text, parent);
    // A click leaves the arrow keys to the window, which tunes with them.
    button->setFocusPolicy(Qt::TabFocus);
    button->setAutoDefault(false);
    return button;
}

} // namespace

QColor Banner::tint(Kind kind) {
    QColor colour;
    double opacity = 0;
    switch (kind) {
    case Kind::activity:
        colour = Qt::blue;
        opacity = 0.12;
        break;
    case Kind::failed:
        colour = Qt::red;
        opacity = 0.15;
        break;
    case Kind::passwordIssue:
    case Kind::transmitIssue:
    case Kind::audioIssue:
    case Kind::scopeStalled:
        colour = orange;
        opacity = 0.15;
        break;
    case Kind::none:
        return Qt::transparent;
    }
    colour.setAlphaF(static_cast<float>(opacity));
    return colour;
}

Banner::Banner(RadioController &radio, QWidget *parent)
    : QWidget(parent)
    , radio_(radio)
    , progress_(new BannerProgress(this))
    , icon_(new QLabel(this))
    , text_(new QLabel(this))
    , dismissButton_(makeButton(tr("Dismiss"), this))
    , retryButton_(makeButton(tr("Retry Audio"), this))
    , passwordButton_(makeButton(tr("Enter Password…"), this)) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->setSpacing(padding);
    icon_->setFixedSize(iconSize, iconSize);
    text_->setWordWrap(true);
    // A message may carry a host, a path or the radio's words: shown as written, never as markup.
    text_->setTextFormat(Qt::PlainText);
    text_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    text_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    layout->addWidget(progress_);
    layout->addWidget(icon_);
    // The text takes the free width, which puts the button at the far end.
    layout->addWidget(text_, 1);
    layout->addWidget(dismissButton_);
    layout->addWidget(retryButton_);
    layout->addWidget(passwordButton_);

    connect(dismissButton_, &QPushButton::clicked, this, [this] { radio_.clearTransmitIssue(); });
    connect(retryButton_, &QPushButton::clicked, this, [this] { radio_.retryAudio(); });
    connect(passwordButton_, &QPushButton::clicked, this, [this] {
        // A password typed in the settings is already held for the session: the click says the
        // operator has read that it will be forgotten.
        if (settings_ && !settings_->password().isEmpty())
            settings_->setSessionPassword(settings_->password());
        else
            askForSessionPassword();
    });
    for (auto signal : {&RadioController::activityChanged, &RadioController::statusChanged,
                        &RadioController::transmitIssueChanged, &RadioController::audioIssueChanged,
                        &RadioController::scopeStalledChanged})
        connect(&radio_, signal, this, &Banner::follow);
    display(BannerContent::of(radio_));
}

void Banner::follow() {
    // The end of a connection's progress is no banner, so it is spoken here; a failure or a
    // loss is the banner's own text.
    const bool connected = radio_.status().isConnected();
    if (connected != wasConnected_) {
        wasConnected_ = connected;
        if (connected)
            Announcer::announce(
                this,
                tr("Connected to %1").arg(QString::fromLatin1(rawValue(radio_.model()).data())));
        else if (radio_.status().kind() == ConnectionStatus::Kind::disconnected)
            Announcer::announce(this, tr("Disconnected"));
    }
    const auto content = BannerContent::of(radio_, settings_);
    if (content == content_)
        return;
    display(content);
}

void Banner::display(const BannerContent &content) {
    const bool kindChanged = content.kind != content_.kind;
    content_ = content;
    setAccessibleName(content.text);
    // Each new banner is spoken once as it appears; it is never repeated while it stands.
    Announcer::announce(this, content.text);
    if (content.kind == Kind::none) {
        setVisible(false);
        return;
    }
    const bool isProgress = content.kind == Kind::activity;
    progress_->setVisible(isProgress);
    icon_->setVisible(!isProgress);
    text_->setVisible(!isProgress);
    if (isProgress) {
        progress_->setText(content.text);
    } else {
        text_->setText(content.text);
        if (kindChanged)
            showIcon();
    }
    dismissButton_->setVisible(content.kind == Kind::transmitIssue);
    retryButton_->setVisible(content.kind == Kind::audioIssue);
    passwordButton_->setVisible(content.kind == Kind::passwordIssue);
    if (content.kind == Kind::passwordIssue)
        passwordButton_->setText(settings_ && !settings_->password().isEmpty()
                                     ? tr("Keep for This Session")
                                     : tr("Enter Password…"));
    setVisible(true);
    update();
}

void Banner::followSettings(AppSettings &settings) {
    settings_ = &settings;
    connect(&settings, &AppSettings::passwordIssueChanged, this, &Banner::follow);
    connect(&settings, &AppSettings::connectionTypeChanged, this, &Banner::follow);
    follow();
}

void Banner::askForSessionPassword() {
    if (!settings_)
        return;
    auto *dialog = new QInputDialog(this);
    dialog->setObjectName(QStringLiteral("sessionPassword"));
    dialog->setWindowTitle(tr("Network Password"));
    dialog->setLabelText(tr("The radio's network password, kept until Orvane quits:"));
    dialog->setTextEchoMode(QLineEdit::Password);
    dialog->setOkButtonText(tr("Use"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QInputDialog::textValueSelected, this, [this](const QString &password) {
        if (settings_ && !password.isEmpty())
            settings_->setSessionPassword(password);
    });
    dialog->open();
}

void Banner::showIcon() {
    const auto *symbol = symbolFor(content_.kind);
    if (!symbol)
        return;
    // The drawn fallback takes the banner's own colour at full strength, so it reads on the tint.
    auto ink = tint(content_.kind);
    ink.setAlphaF(1.0F);
    const auto icon = SymbolIcons::icon(QString::fromLatin1(symbol), ink.darker(115));
    icon_->setPixmap(icon.pixmap(QSize(iconSize, iconSize), devicePixelRatioF()));
}

void Banner::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), tint(content_.kind));
}

void Banner::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    // A new theme has other icons.
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::ThemeChange)
        showIcon();
}

void Banner::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // The window may have moved to a screen of another pixel ratio while the banner was hidden.
    showIcon();
}

} // namespace orvane
