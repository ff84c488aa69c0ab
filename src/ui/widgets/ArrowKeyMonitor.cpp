#include "ArrowKeyMonitor.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTextEdit>

namespace orvane {

namespace {

constexpr Qt::KeyboardModifiers heldModifiers =
    Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

/// A button of an exclusive group takes Tab only while checked and leaves its neighbours to the
/// arrows, so they must reach it for the group's other choices to be reachable at all.
bool movesAmongSegments(const QWidget *focus) {
    const auto *button = qobject_cast<const QAbstractButton *>(focus);
    return button && ((button->group() && button->group()->exclusive()) || button->autoExclusive());
}

} // namespace

ArrowKeyMonitor::ArrowKeyMonitor(QWidget &window, Handler handler, QObject *parent)
    : QObject(parent)
    , window_(&window)
    , handler_(std::move(handler)) {}

ArrowKeyMonitor::~ArrowKeyMonitor() {
    remove();
}

void ArrowKeyMonitor::install() {
    remove();
    if (auto *application = QCoreApplication::instance()) {
        application->installEventFilter(this);
        isInstalled_ = true;
    }
}

void ArrowKeyMonitor::remove() {
    if (!isInstalled_)
        return;
    if (auto *application = QCoreApplication::instance())
        application->removeEventFilter(this);
    isInstalled_ = false;
}

bool ArrowKeyMonitor::usesArrowKeys(const QWidget *focus) {
    if (!focus)
        return false;
    // An editable combo box or spin box puts its focus on a line edit inside; that is caught by
    // the line edit itself.
    return qobject_cast<const QLineEdit *>(focus) || qobject_cast<const QTextEdit *>(focus) ||
           qobject_cast<const QPlainTextEdit *>(focus) ||
           qobject_cast<const QAbstractSpinBox *>(focus) ||
           qobject_cast<const QAbstractSlider *>(focus) || qobject_cast<const QComboBox *>(focus) ||
           qobject_cast<const QAbstractItemView *>(focus) || qobject_cast<const QTabBar *>(focus) ||
           movesAmongSegments(focus);
}

bool ArrowKeyMonitor::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() != QEvent::KeyPress || !window_)
        return false;
    // A key press visits the platform window first and then the focus widget and its parents;
    // only the widgets are ours to judge, and every visit judges alike.
    const auto *receiver = qobject_cast<QWidget *>(watched);
    if (!receiver || receiver->window() != window_)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() != Qt::Key_Left && key->key() != Qt::Key_Right)
        return false;
    if (key->modifiers() & heldModifiers)
        return false;
    if (usesArrowKeys(QApplication::focusWidget()))
        return false;
    // An open menu or popup, or the menu bar walked by keyboard, moves between its menus with
    // the arrows; a menu forwards them to the bar, which is a widget of the window.
    if (QApplication::activePopupWidget() || qobject_cast<const QMenuBar *>(receiver) ||
        qobject_cast<const QMenu *>(receiver))
        return false;
    return handler_(key->key() == Qt::Key_Right);
}

} // namespace orvane
