/*
 * Turns a list of offers into rows of text, with a button where an offer names an action, and
 * reports a click as that offer's position in the list. A changed list replaces every row; an
 * empty one hides the widget, so the main window's event filter gives its room back to the scope.
 */
#include "RadioOfferBanner.h"

#include "Banner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace orvane {

RadioOfferBanner::RadioOfferBanner(QWidget *parent)
    : QWidget(parent)
    , rows_(new QVBoxLayout(this)) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    rows_->setContentsMargins(Banner::padding, Banner::padding / 2, Banner::padding,
                              Banner::padding / 2);
    rows_->setSpacing(Banner::padding / 2);
    setAccessibleName(tr("Radios found"));
    hide();
}

void RadioOfferBanner::setOffers(const QList<RadioOffer> &offers) {
    // An unchanged list keeps its rows, and with them the focus on a button.
    if (offers == offers_)
        return;
    offers_ = offers;
    buttons_.clear();
    // Deleting a row takes its label and button along, as its children.
    while (auto *item = rows_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (qsizetype i = 0; i < offers.size(); ++i) {
        auto *row = new QWidget(this);
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *text = new QLabel(offers[i].text, row);
        text->setTextFormat(Qt::PlainText);
        layout->addWidget(text, 1);
        rows_->addWidget(row);
        if (offers[i].action.isEmpty())
            continue;
        auto *button = new QPushButton(offers[i].action, row);
        // A click leaves the arrow keys to the window, which tunes with them.
        button->setFocusPolicy(Qt::TabFocus);
        button->setAutoDefault(false);
        button->setAccessibleDescription(offers[i].text);
        // The index counts offers, not buttons: if only the second of two has an action,
        // buttons_[0] emits chosen(1).
        connect(button, &QPushButton::clicked, this,
                [this, i] { emit chosen(static_cast<int>(i)); });
        layout->addWidget(button);
        buttons_.append(button);
    }
    setVisible(!offers.isEmpty());
}

void RadioOfferBanner::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), Banner::tint(BannerContent::Kind::activity));
}

} // namespace orvane
