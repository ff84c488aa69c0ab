#pragma once

#include <QString>
#include <QWidget>

class QLabel;

// The building blocks the help page is made of. Each is a plain widget that wraps its text to
// whatever width the page gives it.
namespace orvane::help {

/// The type scale's large title, second- and third-level titles.
QFont largeTitleFont();
QFont title2Font();
QFont title3Font();

/// A wrapping label; `secondary` draws it in the palette's secondary text colour.
QLabel *wrappingLabel(const QString &text, QWidget *parent, bool secondary = false);

/// A title with its icon in front, the icon as tall as the title's letters.
QWidget *iconTitle(const QString &symbol, const QString &title, const QFont &font, QWidget *parent);

/// A section: its title with the icon in the second-level title font, then the content,
/// 12 px apart. The section takes ownership of `content`.
QWidget *section(const QString &title, const QString &symbol, QWidget *content,
                 QWidget *parent = nullptr);

/// A column of blocks `spacing` apart, for a section's content.
QWidget *column(std::initializer_list<QWidget *> blocks, int spacing, QWidget *parent = nullptr);

/// A numbered step: the number, white, in a 24 px circle of the accent colour, then the
/// title and the detail.
QWidget *step(int number, const QString &title, const QString &detail, QWidget *parent = nullptr);

QWidget *paragraph(const QString &text, QWidget *parent = nullptr);

/// A tip: its title in semibold over the detail in the secondary colour.
QWidget *tip(const QString &title, const QString &detail, QWidget *parent = nullptr);

/// The warning callout: the text with a warning icon on a rounded orange panel.
class Callout : public QWidget {
    Q_OBJECT

public:
    explicit Callout(const QString &text, QWidget *parent = nullptr);

    static constexpr double cornerRadius = 10.0;
    static constexpr double fillOpacity = 0.12;
    static QColor fill();

protected:
    void paintEvent(QPaintEvent *event) override;
};

/// The number of a step in its circle.
class StepNumber : public QWidget {
    Q_OBJECT

public:
    static constexpr int diameter = 24;

    explicit StepNumber(int number, QWidget *parent = nullptr);
    QSize sizeHint() const override { return {diameter, diameter}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString text_;
};

} // namespace orvane::help
