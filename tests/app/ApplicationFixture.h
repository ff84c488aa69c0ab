#pragma once

#include "app/Application.h"
#include "app/TerminationSignals.h"
#include "session/RadioController.h"
#include "session/SessionMarkers.h"
#include "support/EventLoop.h"
#include "support/ManualClock.h"
#include "support/ScriptedAudio.h"
#include "support/ScriptedTransport.h"
#include "support/TemporarySettings.h"
#include "ui/window/MainWindow.h"

#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace orvane::testing {

/// The application on settings of its own, virtual time, scripted transports (one entry in
/// `links` per transport built) and scripted audio; its exits and complaints are recorded
/// instead of ending the test. The settings describe an IC-7300 at 94h on a USB port. Everything
/// is public, so that the tables of cases can name the steps that reach a state.
class ApplicationTest : public ::testing::Test {
public:
    ApplicationTest() {
        settings.setRigModel(RadioModel::ic7300);
        settings.setConnectionType(ConnectionType::usb);
        settings.setSerialPort(QStringLiteral("/dev/serial/by-id/usb-IC-7300"));
    }

    ~ApplicationTest() override {
        application.reset();
        audio->reset();
    }

    /// Builds the application; a test that cares about the start changes the settings first.
    app::Application &make(const app::CommandLine &commandLine = {}) {
        app::ApplicationServices services;
        services.clock = &clock;
        services.transports = [this](const AppSettings &, std::shared_ptr<AudioRingBuffer> sink,
                                     bool enablesTransmitAudio) -> TransportOrError {
            if (buildError)
                return *buildError;
            return buildScriptedTransport(links, clock, std::move(sink), enablesTransmitAudio);
        };
        services.audio = audio;
        services.markers = std::make_shared<SessionMarkers>(markers.path());
        services.exit = [this](int status) { exits.push_back(status); };
        services.report = [this](const QString &line) { reports << line; };
        services.watchesUsb = false;
        application = std::make_unique<app::Application>(settings, terminationSignals, commandLine,
                                                         std::move(services));
        return *application;
    }

    RadioController &controller() { return application->radio(); }
    MainWindow &window() { return application->window(); }
    ScriptedLink &link() { return *links.back(); }

    /// Connects, lets the port open at once and the radio answer: the controller is then
    /// connected.
    ScriptedLink &connectAndOpen() {
        controller().connect(settings);
        link().completeOpen(OpenResult::opened());
        link().push(radioFrame(0xFB, {}, settings.civAddress()));
        EXPECT_TRUE(controller().status().isConnected());
        return link();
    }

    TemporarySettings settings;
    ManualClock clock;
    std::vector<std::shared_ptr<ScriptedLink>> links;
    std::optional<TransportError> buildError;
    std::shared_ptr<ScriptedAudio> audio = std::make_shared<ScriptedAudio>();
    QTemporaryDir markers;
    app::TerminationSignals terminationSignals;
    std::vector<int> exits;
    QStringList reports;
    std::unique_ptr<app::Application> application;
};

} // namespace orvane::testing
