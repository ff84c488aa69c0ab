#pragma once

#include "VirtualCivPort.h"

#include <QObject>
#include <QString>

#include <optional>

namespace orvane {

class AppSettings;
class RadioController;

/// Offers the virtual CI-V port while the settings have it on and the radio is connected (over
/// USB or the network), at the path they give or the default; any change of them moves or
/// closes it. The settings window finds it beside the radio it shares (`of`).
class CivPortSharing : public QObject {
    Q_OBJECT

public:
    /// Both must outlive it.
    CivPortSharing(RadioController &controller, AppSettings &settings);
    ~CivPortSharing() override;

    /// The sharing made for `controller`, if there is one now.
    static CivPortSharing *of(const RadioController &controller);

    /// Where programs open the port: the settings' path, or the default when that is empty.
    static QString linkPath(const AppSettings &settings);

    const VirtualCivPort &port() const { return port_; }
    /// Why the port could not be offered the last time it should have been.
    const std::optional<QString> &failure() const { return failure_; }

signals:
    /// The port opened, closed, failed, or a program came or went.
    void changed();

private:
    void follow();

    RadioController &controller_;
    AppSettings &settings_;
    VirtualCivPort port_;
    QString openPath_;
    std::optional<QString> failure_;
};

} // namespace orvane
