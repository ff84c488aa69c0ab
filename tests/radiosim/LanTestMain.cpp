#include <QCoreApplication>

#include <gtest/gtest.h>

// The loopback test runs the LAN side's sockets and timers on this event loop.
int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
