#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class QPushButton;
class QVBoxLayout;

namespace orvane {

/// One thing the window offers to do about a radio it found: "Found IC-7300 on USB (ttyUSB0)"
/// with "Connect"; or only something to know, without a button.
struct RadioOffer {
    QString text;
    QString action; ///< the button's text; empty: no button

    bool operator==(const RadioOffer &) const = default;
};

/// Below the window's banner: one row per radio found on USB while none is connected, each with
/// its button; hidden while there is nothing to offer. Drawn on the banner's tint for progress,
/// as good news is.
class RadioOfferBanner : public QWidget {
    Q_OBJECT

public:
    explicit RadioOfferBanner(QWidget *parent = nullptr);

    void setOffers(const QList<RadioOffer> &offers);
    const QList<RadioOffer> &offers() const { return offers_; }
    /// The button of each row that has one, in order.
    QList<QPushButton *> buttons() const { return buttons_; }

signals:
    /// The button of the offer at `index` was pressed.
    void chosen(int index);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<RadioOffer> offers_;
    QList<QPushButton *> buttons_;
    QVBoxLayout *rows_;
};

} // namespace orvane
