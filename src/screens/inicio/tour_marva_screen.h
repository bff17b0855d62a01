// The four-page welcome tour ("/configuracion/tour-marva"). Opening it counts
// as having seen it: "tour_marva_viewed" is stored at once, and again when
// the user leaves for the home screen.
#pragma once

#include "ui/navigator.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

class Preferences;
class QGraphicsOpacityEffect;
class QLabel;
class QProgressBar;
class QPropertyAnimation;
class QPushButton;
class QVariantAnimation;

// The tour's pages side by side, one in sight: a drag of the mouse swipes
// them, a move to another page slides there over 400 ms (easing in and out),
// and a swipe that did not go far enough springs back.
class TourPager : public QWidget {
    Q_OBJECT
    Q_PROPERTY(qreal position READ position WRITE setPosition)
public:
    explicit TourPager(QWidget *parent = nullptr);

    void addPage(QWidget *page);
    int count() const { return int(m_pages.size()); }
    // Where the strip stands: 1.5 is halfway from the second page to the third.
    qreal position() const { return m_position; }
    void setPosition(qreal position);
    // Slides to `index`.
    void slideTo(int index);
    QPropertyAnimation *slide() const { return m_slide; }
    // As large as a page asks to be.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // A swipe settled on another page.
    void swiped(int index);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void place();

    QList<QWidget *> m_pages;
    qreal m_position = 0;
    int m_target = 0;
    QPropertyAnimation *m_slide = nullptr;
    std::optional<QPointF> m_pressAt;
    qreal m_pressPosition = 0;
    qint64 m_pressTime = 0;
};

struct TourStep {
    QString icon;
    QString title;
    QString subtitle;
    QString description;
    QColor color;
};

// The tour's pages, in order.
const QList<TourStep> &tourSteps();

class TourMarvaScreen : public QWidget {
    Q_OBJECT
public:
    TourMarvaScreen(Navigator nav, std::shared_ptr<Preferences> prefs, QWidget *parent = nullptr);
    ~TourMarvaScreen() override;

    int currentPage() const { return m_page; }
    QString counterText() const;
    QPushButton *mainButton() const { return m_main; }
    QPushButton *skipButton() const { return m_skip; }
    QList<QPushButton *> dots() const { return m_dots; }
    TourPager *pager() const { return m_pages; }
    // The dots' change of width and colour.
    QVariantAnimation *dotsAnimation() const { return m_dotsMove; }

    void goToPage(int index);
    void next(); // "Siguiente", or "Comenzar" on the last page

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void saveTourViewed();
    void leave();
    void showPage();
    void moveDots(const QColor &color);

    Navigator m_nav;
    std::shared_ptr<Preferences> m_prefs;
    int m_page = 0;
    QLabel *m_counter = nullptr;
    QProgressBar *m_progress = nullptr;
    TourPager *m_pages = nullptr;
    QList<QPushButton *> m_dots;
    QVariantAnimation *m_dotsMove = nullptr;
    QList<int> m_dotWidths;
    QList<QColor> m_dotColors;
    QPushButton *m_skip = nullptr;
    QPushButton *m_main = nullptr;
    QGraphicsOpacityEffect *m_fade = nullptr;
    QPropertyAnimation *m_fadeIn = nullptr;
};
