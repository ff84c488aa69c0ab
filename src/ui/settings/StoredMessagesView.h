#pragma once

#include <QWidget>

#include <array>

class QKeySequenceEdit;
class QLabel;
class QLineEdit;

namespace orvane {

class AppSettings;

/// The CW tab: the stored messages' texts and the key that sends each, bound to the settings
/// both ways. A key is recorded by pressing it in its field; Delete or Backspace there leaves
/// the message without a key.
class StoredMessagesView : public QWidget {
    Q_OBJECT

public:
    explicit StoredMessagesView(AppSettings &settings, QWidget *parent = nullptr);
    ~StoredMessagesView() override;

    QLineEdit &text(std::size_t index) const { return *texts_.at(index); }
    QKeySequenceEdit &key(std::size_t index) const { return *keys_.at(index); }
    /// Says why a key was not taken.
    QLabel &clash() const { return *clash_; }

private:
    void followSettings();
    void store(std::size_t index);

    AppSettings &settings_;
    std::array<QLineEdit *, 3> texts_{};
    std::array<QKeySequenceEdit *, 3> keys_{};
    QLabel *clash_ = nullptr;
};

} // namespace orvane
