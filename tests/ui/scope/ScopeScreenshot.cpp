// Draws the three scope views stacked as the main window holds them, with a synthetic band, and
// writes them as PNG files at one and two device pixels per point, to look at by eye:
//   orvane_scope_screenshot [directory]   (default /tmp; files ui-views-dpr1.png, -dpr2.png)

#include "SyntheticScope.h"

#include "ui/scope/FrequencyRulerView.h"
#include "ui/scope/ScopeArea.h"
#include "ui/scope/SpectrumView.h"
#include "ui/scope/WaterfallView.h"

#include <QApplication>
#include <QPainter>

#include <cstdio>

using namespace orvane;

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const QString directory = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp");

    test::SyntheticScope scope;
    const SpectrumFrame frame = scope.advance();

    ScopeArea area;
    auto *spectrum = &area.spectrum();
    auto *ruler = &area.ruler();
    auto *waterfall = &area.waterfall();
    area.resize(1040, 390);
    // Without showing, the layout would not place the children.
    area.setAttribute(Qt::WA_DontShowOnScreen);
    area.show();

    spectrum->setFrame(frame);
    spectrum->setTunedFrequency(test::SyntheticScope::tunedFrequency);
    spectrum->setPassband(test::SyntheticScope::passband);
    ruler->setLowerEdge(scope.waterfall().lowerEdge());
    ruler->setSpan(scope.waterfall().span());
    waterfall->setSource(&scope.waterfall());

    for (const int dpr : {1, 2}) {
        QImage image(area.size() * dpr, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(dpr);
        image.fill(Qt::magenta);
        QPainter painter(&image);
        area.render(&painter);
        painter.end();
        const QString path = QStringLiteral("%1/ui-views-dpr%2.png").arg(directory).arg(dpr);
        if (!image.save(path)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
        std::printf("%s\n", qPrintable(path));
    }
    return 0;
}
