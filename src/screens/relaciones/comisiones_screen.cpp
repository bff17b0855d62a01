/*
 * Shows the commissions in a table, with a search box, a total, a count and a notice when one
 * employee is selected. cargar fetches the rows and puts them in m_state, and mostrar copies that
 * state into the widgets. Searching changes only the state and calls mostrar, so it filters rows
 * already loaded without a new request. The constructor must create every widget that mostrar
 * touches before its first call.
 */
#include "screens/relaciones/comisiones_screen.h"

#include "data/json_cast.h"
#include "services/comisiones_service.h"
#include "ui/busy_indicator.h"
#include "ui/frames/app_bar.h"
#include "ui/frames/failure_report.h"
#include "ui/frames/json_table_model.h"
#include "ui/frames/standard_actions.h"
#include "ui/material_icons.h"
#include "ui/style_roles.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The parameters are taken by value because a coroutine may outlive its caller's arguments: the
// copies stay in its frame while the request is pending. It unwraps the Loaded result to the plain
// Json that cargar's callback expects.
QCoro::Task<Json> listar(std::shared_ptr<ComisionesService> service, std::optional<qint64> empleado)
{
    const Loaded<Json> rows = co_await service->listarComisiones(empleado);
    co_return rows.value;
}

// The order matters to the constructor, which sets the width of column 6, Descripción, by number.
// Venta receives the whole row and not one value, since the sale may be stored under either of two
// keys. Several cells use the same label functions as the search in ComisionesState::visibles, so
// a user can search for the text they see.
QList<JsonColumn> columnas()
{
    using namespace comisiones;
    const auto right = Qt::AlignRight | Qt::AlignVCenter;
    return {
        { QStringLiteral("Fecha"), [](const Json &r) { return fechaTexto(valueAt(r, "fecha")); } },
        { QStringLiteral("Empleado"), [](const Json &r) { return empleadoLabel(valueAt(r, "empleado")); } },
        { QStringLiteral("Producto"), [](const Json &r) { return productoLabel(valueAt(r, "producto")); } },
        { QStringLiteral("Venta"), [](const Json &r) { return ventaLabel(r); } },
        { QStringLiteral("Tipo"), [](const Json &r) { return readString(valueAt(r, "tipo")); } },
        { QStringLiteral("Monto"), [](const Json &r) { return montoTexto(monto(r)); }, right },
        { QStringLiteral("Descripción"), json_columns::text("descripcion") },
    };
}

// One half of the summary: a caption over its figure.
QLabel *half(QHBoxLayout *row, const QString &caption, const QString &name)
{
    // The labels start without a parent and are adopted by the summary card when the column joins
    // its row. Both halves use a stretch of 1 and so share the spare width equally. The figure
    // starts empty and is returned for mostrar to fill.
    auto *column = new QVBoxLayout;
    auto *title = new QLabel(caption);
    style_roles::apply(title, StyleRole::Muted);
    auto *value = new QLabel;
    value->setObjectName(name);
    style_roles::apply(value, StyleRole::Title);
    column->addWidget(title);
    column->addWidget(value);
    row->addLayout(column, 1);
    return value;
}

} // namespace

ComisionesScreen::ComisionesScreen(
    std::shared_ptr<ComisionesService> service, std::optional<qint64> empleado, Navigator navigator, QWidget *parent)
    : QWidget(parent)
    , m_service(std::move(service))
    , m_nav(std::move(navigator))
    , m_state(empleado)
{
    setObjectName(QStringLiteral("comisionesScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *bar = new AppBar(QStringLiteral("Comisiones"), this);
    layout->addWidget(bar);

    auto *body = new QVBoxLayout;
    body->setContentsMargins(12, 12, 12, 12);
    body->setSpacing(10);
    layout->addLayout(body, 1);

    m_bannerCard = new QWidget;
    style_roles::apply(m_bannerCard, StyleRole::InfoNotice);
    auto *bannerRow = new QHBoxLayout(m_bannerCard);
    m_banner = new QLabel;
    m_banner->setObjectName(QStringLiteral("bannerLabel"));
    m_banner->setWordWrap(true);
    m_clearFilter = new QToolButton;
    m_clearFilter->setObjectName(QStringLiteral("quitarFiltroButton"));
    m_clearFilter->setText(QStringLiteral("Quitar filtro"));
    m_clearFilter->setIcon(material_icons::themedIcon(QStringLiteral("close")));
    m_clearFilter->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The filter is fixed when the screen is built, so it is removed by going to the plain route
    // and not by altering m_state.
    connect(m_clearFilter, &QToolButton::clicked, this, [this] { m_nav.replace(QStringLiteral("/comisiones")); });
    bannerRow->addWidget(m_banner, 1);
    bannerRow->addWidget(m_clearFilter);
    // Whether the notice shows depends only on the route's employee, so it is decided once here;
    // its text is refreshed by mostrar.
    m_bannerCard->setVisible(empleado.has_value());
    body->addWidget(m_bannerCard);

    auto *summary = new QWidget;
    style_roles::apply(summary, StyleRole::Card);
    auto *summaryRow = new QHBoxLayout(summary);
    m_total = half(summaryRow, QStringLiteral("Total visible"), QStringLiteral("totalVisible"));
    m_count = half(summaryRow, QStringLiteral("Registros visibles"), QStringLiteral("registrosVisibles"));
    body->addWidget(summary);

    auto *searchRow = new QHBoxLayout;
    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("searchField"));
    m_search->setPlaceholderText(QStringLiteral("Buscar comisión"));
    m_search->setAccessibleName(QStringLiteral("Buscar comisión"));
    m_search->addAction(material_icons::themedIcon(QStringLiteral("search")), QLineEdit::LeadingPosition);
    m_search->setClearButtonEnabled(true);
    QAction *find = standard_actions::make(StandardCommand::Buscar, this);
    // Selecting the old text lets the next key typed replace it.
    connect(find, &QAction::triggered, m_search, [this] {
        m_search->setFocus(Qt::ShortcutFocusReason);
        m_search->selectAll();
    });
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_state.setSearch(text);
        mostrar();
    });
    m_refresh = standard_actions::make(StandardCommand::Actualizar, this);
    connect(m_refresh, &QAction::triggered, this, [this] { cargar(); });
    auto *refresh = new QToolButton;
    refresh->setObjectName(QStringLiteral("actualizarButton"));
    refresh->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The button mirrors its action, so when mostrar disables m_refresh during a load the button
    // is disabled with it.
    refresh->setDefaultAction(m_refresh);
    style_roles::apply(refresh, StyleRole::PrimaryButton);
    searchRow->addWidget(m_search, 1);
    searchRow->addWidget(refresh);
    body->addLayout(searchRow);

    m_content = new QStackedWidget;
    auto *busy = new QWidget;
    auto *busyColumn = new QVBoxLayout(busy);
    busyColumn->addWidget(new BusyIndicator(QStringLiteral("comisionesBusy")), 0, Qt::AlignCenter);
    // The pages of m_content are chosen by number in mostrar, so the order in which they are added
    // is fixed: 0 busy, 1 table, 2 the empty message.
    m_content->addWidget(busy);

    m_model = new JsonTableModel(columnas(), this);
    m_table = new QTableView;
    m_table->setObjectName(QStringLiteral("comisionesTable"));
    m_table->setModel(m_model);
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setTextElideMode(Qt::ElideRight);
    m_table->setWordWrap(false);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(false);
    m_table->setColumnWidth(6, 280); // a long description is cut, never wrapped
    style_roles::apply(m_table, StyleRole::Card);
    pintarEncabezado();
    m_content->addWidget(m_table);

    auto *empty = new QLabel(QStringLiteral("No hay comisiones para mostrar."));
    empty->setObjectName(QStringLiteral("emptyLabel"));
    empty->setAlignment(Qt::AlignCenter);
    style_roles::apply(empty, StyleRole::Card);
    m_content->addWidget(empty);
    body->addWidget(m_content, 1);

    // Covers both the start and the end of a load, since mostrar asks the loader for its present
    // state.
    connect(&m_loader, &LatestLoader::busyChanged, this, [this] { mostrar(); });
    // The first call sets the labels and the page before any rows exist; cargar then starts the
    // first load.
    mostrar();
    cargar();
}

// The header's colours are written into a style sheet as fixed values and would not follow a new
// theme, so they are painted again on each palette change. Such an event can arrive while the
// constructor is still running, which is why m_table starts as null and is tested here.
void ComisionesScreen::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && m_table)
        pintarEncabezado();
}

// Needs m_table to exist, as it uses it unchecked. Both colours are looked up in the current
// palette and inserted by name, background first and text second.
void ComisionesScreen::pintarEncabezado()
{
    const QPalette &palette = this->palette();
    m_table->horizontalHeader()->setStyleSheet(
        QStringLiteral("QHeaderView::section { background: %1; color: %2; font-weight: bold; border: none; "
                       "padding: 6px; }")
            .arg(style_roles::color(style_roles::Tone::Accent, palette).name(),
                style_roles::color(style_roles::Tone::OnAccent, palette).name()));
}

// Brings every changing widget in line with m_state and the loader. It keeps nothing of its own,
// so it can be called repeatedly and in any order with respect to the loader's signals.
void ComisionesScreen::mostrar()
{
    const bool loading = m_loader.isBusy();
    m_refresh->setEnabled(!loading);
    // The name in the notice comes from the loaded rows, so it may read "#7" at first and change
    // to the employee's name after a load. Without a filter there is no text to set.
    if (const std::optional<QString> banner = m_state.banner())
        m_banner->setText(*banner);
    const std::vector<Json> visibles = m_state.visibles();
    m_model->setRows(visibles);
    // totalVisible filters the rows again by itself. The state does not change in between, so
    // table, total and count describe the same rows.
    m_total->setText(m_state.totalVisible());
    m_count->setText(QString::number(visibles.size()));
    // Loading wins over the other two, so the empty message cannot appear before an answer has
    // arrived.
    m_content->setCurrentIndex(loading ? 0 : visibles.empty() ? 2 : 1);
}

// Starts a load for the route's employee, or for all when there is none. A failure shows a toast
// and leaves m_state alone, so rows from an earlier load stay visible.
QCoro::Task<void> ComisionesScreen::cargar()
{
    QCoro::Task<Json> load = listar(m_service, m_state.empleado());
    return m_loader.run(std::move(load), [this](Outcome<Json> outcome) {
        if (outcome.ok())
            m_state.apply(outcome.get());
        else
            failure_report::toastPrefixed(this, QStringLiteral("Error al cargar comisiones: "), outcome.error());
        // Needed after both outcomes: the new rows must reach the table, and after a failure the
        // old ones must come back into view.
        mostrar();
    });
}
