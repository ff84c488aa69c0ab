#include "SettingsWindow.h"

#include "AudioSettingsView.h"
#include "CivPortSettingsSection.h"
#include "ConnectionSettingsView.h"
#include "DisplaySettingsView.h"
#include "StoredMessagesView.h"
#include "ui/widgets/AccessibleRole.h"
#include "ui/widgets/SymbolIcons.h"

#include <QKeyEvent>
#include <QTabWidget>
#include <QVBoxLayout>

namespace orvane {

SettingsWindow::SettingsWindow(AppSettings &settings, RadioController &radio, QWidget *parent)
    : QWidget(parent, Qt::Window) {
    setWindowTitle(tr("Orvane Settings"));
    giveAccessibleRole(*this, QAccessible::Window);
    setObjectName(QStringLiteral("settings"));

    tabs_ = new QTabWidget(this);
    tabs_->setDocumentMode(false);
    connection_ = new ConnectionSettingsView(settings, radio);
    audio_ = new AudioSettingsView(settings);
    display_ = new DisplaySettingsView(settings);
    tabs_->addTab(connection_, SymbolIcons::icon(u"cable.connector"), tr("Connection"));
    tabs_->addTab(audio_, SymbolIcons::icon(u"speaker.wave.2"), tr("Audio"));
    tabs_->addTab(display_, SymbolIcons::icon(u"waveform.path.ecg.rectangle"), tr("Display"));
    // The Connection tab has no room left for it.
    auto *sharing = new QWidget;
    auto *sharingRows = new QVBoxLayout(sharing);
    sharingRows->addWidget(new CivPortSettingsSection(settings, radio, sharing));
    sharingRows->addStretch(1);
    tabs_->addTab(sharing, SymbolIcons::icon(u"antenna.radiowaves.left.and.right"), tr("Sharing"));
    messages_ = new StoredMessagesView(settings);
    tabs_->addTab(messages_, tr("CW"));
    // Fixed in width like the forms it holds, so their captions wrap where they were written to;
    // free to grow in height for a large font.
    tabs_->setFixedWidth(tabsWidth);
    tabs_->setMinimumHeight(tabsMinimumHeight);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);
    layout->setSizeConstraint(QLayout::SetMinimumSize);
}

void SettingsWindow::keyPressEvent(QKeyEvent *event) {
    // Escape closes it as it does a dialog; there is nothing to cancel, every edit is saved.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace orvane
