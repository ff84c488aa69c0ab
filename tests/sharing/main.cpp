#include <QCoreApplication>

#include <gtest/gtest.h>

// The server and the controller are QObjects; the server's tests run them on the event loop.
int main(int argc, char **argv) {
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
