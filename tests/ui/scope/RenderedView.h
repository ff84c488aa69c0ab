#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

#include <functional>
#include <vector>

namespace orvane::test {

/// `view` drawn at `size` points into an image of `dpr` device pixels per point, the way the
/// widget paints itself on a screen of that density.
QImage renderView(QWidget &view, QSize size, double dpr = 1.0);

/// The device columns of `row` whose pixel satisfies `test`.
std::vector<int> columnsWhere(const QImage &image, int row,
                              const std::function<bool(QColor)> &test);

/// Counts the paint events `widget` receives from its construction on.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget &widget) { widget.installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

bool isBlack(QColor colour);
/// Any of the faint greys the grid and the passband are drawn in.
bool isFaintGrey(QColor colour);
bool isRed(QColor colour);
bool isYellowish(QColor colour);
bool isOrangeish(QColor colour);

} // namespace orvane::test
