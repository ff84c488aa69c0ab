#pragma once

#include "CredentialStore.h"
#include "protocol/RadioBookmark.h"
#include "protocol/RadioModel.h"
#include "spectrum/SpectrumDisplaySettings.h"

#include <QObject>
#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

class QSettings;
class QVariant;

namespace orvane {

/// The application's persisted settings (keys, types and fallbacks in SettingsKeys.h), on a
/// settings store and, for the network password alone, on a credential store. Both are read
/// once at construction; a value that is missing or unusable reads as its fallback, and nothing
/// read can stop construction. Every assignment writes its key at once, whether or not the value
/// changed, so there is nothing to save at exit; the change signal fires only when the value
/// really changed. Lives on the GUI thread; the stores must outlive it.
///
/// A settings file that could not be read whole (damaged, unreadable) or that holds values this
/// version cannot use (a later version's) is not written back until the user really changes a
/// setting: assignments of the value already held write nothing until then, so starting and
/// quitting leaves such a file as it was.
/// Which groups of the front panel's second row the operator keeps open.
struct PanelSections {
    bool receive = false;
    bool transmit = false;
    bool morse = false;
    bool operator==(const PanelSections &) const = default;
};

/// A CW message sent by a key: `shortcut` is a key sequence's portable text ("Alt+1"); empty
/// means no key.
struct StoredMessage {
    QString text;
    QString shortcut;
    bool operator==(const StoredMessage &) const = default;
};
inline constexpr std::size_t storedMessageCount = 3;

class AppSettings : public QObject {
    Q_OBJECT
    Q_PROPERTY(orvane::RadioModel rigModel READ rigModel WRITE setRigModel NOTIFY rigModelChanged)
    Q_PROPERTY(std::uint8_t civAddress READ civAddress WRITE setCivAddress NOTIFY civAddressChanged)
    Q_PROPERTY(orvane::ConnectionType connectionType READ connectionType WRITE setConnectionType
                   NOTIFY connectionTypeChanged)
    Q_PROPERTY(QString serialPort READ serialPort WRITE setSerialPort NOTIFY serialPortChanged)
    Q_PROPERTY(std::int64_t baudRate READ baudRate WRITE setBaudRate NOTIFY baudRateChanged)
    Q_PROPERTY(QString host READ host WRITE setHost NOTIFY hostChanged)
    Q_PROPERTY(std::int64_t port READ port WRITE setPort NOTIFY portChanged)
    Q_PROPERTY(QString username READ username WRITE setUsername NOTIFY usernameChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)
    Q_PROPERTY(std::vector<orvane::RadioBookmark> bookmarks READ bookmarks WRITE setBookmarks NOTIFY
                   bookmarksChanged)
    Q_PROPERTY(QString inputDeviceUID READ inputDeviceUID WRITE setInputDeviceUID NOTIFY
                   inputDeviceUIDChanged)
    Q_PROPERTY(QString outputDeviceUID READ outputDeviceUID WRITE setOutputDeviceUID NOTIFY
                   outputDeviceUIDChanged)
    Q_PROPERTY(QString radioAudioDeviceUID READ radioAudioDeviceUID WRITE setRadioAudioDeviceUID
                   NOTIFY radioAudioDeviceUIDChanged)
    Q_PROPERTY(double microphoneGainDB READ microphoneGainDB WRITE setMicrophoneGainDB NOTIFY
                   microphoneGainDBChanged)
    Q_PROPERTY(std::int64_t tuningStepHz READ tuningStepHz WRITE setTuningStepHz NOTIFY
                   tuningStepHzChanged)
    Q_PROPERTY(bool rigctlServerEnabled READ rigctlServerEnabled WRITE setRigctlServerEnabled NOTIFY
                   rigctlServerEnabledChanged)
    Q_PROPERTY(std::int64_t rigctlServerPort READ rigctlServerPort WRITE setRigctlServerPort NOTIFY
                   rigctlServerPortChanged)
    Q_PROPERTY(bool rigctlListensOnAllInterfaces READ rigctlListensOnAllInterfaces WRITE
                   setRigctlListensOnAllInterfaces NOTIFY rigctlListensOnAllInterfacesChanged)
    Q_PROPERTY(bool reconnectsWhenPluggedIn READ reconnectsWhenPluggedIn WRITE
                   setReconnectsWhenPluggedIn NOTIFY reconnectsWhenPluggedInChanged)
    Q_PROPERTY(bool rigctlAllowsEveryLocalUser READ rigctlAllowsEveryLocalUser WRITE
                   setRigctlAllowsEveryLocalUser NOTIFY rigctlAllowsEveryLocalUserChanged)
    Q_PROPERTY(bool civPortEnabled READ civPortEnabled WRITE setCivPortEnabled NOTIFY
                   civPortEnabledChanged)
    Q_PROPERTY(QString civPortPath READ civPortPath WRITE setCivPortPath NOTIFY civPortPathChanged)
    Q_PROPERTY(orvane::SpectrumDisplaySettings spectrumDisplay READ spectrumDisplay WRITE
                   setSpectrumDisplay NOTIFY spectrumDisplayChanged)
    Q_PROPERTY(double scopeSplit READ scopeSplit WRITE setScopeSplit NOTIFY scopeSplitChanged)
    Q_PROPERTY(std::int64_t speakerVolume READ speakerVolume WRITE setSpeakerVolume NOTIFY
                   speakerVolumeChanged)
    Q_PROPERTY(orvane::PanelSections panelSections READ panelSections WRITE setPanelSections NOTIFY
                   panelSectionsChanged)

public:
    AppSettings(QSettings &settings, CredentialStore &credentials, QObject *parent = nullptr);
    ~AppSettings() override;

    RadioModel rigModel() const { return rigModel_; }
    /// Also applies the model rule: a different model takes its own default CI-V address. The
    /// connection type is left alone, since every model is offered on either link.
    void setRigModel(RadioModel model);

    std::uint8_t civAddress() const { return civAddress_; }
    void setCivAddress(std::uint8_t address);

    ConnectionType connectionType() const { return connectionType_; }
    void setConnectionType(ConnectionType type);

    QString serialPort() const { return serialPort_; }
    void setSerialPort(const QString &port);

    std::int64_t baudRate() const { return baudRate_; }
    void setBaudRate(std::int64_t rate);

    QString host() const { return host_; }
    void setHost(const QString &host);

    /// UDP control port of the radio.
    std::int64_t port() const { return port_; }
    void setPort(std::int64_t port);

    QString username() const { return username_; }
    void setUsername(const QString &name);

    /// Kept in the credential store only. Assigning removes the stored item and, unless the
    /// password is empty, adds a new one, so an empty password leaves no item behind.
    QString password() const { return password_; }
    void setPassword(const QString &password);
    /// Holds `password` for this run alone, leaving the credential store as it is: for a
    /// desktop with no keyring to keep it. Settles `passwordIssue`.
    void setSessionPassword(const QString &password);
    /// What the operator should know when the credential store cannot keep the password: none
    /// holds it now (so a restart forgets it), or one could not give it; none while it works
    /// or once a password was typed for the session.
    const std::optional<QString> &passwordIssue() const { return passwordIssue_; }

    const std::vector<RadioBookmark> &bookmarks() const { return bookmarks_; }
    void setBookmarks(const std::vector<RadioBookmark> &bookmarks);

    /// Empty: the system's default input.
    QString inputDeviceUID() const { return inputDeviceUID_; }
    void setInputDeviceUID(const QString &uid);

    /// Empty: the system's default output.
    QString outputDeviceUID() const { return outputDeviceUID_; }
    void setOutputDeviceUID(const QString &uid);

    /// Empty: the radio's audio device is chosen automatically.
    QString radioAudioDeviceUID() const { return radioAudioDeviceUID_; }
    void setRadioAudioDeviceUID(const QString &uid);

    double microphoneGainDB() const { return microphoneGainDB_; }
    void setMicrophoneGainDB(double gain);

    /// Hz. Any value is kept and written; only 1, 10, 100 and 1000 survive the next start.
    std::int64_t tuningStepHz() const { return tuningStepHz_; }
    void setTuningStepHz(std::int64_t step);

    /// Other programs may control the radio through the rigctld-compatible server.
    bool rigctlServerEnabled() const { return rigctlServerEnabled_; }
    void setRigctlServerEnabled(bool enabled);

    /// The server's TCP port. Any value is kept and written; only 1...65535 survive the next
    /// start.
    std::int64_t rigctlServerPort() const { return rigctlServerPort_; }
    void setRigctlServerPort(std::int64_t port);

    /// Whether the server takes connections from the network, not only from this computer.
    bool rigctlListensOnAllInterfaces() const { return rigctlListensOnAllInterfaces_; }
    void setRigctlListensOnAllInterfaces(bool listens);

    /// Whether the radio set up here is connected again by itself when it comes back on USB.
    bool reconnectsWhenPluggedIn() const { return reconnectsWhenPluggedIn_; }
    void setReconnectsWhenPluggedIn(bool reconnects);
    /// How much of the scope's height the spectrum and its ruler take, 0.05...0.95; the
    /// waterfall has the rest.
    double scopeSplit() const { return scopeSplit_; }
    void setScopeSplit(double share);
    /// Whether programs of every user of this computer are served, not only the operator's own.
    bool rigctlAllowsEveryLocalUser() const { return rigctlAllowsEveryLocalUser_; }
    void setRigctlAllowsEveryLocalUser(bool allows);
    /// Other programs may open a virtual CI-V port as if it were the radio's serial port.
    bool civPortEnabled() const { return civPortEnabled_; }
    void setCivPortEnabled(bool enabled);
    /// Where the port appears; empty for the default.
    QString civPortPath() const { return civPortPath_; }
    void setCivPortPath(const QString &path);

    SpectrumDisplaySettings spectrumDisplay() const { return spectrumDisplay_; }
    /// Writes all four of its keys.
    void setSpectrumDisplay(const SpectrumDisplaySettings &display);

    /// The receiver's volume on this computer's speaker, percent 0...100 (clamped when set).
    std::int64_t speakerVolume() const { return speakerVolume_; }
    void setSpeakerVolume(std::int64_t percent);
    /// Which of the panel's groups are open.
    PanelSections panelSections() const { return panelSections_; }
    void setPanelSections(const PanelSections &sections);
    /// The stored CW messages, in their order; the index must be below `storedMessageCount`.
    const std::array<StoredMessage, storedMessageCount> &storedMessages() const {
        return storedMessages_;
    }
    void setStoredMessage(std::size_t index, const StoredMessage &message);

    /// True while writes are held back because the file was not fully usable.
    bool holdsBackWrites() const { return holdsBackWrites_; }

signals:
    void rigModelChanged();
    void civAddressChanged();
    void connectionTypeChanged();
    void serialPortChanged();
    void baudRateChanged();
    void hostChanged();
    void portChanged();
    void usernameChanged();
    void passwordChanged();
    void passwordIssueChanged();
    void bookmarksChanged();
    void inputDeviceUIDChanged();
    void outputDeviceUIDChanged();
    void radioAudioDeviceUIDChanged();
    void microphoneGainDBChanged();
    void tuningStepHzChanged();
    void spectrumDisplayChanged();
    void scopeSplitChanged();
    void rigctlServerEnabledChanged();
    void rigctlServerPortChanged();
    void rigctlListensOnAllInterfacesChanged();
    void reconnectsWhenPluggedInChanged();
    void rigctlAllowsEveryLocalUserChanged();
    void civPortEnabledChanged();
    void civPortPathChanged();
    void speakerVolumeChanged();
    void panelSectionsChanged();
    void storedMessagesChanged();

private:
    void followCredentialProblem();
    void readAll();
    QVariant stored(std::string_view key) const;
    /// Writes the key, unless writes are held back and the value did not change.
    void store(std::string_view key, const QVariant &value, bool changed);
    /// `parsed`, noting a stored value that is there but could not be used.
    template <typename T> std::optional<T> usable(std::string_view key, std::optional<T> parsed);
    /// Assigns and reports whether the value changed.
    template <typename T> static bool assign(T &field, const T &value);

    QSettings &settings_;
    CredentialStore &credentials_;
    bool holdsBackWrites_ = false;

    RadioModel rigModel_ = RadioModel::ic705;
    std::uint8_t civAddress_ = 0;
    ConnectionType connectionType_ = ConnectionType::usb;
    QString serialPort_;
    std::int64_t baudRate_ = 0;
    QString host_;
    std::int64_t port_ = 0;
    QString username_;
    QString password_;
    std::optional<QString> passwordIssue_;
    bool hasSessionPassword_ = false;
    std::vector<RadioBookmark> bookmarks_;
    QString inputDeviceUID_;
    QString outputDeviceUID_;
    QString radioAudioDeviceUID_;
    double microphoneGainDB_ = 0;
    std::int64_t tuningStepHz_ = 0;
    SpectrumDisplaySettings spectrumDisplay_;
    double scopeSplit_ = 0;
    std::int64_t speakerVolume_ = 100;
    PanelSections panelSections_;
    std::array<StoredMessage, storedMessageCount> storedMessages_;
    bool rigctlServerEnabled_ = false;
    std::int64_t rigctlServerPort_ = 0;
    bool rigctlListensOnAllInterfaces_ = false;
    bool reconnectsWhenPluggedIn_ = false;
    bool rigctlAllowsEveryLocalUser_ = false;
    bool civPortEnabled_ = false;
    QString civPortPath_;
};

} // namespace orvane
