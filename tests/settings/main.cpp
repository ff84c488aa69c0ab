#include "SecretServiceEnvironment.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

// QtKeychain answers through the event loop, so the tests run with a Qt application object, and
// every process gets its own bus and keyring (ctest runs each test case as its own process).
int main(int argc, char **argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication application(argc, argv);
    ::testing::AddGlobalTestEnvironment(new orvane::testing::SecretServiceEnvironment);
    return RUN_ALL_TESTS();
}
