// Widget tests need an application object before the first widget, and a platform plugin that
// draws without a display.

#include <QApplication>
#include <QThreadPool>

#include <gtest/gtest.h>

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // A tone or a capture still closing reports to the application: let it finish first.
    QThreadPool::globalInstance()->waitForDone();
    return result;
}
