#include "SpeakerTest.h"

#include "audio/ToneGenerator.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

namespace orvane {

SpeakerTest::SpeakerTest(QObject *parent)
    : QObject(parent) {}

SpeakerTest::~SpeakerTest() {
    cancel_.request_stop();
}

void SpeakerTest::play(const QString &deviceUID) {
    if (state_ == State::playing)
        return;
    state_ = State::playing;
    message_.clear();
    emit stateChanged();
    cancel_ = std::stop_source();
    // Looked at only on the GUI thread, where the report is delivered and where this test is
    // destroyed, so it cannot change while it is looked at.
    QPointer<SpeakerTest> self(this);
    auto *application = QCoreApplication::instance();
    QThreadPool::globalInstance()->start(
        [uid = deviceUID.toStdString(), cancel = cancel_.get_token(), self, application] {
            auto error = ToneGenerator::play(uid, cancel);
            std::optional<QString> text;
            if (error)
                text = QString::fromStdString(error->description());
            QMetaObject::invokeMethod(application, [self, text] {
                if (self)
                    self->finish(text);
            });
        });
}

void SpeakerTest::finish(const std::optional<QString> &error) {
    state_ = error ? State::failed : State::idle;
    message_ = error ? tr("Couldn't play on this speaker: ") + *error : QString();
    emit stateChanged();
}

} // namespace orvane
