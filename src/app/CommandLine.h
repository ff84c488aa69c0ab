#pragma once

#include "protocol/RadioModel.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace orvane::app {

/// What the program's arguments ask for.
struct CommandLine {
    enum class Outcome {
        run,     ///< start the application
        help,    ///< print `text` (the help) and end with status 0
        version, ///< print `text` (name and version) and end with status 0
        error    ///< print `text` (one line saying what is wrong) and end with `usageError`
    };
    /// The status for arguments the program cannot take, as most command-line tools use it.
    static constexpr int usageError = 2;

    Outcome outcome = Outcome::run;
    QString text;
    /// Run the radio simulator inside the program, as this model, under its own settings.
    std::optional<RadioModel> simulator;
    /// Connect as soon as the window is shown.
    bool connectAtStart = false;
    /// Save a picture of the main window here once spectra have arrived, then quit. Implies
    /// connecting at start.
    std::optional<QString> screenshotFile;
    /// Clear the settings (the simulator's, with `simulator`) after asking, instead of starting.
    bool resetSettings = false;
    /// Look for radios on the USB serial ports and on `portsToSearch`, print them and exit,
    /// instead of starting.
    bool findRadios = false;
    QStringList portsToSearch;
};

/// The model the simulator plays without a model named: the IC-7300 over its USB port.
inline constexpr RadioModel defaultSimulatorModel = RadioModel::ic7300;

/// The model a command-line name means: "ic7300mk2", "IC-7300MK2" and the like, in any case,
/// with or without the hyphen.
std::optional<RadioModel> modelNamed(const QString &name);
/// How the command line writes a model: "ic7300mk2".
QString commandLineName(RadioModel model);

/// Reads the program's arguments, the first being the program's name. Needs no application
/// object, so that --help and --version work where no display is. A build without the radio
/// simulator (`hasSimulator` false) refuses --simulator, saying why.
CommandLine parseCommandLine(const QStringList &arguments, const QString &version,
                             bool hasSimulator);

} // namespace orvane::app
