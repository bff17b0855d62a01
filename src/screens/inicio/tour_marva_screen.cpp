/*
 * Shows a tour whose pages come from one table, tourSteps(), which also sets the number of dots,
 * the counter and the range of the progress bar. The shared state is the index m_page: goToPage
 * sets it for the buttons, dots and arrow keys and slides the strip, while a swipe sets it once
 * the strip is already on its way. Both then call showPage, which brings everything around the
 * strip in line with it. The constructor must create those widgets and animations before its
 * closing showPage call.
 */
#include "screens/inicio/tour_marva_screen.h"

#include "core/preferences.h"
#include "ui/material_icons.h"
#include "ui/route_resolver.h"
#include "ui/router.h"
#include "ui/style_roles.h"
#include "ui/swipe_pager.h"
#include "ui/theme.h"
#include "ui/toast_service.h"

#include <QDebug>
#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>

#include <exception>

// The list is built on the first call and lives until the program ends, so the returned reference
// stays valid. A step's place in it is its page index; a step added here gets its page, its dot
// and its share of the progress bar without other changes, as those are counted from the list.
const QList<TourStep> &tourSteps()
{
    static const QList<TourStep> steps = {
        { QStringLiteral("dashboard_customize"), QStringLiteral("Bienvenido a OXA"),
            QStringLiteral("Tu negocio en un solo lugar"),
            QStringLiteral("Administra ventas, inventario, empleados, reportes y mucho más desde una plataforma "
                           "unificada y fácil de usar."),
            QColor(0xFF6366F1) },
        { QStringLiteral("point_of_sale"), QStringLiteral("Ventas Rápidas con POS"),
            QStringLiteral("Caja inteligente al alcance"),
            QStringLiteral("Registra ventas, emite comprobantes, gestiona descuentos y controla tu caja en tiempo real "
                           "sin complicaciones."),
            QColor(0xFF10B981) },
        { QStringLiteral("trending_up"), QStringLiteral("Datos que Transforman"),
            QStringLiteral("Reportes y análisis inteligentes"),
            QStringLiteral("Visualiza ganancias, inventario, vendedores top y tendencias. Toma decisiones con datos "
                           "reales de tu negocio."),
            QColor(0xFF8B5CF6) },
        { QStringLiteral("shield"), QStringLiteral("Seguridad y Control"), QStringLiteral("Tu información protegida"),
            QStringLiteral("Roles, permisos granulares y respaldos automáticos. Controla quién accede a qué en tu "
                           "empresa."),
            QColor(0xFFF59E0B) },
    };
    return steps;
}

namespace {

QWidget *pageWidget(const TourStep &step)
{
    auto *page = new QWidget;
    auto *l = new QVBoxLayout(page);
    l->addStretch(1);
    auto *circle = new QLabel;
    circle->setFixedSize(120, 120);
    circle->setAlignment(Qt::AlignCenter);
    circle->setPixmap(material_icons::icon(step.icon, step.color, 56).pixmap(56, 56));
    QColor soft = step.color;
    soft.setAlphaF(0.1);
    // The alpha is written as 26 of 255, about a tenth, which leaves a pale ground for the icon.
    // The radius of 60 is half the fixed side of 120, so the square becomes a circle.
    circle->setStyleSheet(QStringLiteral("background: rgba(%1, %2, %3, 26); border-radius: 60px;")
                              .arg(soft.red())
                              .arg(soft.green())
                              .arg(soft.blue()));
    l->addWidget(circle, 0, Qt::AlignHCenter);
    l->addSpacing(16);
    // The texts share one centred column up to 560 wide: each line wraps at
    // the column's width and gets the height of its wrapped lines.
    auto *column = new QWidget;
    column->setMaximumWidth(560);
    column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *texts = new QVBoxLayout(column);
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(8);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    // With stretch 100 against 1 on each side the column takes nearly all of a narrow width; once
    // it reaches its limit of 560, the side stretches share the rest and keep it centred.
    row->addWidget(column, 100);
    row->addStretch(1);
    l->addLayout(row);
    // The texts in the theme's ink; the subtitle in the step's own colour.
    const auto centred = [texts](const QString &text, const QFont &font, const QString &name) {
        auto *label = new QLabel(text);
        label->setObjectName(name);
        label->setFont(font);
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignCenter);
        texts->addWidget(label);
        return label;
    };
    centred(step.title, theme::appFont(26, QFont::Bold), QStringLiteral("tourTitle"));
    centred(step.subtitle, theme::appFont(17, QFont::DemiBold), QStringLiteral("tourSubtitle"))
        ->setStyleSheet(QStringLiteral("color: %1;").arg(step.color.name()));
    // Starts empty because its text is HTML: a plain label has no line height, while a div can ask
    // for 160%. The description is escaped, so an ampersand or a less-than sign in it would be
    // shown as written.
    QLabel *description = centred(QString(), theme::appFont(15), QStringLiteral("tourText"));
    description->setTextFormat(Qt::RichText);
    description->setText(
        QStringLiteral("<div style=\"line-height: 160%;\">%1</div>").arg(step.description.toHtmlEscaped()));
    l->addStretch(1);
    return page;
}

// The height of the dots, and the width of those not current. moveDots gives them a radius of 5,
// half this height, so a 10 by 10 dot is a circle and the current one, 28 by 10, a pill.
constexpr int dotSize = 10;
constexpr int currentDotWidth = 28;

} // namespace

TourMarvaScreen::TourMarvaScreen(Navigator nav, std::shared_ptr<Preferences> prefs, QWidget *parent)
    : QWidget(parent)
    , m_nav(std::move(nav))
    , m_prefs(std::move(prefs))
{
    setObjectName(QStringLiteral("tourMarva"));
    // The arrows turn the pages from anywhere in it, a click on a page
    // included; Tab goes through its dots and buttons, not the page itself.
    setFocusPolicy(Qt::ClickFocus);

    auto *layout = new QVBoxLayout(this);
    // The buttons stand above the window's messages, which cross its bottom.
    layout->setContentsMargins(24, 20, 24, ToastService::minimumHeight + 16);
    auto *header = new QHBoxLayout;
    auto *title = new QLabel(QStringLiteral("Conoce OXA"));
    title->setFont(theme::appFont(24, QFont::Bold));
    header->addWidget(title, 1);
    m_counter = new QLabel;
    m_counter->setObjectName(QStringLiteral("tourCounter"));
    style_roles::apply(m_counter, StyleRole::Muted);
    header->addWidget(m_counter);
    layout->addLayout(header);

    m_progress = new QProgressBar;
    m_progress->setRange(0, int(tourSteps().size()));
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(4);
    layout->addWidget(m_progress);

    // The pages side by side, one in sight: a drag of the mouse swipes them
    // (a quarter of the width or a flick turns one, past the ends the strip
    // resists), a move to another page slides there over 400 ms, easing in
    // and out along the curve (0.42, 0) (0.58, 1).
    SwipePager::Options pages;
    pages.duration = std::chrono::milliseconds(400);
    pages.easing = QEasingCurve(QEasingCurve::BezierSpline);
    pages.easing.addCubicBezierSegment(QPointF(0.42, 0.0), QPointF(0.58, 1.0), QPointF(1.0, 1.0));
    pages.turnAt = 0.25;
    pages.flick = true;
    pages.resistAtEnds = true;
    pages.pagesTakeNoClicks = true;
    pages.sizeOfFirstPage = true;
    pages.handCursor = true;
    m_pages = new SwipePager(pages);
    m_pages->setObjectName(QStringLiteral("tourPager"));
    for (const TourStep &step : tourSteps())
        m_pages->addPage(pageWidget(step));
    connect(m_pages, &SwipePager::swiped, this, [this](int index) {
        if (index == m_page)
            return;
        // The strip already slides there: only what shows the page changes.
        m_page = index;
        showPage();
    });
    // The pager owns the effect once it is set on it. showPage enables it for each fade, and the
    // end of the animation disables it again.
    m_fade = new QGraphicsOpacityEffect(m_pages);
    m_pages->setGraphicsEffect(m_fade);
    m_fadeIn = new QPropertyAnimation(m_fade, "opacity", this);
    m_fadeIn->setDuration(800);
    m_fadeIn->setStartValue(0.0);
    m_fadeIn->setEndValue(1.0);
    // Faded in, the page is drawn plainly again, not through the effect.
    connect(m_fadeIn, &QPropertyAnimation::finished, m_fade, [fade = m_fade] { fade->setEnabled(false); });
    layout->addWidget(m_pages, 1);

    auto *dots = new QHBoxLayout;
    dots->addStretch(1);
    m_dotsMove = new QVariantAnimation(this);
    m_dotsMove->setDuration(300);
    m_dotsMove->setStartValue(0.0);
    m_dotsMove->setEndValue(1.0);
    for (int i = 0; i < tourSteps().size(); ++i) {
        auto *dot = new QPushButton;
        dot->setObjectName(QStringLiteral("tourDot%1").arg(i + 1));
        dot->setCursor(Qt::PointingHandCursor);
        dot->setFlat(true);
        connect(dot, &QPushButton::clicked, this, [this, i] { goToPage(i); });
        m_dots.append(dot);
        dots->addWidget(dot);
    }
    dots->addStretch(1);
    layout->addLayout(dots);

    auto *buttons = new QHBoxLayout;
    m_skip = new QPushButton(QStringLiteral("Saltar"));
    m_skip->setObjectName(QStringLiteral("tourSkip"));
    m_main = new QPushButton;
    m_main->setObjectName(QStringLiteral("tourNext"));
    for (QPushButton *b : { m_skip, m_main }) {
        b->setMinimumHeight(44);
        b->setFont(theme::appFont(15, QFont::DemiBold));
        b->setCursor(Qt::PointingHandCursor);
        buttons->addWidget(b, 1);
    }
    connect(m_skip, &QPushButton::clicked, this, [this] { leave(); });
    connect(m_main, &QPushButton::clicked, this, [this] { next(); });
    layout->addLayout(buttons);
    // Enter goes on through the tour at once.
    Router::opensOn(m_main);

    // Merely opening the tour counts as having seen it.
    saveTourViewed();
    // Called directly, since m_page is already 0 and goToPage(0) would return without drawing
    // anything.
    showPage();
}

TourMarvaScreen::~TourMarvaScreen() = default;

QString TourMarvaScreen::counterText() const
{
    return QStringLiteral("%1 / %2").arg(m_page + 1).arg(tourSteps().size());
}

// The tour goes on without a stored flag: with no preferences nothing is written, and a
// std::exception is logged and dropped here, so it stops neither the constructor nor the change of
// route in leave().
void TourMarvaScreen::saveTourViewed()
{
    try {
        if (m_prefs)
            m_prefs->setBool(route_locations::tourViewedKey, true);
    } catch (const std::exception &error) {
        qDebug().noquote() << QStringLiteral("Error saving tour viewed status: ") + QString::fromUtf8(error.what());
    }
}

void TourMarvaScreen::leave()
{
    saveTourViewed();
    m_nav.replace(route_locations::home);
}

// An index outside the pages, or the current one, is ignored. That lets the arrow keys ask for the
// neighbouring page without a check: -1 from the first page is dropped here. m_page is set before
// slideTo, so a swiped signal for the same index would find nothing left to do.
void TourMarvaScreen::goToPage(int index)
{
    if (index < 0 || index >= tourSteps().size() || index == m_page)
        return;
    m_page = index;
    m_pages->slideTo(index);
    showPage();
}

void TourMarvaScreen::next()
{
    if (m_page + 1 < tourSteps().size())
        goToPage(m_page + 1);
    else
        leave();
}

void TourMarvaScreen::keyPressEvent(QKeyEvent *event)
{
    // The arrows stop at the ends: Right on the last page asks for an index past the list and
    // nothing happens, whereas next() would leave the tour.
    if (event->key() == Qt::Key_Right)
        return goToPage(m_page + 1);
    if (event->key() == Qt::Key_Left)
        return goToPage(m_page - 1);
    // Escape leaves the tour as "Saltar" does.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier)
        return leave();
    QWidget::keyPressEvent(event);
}

// The caller sets m_page first, and within the steps, because the list is indexed with it
// directly. The strip is not moved here: goToPage does that beforehand, and after a swipe it is
// already moving.
void TourMarvaScreen::showPage()
{
    const TourStep &step = tourSteps()[m_page];
    const QString color = step.color.name();
    m_counter->setText(counterText());
    m_progress->setValue(m_page + 1);
    const QString track = style_roles::color(style_roles::Tone::CardBorder).name();
    m_progress->setStyleSheet(QStringLiteral("QProgressBar { background: %1; border: none; border-radius: 2px; }"
                                             "QProgressBar::chunk { background: %2; border-radius: 2px; }")
                                  .arg(track, color));
    moveDots(step.color);
    const bool last = m_page + 1 == tourSteps().size();
    m_main->setText(last ? QStringLiteral("Comenzar") : QStringLiteral("Siguiente"));
    m_main->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 10px; }")
            .arg(color, theme::onColor(step.color).name()));
    style_roles::apply(m_skip, StyleRole::Outline, QStringLiteral("border-radius: 10px;"));
    // The finished handler disabled the effect after the last fade, so it must be enabled again or
    // the new fade would not be seen. A fade still running is stopped and begins again from 0.
    m_fadeIn->stop();
    m_fade->setEnabled(true);
    m_fadeIn->start();
}

// m_dotWidths and m_dotColors hold, by dot index, what is drawn at this moment, so a move begun in
// the middle of another goes on from there without a jump.
void TourMarvaScreen::moveDots(const QColor &color)
{
    // From where each dot stands now to its new width and colour, together.
    m_dotsMove->stop();
    // Each move connects a lambda with its own ends; left connected, the one from the move before
    // would also run and pull the dots towards the old page.
    m_dotsMove->disconnect(this);
    // The dots not current are in the theme's border colour.
    const QColor track = style_roles::color(style_roles::Tone::CardBorder);
    // On the first call the dots have no state yet: they start 10 wide in the border colour, so on
    // opening the first one grows to 28.
    if (m_dotWidths.isEmpty()) {
        for (int i = 0; i < m_dots.size(); ++i) {
            m_dotWidths << dotSize;
            m_dotColors << track;
        }
    }
    // Copies, because apply overwrites both lists at every step while the start of the move must
    // stay fixed.
    const QList<int> fromWidths = m_dotWidths;
    const QList<QColor> fromColors = m_dotColors;
    QList<int> toWidths;
    QList<QColor> toColors;
    for (int i = 0; i < m_dots.size(); ++i) {
        toWidths << (i == m_page ? currentDotWidth : dotSize);
        toColors << (i == m_page ? color : track);
    }
    const auto apply = [this, fromWidths, fromColors, toWidths, toColors](qreal t) {
        for (int i = 0; i < m_dots.size(); ++i) {
            // For a dot growing from 10 to 28, t = 0.5 gives 10 + 18 * 0.5 = 19. If the page
            // changes then, that dot shrinks from 19, and its next half-way value is 14.5, rounded
            // to 15.
            m_dotWidths[i] = int(std::lround(fromWidths[i] + (toWidths[i] - fromWidths[i]) * t));
            m_dotColors[i] = theme::mix(fromColors[i], toColors[i], t);
            m_dots[i]->setFixedSize(m_dotWidths[i], dotSize);
            m_dots[i]->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: none; border-radius: 5px; }")
                                         .arg(m_dotColors[i].name()));
        }
    };
    connect(
        m_dotsMove, &QVariantAnimation::valueChanged, this, [apply](const QVariant &value) { apply(value.toReal()); });
    apply(0.0);
    m_dotsMove->start();
}
