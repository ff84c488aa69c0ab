#include "AppSettings.h"

#include "BookmarkJSON.h"
#include "SettingsKeys.h"
#include "StoredValue.h"

#include <QSettings>
#include <QVariant>

#include <algorithm>
#include <limits>

namespace orvane {

namespace keys = settingsKeys;

namespace {

QString qText(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QVariant textValue(std::string_view text) {
    return qText(text);
}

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

QVariant AppSettings::stored(std::string_view key) const {
    return settings_.value(qText(key));
}

void AppSettings::store(std::string_view key, const QVariant &value) {
    settings_.setValue(qText(key), value);
}

template <typename T> bool AppSettings::assign(T &field, const T &value) {
    if (field == value)
        return false;
    field = value;
    return true;
}

void AppSettings::readAll() {
    using namespace storedValue;

    const auto modelText = text(stored(keys::rigModel.key));
    const auto model = modelText ? radioModel(modelText->toStdString()) : std::nullopt;
    rigModel_ = model.value_or(keys::rigModel.fallback);

    // Clamped rather than refused: an address beyond a byte still says "the highest".
    if (const auto address = saturatedInteger(stored(keys::civAddress)))
        civAddress_ = static_cast<std::uint8_t>(
            std::clamp<std::int64_t>(*address, 0, std::numeric_limits<std::uint8_t>::max()));
    else
        civAddress_ = defaultCIVAddress(rigModel_);

    const auto typeText = text(stored(keys::connectionType.key));
    connectionType_ = (typeText && *typeText == qText(rawValue(ConnectionType::network)))
                          ? ConnectionType::network
                          : keys::connectionType.fallback;

    const auto readText = [&](const keys::Setting<std::string_view> &setting) {
        return text(stored(setting.key)).value_or(qText(setting.fallback));
    };
    const auto readInteger = [&](const keys::Setting<std::int64_t> &setting) {
        return integer(stored(setting.key)).value_or(setting.fallback);
    };
    const auto readDouble = [&](const keys::Setting<double> &setting) {
        return finiteDouble(stored(setting.key)).value_or(setting.fallback);
    };

    serialPort_ = readText(keys::serialPort);
    baudRate_ = readInteger(keys::baudRate);
    host_ = readText(keys::host);
    port_ = readInteger(keys::port);
    username_ = readText(keys::username);
    password_ = credentials_.read().value_or(QString());

    const auto json = bytes(stored(keys::bookmarks));
    const auto decoded = json ? bookmarkJSON::decode(*json) : std::nullopt;
    bookmarks_ = decoded.value_or(std::vector<RadioBookmark>{});

    inputDeviceUID_ = readText(keys::inputDeviceUID);
    outputDeviceUID_ = readText(keys::outputDeviceUID);
    radioAudioDeviceUID_ = readText(keys::radioAudioDeviceUID);
    microphoneGainDB_ = readDouble(keys::microphoneGainDB);

    const auto step = integer(stored(keys::tuningStepHz.key));
    tuningStepHz_ = (step && std::ranges::find(keys::tuningSteps, *step) != keys::tuningSteps.end())
                        ? *step
                        : keys::tuningStepHz.fallback;

    spectrumDisplay_.averagingSweeps = readInteger(keys::spectrumAveragingSweeps);
    spectrumDisplay_.showsPeakHold = boolean(stored(keys::spectrumShowsPeakHold.key))
                                         .value_or(keys::spectrumShowsPeakHold.fallback);
    spectrumDisplay_.peakDecayPerSecond = readDouble(keys::spectrumPeakDecayPerSecond);
    spectrumDisplay_.refreshRate = readInteger(keys::spectrumRefreshRate);

    rigctlServerEnabled_ =
        boolean(stored(keys::rigctlServerEnabled.key)).value_or(keys::rigctlServerEnabled.fallback);
    const auto serverPort = integer(stored(keys::rigctlServerPort.key));
    rigctlServerPort_ = (serverPort && *serverPort >= 1 && *serverPort <= 65'535)
                            ? *serverPort
                            : keys::rigctlServerPort.fallback;
    rigctlListensOnAllInterfaces_ = boolean(stored(keys::rigctlListensOnAllInterfaces.key))
                                        .value_or(keys::rigctlListensOnAllInterfaces.fallback);
}

void AppSettings::setRigModel(RadioModel model) {
    const RadioModel previous = rigModel_;
    const bool changed = assign(rigModel_, model);
    store(keys::rigModel.key, textValue(rawValue(model)));
    // The model rule, applied before rigModelChanged so that observers of the model already
    // see the address and connection type that go with it.
    if (model != previous)
        setCivAddress(defaultCIVAddress(model));
    if (!supports(model, connectionType_))
        setConnectionType(ConnectionType::usb);
    if (changed)
        emit rigModelChanged();
}

void AppSettings::setCivAddress(std::uint8_t address) {
    const bool changed = assign(civAddress_, address);
    store(keys::civAddress, QVariant(static_cast<int>(address)));
    if (changed)
        emit civAddressChanged();
}

void AppSettings::setConnectionType(ConnectionType type) {
    const bool changed = assign(connectionType_, type);
    store(keys::connectionType.key, textValue(rawValue(type)));
    if (changed)
        emit connectionTypeChanged();
}

void AppSettings::setSerialPort(const QString &port) {
    const bool changed = assign(serialPort_, port);
    store(keys::serialPort.key, port);
    if (changed)
        emit serialPortChanged();
}

void AppSettings::setBaudRate(std::int64_t rate) {
    const bool changed = assign(baudRate_, rate);
    store(keys::baudRate.key, integerValue(rate));
    if (changed)
        emit baudRateChanged();
}

void AppSettings::setHost(const QString &host) {
    const bool changed = assign(host_, host);
    store(keys::host.key, host);
    if (changed)
        emit hostChanged();
}

void AppSettings::setPort(std::int64_t port) {
    const bool changed = assign(port_, port);
    store(keys::port.key, integerValue(port));
    if (changed)
        emit portChanged();
}

void AppSettings::setUsername(const QString &name) {
    const bool changed = assign(username_, name);
    store(keys::username.key, name);
    if (changed)
        emit usernameChanged();
}

void AppSettings::setPassword(const QString &password) {
    const bool changed = assign(password_, password);
    credentials_.remove();
    if (!password.isEmpty())
        credentials_.write(password);
    if (changed)
        emit passwordChanged();
}

void AppSettings::setBookmarks(const std::vector<RadioBookmark> &bookmarks) {
    const bool changed = assign(bookmarks_, bookmarks);
    store(keys::bookmarks, bookmarkJSON::encode(bookmarks));
    if (changed)
        emit bookmarksChanged();
}

void AppSettings::setInputDeviceUID(const QString &uid) {
    const bool changed = assign(inputDeviceUID_, uid);
    store(keys::inputDeviceUID.key, uid);
    if (changed)
        emit inputDeviceUIDChanged();
}

void AppSettings::setOutputDeviceUID(const QString &uid) {
    const bool changed = assign(outputDeviceUID_, uid);
    store(keys::outputDeviceUID.key, uid);
    if (changed)
        emit outputDeviceUIDChanged();
}

void AppSettings::setRadioAudioDeviceUID(const QString &uid) {
    const bool changed = assign(radioAudioDeviceUID_, uid);
    store(keys::radioAudioDeviceUID.key, uid);
    if (changed)
        emit radioAudioDeviceUIDChanged();
}

void AppSettings::setMicrophoneGainDB(double gain) {
    const bool changed = assign(microphoneGainDB_, gain);
    store(keys::microphoneGainDB.key, QVariant(gain));
    if (changed)
        emit microphoneGainDBChanged();
}

void AppSettings::setTuningStepHz(std::int64_t step) {
    const bool changed = assign(tuningStepHz_, step);
    store(keys::tuningStepHz.key, integerValue(step));
    if (changed)
        emit tuningStepHzChanged();
}

void AppSettings::setSpectrumDisplay(const SpectrumDisplaySettings &display) {
    const bool changed = assign(spectrumDisplay_, display);
    store(keys::spectrumAveragingSweeps.key, integerValue(display.averagingSweeps));
    store(keys::spectrumShowsPeakHold.key, QVariant(display.showsPeakHold));
    store(keys::spectrumPeakDecayPerSecond.key, QVariant(display.peakDecayPerSecond));
    store(keys::spectrumRefreshRate.key, integerValue(display.refreshRate));
    if (changed)
        emit spectrumDisplayChanged();
}

void AppSettings::setRigctlServerEnabled(bool enabled) {
    const bool changed = assign(rigctlServerEnabled_, enabled);
    store(keys::rigctlServerEnabled.key, QVariant(enabled));
    if (changed)
        emit rigctlServerEnabledChanged();
}

void AppSettings::setRigctlServerPort(std::int64_t port) {
    const bool changed = assign(rigctlServerPort_, port);
    store(keys::rigctlServerPort.key, integerValue(port));
    if (changed)
        emit rigctlServerPortChanged();
}

void AppSettings::setRigctlListensOnAllInterfaces(bool listens) {
    const bool changed = assign(rigctlListensOnAllInterfaces_, listens);
    store(keys::rigctlListensOnAllInterfaces.key, QVariant(listens));
    if (changed)
        emit rigctlListensOnAllInterfacesChanged();
}

} // namespace orvane
