#include <QCoreApplication>

#include <gtest/gtest.h>

// The controller and its transports are QObjects with signals; the tests run them on virtual
// time without an event loop, but they want an application object.
int main(int argc, char **argv) {
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
