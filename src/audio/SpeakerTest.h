#pragma once

#include <QObject>
#include <QString>

#include <optional>
#include <stop_token>

namespace orvane {

/// The speaker test's tone, played on the thread pool because playing it blocks for about two
/// seconds. One tone at a time: `play` while one plays does nothing. The outcome comes back on
/// the GUI thread. Destroying the test while the tone plays cancels the tone; the pool thread
/// stops the output on its own and reports to nobody.
class SpeakerTest : public QObject {
    Q_OBJECT

public:
    enum class State { idle, playing, failed };

    explicit SpeakerTest(QObject *parent = nullptr);
    ~SpeakerTest() override;

    State state() const { return state_; }
    /// Why the last tone failed: "Couldn't play on this speaker: …"; empty unless failed.
    const QString &message() const { return message_; }

    /// Plays the tone on `deviceUID` (empty: the default output) unless one is playing.
    void play(const QString &deviceUID);

signals:
    void stateChanged();

private:
    void finish(const std::optional<QString> &error);

    State state_ = State::idle;
    QString message_;
    std::stop_source cancel_;
};

} // namespace orvane
