/*
 * Builds the quote list and feeds it through two independent requests: the page of quotes, which
 * the list view asks for through listar(), and the states for the selector, which cargarEstados()
 * adds when they arrive. The selector and the list are tied by the "estado" filter, where the
 * value "all" means no restriction. Picking a state sets that filter on the list, and listar()
 * translates it for the service. Row actions turn a record's id into a route and leave the rest to
 * the navigator.
 */
#include "screens/cotizaciones/cotizaciones_screen.h"

#include "core/guarded_launch.h"
#include "data/formatters.h"
#include "data/json_cast.h"
#include "documents/cotizacion_pdf.h"
#include "services/cotizaciones_service.h"
#include "ui/frames/app_bar.h"
#include "ui/frames/filters_panel.h"
#include "ui/frames/paged_list_view.h"
#include "ui/frames/standard_actions.h"
#include "ui/style_roles.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Stands for "no state chosen" both in the list's filter and as the data of the selector's first
// item. The service does not get it: listar() swaps it for a null string.
const QString todos = QStringLiteral("all");

QCoro::Task<Json> listar(std::shared_ptr<CotizacionesService> service, ListRequest request)
{
    // With the filter at "all" the service receives QString(); a real state goes through
    // unchanged. The request was taken by value, so it outlives the caller while this coroutine
    // waits.
    const QString estado = request.filter(QStringLiteral("estado"));
    co_return co_await service->listarCotizaciones(request.search, request.page, estado == todos ? QString() : estado);
}

QCoro::Task<Json> listaForaneas(std::shared_ptr<CotizacionesService> service)
{
    // Only the value is passed on; whatever else the wrapper carries is dropped here.
    const Loaded<Json> lookups = co_await service->obtenerForaneas();
    co_return lookups.value;
}

QString idOf(const Json &record)
{
    return readString(valueAt(record, "id"));
}

} // namespace

namespace cotizaciones {

QString totalCelda(const Json &cotizacion)
{
    return cotizacion_doc::simbolo(cotizacion) + QLatin1Char(' ')
        + Formatters::formatMoney(valueAt(cotizacion, "total"));
}

QStringList estadosDe(const Json &foraneas)
{
    QStringList estados;
    const Json &list = valueAt(foraneas, "estados");
    if (!list.is_array())
        return estados;
    for (const Json &estado : list)
        estados << readString(estado);
    return estados;
}

} // namespace cotizaciones

CotizacionesScreen::CotizacionesScreen(
    std::shared_ptr<CotizacionesService> service, const AuthService *session, Navigator navigator, QWidget *parent)
    : QWidget(parent)
    , m_service(std::move(service))
    , m_nav(std::move(navigator))
{
    setObjectName(QStringLiteral("cotizacionesList"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *bar = new AppBar(QStringLiteral("Cotizaciones"), this);
    layout->addWidget(bar);

    PagedListView::Options options;
    options.texts.searchHint = QStringLiteral("Buscar por cliente...");
    options.texts.totalNoun = QStringLiteral("cotizaciones");
    options.texts.failurePrefix = QStringLiteral("Error al obtener cotizaciones: ");
    options.search = PagedListView::SearchTrigger::EachChange;
    options.alwaysShowScrollBars = true;
    options.narrowOptions = true;
    // The index of the "Acciones" column below, the one without a cell function. Adding or moving
    // a column means changing this number and the list of widths as well.
    options.actionsColumn = 7;
    const QList<JsonColumn> columns = {
        { QStringLiteral("#"), json_columns::text("id") },
        { QStringLiteral("Cliente"), json_columns::nested({ "cliente", "nombre" }) },
        { QStringLiteral("Fecha"), json_columns::text("fecha") },
        { QStringLiteral("Total"), cotizaciones::totalCelda, Qt::AlignRight | Qt::AlignVCenter },
        { QStringLiteral("Validez"), json_columns::text("validez") },
        { QStringLiteral("Estado"), json_columns::text("estado") },
        { QStringLiteral("Usuario"), json_columns::nested({ "usuario", "name" }) },
        { QStringLiteral("Acciones"), nullptr },
    };
    // The callback holds its own share of the service instead of reaching it through the screen.
    m_list = new PagedListView(
        columns, options, [service = m_service](ListRequest request) { return listar(service, std::move(request)); },
        this);
    // Set before the first load, so that the first request already carries the neutral value.
    m_list->state().setFilter(QStringLiteral("estado"), todos);
    bar->addAction(m_list->refreshAction());

    // Offered on every row: the routes they open carry their own guards.
    const auto go = [nav = m_nav](QString prefix) {
        // Two steps: go() fixes the route prefix, and the function it returns adds the id of the
        // row it is run on. A record with id 12 under "Ver" opens "/cotizaciones/ver/12".
        return [nav, prefix](const Json &record) { nav.open(prefix + idOf(record)); };
    };
    m_list->setRowActions({
        { .icon = QStringLiteral("visibility"),
            .text = QStringLiteral("Ver"),
            .run = go(QStringLiteral("/cotizaciones/ver/")),
            .role = RowRole::Open },
        { .icon = QStringLiteral("edit"),
            .text = QStringLiteral("Editar"),
            .run = go(QStringLiteral("/cotizaciones/editar/")) },
        { .icon = QStringLiteral("print"),
            .text = QStringLiteral("Imprimir"),
            .run = go(QStringLiteral("/cotizaciones/print/")) },
    });
    // One width per column, in the order of the columns above.
    const QList<int> widths = { 60, 220, 120, 140, 100, 120, 180, 120 };
    for (int column = 0; column < widths.size(); ++column)
        m_list->table()->setColumnWidth(column, widths[column]);

    auto *estadoBox = new QWidget;
    auto *estadoRow = new QHBoxLayout(estadoBox);
    estadoRow->setContentsMargins(0, 0, 0, 0);
    auto *estadoLabel = new QLabel(QStringLiteral("Estado"));
    style_roles::apply(estadoLabel, StyleRole::Caption);
    m_estado = new QComboBox;
    m_estado->setObjectName(QStringLiteral("estadoFilter"));
    m_estado->setAccessibleName(QStringLiteral("Estado"));
    // Must stay at index 0: cargarEstados() clears everything after it and falls back to it.
    m_estado->addItem(QStringLiteral("Todos los estados"), todos);
    estadoLabel->setBuddy(m_estado);
    estadoRow->addWidget(estadoLabel);
    estadoRow->addWidget(m_estado, 1);
    m_list->filtersPanel()->addFilter(estadoBox, 220);
    // activated comes from a choice by the user, not from setCurrentIndex(), so refilling the
    // selector in cargarEstados() does not set the filter.
    connect(m_estado, &QComboBox::activated, this, [this](int index) {
        const QString value = m_estado->itemData(index).toString();
        m_list->setFilter(QStringLiteral("estado"), value.isEmpty() ? todos : value);
    });

    m_add = standard_actions::make(StandardCommand::Nuevo, this, { session, QStringLiteral("cotizaciones.crear") },
        QStringLiteral("Agregar Cotización"));
    connect(m_add, &QAction::triggered, this, [nav = m_nav] { nav.replace(QStringLiteral("/cotizaciones/nuevo")); });
    // Visibility is read once, during construction. Without the permission no button is created at
    // all, and a later change of the action would not add one.
    if (m_add->isVisible()) {
        auto *button = new QToolButton(this);
        button->setObjectName(QStringLiteral("agregarButton"));
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setDefaultAction(m_add);
        m_list->filtersPanel()->addOption(button);
    }
    layout->addWidget(m_list, 1);

    // Neither request waits for the other: the list can fill while the selector still has its
    // single item.
    m_list->load(1);
    cargarEstados();
}

void CotizacionesScreen::cargarEstados()
{
    // A failure is dropped: the selector keeps "Todos los estados" alone.
    launchGuarded(this, listaForaneas(m_service), [this](Outcome<Json> outcome) {
        if (!outcome.ok())
            return;
        // The user may have picked an item by the time the reply arrives, so the choice is
        // remembered by value before the items go.
        const QString chosen = m_estado->currentData().toString();
        // Removing index 1 moves the following items up, so repeating it leaves only the first.
        while (m_estado->count() > 1)
            m_estado->removeItem(1);
        for (const QString &estado : cotizaciones::estadosDe(outcome.get()))
            m_estado->addItem(estado, estado);
        m_estado->setCurrentIndex(std::max(0, m_estado->findData(chosen)));
    });
}
