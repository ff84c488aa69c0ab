#pragma once

#include "protocol/RadioBookmark.h"

#include <QWidget>

#include <cstdint>
#include <optional>

class QComboBox;
class QLineEdit;
class QToolButton;

namespace orvane {

/// The grip a row is dragged by: an open hand under the pointer, a closed one while dragging.
/// It reports the pointer in global coordinates, so the list can tell which row it is over.
class BookmarkDragGrip : public QWidget {
    Q_OBJECT

public:
    explicit BookmarkDragGrip(QWidget *parent = nullptr);
    QSize sizeHint() const override { return {16, 22}; }

signals:
    void dragStarted(QPoint global);
    void dragMoved(QPoint global);
    void dragEnded(QPoint global);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool dragging_ = false;
};

/// One bookmark in the editor: the grip, "Name", "Frequency (Hz)", the mode and the trash
/// button. The row shows a bookmark and reports what the operator changed; it saves nothing
/// itself.
///
/// The name is reported on every keystroke: any text is a name, and the menu follows as it is
/// typed. The frequency is reported only when editing ends (Return or leaving the field), and
/// only if it is a whole number of hertz: the digits on the way to 14074000 are frequencies
/// too, and saving each would file a wrong one in the settings and the menu. A text that is no
/// frequency (letters, too many digits for 64 bits, a sign) is refused and the saved value
/// comes back.
class BookmarkEditorRow : public QWidget {
    Q_OBJECT

public:
    explicit BookmarkEditorRow(QWidget *parent = nullptr);

    /// Shows the bookmark. A field whose value did not change is left alone, so the caret and
    /// any unfinished typing in it survive changes elsewhere in the list.
    void showBookmark(const RadioBookmark &bookmark);
    const RadioBookmark &shown() const { return shown_; }

    /// Ends unfinished frequency typing as editing does, for a window about to go away.
    void finishEditing();

    QLineEdit &nameField() const { return *name_; }
    QLineEdit &frequencyField() const { return *frequency_; }
    QComboBox &modePicker() const { return *mode_; }
    QToolButton &deleteButton() const { return *delete_; }
    BookmarkDragGrip &grip() const { return *grip_; }

    /// The frequency a field's text stands for: a whole number of hertz in the user's locale,
    /// without grouping; none for anything else.
    static std::optional<std::int64_t> parseFrequency(const QString &text);
    static QString frequencyText(std::int64_t hertz);

signals:
    void nameEdited(const QString &name);
    void frequencyEdited(std::int64_t hertz);
    void modeChosen(std::uint8_t code);
    void deleteRequested();
    /// Alt+Up (-1) or Alt+Down (+1): move the bookmark one place.
    void moveRequested(int by);

private:
    void commitFrequency();

    RadioBookmark shown_;
    bool hasShown_ = false;
    BookmarkDragGrip *grip_;
    QLineEdit *name_;
    QLineEdit *frequency_;
    QComboBox *mode_;
    QToolButton *delete_;
};

} // namespace orvane
