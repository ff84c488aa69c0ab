/*
 * Runs a one-shot search for radios from the terminal. The device tree and the list of serial
 * ports give the ports to try, RadioFinder asks them, and its finished signal delivers the result
 * and ends the event loop. Building the text is kept apart from printing it, so the report and its
 * exit status depend on nothing but the SearchResult.
 */
#include "FindRadiosCommand.h"

#include "ProgramStart.h"

#include "discovery/SoundDeviceList.h"
#include "discovery/UdevDeviceTree.h"
#include "transport/SerialPortList.h"

#include <QCoreApplication>

namespace orvane::app {

QString foundRadioLine(const FoundRadio &radio) {
    // The input's name identifies the sound device; the output's name stands in only when there is
    // no input.
    const QString sound =
        radio.soundName.empty()
            ? QStringLiteral("no sound device found beside it")
            : QStringLiteral("sound device %1 (%2)")
                  .arg(QString::fromStdString(radio.soundName),
                       QString::fromStdString(radio.soundInput.empty() ? radio.soundOutput
                                                                       : radio.soundInput));
    // The address is zero-padded to two hex digits and put in capitals on its own, so that
    // toUpper() leaves the rest of the line alone: 148 gives 94h, 4 gives 04h.
    return QStringLiteral("%1 on %2: %3 baud, CI-V address %4h, %5")
        .arg(QString::fromStdString(modelText(radio.model)), QString::fromStdString(radio.port))
        .arg(radio.baudRate)
        .arg(QStringLiteral("%1").arg(radio.civAddress, 2, 16, QLatin1Char('0')).toUpper(), sound);
}

FindRadiosReport findRadiosReport(const SearchResult &result) {
    FindRadiosReport report;
    for (const auto &radio : result.radios)
        report.out += foundRadioLine(radio) + QLatin1Char('\n');
    QString tried;
    // With port A held, port B silent and no radio, err reads "Skipped A", "No radio found.
    // Tried:", then A and B, with status 1. Had a radio been found, only "Skipped A" would be
    // there, because tried is used just when there is none.
    for (const auto &outcome : result.outcomes) {
        const auto detail = QString::fromStdString(outcome.detail);
        switch (outcome.kind) {
        case ProbeOutcome::Kind::found:
            break;
        case ProbeOutcome::Kind::held:
        case ProbeOutcome::Kind::refused:
        case ProbeOutcome::Kind::hungUp:
        case ProbeOutcome::Kind::gone:
            report.err += QStringLiteral("Skipped %1\n").arg(detail);
            tried += QStringLiteral("  %1\n").arg(detail);
            break;
        case ProbeOutcome::Kind::silent:
        case ProbeOutcome::Kind::cancelled:
            tried += QStringLiteral("  %1\n").arg(detail);
            break;
        }
    }
    if (result.radios.empty()) {
        report.status = 1;
        report.err += result.outcomes.empty()
                          ? QStringLiteral("No radio found: there is no USB serial port to try. "
                                           "Is the radio plugged in and switched on? A port can "
                                           "be named after --find-radios.\n")
                          : QStringLiteral("No radio found. Tried:\n") + tried;
    }
    return report;
}

int runFindRadios(int &argc, char **argv, const QStringList &ports) {
    QCoreApplication application(argc, argv);
    UdevDeviceTree tree;
    RadioFinder finder(tree, &soundDeviceNodes);
    std::vector<std::string> extra;
    for (const auto &port : ports)
        extra.push_back(port.toStdString());
    // Stands until a result arrives, so a loop that ends any other way reports failure.
    int status = 1;
    QObject::connect(&finder, &RadioFinder::finished, [&](const SearchResult &result) {
        const auto report = findRadiosReport(result);
        say(stdout, report.out);
        say(stderr, report.err);
        status = report.status;
        QCoreApplication::quit();
    });
    finder.find(portsToSearch(tree, listSerialPorts(), extra));
    QCoreApplication::exec();
    return status;
}

} // namespace orvane::app
