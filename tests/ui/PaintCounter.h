/*
 * Tallies paint events per object through a Qt event filter, so a test can reset the counts, cause
 * a change and see which watched widgets were repainted.
 */
#pragma once

#include <QEvent>
#include <QObject>
#include <QWidget>

#include <initializer_list>
#include <map>

namespace orvane::testing {

/// Counts the paint events of every widget it watches.
class PaintCounter : public QObject {
public:
    PaintCounter() = default;
    explicit PaintCounter(std::initializer_list<QWidget *> widgets) {
        for (auto *widget : widgets)
            watch(widget);
    }
    void watch(QWidget *widget) { widget->installEventFilter(this); }
    // Looks up without inserting, so a widget that has not painted reads as 0 and stays out of
    // counts().
    int operator[](QObject *widget) const {
        const auto found = counts_.find(widget);
        return found == counts_.end() ? 0 : found->second;
    }
    void reset() { counts_.clear(); }
    const std::map<QObject *, int> &counts() const { return counts_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Paint)
            ++counts_[watched];
        // False passes the event on, so the widget still paints.
        return false;
    }

private:
    std::map<QObject *, int> counts_;
};

} // namespace orvane::testing
