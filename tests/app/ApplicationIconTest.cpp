// The window's icon is drawn from the SVG built into the program: a missing resource or SVG
// support would leave every window with the desktop's generic icon.

#include "app/ApplicationIcon.h"

#include <QImage>

#include <gtest/gtest.h>

namespace orvane::app {
namespace {

TEST(ApplicationIcon, DrawsTheMarkAtTheSizesDocksAskFor) {
    const QIcon icon = applicationIcon();
    ASSERT_FALSE(icon.isNull());
    for (const int size : {16, 32, 48, 64, 128, 256})
        EXPECT_TRUE(icon.availableSizes().contains(QSize(size, size))) << size;

    const QImage image = icon.pixmap(QSize(64, 64)).toImage();
    ASSERT_EQ(image.size(), QSize(64, 64));
    // A rounded tile: the corners stay clear, the middle is painted.
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
    EXPECT_EQ(image.pixelColor(63, 63).alpha(), 0);
    EXPECT_EQ(image.pixelColor(32, 50).alpha(), 255);
}

} // namespace
} // namespace orvane::app
