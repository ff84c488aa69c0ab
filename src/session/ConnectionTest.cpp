/*
 * Asks a radio for its identity over a transport the test owns and turns the answer into a message
 * for the user. Opening comes first; once that succeeds, the request goes out and the reply timer
 * starts. An identity reply, a failed open, the end of the link and the timeout all lead to
 * finish, where the first to arrive decides the result and later ones are ignored.
 */
#include "ConnectionTest.h"

#include "protocol/CIVCommands.h"
#include "protocol/RadioModel.h"

#include <QPointer>

namespace orvane {

namespace {

// The sender check drops the controller's own request when the CI-V line echoes it, since that
// carries the same command and sub-command.
bool isIdentityReply(const CIVFrame &frame) {
    return frame.from != controllerAddress && frame.command == civcode::identity &&
           !frame.payload.empty() && frame.payload[0] == civcode::identityAddress;
}

} // namespace

ConnectionTest::ConnectionTest(Clock &clock, std::unique_ptr<RadioTransport> transport,
                               std::uint8_t civAddress, Completion completion, QObject *parent)
    : QObject(parent)
    , clock_(clock)
    , transport_(std::move(transport))
    , civAddress_(civAddress)
    , completion_(std::move(completion)) {
    timeout_ = clock.makeTimer([this] { finish(TransportError::noResponse()); });
}

ConnectionTest::~ConnectionTest() {
    // The transport goes before the timer so that nothing of it can call back into a half
    // destroyed test.
    transport_.reset();
}

void ConnectionTest::start() {
    QPointer<ConnectionTest> self(this);
    transport_->open([self](OpenResult result) {
        if (self)
            self->opened(result);
    });
}

void ConnectionTest::opened(const OpenResult &result) {
    if (isFinished_)
        return;
    if (!result.isOpened()) {
        finish(result.error().value_or(TransportError::noResponse()));
        return;
    }
    connect(transport_.get(), &RadioTransport::incomingChunk, this, &ConnectionTest::received);
    connect(transport_.get(), &RadioTransport::incomingFinished, this,
            [this] { finish(TransportError::noResponse()); });
    transport_->send(civ::readIdentity().frame(civAddress_));
    // Armed only after the request is sent, so time spent opening does not count against the
    // reply.
    timeout_->start(clock_.now() + replyTimeout);
}

void ConnectionTest::received(const Bytes &chunk) {
    // Held until the whole chunk is parsed, so the completion never runs from inside the parser;
    // the first identity reply wins.
    std::optional<CIVFrame> reply;
    parser_.parse(chunk, [&reply](const CIVFrame &frame) {
        if (!reply && isIdentityReply(frame))
            reply = frame;
    });
    if (reply)
        finish(messageForIdentity(*reply));
}

void ConnectionTest::finish(Result result) {
    if (isFinished_)
        return;
    // Set before the transport closes, so a call back into finish during the close does nothing.
    isFinished_ = true;
    timeout_->cancel();
    disconnect(transport_.get(), nullptr, this, nullptr);
    transport_->close();
    auto completion = std::move(completion_);
    if (completion)
        completion(std::move(result));
}

QString ConnectionTest::messageForIdentity(const CIVFrame &reply) {
    // Without a data byte after the sub-command, the sender's address stands in for the identity.
    const std::uint8_t identity = reply.payload.size() >= 2 ? reply.payload[1] : reply.from;
    const auto model = radioModel(identity);
    const QString name = model ? QString::fromUtf8(rawValue(*model).data(),
                                                   static_cast<qsizetype>(rawValue(*model).size()))
                               : QStringLiteral("an Icom radio");
    return QStringLiteral("Connected to %1 (CI-V address %2h).")
        .arg(name, QStringLiteral("%1").arg(identity, 2, 16, QLatin1Char('0')).toUpper());
}

} // namespace orvane
