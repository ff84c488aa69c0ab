#include <QCoreApplication>

#include <gtest/gtest.h>

// Transports deliver on the thread they live on, so the tests need an application to run event
// loops in.
int main(int argc, char **argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
