/*
 * Builds the row of receive, transmit and CW groups, and a separate bar holding their headings and
 * the last refusal. The settings hold which groups are open: a click on a heading only writes
 * there, and the settings' change signal brings showSections to update headings and groups
 * together. Radio state and model changes are handed on to the groups, and a changed panel issue
 * is shown and announced. The index of a group, 0 to 2, is shared by the titles, headings_,
 * groups_ and opened, so their order has to agree.
 */
#include "FrontPanelGroups.h"

#include "MorseControls.h"
#include "ReceiveControls.h"
#include "TransmitControls.h"
#include "session/RadioController.h"
#include "settings/AppSettings.h"
#include "ui/widgets/Announcer.h"
#include "ui/widgets/PanelStyle.h"

#include <QAction>

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include <vector>

namespace orvane {

namespace {

// Returns a reference, so the same lookup serves reading and writing; an index other than 0 or 1
// lands on morse.
bool &opened(PanelSections &sections, std::size_t group) {
    return group == 0 ? sections.receive : group == 1 ? sections.transmit : sections.morse;
}

} // namespace

// The issue label is created inside headingsBar_, which works because headingsBar_ is declared
// before issue_ in the class.
FrontPanelGroups::FrontPanelGroups(AppSettings &settings, RadioController &radio, QWidget *parent)
    : QWidget(parent)
    , settings_(settings)
    , radio_(radio)
    // Its own widget, placed by the panel; it goes with this one.
    , headingsBar_(new QWidget)
    , issue_(new QLabel(headingsBar_)) {
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto *headings = new QHBoxLayout(headingsBar_);
    headings->setContentsMargins(0, 0, 0, 0);
    headings->setSpacing(4);
    const QString titles[] = {tr("Receive"), tr("Transmit"), tr("CW")};
    for (std::size_t group = 0; group < headings_.size(); ++group) {
        auto *heading = new QToolButton(headingsBar_);
        heading->setText(titles[group]);
        heading->setCheckable(true);
        heading->setAutoRaise(true);
        heading->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        heading->setFocusPolicy(Qt::TabFocus);
        heading->setAccessibleName(tr("%1 controls").arg(titles[group]));
        headings->addWidget(heading);
        headings_[group] = heading;
        // clicked comes from the operator and not from setChecked, so showSections can set the
        // headings without writing the settings again.
        connect(heading, &QToolButton::clicked, this, [this, group](bool open) {
            auto sections = settings_.panelSections();
            opened(sections, group) = open;
            settings_.setPanelSections(sections);
        });
    }
    auto secondary = issue_->palette();
    secondary.setColor(QPalette::WindowText, panel::secondaryText(secondary));
    issue_->setPalette(secondary);
    headings->addSpacing(12);
    headings->addWidget(issue_, 1);
    issue_->setMaximumWidth(420);
    // Made after the headings, so that Tab goes from the headings into the groups they open.
    receive_ = new ReceiveControls(radio, settings, this);
    transmit_ = new TransmitControls(radio, this);
    morse_ = new MorseControls(radio, settings, this);
    groups_ = {receive_, transmit_, morse_};
    // The stored messages' keys work with the CW group closed: the headings are always shown.
    for (std::size_t index = 0; index < storedMessageCount; ++index)
        headingsBar_->addAction(&morse_->storedMessageAction(index));
    for (auto *group : groups_)
        column->addWidget(group);

    connect(&settings_, &AppSettings::panelSectionsChanged, this, &FrontPanelGroups::showSections);
    connect(&settings_, &AppSettings::connectionTypeChanged, this, &FrontPanelGroups::followModel);
    connect(&radio_, &RadioController::panelIssueChanged, this, &FrontPanelGroups::showIssue);
    showSections();
    showIssue();
}

// headingsBar_ is a QPointer and reads null if a parent deleted the bar first.
FrontPanelGroups::~FrontPanelGroups() {
    // Never placed: nothing else owns it.
    if (headingsBar_ && !headingsBar_->parent())
        delete headingsBar_;
}

namespace {

/// The widgets inside `container` that Tab reaches, in the order it reaches them.
std::vector<QWidget *> tabStops(QWidget &container) {
    std::vector<QWidget *> stops;
    // The focus chain is a ring through the whole window: it ends back at the container and passes
    // widgets outside it, which are skipped.
    for (auto *widget = container.nextInFocusChain(); widget != &container;
         widget = widget->nextInFocusChain()) {
        if (!container.isAncestorOf(widget))
            continue;
        if (widget->focusPolicy() & Qt::TabFocus)
            stops.push_back(widget);
    }
    return stops;
}

} // namespace

void FrontPanelGroups::followInTabOrder(QWidget &before) {
    // The stops are gathered before setTabOrder starts to rearrange the chain they are read from.
    // Visibility is not checked, so controls of closed groups get their place too.
    const auto earlier = tabStops(before);
    std::vector<QWidget *> order(headings_.begin(), headings_.end());
    for (auto *group : groups_)
        for (auto *stop : tabStops(*group))
            order.push_back(stop);
    QWidget *previous = earlier.empty() ? &before : earlier.back();
    // Each stop is linked after the one before it: the last stop of `before`, Receive, Transmit,
    // CW, then the receive group's first control.
    for (auto *stop : order) {
        QWidget::setTabOrder(previous, stop);
        previous = stop;
    }
}

void FrontPanelGroups::follow(RadioStateFields fields) {
    for (auto *group : groups_)
        group->follow(fields);
}

void FrontPanelGroups::followModel() {
    for (auto *group : groups_)
        group->followModel();
}

void FrontPanelGroups::showSections() {
    auto sections = settings_.panelSections();
    // Closed groups take no room: the panel is then as high as without them.
    bool anyOpen = false;
    for (std::size_t group = 0; group < groups_.size(); ++group) {
        const bool open = opened(sections, group);
        headings_[group]->setChecked(open);
        headings_[group]->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
        headings_[group]->setAccessibleDescription(open ? tr("Open") : tr("Closed"));
        groups_[group]->setVisible(open);
        anyOpen = anyOpen || open;
    }
    // Hides only the groups; the headings live in their own widget and stay available to open one
    // again.
    setVisible(anyOpen);
}

void FrontPanelGroups::showIssue() {
    const auto &issue = radio_.panelIssue();
    issue_->setText(issue.value_or(QString()));
    if (issue)
        Announcer::announce(this, *issue);
}

} // namespace orvane
