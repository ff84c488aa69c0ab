#include <QCoreApplication>

#include <gtest/gtest.h>

// The simulator's sockets and notifiers live on its own thread; the program test runs the
// program with QProcess. Both want an application object.
int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
