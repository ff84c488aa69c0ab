/*
 * Carries out front-panel functions, antenna tuning and Morse text, and explains a refusal through
 * the panel issue. Requests are checked against the model, mode, band and characters before
 * anything is sent. A tune notes in awaitedAnswer_ that an answer is due, and panelAnswered uses
 * that note up at the next accept or refuse frame, turning a refusal into a message. Starting a
 * tune or sending text clears the previous message first.
 */
#include "RadioController.h"

#include "protocol/CIVCommandCodes.h"
#include "protocol/MorseText.h"

#include <QStringList>

#include <algorithm>
#include <utility>

namespace orvane {

namespace {

const QString voxText = QStringLiteral(
    "Orvane does not switch VOX on: any sound near the microphone would key the transmitter. "
    "Switch it on at the radio if you want it.");
const QString cwModeText = QStringLiteral("Select CW or CW-R before sending text.");
const QString bandText = QStringLiteral(
    "Text is sent only inside an amateur band, where the radio transmits. Tune into a band "
    "first.");
const QString tuneRefusedText =
    QStringLiteral("The radio didn't tune. Check it's on a band where transmitting is allowed.");
const QString keyerRefusedText = QStringLiteral(
    "The radio didn't take the text. Check it's on a band and mode where transmitting is "
    "allowed.");

QString noTunerText(RadioModel model) {
    return QStringLiteral("The %1 has no internal antenna tuner.")
        .arg(QString::fromUtf8(rawValue(model).data(),
                               static_cast<qsizetype>(rawValue(model).size())));
}

QString unsendableText(const QString &characters) {
    QStringList shown;
    for (const QChar character : characters)
        shown << QStringLiteral("\u201C%1\u201D").arg(character);
    return QStringLiteral("The radio's keyer cannot send %1; nothing was sent. It sends letters, "
                          "digits, / ? , . - and spaces.")
        .arg(shown.join(QStringLiteral(", ")));
}

} // namespace

void RadioController::setFunction(RadioFunction function, std::int64_t value, CommandPace pace) {
    if (!status_.isConnected())
        return;
    const auto code = functionCode(function);
    // Clamping comes before the checks below, so a negative VOX value becomes 0 and counts as
    // switching off, which is allowed.
    const auto held = std::clamp<std::int64_t>(value, 0, code.highest);
    if (function == RadioFunction::vox && held != 0)
        return setPanelIssue(voxText);
    if (function == RadioFunction::tuner) {
        if (!hasInternalTuner(model_))
            return setPanelIssue(noTunerText(model_));
        // A tune is an action with an answer to wait for, not a plain setting, so it takes the
        // startTuning path and is sent without the caller's pace.
        if (held == civcode::tunerTune)
            return startTuning();
    }
    send(civ::setFunction(function, held), pace);
    setLocally({code.field, held});
}

void RadioController::startTuning() {
    if (!status_.isConnected())
        return;
    if (!hasInternalTuner(model_))
        return setPanelIssue(noTunerText(model_));
    setPanelIssue(std::nullopt);
    // Set before the command goes out, so that the answer finds the note already in place.
    awaitedAnswer_ = PanelAnswer::tune;
    send(civ::setFunction(RadioFunction::tuner, civcode::tunerTune));
    setLocally({RadioStateField::tuner, civcode::tunerTune});
}

void RadioController::sendMorse(const QString &text) {
    if (!status_.isConnected())
        return;
    // A mode the radio has not reported yet counts as no mode, so text is refused until it is
    // known.
    const auto mode = state_.modeCode ? operatingMode(*state_.modeCode) : std::nullopt;
    if (mode != OperatingMode::cw && mode != OperatingMode::cwR)
        return setPanelIssue(cwModeText);
    if (!state_.frequency || !band(*state_.frequency))
        return setPanelIssue(bandText);
    std::string ascii;
    QString unsendable;
    for (const QChar character : text) {
        // The range test must come before the narrowing cast: U+0141 cut to one byte would be 0x41
        // and pass as the letter A.
        const bool sendable =
            character.unicode() < 0x80 && isMorseCharacter(static_cast<char>(character.unicode()));
        if (sendable)
            ascii.push_back(static_cast<char>(character.unicode()));
        else if (!unsendable.contains(character))
            unsendable.append(character);
    }
    // One unsendable character holds back the whole text, so no shortened message goes on the air.
    // Repeated characters are listed once.
    if (!unsendable.isEmpty())
        return setPanelIssue(unsendableText(unsendable));
    const auto messages = morseMessages(ascii);
    // Text that yields no messages returns here and leaves an earlier panel issue showing.
    if (messages.empty())
        return;
    setPanelIssue(std::nullopt);
    morse_.send(messages);
}

void RadioController::stopMorse() {
    if (!status_.isConnected())
        return;
    // With the note cleared, a refusal that arrives after the stop is not reported against the
    // stopped text.
    awaitedAnswer_ = PanelAnswer::none;
    morse_.stop();
}

void RadioController::setPanelIssue(std::optional<QString> text) {
    // An unchanged text emits no signal, so callers can set or clear the issue freely.
    if (panelIssue_ == text)
        return;
    panelIssue_ = std::move(text);
    emit panelIssueChanged();
}

void RadioController::panelAnswered(const CIVFrame &frame) {
    // The radio answers in the order it was asked, and the polls are answered with data: the
    // first FB or FA after a message or a tune is its answer.
    if (awaitedAnswer_ == PanelAnswer::none ||
        (frame.command != civcode::refused && frame.command != civcode::accepted))
        return;
    // Taking and clearing the note in one step means one answer settles one request, and later FB
    // or FA frames are ignored until another is awaited.
    const auto awaited = std::exchange(awaitedAnswer_, PanelAnswer::none);
    if (frame.command != civcode::refused)
        return;
    // A refusal matters here only while text is still being sent; the rest of the message is then
    // cancelled before the issue is shown.
    if (awaited == PanelAnswer::morse && morse_.isSending()) {
        morse_.cancel();
        setPanelIssue(keyerRefusedText);
    } else if (awaited == PanelAnswer::tune) {
        setPanelIssue(tuneRefusedText);
    }
}

} // namespace orvane
