#pragma once

// The operator's ways into the settings tabs' controls, as real events on shown widgets.

#include "support/EventLoop.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>

namespace orvane::testing {

inline void click(QWidget &widget) {
    QTest::mouseClick(&widget, Qt::LeftButton, {}, widget.rect().center());
}

// Picks the entry titled `title` as the operator does: a click opens the list, the arrow keys
// walk to the entry and Return takes it, so the picker reports one choice.
inline void pick(QComboBox &picker, const QString &title) {
    const int index = picker.findText(title);
    ASSERT_GE(index, 0) << title.toStdString() << " is not offered";
    click(picker);
    auto *list = picker.view();
    ASSERT_TRUE(spinUntil([&] { return list->isVisible(); })) << "the list did not open";
    for (int steps = 0; list->currentIndex().row() != index && steps < 50; ++steps)
        QTest::keyClick(list, list->currentIndex().row() < index ? Qt::Key_Down : Qt::Key_Up);
    QTest::keyClick(list, Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] { return !list->isVisible(); }));
}

// Right-clicks `target` and chooses `item` from the menu that opens with the keyboard; false if
// no menu opened or it did not offer the item.
inline bool chooseFromContextMenu(QWidget &target, const QString &item) {
    bool chosen = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu || !menu->isVisible())
            return;
        watch.stop();
        QAction *wanted = nullptr;
        for (auto *action : menu->actions())
            if (action->text() == item)
                wanted = action;
        for (int steps = 0; wanted && menu->activeAction() != wanted && steps < 20; ++steps)
            QTest::keyClick(menu, Qt::Key_Down);
        chosen = wanted && menu->activeAction() == wanted;
        QTest::keyClick(menu, chosen ? Qt::Key_Return : Qt::Key_Escape);
    });
    watch.start(std::chrono::milliseconds(5));
    const QPoint at = target.rect().center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, target.mapToGlobal(at));
    // Returns once the menu has closed.
    QApplication::sendEvent(&target, &event);
    return chosen;
}

} // namespace orvane::testing
