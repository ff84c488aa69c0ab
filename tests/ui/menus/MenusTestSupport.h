#pragma once

// Choosing menu items and reading bookmarks back, for the tests of the Band and Bookmarks menus
// and the bookmark editor.

#include "settings/AppSettings.h"
#include "settings/MemoryCredentialStore.h"
#include "support/TemporarySettings.h"

#include <QAction>
#include <QMenu>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

namespace orvane::testing {

/// Opens the menu as a popup and clicks the item, as the operator would.
inline void choose(QMenu &menu, QAction &item) {
    menu.popup(QPoint(20, 20));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    const QRect place = menu.actionGeometry(&item);
    ASSERT_TRUE(place.isValid()) << item.text().toStdString();
    QTest::mouseClick(&menu, Qt::LeftButton, {}, place.center());
    menu.hide();
}

/// The bookmarks as a fresh start of the program reads them from the settings file.
inline std::vector<RadioBookmark> storedBookmarks(const TemporarySettings &settings) {
    QSettings file(settings.settingsFile().path(), QSettings::IniFormat);
    MemoryCredentialStore credentials;
    return AppSettings(file, credentials).bookmarks();
}

inline RadioBookmark makeBookmark(const char *name, std::int64_t hertz, std::uint8_t modeCode) {
    return RadioBookmark{Uuid::random(), name, hertz, modeCode};
}

} // namespace orvane::testing
