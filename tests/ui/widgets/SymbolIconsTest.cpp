// The symbol table: every symbol the windows name must show an icon on any desktop.

#include "ui/widgets/SymbolIcons.h"

#include <QImage>
#include <QPixmap>
#include <QSet>

#include <gtest/gtest.h>

namespace orvane {
namespace {

/// Whether any pixel of the pixmap is drawn at all.
bool hasInk(const QPixmap &pixmap) {
    const auto image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) > 0)
                return true;
        }
    }
    return false;
}

class SymbolIconsTest : public ::testing::Test {
protected:
    // A theme that exists nowhere: only the drawn fallbacks are left.
    SymbolIconsTest()
        : savedTheme_(QIcon::themeName()) {
        QIcon::setThemeName(QStringLiteral("orvane-no-such-theme"));
    }
    ~SymbolIconsTest() override { QIcon::setThemeName(savedTheme_); }

private:
    QString savedTheme_;
};

TEST_F(SymbolIconsTest, EverySymbolDrawsAnIconWithoutATheme) {
    for (const auto &symbol : SymbolIcons::symbols()) {
        SCOPED_TRACE(symbol.toStdString());
        const auto icon = SymbolIcons::icon(symbol);
        ASSERT_FALSE(icon.isNull());
        EXPECT_TRUE(hasInk(icon.pixmap(QSize(16, 16))));
        EXPECT_TRUE(hasInk(icon.pixmap(QSize(16, 16), QIcon::Disabled)));
        EXPECT_FALSE(SymbolIcons::themeName(symbol).isEmpty());
    }
}

TEST_F(SymbolIconsTest, DrawnIconsAreSharpAtTwiceThePixelRatio) {
    const auto pixmap = SymbolIcons::icon(u"plus.magnifyingglass").pixmap(QSize(16, 16), 2.0);
    EXPECT_EQ(pixmap.size(), QSize(32, 32));
    EXPECT_EQ(pixmap.devicePixelRatio(), 2.0);
}

TEST_F(SymbolIconsTest, EachSymbolIsListedOnce) {
    const auto symbols = SymbolIcons::symbols();
    EXPECT_EQ(QSet<QString>(symbols.begin(), symbols.end()).size(), symbols.size());
}

TEST_F(SymbolIconsTest, AnUnknownSymbolStillShowsAPlaceholder) {
    EXPECT_TRUE(SymbolIcons::themeName(u"no.such.symbol").isEmpty());
    EXPECT_TRUE(hasInk(SymbolIcons::icon(u"no.such.symbol").pixmap(QSize(16, 16))));
}

} // namespace
} // namespace orvane
