/*
 * Pins down the user-visible error texts and checks that an open attempt's three outcomes can be
 * told apart.
 */
#include "transport/TransportError.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

TEST(TransportError, DescriptionsWrapTheirText) {
    struct Case {
        TransportError error;
        std::string description;
    };
    // The expected texts show who supplies the final period: timeout adds one after the caller's
    // words, while openFailed and connectionFailed append the reason as it is, so "Connection
    // refused" ends without one.
    const Case cases[] = {
        {TransportError::openFailed("No host name or IP address entered."),
         "Couldn't open the connection: No host name or IP address entered."},
        {TransportError::timeout("logging in to the radio"), "Timed out logging in to the radio."},
        {TransportError::timeout("waiting for the radio to answer"),
         "Timed out waiting for the radio to answer."},
        {TransportError::connectionFailed("Connection refused"),
         "Connection failed: Connection refused"},
        {TransportError::noSerialPort(), "No serial port selected."},
        {TransportError::disconnectedByRadio(), "The radio closed the connection."},
        {TransportError::noResponse(),
         "The radio didn't respond to CI-V commands. Check the CI-V address and baud rate."},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.error.description(), c.description);
    // Only the start of one text and the end of the other are checked, which leaves the rest free
    // to be reworded.
    EXPECT_TRUE(
        TransportError::loginFailed().description().starts_with("The radio rejected the username"));
    EXPECT_TRUE(TransportError::radioBusy().description().ends_with(
        "a previous session that wasn't closed."));
}

TEST(OpenResult, OutcomesAreDistinct) {
    EXPECT_TRUE(OpenResult::opened().isOpened());
    EXPECT_FALSE(OpenResult::opened().error());
    // Cancelling carries no error, just as success does, so an empty error() alone does not mean
    // that the connection opened.
    EXPECT_TRUE(OpenResult::cancelled().isCancelled());
    EXPECT_FALSE(OpenResult::cancelled().error());
    const auto failed = OpenResult::failed(TransportError::radioBusy());
    EXPECT_FALSE(failed.isOpened());
    EXPECT_FALSE(failed.isCancelled());
    EXPECT_EQ(failed.error(), TransportError::radioBusy());
}

} // namespace
} // namespace orvane
