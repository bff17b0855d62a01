// The login page's scrolling content: it paints the login card's soft shadow
// from a picture blurred once per card size. A graphics effect on the card
// would render the whole card again, blur included, at every frame of the
// animated title inside it.
#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>

class CardShadowHost : public QWidget {
public:
    static constexpr int blurRadius = 24;
    static constexpr int offsetY = 6;
    static constexpr int cornerRadius = 16;

    explicit CardShadowHost(QWidget *parent = nullptr);
    void setCard(QWidget *card);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // From this far in (in the picture, of a card at least `composedFrom`
    // wide and high) every column and row of the shadow is the same.
    static constexpr int plainInset = 2 * blurRadius + cornerRadius + 2;
    static constexpr int composedFrom = 2 * (blurRadius + cornerRadius + 2) + 1;
    QRect shadowArea() const;
    // The shadow's one-shade middle within its picture; empty for a small card.
    static QRect plainPart(const QSize &card);
    // A rounded rectangle of the card's size, softened by three passes of a
    // box blur each way (close to a Gaussian blur of the same reach). Away
    // from the corners the blur of a straight edge is the same all along it,
    // so a small card is blurred and its corners, edges and middle are laid
    // out to the card's size: the same picture for a twentieth of the work.
    static QImage blurredShadow(const QSize &card);
    static QImage blurredRect(const QSize &card);

    QPointer<QWidget> m_card;
    QImage m_shadow;
    QRect m_lastArea;
};
