#pragma once

#include "discovery/FoundRadio.h"
#include "discovery/RadioFinder.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QCheckBox;
class QDialog;
class QLabel;
class QPushButton;

namespace orvane {

class AppSettings;
class BannerProgress;
class DeviceTree;

/// Sets the settings up for `radio`: its model, CI-V address, USB with its port and rate, and its
/// codec as the radio's sound device when one was found beside it.
void applyFoundRadio(const FoundRadio &radio, AppSettings &settings);

/// The Connection tab's "Find Radio", one row beside Test Connection: asks the USB serial ports
/// (and the port set up, which may be a pseudo-terminal) for radios, off the GUI thread, showing
/// the port and rate being asked. When it is done a dialog lists each radio found with "Use",
/// which sets the connection up for it, and holds the choice of connecting again by itself when
/// the set-up radio is plugged in again.
class FindRadioSection : public QWidget {
    Q_OBJECT

public:
    /// The ports to search; the USB serial ports and the set-up one unless a test says.
    using PortSource = std::function<std::vector<std::string>()>;

    explicit FindRadioSection(AppSettings &settings, QWidget *parent = nullptr);
    /// With a finder and ports of the caller's: the finder must outlive the section.
    FindRadioSection(AppSettings &settings, RadioFinder &finder, PortSource ports,
                     QWidget *parent = nullptr);
    ~FindRadioSection() override;

    bool isSearching() const { return search_.has_value(); }
    const std::vector<FoundRadio> &found() const { return found_; }

    QPushButton *findButton() const { return findButton_; }
    BannerProgress *progress() const { return progress_; }
    /// The last search's dialog, while it is open; null before.
    QDialog *resultsDialog() const { return dialog_; }
    QLabel *summary() const { return summary_; }
    /// The "Use" button of each radio found, in order.
    const std::vector<QPushButton *> &useButtons() const { return useButtons_; }
    QCheckBox *reconnectBox() const { return reconnectBox_; }

signals:
    void searchFinished();

private:
    void build();
    RadioFinder &finder();
    void attach();
    void start();
    void probing(std::uint64_t search, const QString &port, int baudRate);
    void finished(const SearchResult &result);
    void showResults(const QString &summary);

    AppSettings &settings_;
    PortSource ports_;
    // Made on the first search when no finder was given.
    std::unique_ptr<DeviceTree> tree_;
    std::unique_ptr<RadioFinder> ownFinder_;
    RadioFinder *finder_ = nullptr;
    std::optional<std::uint64_t> search_;
    std::vector<FoundRadio> found_;

    QPushButton *findButton_ = nullptr;
    BannerProgress *progress_ = nullptr;
    QDialog *dialog_ = nullptr;
    QLabel *summary_ = nullptr;
    std::vector<QPushButton *> useButtons_;
    QCheckBox *reconnectBox_ = nullptr;
};

} // namespace orvane
