/*
 * Ties three rows, each a message text and a key, to the settings' stored messages by a shared
 * index. Finishing an edit in either field calls store, which writes the whole row after checking
 * the key against the other messages. Changes in the settings come back through followSettings,
 * which also fills the fields at the start. Filling a field from code does not count as a finished
 * edit, so the two directions do not chase each other.
 */
#include "StoredMessagesView.h"

#include "settings/AppSettings.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace orvane {

namespace {

/// A key field where Delete and Backspace clear the key instead of being recorded as one.
class KeyField : public QKeySequenceEdit {
public:
    using QKeySequenceEdit::QKeySequenceEdit;

protected:
    void keyPressEvent(QKeyEvent *event) override {
        // With a modifier held, as in Ctrl+Delete, the press is recorded like other keys.
        if ((event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) &&
            event->modifiers() == Qt::NoModifier) {
            clear();
            // clear() does not report a finished edit, and store listens for nothing else, so the
            // removal would stay unsaved without this.
            emit editingFinished();
            return;
        }
        QKeySequenceEdit::keyPressEvent(event);
    }
};

} // namespace

StoredMessagesView::StoredMessagesView(AppSettings &settings, QWidget *parent)
    : QWidget(parent)
    , settings_(settings) {
    auto *column = new QVBoxLayout(this);
    auto *about = new QLabel(tr("Messages the radio's keyer sends in CW, each on a key that "
                                "works anywhere in the main window. Click a key field and press "
                                "the key; Delete leaves the message without one."));
    about->setWordWrap(true);
    column->addWidget(about);
    auto *form = new QFormLayout;
    // Paired by index with texts_ and keys_, so it needs an entry for each of their three rows.
    const QString titles[] = {tr("CQ"), tr("Exchange"), tr("My call")};
    for (std::size_t index = 0; index < texts_.size(); ++index) {
        texts_[index] = new QLineEdit;
        texts_[index]->setAccessibleName(tr("%1 message").arg(titles[index]));
        keys_[index] = new KeyField;
        keys_[index]->setAccessibleName(tr("%1 key").arg(titles[index]));
        auto *row = new QHBoxLayout;
        row->addWidget(texts_[index], 3);
        row->addWidget(keys_[index], 1);
        form->addRow(titles[index], row);
        // Both fields store the whole row, because the settings take text and key together. The
        // index is captured by value, as the loop variable is gone when the edit ends.
        connect(texts_[index], &QLineEdit::editingFinished, this, [this, index] { store(index); });
        connect(keys_[index], &QKeySequenceEdit::editingFinished, this,
                [this, index] { store(index); });
    }
    column->addLayout(form);
    clash_ = new QLabel;
    clash_->setWordWrap(true);
    column->addWidget(clash_);
    column->addStretch(1);
    connect(&settings_, &AppSettings::storedMessagesChanged, this,
            &StoredMessagesView::followSettings);
    followSettings();
}

StoredMessagesView::~StoredMessagesView() {
    // Closing the window takes the focus from a field, which then reports its edit finished:
    // by then this part of the view is gone, and nothing is left to store it.
    for (auto *field : texts_)
        field->disconnect(this);
    for (auto *field : keys_)
        field->disconnect(this);
}

void StoredMessagesView::store(std::size_t index) {
    // Keys are stored and compared in the portable form; the native form serves the message to the
    // user alone.
    auto key = keys_[index]->keySequence().toString(QKeySequence::PortableText);
    clash_->clear();
    // One key for two messages would send neither: the message keeps the key it had.
    for (std::size_t other = 0; other < keys_.size() && !key.isEmpty(); ++other) {
        // If message 0 has F1 and message 1 has F2, pressing F1 in the second row matches at 0:
        // the notice appears, the field returns to F2, and F2 is stored again. An empty key skips
        // the loop, so several messages can go without one.
        if (other == index || settings_.storedMessages()[other].shortcut != key)
            continue;
        // The refused key is read from its field here, before the old key is put back below.
        clash_->setText(tr("%1 already sends another message.")
                            .arg(keys_[index]->keySequence().toString(QKeySequence::NativeText)));
        key = settings_.storedMessages()[index].shortcut;
        keys_[index]->setKeySequence(QKeySequence(key, QKeySequence::PortableText));
        break;
    }
    // The text is saved even when the key was refused.
    settings_.setStoredMessage(index, {texts_[index]->text(), key});
}

void StoredMessagesView::followSettings() {
    for (std::size_t index = 0; index < texts_.size(); ++index) {
        const auto &message = settings_.storedMessages()[index];
        // setText moves the cursor to the end and drops the undo history, so a field that already
        // shows the text is left alone.
        if (texts_[index]->text() != message.text)
            texts_[index]->setText(message.text);
        // Parsed in the same portable form that store writes; an empty shortcut gives an empty
        // sequence and so a blank field.
        const QKeySequence key(message.shortcut, QKeySequence::PortableText);
        if (keys_[index]->keySequence() != key)
            keys_[index]->setKeySequence(key);
    }
}

} // namespace orvane
