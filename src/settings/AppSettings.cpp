/*
 * Holds the application's settings in memory, reads them from QSettings and the password from the
 * credential store at construction, and writes each assignment through. Reading runs each stored
 * value through a parser and falls back when nothing usable is there; usable() also notes values
 * that exist but do not parse. That note, holdsBackWrites_, is shared by all the setters that go
 * through store(), which skips unchanged values while it is set and clears it at the first real
 * change. The password bypasses this path, and followCredentialProblem() keeps a message for the
 * operator in step with the credential store.
 */
#include "AppSettings.h"

#include "BookmarkJSON.h"
#include "SettingsKeys.h"
#include "StoredValue.h"

#include <QSettings>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <limits>

namespace orvane {

namespace keys = settingsKeys;

namespace {

// The length is passed along because a string_view need not end in a null character.
QString qText(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QVariant textValue(std::string_view text) {
    return qText(text);
}

// std::int64_t is long on 64-bit Linux, which would be ambiguous between QVariant's integer
// constructors, hence the cast to qlonglong.
QVariant integerValue(std::int64_t value) {
    return QVariant(static_cast<qlonglong>(value));
}

} // namespace

AppSettings::AppSettings(QSettings &settings, CredentialStore &credentials, QObject *parent)
    : QObject(parent)
    , settings_(settings)
    , credentials_(credentials) {
    readAll();
}

// A key that is absent gives an invalid QVariant, which is how usable() tells a missing value from
// a bad one.
QVariant AppSettings::stored(std::string_view key) const {
    return settings_.value(qText(key));
}

// The hold covers the whole object, not one key. While it is on, setPort() with the port already
// held writes nothing; after a setHost() that changes the host, the same setPort() call writes its
// key.
void AppSettings::store(std::string_view key, const QVariant &value, bool changed) {
    if (holdsBackWrites_ && !changed)
        return;
    // The user's first change is worth more than what could not be read: from here on every
    // assignment is written, and the store rewrites the file with it.
    holdsBackWrites_ = false;
    settings_.setValue(qText(key), value);
}

// The result must reach both store() and the signal: the setters use it to decide whether a
// held-back write goes through and whether observers are told.
template <typename T> bool AppSettings::assign(T &field, const T &value) {
    if (field == value)
        return false;
    field = value;
    return true;
}

// Three cases: a parsed value is passed on, a missing key gives nothing, and a key that is present
// but did not parse gives nothing and turns the hold on. It never turns the hold off, so one bad
// value is enough whatever is read after it.
template <typename T>
std::optional<T> AppSettings::usable(std::string_view key, std::optional<T> parsed) {
    if (!parsed && stored(key).isValid())
        holdsBackWrites_ = true;
    return parsed;
}

void AppSettings::readAll() {
    using namespace storedValue;

    // A file that could not be read whole (damaged, unreadable) keeps what was read; the rest
    // is left on disk as it is, in case it is a later version's or can be mended by hand.
    holdsBackWrites_ = settings_.status() != QSettings::NoError;

    // The model is read before the CI-V address because the address falls back to the default of
    // whichever model was settled on here, including the fallback model.
    const auto modelText = text(stored(keys::rigModel.key));
    const auto model =
        usable(keys::rigModel.key, modelText ? radioModel(modelText->toStdString()) : std::nullopt);
    rigModel_ = model.value_or(keys::rigModel.fallback);

    // Clamped rather than refused: an address beyond a byte still says "the highest".
    if (const auto address = usable(keys::civAddress, saturatedInteger(stored(keys::civAddress))))
        civAddress_ = static_cast<std::uint8_t>(
            std::clamp<std::int64_t>(*address, 0, std::numeric_limits<std::uint8_t>::max()));
    else
        civAddress_ = defaultCIVAddress(rigModel_);

    const auto typeText = text(stored(keys::connectionType.key));
    // The free function is qualified because the member connectionType() hides it inside this
    // class.
    const auto type =
        usable(keys::connectionType.key,
               typeText ? orvane::connectionType(typeText->toStdString()) : std::nullopt);
    connectionType_ = type.value_or(keys::connectionType.fallback);

    // These readers differ only in their parser. A missing value and an unusable one both end as
    // the fallback, but only the unusable one turns the hold on.
    const auto readText = [&](const keys::Setting<std::string_view> &setting) {
        return usable(setting.key, text(stored(setting.key))).value_or(qText(setting.fallback));
    };
    const auto readInteger = [&](const keys::Setting<std::int64_t> &setting) {
        return usable(setting.key, integer(stored(setting.key))).value_or(setting.fallback);
    };
    const auto readDouble = [&](const keys::Setting<double> &setting) {
        return usable(setting.key, finiteDouble(stored(setting.key))).value_or(setting.fallback);
    };

    serialPort_ = readText(keys::serialPort);
    baudRate_ = readInteger(keys::baudRate);
    host_ = readText(keys::host);
    port_ = readInteger(keys::port);
    username_ = readText(keys::username);
    password_ = credentials_.read().value_or(QString());
    // Called after password_ is set, because the wording depends on whether it is empty. Nobody
    // can be connected to the signal yet, so an issue found here has to be read from
    // passwordIssue() after construction.
    followCredentialProblem();
    // The listener captures this, so the destructor has to take it out again.
    credentials_.setProblemListener([this] { followCredentialProblem(); });

    // Bookmarks that cannot be decoded read as an empty list. The hold this turns on keeps the
    // stored bytes in place, so assigning that empty list again does not overwrite them.
    const auto json = bytes(stored(keys::bookmarks));
    const auto decoded = usable(keys::bookmarks, json ? bookmarkJSON::decode(*json) : std::nullopt);
    bookmarks_ = decoded.value_or(std::vector<RadioBookmark>{});

    inputDeviceUID_ = readText(keys::inputDeviceUID);
    outputDeviceUID_ = readText(keys::outputDeviceUID);
    radioAudioDeviceUID_ = readText(keys::radioAudioDeviceUID);
    microphoneGainDB_ = readDouble(keys::microphoneGainDB);

    // The list of offered steps is checked before usable(), so a number that parses but is not
    // offered counts as unusable: a stored 25 gives the fallback and turns the hold on.
    const auto step = integer(stored(keys::tuningStepHz.key));
    const auto offered =
        (step && std::ranges::find(keys::tuningSteps, *step) != keys::tuningSteps.end())
            ? step
            : std::nullopt;
    tuningStepHz_ = usable(keys::tuningStepHz.key, offered).value_or(keys::tuningStepHz.fallback);

    // Here the range is checked after usable(), so a number outside it gives the fallback without
    // turning the hold on. It is not clamped as in setScopeSplit(): with a range of 0.05 to 0.95,
    // a stored 1.2 reads as the fallback, not 0.95.
    const double split = readDouble(keys::scopeSplit);
    scopeSplit_ = split >= keys::scopeSplitShares[0] && split <= keys::scopeSplitShares[1]
                      ? split
                      : keys::scopeSplit.fallback;

    spectrumDisplay_.averagingSweeps = readInteger(keys::spectrumAveragingSweeps);
    spectrumDisplay_.showsPeakHold =
        usable(keys::spectrumShowsPeakHold.key, boolean(stored(keys::spectrumShowsPeakHold.key)))
            .value_or(keys::spectrumShowsPeakHold.fallback);
    spectrumDisplay_.peakDecayPerSecond = readDouble(keys::spectrumPeakDecayPerSecond);
    spectrumDisplay_.refreshRate = readInteger(keys::spectrumRefreshRate);

    // The server switches, the server port, the reconnect switch and civPortEnabled_ are read
    // without usable(), so a bad value among them gives the fallback and leaves the hold as it
    // was.
    rigctlServerEnabled_ =
        boolean(stored(keys::rigctlServerEnabled.key)).value_or(keys::rigctlServerEnabled.fallback);
    // Both ends are included: 65535 is kept, while 0 and 65536 give the fallback.
    const auto serverPort = integer(stored(keys::rigctlServerPort.key));
    rigctlServerPort_ = (serverPort && *serverPort >= 1 && *serverPort <= 65'535)
                            ? *serverPort
                            : keys::rigctlServerPort.fallback;
    rigctlListensOnAllInterfaces_ = boolean(stored(keys::rigctlListensOnAllInterfaces.key))
                                        .value_or(keys::rigctlListensOnAllInterfaces.fallback);
    reconnectsWhenPluggedIn_ = boolean(stored(keys::reconnectsWhenPluggedIn.key))
                                   .value_or(keys::reconnectsWhenPluggedIn.fallback);
    rigctlAllowsEveryLocalUser_ = boolean(stored(keys::rigctlAllowsEveryLocalUser.key))
                                      .value_or(keys::rigctlAllowsEveryLocalUser.fallback);
    civPortEnabled_ =
        boolean(stored(keys::civPortEnabled.key)).value_or(keys::civPortEnabled.fallback);
    civPortPath_ = readText(keys::civPortPath);

    // Clamped after parsing, so a stored 150 reads as 100 and does not turn the hold on.
    speakerVolume_ = std::clamp<std::int64_t>(readInteger(keys::speakerVolume), 0, 100);
    const auto readBoolean = [&](const keys::Setting<bool> &setting) {
        return usable(setting.key, boolean(stored(setting.key))).value_or(setting.fallback);
    };
    // Filled by position, so the order must match the members of PanelSections: receive, transmit,
    // morse.
    panelSections_ = {readBoolean(keys::panelShowsReceive), readBoolean(keys::panelShowsTransmit),
                      readBoolean(keys::panelShowsMorse)};
    // Text and shortcut fall back separately, so a message with only one of its keys stored keeps
    // that one and takes the other from the defaults.
    for (std::size_t index = 0; index < storedMessageCount; ++index) {
        const auto &setting = keys::morseMessages[index];
        storedMessages_[index] = {
            usable(setting.textKey, text(stored(setting.textKey))).value_or(qText(setting.text)),
            usable(setting.shortcutKey, text(stored(setting.shortcutKey)))
                .value_or(qText(setting.shortcut))};
    }
}

// Choosing a different model replaces a hand-set CI-V address; assigning the model already held
// leaves that address alone. When both values change, civAddressChanged fires before
// rigModelChanged, and rigModel() already returns the new model in both.
void AppSettings::setRigModel(RadioModel model) {
    const RadioModel previous = rigModel_;
    const bool changed = assign(rigModel_, model);
    store(keys::rigModel.key, textValue(rawValue(model)), changed);
    // The model rule, applied before rigModelChanged so that observers of the model already
    // see the address that goes with it. The connection type stays: a model without a LAN port
    // of its own is still reached over the network through a station server.
    if (model != previous)
        setCivAddress(defaultCIVAddress(model));
    if (changed)
        emit rigModelChanged();
}

// The order shared by the plain setters: field, store, signal. A slot that reads the setting back,
// or assigns it again, therefore finds the new value already in place.
void AppSettings::setCivAddress(std::uint8_t address) {
    const bool changed = assign(civAddress_, address);
    store(keys::civAddress, QVariant(static_cast<int>(address)), changed);
    if (changed)
        emit civAddressChanged();
}

void AppSettings::setConnectionType(ConnectionType type) {
    const bool changed = assign(connectionType_, type);
    store(keys::connectionType.key, textValue(rawValue(type)), changed);
    if (changed)
        emit connectionTypeChanged();
}

void AppSettings::setSerialPort(const QString &port) {
    const bool changed = assign(serialPort_, port);
    store(keys::serialPort.key, port, changed);
    if (changed)
        emit serialPortChanged();
}

void AppSettings::setBaudRate(std::int64_t rate) {
    const bool changed = assign(baudRate_, rate);
    store(keys::baudRate.key, integerValue(rate), changed);
    if (changed)
        emit baudRateChanged();
}

void AppSettings::setHost(const QString &host) {
    const bool changed = assign(host_, host);
    store(keys::host.key, host, changed);
    if (changed)
        emit hostChanged();
}

void AppSettings::setPort(std::int64_t port) {
    const bool changed = assign(port_, port);
    store(keys::port.key, integerValue(port), changed);
    if (changed)
        emit portChanged();
}

void AppSettings::setUsername(const QString &name) {
    const bool changed = assign(username_, name);
    store(keys::username.key, name, changed);
    if (changed)
        emit usernameChanged();
}

// The credential store is updated even when the password is the same as before, so typing it again
// can save it once a keyring is there. The hold does not apply, since nothing here goes through
// store().
void AppSettings::setPassword(const QString &password) {
    const bool changed = assign(password_, password);
    credentials_.remove();
    if (!password.isEmpty())
        credentials_.write(password);
    if (changed)
        emit passwordChanged();
    // Last, because both the new password and the outcome of the calls above can change the
    // message.
    followCredentialProblem();
}

// The credential store outlives this object, and a listener left in it would call back through a
// dangling pointer.
AppSettings::~AppSettings() {
    credentials_.setProblemListener({});
}

// The flag is never reset, so after one call no password issue is shown for the rest of the run.
// It is set before followCredentialProblem(), which then drops an issue already on display.
void AppSettings::setSessionPassword(const QString &password) {
    hasSessionPassword_ = true;
    const bool changed = assign(password_, password);
    if (changed)
        emit passwordChanged();
    followCredentialProblem();
}

// Works the message out afresh from the store's problem, the session flag and the password, so it
// can be called at any time and in any order. An empty password asks the operator to type one; a
// non-empty one warns that it will be forgotten.
void AppSettings::followCredentialProblem() {
    std::optional<QString> issue;
    if (const auto problem = credentials_.problem(); problem && !hasSessionPassword_) {
        // Without a keyring a password typed in the settings lasts until the program quits; at
        // the next start the radio would refuse the login with no word why.
        issue = password_.isEmpty()
                    ? tr("No keyring holds the network password (%1). Type it for this session, "
                         "or start the desktop's keyring and enter it in Settings.")
                          .arg(*problem)
                    : tr("No keyring keeps the network password (%1): it is used until Orvane "
                         "quits and must be typed again at the next start.")
                          .arg(*problem);
    }
    // The setters and the listener can both lead here for one event; the comparison keeps a repeat
    // with the same result from signalling again.
    if (issue == passwordIssue_)
        return;
    passwordIssue_ = std::move(issue);
    emit passwordIssueChanged();
}

// The list is stored whole under one key, so changing one bookmark means passing all of them. It
// is encoded on each call, even when store() then skips the write.
void AppSettings::setBookmarks(const std::vector<RadioBookmark> &bookmarks) {
    const bool changed = assign(bookmarks_, bookmarks);
    store(keys::bookmarks, bookmarkJSON::encode(bookmarks), changed);
    if (changed)
        emit bookmarksChanged();
}

void AppSettings::setInputDeviceUID(const QString &uid) {
    const bool changed = assign(inputDeviceUID_, uid);
    store(keys::inputDeviceUID.key, uid, changed);
    if (changed)
        emit inputDeviceUIDChanged();
}

void AppSettings::setOutputDeviceUID(const QString &uid) {
    const bool changed = assign(outputDeviceUID_, uid);
    store(keys::outputDeviceUID.key, uid, changed);
    if (changed)
        emit outputDeviceUIDChanged();
}

void AppSettings::setRadioAudioDeviceUID(const QString &uid) {
    const bool changed = assign(radioAudioDeviceUID_, uid);
    store(keys::radioAudioDeviceUID.key, uid, changed);
    if (changed)
        emit radioAudioDeviceUIDChanged();
}

void AppSettings::setMicrophoneGainDB(double gain) {
    const bool changed = assign(microphoneGainDB_, gain);
    store(keys::microphoneGainDB.key, QVariant(gain), changed);
    if (changed)
        emit microphoneGainDBChanged();
}

void AppSettings::setTuningStepHz(std::int64_t step) {
    const bool changed = assign(tuningStepHz_, step);
    store(keys::tuningStepHz.key, integerValue(step), changed);
    if (changed)
        emit tuningStepHzChanged();
}

// The clamped share is what gets compared, stored and signalled. NaN and the infinities take the
// fallback: NaN would pass through the clamp, never equal itself in assign(), and so count as a
// change on each call.
void AppSettings::setScopeSplit(double share) {
    const double held = std::isfinite(share) ? std::clamp(share, keys::scopeSplitShares[0],
                                                          keys::scopeSplitShares[1])
                                             : keys::scopeSplit.fallback;
    const bool changed = assign(scopeSplit_, held);
    store(keys::scopeSplit.key, QVariant(held), changed);
    if (changed)
        emit scopeSplitChanged();
}

void AppSettings::setSpectrumDisplay(const SpectrumDisplaySettings &display) {
    const bool changed = assign(spectrumDisplay_, display);
    // All four keys get the same flag, so a held-back file receives either the whole group or none
    // of it, even when just one member changed.
    store(keys::spectrumAveragingSweeps.key, integerValue(display.averagingSweeps), changed);
    store(keys::spectrumShowsPeakHold.key, QVariant(display.showsPeakHold), changed);
    store(keys::spectrumPeakDecayPerSecond.key, QVariant(display.peakDecayPerSecond), changed);
    store(keys::spectrumRefreshRate.key, integerValue(display.refreshRate), changed);
    if (changed)
        emit spectrumDisplayChanged();
}

void AppSettings::setRigctlServerEnabled(bool enabled) {
    const bool changed = assign(rigctlServerEnabled_, enabled);
    store(keys::rigctlServerEnabled.key, QVariant(enabled), changed);
    if (changed)
        emit rigctlServerEnabledChanged();
}

void AppSettings::setRigctlServerPort(std::int64_t port) {
    const bool changed = assign(rigctlServerPort_, port);
    store(keys::rigctlServerPort.key, integerValue(port), changed);
    if (changed)
        emit rigctlServerPortChanged();
}

void AppSettings::setRigctlListensOnAllInterfaces(bool listens) {
    const bool changed = assign(rigctlListensOnAllInterfaces_, listens);
    store(keys::rigctlListensOnAllInterfaces.key, QVariant(listens), changed);
    if (changed)
        emit rigctlListensOnAllInterfacesChanged();
}

void AppSettings::setReconnectsWhenPluggedIn(bool reconnects) {
    const bool changed = assign(reconnectsWhenPluggedIn_, reconnects);
    store(keys::reconnectsWhenPluggedIn.key, QVariant(reconnects), changed);
    if (changed)
        emit reconnectsWhenPluggedInChanged();
}

void AppSettings::setRigctlAllowsEveryLocalUser(bool allows) {
    const bool changed = assign(rigctlAllowsEveryLocalUser_, allows);
    store(keys::rigctlAllowsEveryLocalUser.key, QVariant(allows), changed);
    if (changed)
        emit rigctlAllowsEveryLocalUserChanged();
}

void AppSettings::setCivPortEnabled(bool enabled) {
    const bool changed = assign(civPortEnabled_, enabled);
    store(keys::civPortEnabled.key, QVariant(enabled), changed);
    if (changed)
        emit civPortEnabledChanged();
}

void AppSettings::setCivPortPath(const QString &path) {
    const bool changed = assign(civPortPath_, path);
    store(keys::civPortPath.key, path, changed);
    if (changed)
        emit civPortPathChanged();
}

void AppSettings::setSpeakerVolume(std::int64_t percent) {
    // Clamped before the comparison, so asking for 150 while 100 is held is no change: no signal
    // fires, and 100 is written again unless writes are held back.
    percent = std::clamp<std::int64_t>(percent, 0, 100);
    const bool changed = assign(speakerVolume_, percent);
    store(keys::speakerVolume.key, integerValue(percent), changed);
    if (changed)
        emit speakerVolumeChanged();
}

void AppSettings::setPanelSections(const PanelSections &sections) {
    const bool changed = assign(panelSections_, sections);
    // One changed section writes all three keys and fires a single signal, so the stored group
    // matches what is held.
    store(keys::panelShowsReceive.key, QVariant(sections.receive), changed);
    store(keys::panelShowsTransmit.key, QVariant(sections.transmit), changed);
    store(keys::panelShowsMorse.key, QVariant(sections.morse), changed);
    if (changed)
        emit panelSectionsChanged();
}

// An index of 3 or more is ignored without a write or a signal. The signal does not say which
// message changed, so observers have to read storedMessages() again.
void AppSettings::setStoredMessage(std::size_t index, const StoredMessage &message) {
    if (index >= storedMessageCount)
        return;
    const bool changed = assign(storedMessages_[index], message);
    store(keys::morseMessages[index].textKey, message.text, changed);
    store(keys::morseMessages[index].shortcutKey, message.shortcut, changed);
    if (changed)
        emit storedMessagesChanged();
}

} // namespace orvane
