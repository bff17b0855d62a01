// The home page's sections as built for the width and the data at hand:
// the welcome card, the quick actions, the summary strip, the register's
// card, and an administrator's dashboard with its charts and rankings.
#include "screens/inicio/inicio_screen.h"

#include "core/api_client.h"
#include "core/auth_service.h"
#include "core/preferences.h"
#include "screens/inicio/inicio_cards.h"
#include "screens/inicio/inicio_charts.h"
#include "services/colores_service.h"
#include "services/empresa_service.h"
#include "ui/app_shared.h"
#include "ui/busy_indicator.h"
#include "ui/confirm_dialog.h"
#include "ui/date_fields.h"
#include "ui/desktop_url_opener.h"
#include "ui/frames/standard_actions.h"
#include "ui/material_icons.h"
#include "ui/route_resolver.h"
#include "ui/router.h"
#include "ui/style_roles.h"
#include "ui/theme.h"
#include "ui/toast_service.h"

#include <QAction>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <vector>

using namespace inicio;

namespace {

// The page's colours come from the theme, painted and set as palettes, never
// as style sheets: a sheet on the page or on a card would send every widget
// inside through the sheet's machinery, which tripled the time the dashboard
// takes to build.
InicioBox *card(const QString &name, QWidget *parent)
{
    // The page passes no parent for its cards: a card belongs to nobody until a layout takes it
    // in, so a card that is built has to be added somewhere or it is never deleted.
    auto *frame = new InicioBox(QColor(), style_roles::color(style_roles::Tone::CardBorder), 18, parent);
    frame->setObjectName(name);
    return frame;
}

// The ink of a text of the page, from the theme: the main text, secondary
// text, the theme's colour, good or bad news.
enum class Ink { Main, Muted, Accent, Success, Danger };

// The label comes back without a parent, and the layout it is added to hands it to its widget.
// Ink::Main leaves the colour an invalid QColor, while the other inks read theirs from the theme
// at this moment, so a label already made does not follow a later change of theme: the page has to
// be built again.
QLabel *text(const QString &value, int size, QFont::Weight weight = QFont::Normal, Ink ink = Ink::Main)
{
    using style_roles::Tone;
    QColor color;
    switch (ink) {
    case Ink::Main:
        break;
    case Ink::Muted:
        color = style_roles::color(Tone::Muted);
        break;
    case Ink::Accent:
        color = style_roles::color(Tone::Info);
        break;
    case Ink::Success:
        color = style_roles::color(Tone::Success);
        break;
    case Ink::Danger:
        color = style_roles::color(Tone::Danger);
        break;
    }
    auto *label = inicioLabel(value, theme::appFont(size, weight), color);
    // A long text grows downwards instead of forcing the page wider than the window.
    label->setWordWrap(true);
    return label;
}

QWidget *busy(const QString &caption)
{
    auto *box = new QWidget;
    auto *row = new QHBoxLayout(box);
    auto *bar = new BusyIndicator(QStringLiteral("inicioBusy"), 60);
    bar->setFixedSize(60, 6);
    row->addWidget(bar);
    // Without a caption the box holds just the bar, as beside the register's title; with one, the
    // text takes the rest of the row.
    if (!caption.isEmpty())
        row->addWidget(text(caption, 13, QFont::Normal, Ink::Muted), 1);
    return box;
}

// `widgets` in rows of `perRow`, each of equal width, 12 apart.
QWidget *grid(const QList<QWidget *> &widgets, int perRow)
{
    // perRow has to be at least 1, since the loop below divides by it. Positions run left to right
    // and then down: with perRow 2, the fifth widget (i = 4) lands in row 2, column 0.
    auto *box = new QWidget;
    auto *layout = new QGridLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    for (int i = 0; i < widgets.size(); ++i)
        layout->addWidget(widgets[i], i / perRow, i % perRow);
    // The stretch goes to the columns and not to the widgets, so a last row that is not full keeps
    // its cards as wide as those above and leaves the rest of the row empty.
    for (int c = 0; c < perRow; ++c)
        layout->setColumnStretch(c, 1);
    return box;
}

QPushButton *button(const QString &label, const QString &icon, const QString &name)
{
    auto *b = new QPushButton(label);
    b->setObjectName(name);
    if (!icon.isEmpty())
        b->setIcon(material_icons::themedIcon(icon, QPalette::Link, 18));
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

// The least width of a ranking's name column: room for a name of about
// twenty letters before it is cut short.
constexpr int rankingNameLeast = 180;

// The figures keep the width they need and the name column takes the rest,
// a long name cut short with an ellipsis (whole in its tooltip): in a card
// of a two-card row at 1366 pixels the figures are in sight. The table
// scrolls sideways only where a card cannot hold the figures beside a
// readable name.
QTableWidget *rankingTable(const QStringList &headers, const QList<RankingRow> &rows)
{
    auto *table = new QTableWidget(int(rows.size()), 3);
    table->setHorizontalHeaderLabels(headers);
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    // The header is the one part of the table given a style sheet, and the two colours are written
    // into its text as names. They stay as they are until the page is built again.
    table->horizontalHeader()->setStyleSheet(
        QStringLiteral("QHeaderView::section { background: %1; color: %2; font-weight: bold; border: none; "
                       "padding: 6px; }")
            .arg(style_roles::color(style_roles::Tone::Accent).name(),
                style_roles::color(style_roles::Tone::OnAccent).name()));
    // The two figure columns follow their contents and the name column absorbs what is left, down
    // to the least width worked out at the end of this function.
    table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    table->horizontalHeader()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    // The table shows no scroll bars of its own: its fixed height has room for the rows, and
    // sideways scrolling belongs to the scroll area that leaderboardGrid() puts around it.
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->setTextElideMode(Qt::ElideRight);
    table->setWordWrap(false);
    for (int r = 0; r < rows.size(); ++r) {
        auto *name = new QTableWidgetItem(rows[r].name);
        name->setToolTip(rows[r].name);
        table->setItem(r, 0, name);
        table->setItem(r, 1, new QTableWidgetItem(rows[r].count));
        table->setItem(r, 2, new QTableWidgetItem(rows[r].amount));
    }
    // Adds up the narrowest width at which nothing but a name is cut. With a frame of 1 and figure
    // columns of 70 and 90 pixels it is 180 + 2 + 70 + 90 = 342. The items must be in the table by
    // now, because the size hints are measured from them.
    int least = rankingNameLeast + 2 * table->frameWidth();
    const QAbstractItemView *view = table; // the table view keeps this reading protected
    for (int column = 1; column < 3; ++column)
        least += std::max(view->sizeHintForColumn(column), table->horizontalHeader()->sectionSizeHint(column));
    // A minimum and not a fixed width: in a wide card the table stretches, and in a card narrower
    // than this the surrounding scroll area starts to scroll.
    table->setMinimumWidth(least);
    // The 32 is the row height set on the next line, and the two must change together: with the
    // vertical bar off, rows that outgrow this height would be out of reach. Five rows under a
    // header of 30 pixels make 30 + 160 + 4 = 194.
    table->setFixedHeight(table->horizontalHeader()->sizeHint().height() + 32 * int(rows.size()) + 4);
    table->verticalHeader()->setDefaultSectionSize(32);
    return table;
}

} // namespace

// Builds the whole page anew from the members as they stand and swaps it for the one on show; no
// section is updated in place. The old page's widgets are deleted here, so a click handler on the
// page must not call this directly, or it would delete the button whose signal is still being
// delivered. The handlers start loads instead, and those ask for a redraw through rebuildSoon().
void InicioScreen::rebuild()
{
    // Cleared before anything else: a rebuild already queued by rebuildSoon() finds the flag down
    // and does nothing, because this build takes its changes in, and a change that comes later can
    // queue a new one.
    m_rebuildQueued = false;
    // The two keys record what this build was made for. resizeEvent() and changeEvent() compare
    // against them, so that dragging the window's edge within one band, or a palette event with
    // the same colours, does not build the page again.
    m_builtBand = bandKey();
    m_builtPalette = paletteKey();
    const int windowWidth = width();
    const WidthClass cls = widthClass(windowWidth);
    const int margin = cls == WidthClass::Compact ? 14 : (cls == WidthClass::Medium ? 18 : 24);
    // The width the sections have to work with, after the margins and capped like the column
    // below. With a margin of 24, a window of 1000 gives 952, and one of 1366 gives 1318, cut to
    // 1180.
    const int inner = std::min(1180, windowWidth - 2 * margin);

    // Filled completely while it has no parent, and handed over to the scroll area at the end, so
    // the old page stays in place until the new one is ready.
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("inicioContent"));
    fillWithWindow(content);
    auto *outer = new QHBoxLayout(content);
    outer->setContentsMargins(margin, margin, margin, 28);
    auto *column = new QWidget;
    column->setMaximumWidth(1180);
    auto *list = new QVBoxLayout(column);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(16);
    // The column takes the width first, up to its maximum; what a wider window leaves over is
    // split between the two empty stretches, which keeps the column centred.
    outer->addStretch(0);
    outer->addWidget(column, 1);
    outer->addStretch(0);

    list->addWidget(heroCard(inner));
    list->addWidget(quickActionsSection(inner));
    // Matches startUp() and refrescarInicio(), which load the dashboard for an administrator
    // alone: anybody else would have nothing to show here.
    if (isAdmin()) {
        list->addWidget(summaryStrip(inner));
        list->addWidget(cajaCardWidget());
        list->addWidget(dashboardHeader(inner));
        // Loading comes before the error and the error before the figures. During a reload
        // m_resumen still holds the earlier reply, so the summary strip keeps its numbers while
        // the charts and rankings give way to the bar.
        if (m_resumenLoading) {
            list->addWidget(busy(QString()), 0, Qt::AlignHCenter);
        } else if (m_resumenError) {
            const QPalette &page = palette();
            auto *box = new InicioBox(style_roles::noticeBackground(style_roles::Tone::Danger, page),
                style_roles::color(style_roles::Tone::Danger, page), 14, column);
            box->setObjectName(QStringLiteral("dashboardError"));
            auto *l = new QVBoxLayout(box);
            auto *message = text(*m_resumenError, 14, QFont::DemiBold, Ink::Danger);
            message->setObjectName(QStringLiteral("dashboardErrorText"));
            l->addWidget(message);
            auto *retry = button(
                QStringLiteral("Reintentar dashboard"), QStringLiteral("refresh"), QStringLiteral("retryDashboard"));
            // The load clears the error and queues a redraw, so this box, button included, is gone
            // at a later turn of the event loop and not during the click.
            connect(retry, &QPushButton::clicked, this, [this] { cargarDashboard(); });
            l->addWidget(retry, 0, Qt::AlignLeft);
            list->addWidget(box);
        } else {
            list->addWidget(analyticsGrid(inner));
            list->addWidget(leaderboardGrid(inner));
        }
    }
    // On a window taller than the page the spare height gathers here, and the sections keep their
    // own heights.
    list->addStretch(1);

    // The page built again stays where the reader was (a reply, a change of
    // theme or width): once it is laid out and the scroll bar knows its range.
    QScrollBar *bar = m_scroll->verticalScrollBar();
    // Read before the swap, because setWidget() puts the scroll bars back to 0.
    const int keep = bar->value();
    // Taken out first because setWidget() deletes the widget it replaces; this way m_content
    // already points to the new page when the old one goes. On the first build this is null, and
    // deleting null does nothing.
    QWidget *old = m_scroll->takeWidget();
    m_scroll->setWidget(content);
    m_content = content;
    delete old;
    // The scroll area is the timer's context, so the call is dropped if the area has gone, and its
    // bar with it. setValue() keeps within the range: a reader at 900 on a page that now ends at
    // 600 is left at 600.
    if (keep > 0)
        QTimer::singleShot(0, m_scroll, [bar, keep] { bar->setValue(keep); });
}

// The parameter is the room inside the page's margins and hides QWidget::width(), hence
// this->width() for the whole screen. The size class, which sets the fonts, follows the screen;
// the arrangement of the panels follows the inner room. The other sections keep the same
// distinction.
QWidget *InicioScreen::heroCard(int width)
{
    const bool admin = isAdmin();
    const bool compact = widthClass(this->width()) == WidthClass::Compact;
    auto *hero = card(QStringLiteral("heroCard"), nullptr);
    auto *left = new QWidget;
    auto *l = new QVBoxLayout(left);
    l->setContentsMargins(0, 0, 0, 0);
    auto *chips = new QHBoxLayout;
    const auto chip = [](const QString &value, const QString &name) {
        auto *c = new InicioPill(style_roles::color(style_roles::Tone::PillBackground), 10);
        c->setText(value);
        c->setFont(theme::appFont(12, QFont::Bold));
        c->setContentsMargins(10, 4, 10, 4);
        c->setObjectName(name);
        return c;
    };
    chips->addWidget(chip(admin ? QStringLiteral("Dashboard Operativo") : QStringLiteral("Bienvenido a OXA"),
        QStringLiteral("roleChip")));
    // The activity comes with a load of its own and may still be empty on the first build; its
    // reply goes through showChanges(), and the chip is decided again then.
    if (canOpenKitchen([this](const QString &p) { return hasPermission(p); }, m_actividad))
        chips->addWidget(chip(QStringLiteral("Restaurante con Cocina activa"), QStringLiteral("kitchenChip")));
    chips->addStretch(1);
    l->addLayout(chips);
    // Empty without a session or a user; the greeting then falls back to a general text, so this
    // card can be built without anybody signed in.
    const std::optional<User> user = m_session ? m_session->user() : std::nullopt;
    auto *greeting = text(user ? QStringLiteral("Hola, ") + user->name : QStringLiteral("Usuario autenticado"),
        compact ? 24 : 34, QFont::ExtraBold);
    greeting->setObjectName(QStringLiteral("greeting"));
    l->addWidget(greeting);
    l->addWidget(
        text(admin ? QStringLiteral("Un inicio pensado para móvil y escritorio: accesos rápidos, caja, cocina y "
                                    "métricas sin ruido visual.")
                   : QStringLiteral("Aquí tienes tu mensaje de bienvenida y los accesos rápidos para entrar "
                                    "directo a las tareas habilitadas para tu cuenta."),
            compact ? 14 : 17, QFont::Normal, Ink::Main));
    l->addStretch(1);

    // The 40 is the card's left and right margins of 20. An inner width of 900 leaves exactly 860
    // and puts the panel beside the welcome; at 899 it goes below. Without the administrator's
    // panel there is one part, and it is always stacked.
    QBoxLayout *arrangement = nullptr;
    if (admin && width - 40 >= 860)
        arrangement = new QHBoxLayout(hero);
    else
        arrangement = new QVBoxLayout(hero);
    arrangement->setContentsMargins(20, 20, 20, 20);
    arrangement->setSpacing(16);
    // Shares of 7 to 4 with the panel added below. Side by side at the full 1180 there are 1180 -
    // 40 - 16 = 1124 pixels to divide, about 715 and 409 where the contents allow it.
    arrangement->addWidget(left, 7);
    if (admin) {
        auto *panel = new QWidget;
        auto *p = new QVBoxLayout(panel);
        p->setContentsMargins(0, 0, 0, 0);
        p->addWidget(text(QStringLiteral("Contexto actual"), 15, QFont::Bold));
        const Metric caja = cajaContext(m_caja);
        auto *cajaMetric = new InicioMetricCard(caja.title, caja.value, caja.caption, caja.accent, true);
        cajaMetric->setObjectName(QStringLiteral("cajaContext"));
        p->addWidget(cajaMetric);
        // applyRange() stores the new range before its load is sent, so this shows the range asked
        // for, even while the figures are on their way or after they have failed to come.
        p->addWidget(new InicioMetricCard(QStringLiteral("Periodo dashboard"), rangeLabel(m_range),
            QStringLiteral("Desliza hacia abajo para refrescar todo"), colors::blue, true));
        auto *siguenos = text(QStringLiteral("Síguenos"), 15, QFont::Bold);
        siguenos->setObjectName(QStringLiteral("siguenos"));
        p->addWidget(siguenos);
        auto *social = new QHBoxLayout;
        social->setSpacing(8);
        for (const SocialLink &link : socialLinks()) {
            auto *b = new QToolButton;
            b->setObjectName(QStringLiteral("social") + link.name);
            b->setToolTip(link.name);
            // Painted in the link colour of this moment. QPalette::Link is one of the colours in
            // paletteKey(), so a theme that changes it has the page, and with it these icons,
            // built again.
            b->setIcon(material_icons::icon(link.icon, palette().color(QPalette::Link), 22));
            b->setIconSize(QSize(22, 22));
            b->setFixedSize(40, 40);
            b->setCursor(Qt::PointingHandCursor);
            style_roles::apply(b, StyleRole::Pill, QStringLiteral("border: none; border-radius: 20px; padding: 0;"));
            // The address is copied into the handler because link lasts for one turn of the loop.
            // abrirLinkSocial() checks it when it is clicked, not here.
            connect(b, &QToolButton::clicked, this, [this, url = link.url] { abrirLinkSocial(url); });
            social->addWidget(b);
        }
        social->addStretch(1);
        p->addLayout(social);
        auto *logout
            = button(QStringLiteral("Cerrar sesión"), QStringLiteral("logout"), QStringLiteral("logoutButton"));
        connect(logout, &QPushButton::clicked, this, [this] { cerrarSesion(); });
        p->addWidget(logout);
        arrangement->addWidget(panel, 4);
    }
    return hero;
}

QWidget *InicioScreen::quickActionsSection(int width)
{
    const bool compact = widthClass(this->width()) == WidthClass::Compact;
    auto *section = new QWidget;
    auto *l = new QVBoxLayout(section);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(text(QStringLiteral("Accesos rápidos"), compact ? 16 : 19, QFont::Bold));
    l->addWidget(
        text(QStringLiteral("Atajos pensados para móvil: una sola fila de decisiones y menos pasos para operar."), 13,
            QFont::Normal, Ink::Muted));
    QList<QWidget *> cards;
    for (const QuickAction &action :
        quickActions([this](const QString &p) { return hasPermission(p); }, m_actividad, isAdmin())) {
        InicioQuickActionSpec spec { action.icon, action.title, action.subtitle, action.accent, {} };
        // An empty route marks the action that reloads the page's data instead of leaving it. It
        // calls the load directly, so the bar at the top and m_refreshing, which belong to
        // refreshFromGesture(), play no part.
        if (action.route.isEmpty()) {
            spec.action = [this] { refrescarInicio(); };
        } else {
            // Navigator and route are held by copy: the list of actions is gone once the loop
            // ends, while the card keeps this function until it is pressed.
            spec.action = [nav = m_nav, route = action.route] { nav.replace(route); };
        }
        cards.append(new InicioQuickActionCard(std::move(spec)));
    }
    // The home opens on its first quick action (going to the point of sale
    // for whoever sells), not on the links to the company's social pages
    // that stand before it.
    if (!cards.isEmpty())
        Router::opensOn(cards.first());
    l->addWidget(grid(cards, quickActionsPerRow(width)));
    return section;
}

QWidget *InicioScreen::summaryStrip(int width)
{
    // True on the first load, and on a retry after a failure, since a failed load discards the
    // summary. With earlier figures at hand the strip goes on showing them while new ones travel.
    if (m_resumenLoading && !m_resumen) {
        auto *box = card(QStringLiteral("summaryLoading"), nullptr);
        auto *l = new QVBoxLayout(box);
        l->addWidget(busy(QStringLiteral("Cargando resumen ejecutivo del dashboard...")));
        return box;
    }
    QList<QWidget *> cards;
    // Called with an empty summary too: after a failed load the strip still stands, above the box
    // with the error.
    for (const Metric &metric : summaryMetrics(m_resumen))
        cards.append(new InicioMetricCard(metric.title, metric.value, metric.caption, metric.accent, false));
    auto *strip = grid(cards, summaryPerRow(width));
    strip->setObjectName(QStringLiteral("summaryStrip"));
    return strip;
}

QWidget *InicioScreen::cajaCardWidget()
{
    // m_session is used without a check because rebuild() calls this for an administrator alone,
    // and isAdmin() is false without a session. A call from elsewhere would need the same guard.
    const CajaCard view = cajaCard(m_session->user(), isAdmin(), m_caja);
    auto *box = card(QStringLiteral("cajaCard"), nullptr);
    auto *l = new QVBoxLayout(box);
    l->setContentsMargins(18, 16, 18, 16);
    auto *head = new QHBoxLayout;
    auto *icon = new QLabel;
    icon->setPixmap(
        material_icons::icon(QStringLiteral("point_of_sale"), palette().color(QPalette::Link), 22).pixmap(22, 22));
    head->addWidget(icon);
    head->addWidget(text(QStringLiteral("Flujo de caja de hoy"), 16, QFont::Bold), 1);
    // The lines below keep the values of the last good reply while a new one is awaited;
    // cargarFlujo() replaces m_caja on success and leaves it alone on failure.
    if (m_cajaLoading)
        head->addWidget(busy(QString()));
    l->addLayout(head);
    const auto line = [&](const QString &label, const QString &value, const QString &name, Ink ink) {
        auto *t = text(label + value, 14, QFont::Normal, ink);
        t->setObjectName(name);
        l->addWidget(t);
    };
    line(QStringLiteral("Usuario: "), view.usuario, QStringLiteral("cajaUsuario"), Ink::Main);
    line(QStringLiteral("Caja asignada: "), view.caja, QStringLiteral("cajaNombre"), Ink::Main);
    line(QStringLiteral("Responsable: "), view.responsable, QStringLiteral("cajaResponsable"), Ink::Main);
    line(QStringLiteral("Estado: "), view.estado, QStringLiteral("cajaEstado"),
        view.abierta ? Ink::Success : Ink::Danger);
    auto *buttons = new QHBoxLayout;
    auto *abrir = button(QStringLiteral("Abrir caja"), QStringLiteral("lock_open"), QStringLiteral("abrirCaja"));
    // The button follows the register's state as known at this build. abrirCaja() checks the
    // permission when pressed and works the card out again from the data held by then.
    abrir->setEnabled(view.canOpen);
    connect(abrir, &QPushButton::clicked, this, [this] { abrirCaja(); });
    auto *contar
        = button(QStringLiteral("Contar / Cuadrar"), QStringLiteral("calculate"), QStringLiteral("contarCaja"));
    // The route is the one this build worked out; a reply that changes it rebuilds the card and
    // its handlers with it. This opens the count with open(), where the buttons for opening and
    // closing the register use replace().
    connect(contar, &QPushButton::clicked, this, [nav = m_nav, route = view.countRoute] { nav.open(route); });
    auto *cerrar = button(QStringLiteral("Cerrar caja"), QStringLiteral("lock"), QStringLiteral("cerrarCaja"));
    {
        // Red while it can be pressed; the style's own grey when disabled.
        const QColor red = style_roles::color(style_roles::Tone::Danger, cerrar->palette());
        QPalette palette = cerrar->palette();
        palette.setColor(QPalette::Active, QPalette::ButtonText, red);
        palette.setColor(QPalette::Inactive, QPalette::ButtonText, red);
        cerrar->setPalette(palette);
    }
    cerrar->setEnabled(view.canClose);
    // An empty route means there is nowhere to go, and the click then does nothing.
    connect(cerrar, &QPushButton::clicked, this, [nav = m_nav, route = view.closeRoute] {
        if (!route.isEmpty())
            nav.replace(route);
    });
    buttons->addWidget(abrir);
    buttons->addWidget(contar);
    buttons->addWidget(cerrar);
    buttons->addStretch(1);
    l->addLayout(buttons);
    return box;
}

QWidget *InicioScreen::dashboardHeader(int width)
{
    const bool compact = widthClass(this->width()) == WidthClass::Compact;
    auto *header = new QWidget;
    auto *heading = new QWidget;
    auto *h = new QVBoxLayout(heading);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(text(QStringLiteral("Rendimiento del negocio"), compact ? 16 : 19, QFont::Bold));
    h->addWidget(text(
        QStringLiteral("Filtra el rango y actualiza las gráficas cuando quieras."), 13, QFont::Normal, Ink::Muted));
    auto *rangeButton = button(rangeLabel(m_range), QStringLiteral("date_range"), QStringLiteral("rangeButton"));
    connect(rangeButton, &QPushButton::clicked, this, [this] { selectRange(); });
    auto *refresh = button(QStringLiteral("Actualizar"), QStringLiteral("refresh"), QStringLiteral("refreshDashboard"));
    // Asks again for the range already chosen; a new range comes through selectRange(), which
    // leads to the same load.
    connect(refresh, &QPushButton::clicked, this, [this] { cargarDashboard(); });
    // Measured on the inner width: from 760 the two buttons stand to the right of the heading, and
    // below that the three are stacked.
    if (width >= 760) {
        auto *row = new QHBoxLayout(header);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(heading, 1);
        row->addWidget(rangeButton);
        row->addWidget(refresh);
    } else {
        auto *col = new QVBoxLayout(header);
        col->setContentsMargins(0, 0, 0, 0);
        col->addWidget(heading);
        col->addWidget(rangeButton);
        col->addWidget(refresh);
    }
    return header;
}

// Reached when no load is running and the last one left no error. The chart and the ring each have
// their own text for a range without data, so one can be empty while the other is drawn.
QWidget *InicioScreen::analyticsGrid(int width)
{
    const bool compact = widthClass(this->width()) == WidthClass::Compact;
    auto *ventas = card(QStringLiteral("ventasCard"), nullptr);
    auto *v = new QVBoxLayout(ventas);
    v->addWidget(text(QStringLiteral("Ventas"), compact ? 16 : 19, QFont::Bold));
    v->addWidget(text(QStringLiteral("Serie diaria del rango seleccionado."), 13, QFont::Normal, Ink::Muted));
    if (!m_resumen || m_resumen->series.isEmpty())
        v->addWidget(text(QStringLiteral("Sin datos para el rango seleccionado."), 14, QFont::Normal, Ink::Muted));
    else
        v->addWidget(inicio_charts::ventasBarChart(ventasChart(*m_resumen, compact), compact, ventas));

    auto *ring = card(QStringLiteral("ringCard"), nullptr);
    auto *r = new QVBoxLayout(ring);
    r->addWidget(text(QStringLiteral("Ingresos vs Egresos"), compact ? 16 : 19, QFont::Bold));
    r->addWidget(text(QStringLiteral("Comparativo financiero del período visible."), 13, QFont::Normal, Ink::Muted));
    // The branch that draws the ring reads m_resumen without checking it, so it relies on
    // ringChart() reporting empty whenever there is no summary.
    const RingData data = ringChart(m_resumen);
    if (data.empty) {
        r->addWidget(text(QStringLiteral("Sin datos para el rango seleccionado."), 14, QFont::Normal, Ink::Muted));
    } else {
        // Works out the card's width before it is laid out; the 980 and the 12 repeat the row rule
        // at the end of this method and the spacing in grid(). At 1180 a card gets 584, and 544
        // after the 40 taken off for margins, so the legend goes beside the ring. At 1000 it gets
        // 494, then 454, and the legend goes below. At 979 the card has the row to itself and the
        // legend is beside the ring again.
        const int cardWidth = width >= 980 ? (width - 12) / 2 : width;
        // The casts give both branches one type; pointers to two different layout classes would
        // not compile in a conditional expression.
        QBoxLayout *body = cardWidth - 40 < 520 ? static_cast<QBoxLayout *>(new QVBoxLayout)
                                                : static_cast<QBoxLayout *>(new QHBoxLayout);
        body->addWidget(
            inicio_charts::ingresosEgresosRing(m_resumen->ingresos, m_resumen->egresos, data, compact, ring), 1);
        auto *legend = new QVBoxLayout;
        const auto entry = [legend](const QColor &color, const QString &label) {
            auto *row = new QHBoxLayout;
            auto *square = new InicioPill(color, 3);
            square->setFixedSize(12, 12);
            row->addWidget(square);
            row->addWidget(text(label, 13, QFont::DemiBold), 1);
            legend->addLayout(row);
        };
        entry(colors::green, data.ingresosLegend);
        entry(colors::redAccent, data.egresosLegend);
        // Keeps the two entries together at the top when the ring is taller than the legend.
        legend->addStretch(1);
        body->addLayout(legend);
        r->addLayout(body);
    }
    return grid({ ventas, ring }, width >= 980 ? 2 : 1);
}

QWidget *InicioScreen::leaderboardGrid(int width)
{
    const bool compact = widthClass(this->width()) == WidthClass::Compact;
    // Builds one ranking in one of three forms: a line of text without rows, tiles on a compact
    // screen, a table otherwise. The accent serves the tiles and the headers serve the table, so
    // each call gives both.
    const auto board = [&](const QString &name, const QString &title, const QString &caption,
                           const QList<RankingRow> &rows, const QStringList &headers, const QColor &accent) {
        auto *box = card(name, nullptr);
        auto *l = new QVBoxLayout(box);
        l->addWidget(text(title, compact ? 16 : 19, QFont::Bold));
        l->addWidget(text(caption, 13, QFont::Normal, Ink::Muted));
        if (rows.isEmpty()) {
            l->addWidget(text(QStringLiteral("Sin datos."), 14, QFont::Normal, Ink::Muted));
        } else if (compact) {
            for (const RankingRow &row : rows)
                l->addWidget(new InicioRankingTile(row.position, row.name, row.detail, row.amount, accent));
        } else {
            // The table keeps its least width and scrolls sideways in a narrower card.
            QTableWidget *table = rankingTable(headers, rows);
            auto *sideways = new QScrollArea;
            sideways->setObjectName(name + QStringLiteral("Scroll"));
            sideways->setFrameShape(QFrame::NoFrame);
            // The table follows the width of the area for as long as that is above its minimum;
            // below it the table stops shrinking and the sideways bar appears.
            sideways->setWidgetResizable(true);
            sideways->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            sideways->setWidget(table);
            // table->height() can be read before any layout because rankingTable() fixed it. Room
            // for the sideways bar is kept whether or not it shows, so it does not cover the last
            // row: a table of 194 with a bar of 16 gives 194 + 16 + 2 = 212.
            sideways->setFixedHeight(table->height() + sideways->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2);
            l->addWidget(sideways);
        }
        // The two cards share a row's height: the room left lies below.
        l->addStretch(1);
        return box;
    };
    QWidget *clientes = board(QStringLiteral("topClientes"), QStringLiteral("Top clientes"),
        QStringLiteral("Los clientes con mayor facturación en el período."), topClientes(m_resumen),
        { QStringLiteral("Cliente"), QStringLiteral("Ventas"), QStringLiteral("Total") }, colors::indigo);
    QWidget *productos = board(QStringLiteral("topProductos"), QStringLiteral("Top productos"),
        QStringLiteral("Productos con mejor desempeño en ventas."), topProductos(m_resumen),
        { QStringLiteral("Producto"), QStringLiteral("Cantidad"), QStringLiteral("Total") }, colors::blue);
    // The same limit as the charts above, so both grids change between one and two columns
    // together; at 980 each card is (980 - 12) / 2 = 484 wide.
    return grid({ clientes, productos }, width >= 980 ? 2 : 1);
}
