#include "HelpWindow.h"

#include "HelpBlocks.h"
#include "ui/widgets/AccessibleRole.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace orvane {

namespace {

using namespace help;

QWidget *introduction() {
    auto *block = new QWidget;
    auto *layout = new QVBoxLayout(block);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(iconTitle(QStringLiteral("antenna.radiowaves.left.and.right"),
                                HelpWindow::tr("Orvane"), largeTitleFont(), block));
    auto *summary = wrappingLabel(
        HelpWindow::tr("Connect to a compatible Icom transceiver over USB or the network, tune and "
                       "configure the radio, monitor its spectrum, and use receive and transmit "
                       "audio."),
        block, true);
    summary->setFont(title3Font());
    layout->addWidget(summary);
    return block;
}

QWidget *quickStart() {
    return section(
        HelpWindow::tr("Get connected"), QStringLiteral("bolt.fill"),
        column({step(1, HelpWindow::tr("Open Settings"),
                     // The menu bar's File menu is where Linux programs keep Settings.
                     HelpWindow::tr("Choose Settings from the toolbar or the File menu.")),
                step(2, HelpWindow::tr("Choose your radio"),
                     HelpWindow::tr("On the Connection tab, select the model and confirm its CI-V "
                                    "address.")),
                step(3, HelpWindow::tr("Configure the connection"),
                     HelpWindow::tr("For USB, choose the serial port and matching CI-V baud rate. "
                                    "For a network radio, enter its host or IP address, control "
                                    "port, and the credentials from its Network menu. A radio "
                                    "without a network port, such as the IC-7300, is reached "
                                    "over the network through Orvane's station server "
                                    "(orvane-server) on the computer it is plugged into: enter "
                                    "that computer's address and a user of the server.")),
                step(4, HelpWindow::tr("Test before connecting"),
                     HelpWindow::tr("Use Test Connection to check the settings while the radio is "
                                    "disconnected.")),
                step(5, HelpWindow::tr("Connect"),
                     HelpWindow::tr("Return to the main window and press Connect (Ctrl+K). The "
                                    "status area reports connection and audio problems."))},
               12));
}

QWidget *operating() {
    return section(
        HelpWindow::tr("Operate the radio"), QStringLiteral("dial.medium"),
        column(
            {paragraph(HelpWindow::tr(
                 "The large frequency display is the primary tuning control. Click a digit above "
                 "or below its midpoint to step it up or down, or drag a digit vertically. Click "
                 "the display or press Ctrl+F to type a frequency such as 14.074, 7100k, or a "
                 "value in hertz; press Return to tune.")),
             paragraph(HelpWindow::tr(
                 "The Step menu to the right of the frequency sets the tuning step: 1 kHz, "
                 "100 Hz, 10 Hz, or 1 Hz. Press ← or → to tune down or up by one step. If the "
                 "frequency isn't already a multiple of the step, the first press moves to the "
                 "nearest step in that direction — for example, with a 1 kHz step, → from "
                 "7.083.170 goes to 7.084.000. The arrow keys work in the main window while the "
                 "radio is connected, except when you're typing in a field or using another "
                 "control with the keyboard.")),
             paragraph(HelpWindow::tr(
                 "Use the Mode, Data, Filter, Preamp, ATT, and AGC controls to set the receiver. "
                 "The Bandwidth control is available for modes with an adjustable filter. The "
                 "Power and RF Gain sliders send their values to the radio as they move.")),
             paragraph(HelpWindow::tr(
                 "Receive, Transmit and CW, on the model's line, open and close a row of "
                 "controls each; Orvane remembers which are open. Receive has the squelch (with "
                 "whether it is open), NB and NR with their levels, ANF, the manual notch and "
                 "its position, and twin PBT with Centre; the scope's shaded passband follows "
                 "the PBT. Transmit has the microphone gain, COMP and its level (with the "
                 "compression meter while transmitting), VOX Off, and the antenna tuner with "
                 "Tune, where the radio has one. CW has the key speed, pitch, break-in and its "
                 "delay, a text entry whose text the radio sends when you press Return or Send, "
                 "Stop, and the stored messages on their keys (Alt+1, Alt+2 and Alt+3 at first; "
                 "set the texts and keys on the CW tab of Settings). Text is sent only in CW on "
                 "an amateur band.")),
             paragraph(HelpWindow::tr(
                 "The Band menu tunes to the middle of an amateur band and chooses LSB below "
                 "10 MHz or USB above it. The meter shows S-units while receiving and power, SWR, "
                 "and ALC while transmitting.")),
             paragraph(HelpWindow::tr(
                 "Beside the model, VFO shows which of the radio's two VFOs the frequency is "
                 "on. A/B selects the other one, A=B copies this VFO's frequency and mode to the "
                 "other, and A\u21C4B exchanges them. Split transmits on the other VFO: its "
                 "frequency appears as TX under the main one, a smaller display that tunes like "
                 "it, and the spectrum marks it with a dashed orange line; Shift+click in the "
                 "spectrum "
                 "sets it there. The Transmit button's "
                 "tip names the frequency that keying will use; outside the radio's transmit "
                 "bands it refuses and says which frequency it would have keyed.")),
             paragraph(HelpWindow::tr(
                 "RIT moves the receiver and \u2206TX the transmitter by the offset beside them, "
                 "up to 9.999 kHz either way. Turn the wheel over the offset (with Shift for "
                 "100 Hz a step) or drag it up and down; Clear sets it to zero. On the IC-7760, "
                 "Main/Sub switches between the two receivers, each with its own VFOs.")),
             new Callout(HelpWindow::tr(
                 "Transmit keys the connected radio. Confirm your antenna, operating frequency, "
                 "mode, power, and local regulations before using it."))},
            12));
}

QWidget *spectrum() {
    return section(
        HelpWindow::tr("Use the spectrum and waterfall"),
        QStringLiteral("waveform.path.ecg.rectangle"),
        column(
            {paragraph(HelpWindow::tr(
                 "Click a point in the spectrum or waterfall to tune to that frequency. Drag "
                 "horizontally to tune across the displayed span. Both move in whole multiples of "
                 "the step chosen in the Step menu, so choose a larger step for quick moves and a "
                 "smaller one for fine tuning. Pinch on a trackpad to zoom one span step.")),
             paragraph(HelpWindow::tr(
                 "The scope controls choose Center or Fixed mode. Center follows the VFO, while "
                 "Fixed keeps the band edges stationary. In Center mode, choose a span or use the "
                 "zoom buttons; Ctrl+Plus zooms in and Ctrl+Minus zooms out.")),
             paragraph(HelpWindow::tr(
                 "Display settings control sweep averaging, refresh rate, and peak hold. More "
                 "averaging produces a steadier trace; a faster refresh shows changes sooner."))},
            12));
}

QWidget *keyboard() {
    return section(
        HelpWindow::tr("Use the keyboard"), QStringLiteral("keyboard"),
        column({tip(HelpWindow::tr("Frequency"),
                    HelpWindow::tr("The main window starts on the frequency. Up and Down tune it "
                                   "by the step, Page Up and Page Down by ten steps, and a digit "
                                   "or Ctrl+F starts typing one. ← and → tune by the step from "
                                   "anywhere in the window outside a field or a menu.")),
                tip(HelpWindow::tr("Connect and transmit"),
                    HelpWindow::tr("Ctrl+K connects and disconnects. Ctrl+T keys the transmitter "
                                   "and unkeys it again; Transmit is left out of the Tab order so "
                                   "that a stray Space cannot key it.")),
                tip(HelpWindow::tr("VFOs, split and offsets"),
                    HelpWindow::tr("Ctrl+Shift+V selects the other VFO, Ctrl+Shift+E copies "
                                   "A=B, Ctrl+Shift+W exchanges them and Ctrl+Shift+S turns "
                                   "split on and off; Ctrl+Shift+F types the transmit frequency "
                                   "while split is on. Ctrl+Shift+R switches RIT, Ctrl+Shift+X "
                                   "\u2206TX and Ctrl+Shift+C clears the offset; with the "
                                   "offset focused, Up and Down move it 10 Hz, Page Up and Page "
                                   "Down 100 Hz. Ctrl+Shift+M switches main and sub on the "
                                   "IC-7760.")),
                tip(HelpWindow::tr("Hear the radio"),
                    HelpWindow::tr("F5 speaks the frequency, F6 the S meter, or power and SWR "
                                   "while transmitting, without moving the focus. Keying, "
                                   "banners and connection changes are spoken as they happen.")),
                tip(HelpWindow::tr("Controls and windows"),
                    HelpWindow::tr("Tab and Shift+Tab move between the controls; Space opens a "
                                   "menu. Ctrl+D adds a bookmark, Ctrl+, opens Settings, F1 this "
                                   "help and Ctrl+Q quits. Escape closes Help, Settings and the "
                                   "bookmark editor."))},
               12));
}

QWidget *audio() {
    return section(
        HelpWindow::tr("Set up audio"), QStringLiteral("speaker.wave.2"),
        column(
            {paragraph(HelpWindow::tr(
                 "On the Audio settings tab, select a microphone and speaker. The microphone meter "
                 "runs while this tab is visible; adjust gain so peaks are about −12 dBFS. Use "
                 "Speaker Test to play a short tone on the selected speaker.")),
             paragraph(HelpWindow::tr(
                 "For USB operation, select the radio's USB audio device or leave it Automatic "
                 "when the app detects it. Network connections receive audio over the LAN. The "
                 "toolbar's Mute button and Volume slider (Ctrl+Up and Ctrl+Down) set the "
                 "receiver audio on this computer's speaker only: not the radio, and not what "
                 "other programs record from Orvane receive audio. Over USB, Radio speaker in "
                 "the Receive group sets the radio's own loudspeaker (its AF gain).")),
             new Callout(HelpWindow::tr(
                 "If the microphone meter cannot start, check in the system's sound settings that "
                 "the microphone is connected, enabled and not muted."))},
            12));
}

QWidget *bookmarks() {
    return section(HelpWindow::tr("Save operating positions"), QStringLiteral("bookmark"),
                   paragraph(HelpWindow::tr(
                       "Choose Bookmarks › Add Bookmark to save the current frequency and mode. "
                       "Select a bookmark later to restore both. Choose Bookmarks › Edit "
                       "Bookmarks to rename, rearrange, or remove saved entries.")));
}

QWidget *troubleshooting() {
    return section(
        HelpWindow::tr("Troubleshooting"), QStringLiteral("wrench.and.screwdriver"),
        column({tip(HelpWindow::tr("Connection fails"),
                    HelpWindow::tr("Verify the model, CI-V address, USB baud rate, serial port, or "
                                   "network host and credentials. Disconnect first, then use Test "
                                   "Connection for a specific result.")),
                tip(HelpWindow::tr("No receiver audio"),
                    HelpWindow::tr("Check the selected speaker and radio USB audio device, then "
                                   "use Speaker Test. If an audio warning appears, choose Retry "
                                   "Audio.")),
                tip(HelpWindow::tr("Controls are dimmed"),
                    HelpWindow::tr("Controls become available once the radio is connected. A "
                                   "progress or error banner at the top of the main window "
                                   "explains the current state.")),
                tip(HelpWindow::tr("Cannot transmit"),
                    HelpWindow::tr("Check the warning banner and microphone selection. Stop "
                                   "transmitting before disconnecting or changing connection "
                                   "settings."))},
               12));
}

} // namespace

HelpWindow::HelpWindow(QWidget *parent)
    : QWidget(parent, Qt::Window)
    , scroll_(new QScrollArea(this))
    , column_(new QWidget) {
    setObjectName(QStringLiteral("help"));
    setWindowRole(QStringLiteral("help"));
    setWindowTitle(tr("Orvane Help"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    layout->addWidget(scroll_);

    // The page holds the column and, beside it, whatever width is left over: the column grows
    // to its most and no further, and keeps to the left.
    auto *page = new QWidget;
    auto *pageLayout = new QHBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->setSpacing(0);
    column_->setParent(page);
    column_->setMaximumWidth(columnWidth);
    column_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    pageLayout->addWidget(column_, 1, Qt::AlignTop);
    pageLayout->addStretch(0);

    auto *sections = new QVBoxLayout(column_);
    sections->setContentsMargins(padding, padding, padding, padding);
    sections->setSpacing(sectionSpacing);
    for (auto *block : {introduction(), quickStart(), operating(), keyboard(), spectrum(), audio(),
                        bookmarks(), troubleshooting()}) {
        block->setParent(column_);
        sections->addWidget(block);
    }
    scroll_->setWidget(page);
    resize(defaultSize);

    // The page is one document a screen reader reads from the top, and where the window opens.
    giveAccessibleRole(*this, QAccessible::Window);
    giveAccessibleRole(*column_, QAccessible::Document);
    column_->setAccessibleName(windowTitle());
    column_->setFocusPolicy(Qt::StrongFocus);
    setFocusProxy(column_);
}

void HelpWindow::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    column_->setFocus(Qt::ActiveWindowFocusReason);
}

void HelpWindow::keyPressEvent(QKeyEvent *event) {
    // Escape closes it as it does a dialog.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace orvane
