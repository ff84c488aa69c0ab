#pragma once

#include <QWidget>

#include <optional>

class QLabel;

namespace orvane {

/// A control under its caption: the title in the caption style and, when there is a value
/// text, that text at the caption line's far end in monospaced digits. Without a value text the
/// control keeps its natural width; with one, the control and the caption line grow together.
///
/// To accessibility tools it is one container named by the title.
class LabeledControl : public QWidget {
    Q_OBJECT

public:
    /// Takes `content` as its child.
    LabeledControl(const QString &title, std::optional<QString> valueText, QWidget *content,
                   QWidget *parent = nullptr);

    QString title() const;
    std::optional<QString> valueText() const;
    void setValueText(const QString &text);
    QWidget *content() const { return content_; }

private:
    QLabel *title_;
    QLabel *value_ = nullptr;
    QWidget *content_;
};

} // namespace orvane
