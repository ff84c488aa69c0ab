#pragma once

#include "discovery/RadioFinder.h"

#include <QString>
#include <QStringList>

namespace orvane::app {

/// One line for a radio found: "IC-7300 on /dev/ttyUSB0: 115200 baud, CI-V address 94h, sound
/// device USB Audio CODEC (alsa_input.usb-…)".
QString foundRadioLine(const FoundRadio &radio);

/// What `orvane --find-radios` prints for a search's result, and its exit status: each radio on
/// standard output (0); without one, "No radio found" and what was tried on standard error (1).
/// Ports left alone (in use, not permitted, gone while asked) are said on standard error either
/// way.
struct FindRadiosReport {
    QString out;
    QString err;
    int status = 0;
};
FindRadiosReport findRadiosReport(const SearchResult &result);

/// Runs `orvane --find-radios [PORT…]`: needs no display.
int runFindRadios(int &argc, char **argv, const QStringList &ports);

} // namespace orvane::app
