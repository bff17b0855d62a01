// The four-page welcome tour ("/configuracion/tour-marva"). Opening it counts
// as having seen it: "tour_marva_viewed" is stored at once, and again when
// the user leaves for the home screen ("Saltar", "Comenzar" or Escape).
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
class SwipePager;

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
    SwipePager *pager() const { return m_pages; }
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
    SwipePager *m_pages = nullptr;
    QList<QPushButton *> m_dots;
    QVariantAnimation *m_dotsMove = nullptr;
    QList<int> m_dotWidths;
    QList<QColor> m_dotColors;
    QPushButton *m_skip = nullptr;
    QPushButton *m_main = nullptr;
    QGraphicsOpacityEffect *m_fade = nullptr;
    QPropertyAnimation *m_fadeIn = nullptr;
};
