#pragma once

#include <QApplication>
#include <QPalette>
#include <QStyle>

namespace orvane::testing {

/// The colours of a light desktop (the style's own) or of a dark one.
inline QPalette desktopPalette(bool dark) {
    if (!dark)
        return QApplication::style()->standardPalette();
    QPalette palette(QColor(0x45, 0x45, 0x48), QColor(0x30, 0x30, 0x32));
    for (auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text}) {
        palette.setColor(QPalette::Active, role, Qt::white);
        palette.setColor(QPalette::Inactive, role, Qt::white);
        palette.setColor(QPalette::Disabled, role, QColor(0x8E, 0x8E, 0x93));
    }
    palette.setColor(QPalette::Base, QColor(0x1E, 0x1E, 0x20));
    palette.setColor(QPalette::Highlight, QColor(0x0A, 0x84, 0xFF));
    palette.setColor(QPalette::PlaceholderText, QColor(0xEB, 0xEB, 0xF5, 0x99));
    return palette;
}

/// The application in a desktop's colours for as long as this lives; widgets built meanwhile
/// start out in them.
struct DesktopColours {
    explicit DesktopColours(bool dark)
        : saved(QApplication::palette()) {
        QApplication::setPalette(desktopPalette(dark));
    }
    ~DesktopColours() { QApplication::setPalette(saved); }
    DesktopColours(const DesktopColours &) = delete;
    DesktopColours &operator=(const DesktopColours &) = delete;

    QPalette saved;
};

} // namespace orvane::testing
