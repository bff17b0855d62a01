/*
 * Shows the employees in a paged list and turns typing, filter choices and button presses into
 * page requests or moves to another screen. The filters live in the list's state, and the combo
 * boxes only mirror them. A request takes its page, search text and filters from that state
 * through listOptions, and the reply is reshaped by listPage before it is shown. The lookups for
 * the boxes are fetched separately, so the list does not wait for them. Rights come from the
 * session: they decide whether "Agregar" is shown and whether "Editar" is offered.
 */
#include "screens/empleados/empleados_screen.h"

#include "core/auth_service.h"
#include "core/guarded_launch.h"
#include "data/json_cast.h"
#include "screens/empleados/empleado_widgets.h"
#include "screens/empleados/empleados_state.h"
#include "services/empleados_service.h"
#include "ui/frames/app_bar.h"
#include "ui/frames/card_delegate.h"
#include "ui/frames/failure_report.h"
#include "ui/frames/filters_panel.h"
#include "ui/frames/paged_list_view.h"
#include "ui/frames/standard_actions.h"
#include "ui/material_icons.h"
#include "ui/style_roles.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

using namespace empleados;

namespace {

// Both arguments are taken by value because a coroutine keeps its own copies in its frame;
// references could be gone by the time the request resumes it.
QCoro::Task<Json> fetchEmpleados(std::shared_ptr<EmpleadosService> service, ListRequest request)
{
    co_return co_await service->obtenerEmpleados(listOptions(request));
}

QCoro::Task<Json> fetchForaneas(std::shared_ptr<EmpleadosService> service)
{
    const Loaded<Json> foraneas = co_await service->obtenerTablasForaneas();
    // Hands on just the loaded value, which is all that cargarFiltros reads.
    co_return foraneas.value;
}

QString idText(const Json &record)
{
    return textOf(record, "id");
}

const QString noHallados = QStringLiteral("No se encontraron empleados con los filtros actuales.");
const QString noHalladosCards = QStringLiteral("No se encontraron empleados");

} // namespace

// The order matters: the list comes first because the filters, connections and actions hang on it,
// the starting filters are set before the boxes are filled, and the first load comes last so that
// it already carries them.
EmpleadosScreen::EmpleadosScreen(std::shared_ptr<EmpleadosService> service, const AuthService *session, Navigator nav,
    std::unique_ptr<RepeatingTimer> searchTimer, QWidget *parent)
    : QWidget(parent)
    , m_service(std::move(service))
    , m_session(session)
    , m_nav(std::move(nav))
    , m_searchTimer(searchTimer ? std::move(searchTimer) : std::make_unique<QtRepeatingTimer>())
{
    setObjectName(QStringLiteral("empleadosScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *bar = new AppBar(QStringLiteral("Empleados"), this);
    layout->addWidget(bar);

    PagedListView::Options options;
    // Brings each reply into the data and meta form, with defaults for what the backend leaves
    // out.
    options.state.form = [](const Json &body) { return listPage(body); };
    options.texts.searchHint = QStringLiteral("Buscar empleado...");
    options.texts.emptyText = noHallados;
    options.texts.totalNoun = QStringLiteral("empleados");
    options.texts.failureText = [](const std::exception_ptr &failure) {
        return failure_report::sentence(failure, QStringLiteral("Error al obtener empleados"));
    };
    // The screen paces the typing itself (below); Enter loads at once.
    options.search = PagedListView::SearchTrigger::Enter;
    options.searchWidth = 250;
    // Columns count from 0: "ID" is 0, "Nombre" 1, "Estado" 6 and "Acciones" 7. Adding or moving a
    // column means changing this, the card columns and the widths below.
    options.actionsColumn = 7;
    options.alwaysShowScrollBars = true;
    options.headerTint = PagedListView::Options::Tint::Primary;
    options.footerTint = PagedListView::Options::Tint::Primary;
    options.pagerInMiddle = true;
    const auto dashed = [](const QString &text) { return orDash(text); };
    const QList<JsonColumn> columns = {
        { QStringLiteral("ID"), [](const Json &r) { return idText(r); } },
        { QStringLiteral("Nombre"), [dashed](const Json &r) { return dashed(nombreCompleto(r)); } },
        { QStringLiteral("Identidad"), [dashed](const Json &r) { return dashed(identidadOf(r)); } },
        { QStringLiteral("Sucursal"), [dashed](const Json &r) { return dashed(sucursalOf(r)); } },
        { QStringLiteral("Teléfono"), [dashed](const Json &r) { return dashed(textOf(r, "telefono")); } },
        { QStringLiteral("Email"), [dashed](const Json &r) { return dashed(textOf(r, "email")); } },
        { QStringLiteral("Estado"), [](const Json &r) { return estadoTexto(textOf(r, "estado")); },
            Qt::AlignLeft | Qt::AlignVCenter,
            [](const Json &r) {
                return CellLook { style_roles::color(estadoTone(textOf(r, "estado"))), true };
            } },
        { QStringLiteral("Acciones"), nullptr },
    };
    // The fetch function holds its own reference to the service, so it does not need the screen to
    // reach it.
    const std::shared_ptr<EmpleadosService> fetchService = m_service;
    m_list = new PagedListView(
        columns, options,
        [fetchService](ListRequest request) { return fetchEmpleados(fetchService, std::move(request)); }, this);
    bar->addAction(m_list->refreshAction());

    // The cards: the name as title, the id under it, then the four lines.
    CardDelegate *cards = m_list->cardDelegate();
    cards->setTitleColumn(1);
    cards->setSubtitle([](const Json &r) { return QStringLiteral("ID: ") + idText(r); });
    // The id already stands in the subtitle, and the "Acciones" column has no text to show as a
    // line.
    cards->setHiddenColumns({ 0, 7 });

    // The filters: branch, department, order and "Agregar".
    m_sucursal = new QComboBox;
    m_sucursal->setObjectName(QStringLiteral("sucursalFiltro"));
    m_departamento = new QComboBox;
    m_departamento->setObjectName(QStringLiteral("departamentoFiltro"));
    m_orden = new QComboBox;
    m_orden->setObjectName(QStringLiteral("ordenFiltro"));
    for (const QString &orden : ordenes())
        m_orden->addItem(orden, orden);
    FiltersPanel *filters = m_list->filtersPanel();
    filters->addFilter(m_sucursal, 200);
    filters->addFilter(m_departamento, 200);
    filters->addFilter(m_orden, 200);
    m_agregar = new QPushButton(QStringLiteral("Agregar"));
    m_agregar->setObjectName(QStringLiteral("agregarEmpleado"));
    m_agregar->setIcon(material_icons::themedIcon(QStringLiteral("add"), QPalette::ButtonText, 18));
    if (holds(QStringLiteral("empleados.crear")))
        filters->addFilter(m_agregar);
    else
        m_agregar->hide();

    // The administrator's branch first; later choices are the user's.
    const QString sucursalInicial = adminSucursalId(m_session).value_or(QStringLiteral("all"));
    // Set before fillLookup, which reads these values to decide which entry each box shows.
    m_list->state().setFilter(QStringLiteral("sucursal_id"), sucursalInicial);
    m_list->state().setFilter(QStringLiteral("departamento_id"), QStringLiteral("all"));
    m_list->state().setFilter(QStringLiteral("orden"), ordenPorDefecto);
    // With empty lists the boxes hold just their "all" entry until the lookups arrive. An
    // administrator of branch 3 also sees "Sucursal 3", which fillLookup adds for the filter
    // already set.
    fillLookup(m_sucursal, QStringLiteral("Todas las sucursales"), QStringLiteral("Sucursal "), Json::array());
    fillLookup(
        m_departamento, QStringLiteral("Todos los departamentos"), QStringLiteral("Departamento "), Json::array());
    // activated is emitted for a choice by the user and not for setCurrentIndex, so refilling a
    // box in code does not start a load.
    connect(m_sucursal, &QComboBox::activated, this,
        [this] { choose(m_sucursal, QStringLiteral("sucursal_id"), QStringLiteral("all")); });
    connect(m_departamento, &QComboBox::activated, this,
        [this] { choose(m_departamento, QStringLiteral("departamento_id"), QStringLiteral("all")); });
    connect(
        m_orden, &QComboBox::activated, this, [this] { choose(m_orden, QStringLiteral("orden"), ordenPorDefecto); });

    // One request a pause: each change starts the wait again; Enter or a
    // filter ends it (they load at once).
    connect(m_list->searchField(), &QLineEdit::textChanged, this, [this] {
        m_searchTimer->start(std::chrono::milliseconds(searchDelayMs), [this] {
            // After the tick has returned: stopping the timer drops the tick.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    // The timer repeats, so the first tick has to end it; otherwise page 1 would
                    // be loaded again every 350 ms. A new search starts on page 1 because the page
                    // shown before may not exist in the new result.
                    m_searchTimer->stop();
                    m_list->load(1);
                },
                Qt::QueuedConnection);
        });
    });
    // The list loads on Enter by itself, so the waiting tick is dropped to avoid a second request
    // for the same text.
    connect(m_list->searchField(), &QLineEdit::returnPressed, this, [this] { m_searchTimer->stop(); });
    // A page can arrive after the layout has changed, so the empty text is checked again here.
    connect(m_list, &PagedListView::pageShown, this, [this] { arrangeForLayout(); });

    // "Agregar" and Ctrl+N, and the button of an empty list, for a user who may create.
    m_nuevo = standard_actions::make(StandardCommand::Nuevo, this, { m_session, QStringLiteral("empleados.crear") },
        QStringLiteral("Agregar Empleado"));
    // The one place that opens the create form: both buttons trigger this action instead of moving
    // by themselves.
    connect(m_nuevo, &QAction::triggered, this, [this] { m_nav.replace(QStringLiteral("/empleados/nuevo")); });
    connect(m_agregar, &QPushButton::clicked, m_nuevo, &QAction::trigger);
    m_agregarVacio = new QPushButton(QStringLiteral("Agregar Empleado"), m_list->emptyLabel());
    m_agregarVacio->setObjectName(QStringLiteral("agregarEmpleadoVacio"));
    m_agregarVacio->setVisible(holds(QStringLiteral("empleados.crear")));
    connect(m_agregarVacio, &QPushButton::clicked, m_nuevo, &QAction::trigger);
    // Under the centred text of the empty page.
    auto *emptyLayout = new QVBoxLayout(m_list->emptyLabel());
    emptyLayout->addStretch(1);
    // The two stretches centre spacing and button together, which puts the button just under the
    // middle where the text stands. With a button of 30 and a line of 16 pixels the spacing is 30
    // + 32 + 8 = 70 and the whole 100, so, margins aside, the button starts 20 pixels below the
    // middle.
    emptyLayout->addSpacing(m_agregarVacio->sizeHint().height() + 2 * fontMetrics().height() + 8);
    emptyLayout->addWidget(m_agregarVacio, 0, Qt::AlignHCenter);
    emptyLayout->addStretch(1);

    layout->addWidget(m_list, 1);
    // Narrow enough for "Acciones" to show whole at 800 pixels; the name
    // takes what wider windows leave.
    const int widths[] = { 40, 135, 110, 95, 80, 128, 84, 72 };
    // One width for each of the eight columns in their order; together they take 744 pixels.
    for (int c = 0; c < int(std::size(widths)); ++c)
        m_list->table()->horizontalHeader()->resizeSection(c, widths[c]);

    setRowActions();
    arrangeForLayout();
    // Only launched here: the reply refills the boxes later, whether the first page has arrived by
    // then or not.
    cargarFiltros();
    m_list->load(1);
}

// Without a session no right is held, so the screen then offers neither creating nor editing.
bool EmpleadosScreen::holds(const QString &permission) const
{
    return m_session && m_session->hasPermission(permission);
}

QStringList EmpleadosScreen::rowActionTexts() const
{
    QStringList texts;
    for (const QAction *action : m_list->rowActionList())
        texts << action->text();
    return texts;
}

void EmpleadosScreen::cargarFiltros()
{
    launchGuarded(this, fetchForaneas(m_service), [this](Outcome<Json> outcome) {
        if (!outcome.ok()) {
            // The boxes keep the entries they had and the list stays usable; only the full choice
            // of branches and departments is absent.
            failure_report::toastSentence(this, outcome.error(), QStringLiteral("Error cargando filtros"));
            return;
        }
        const Json &reply = outcome.get();
        fillLookup(m_sucursal, QStringLiteral("Todas las sucursales"), QStringLiteral("Sucursal "),
            valueAt(reply, "sucursales"));
        fillLookup(m_departamento, QStringLiteral("Todos los departamentos"), QStringLiteral("Departamento "),
            valueAt(reply, "departamentos"));
    });
}

// Rebuilds a box from scratch. The selection is taken from the list's state and not from the box,
// because clear() drops it; a choice made before the lookups arrive therefore survives the refill.
void EmpleadosScreen::fillLookup(QComboBox *box, const QString &allLabel, const QString &prefix, const Json &list)
{
    const QString key = box == m_sucursal ? QStringLiteral("sucursal_id") : QStringLiteral("departamento_id");
    const QString current = m_list->state().filter(key);
    box->clear();
    box->addItem(allLabel, QStringLiteral("all"));
    for (const Opcion &o : opcionesDe(list, prefix))
        box->addItem(o.label, o.value);
    // A filter the lookup does not hold (the administrator's branch before
    // the branches arrive, say) still shows what is sent.
    const QString shown = current.isEmpty() ? QStringLiteral("all") : current;
    // For a filter of "3" that is not among the entries, "Sucursal 3" is added with the value "3".
    // The search below then finds an entry, so the box is not left without a selection.
    if (box->findData(shown) < 0)
        box->addItem(prefix + shown, shown);
    box->setCurrentIndex(box->findData(shown));
}

// No selection, or an entry with an empty value, counts as `none`: "all" for the lookups and the
// default order for the order box.
void EmpleadosScreen::choose(QComboBox *box, const QString &key, const QString &none)
{
    const QString value = box->currentIndex() >= 0 ? box->currentData().toString() : QString();
    // The filter loads at once, so a search still waiting would only repeat the request.
    m_searchTimer->stop();
    m_list->setFilter(key, value.isEmpty() ? none : value);
}

void EmpleadosScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    arrangeForLayout();
    // The list may switch its layout only once its own size settled.
    QTimer::singleShot(0, this, [this] { arrangeForLayout(); });
}

void EmpleadosScreen::arrangeForLayout()
{
    const bool cardsShown = m_list->showsCards();
    // m_cardsShown is -1 at first and then 0 for the table or 1 for the cards. The first call
    // therefore always sets the text, and later ones do so only when the layout has changed.
    if (int(cardsShown) == m_cardsShown)
        return;
    m_cardsShown = int(cardsShown);
    m_list->emptyLabel()->setText(cardsShown ? noHalladosCards : noHallados);
}

// The right to edit is read once, when the constructor calls this, and is built into the actions.
void EmpleadosScreen::setRowActions()
{
    const bool canEdit = holds(QStringLiteral("empleados.editar"));
    QList<RowAction> actions;
    actions.append({ .icon = QStringLiteral("visibility"),
        .text = QStringLiteral("Ver"),
        .run = [this](const Json &r) { m_nav.replace(QStringLiteral("/empleados/ver/") + idText(r)); },
        .role = RowRole::Open });
    // "Editar" for everyone, greyed without the right.
    {
        RowAction editar { .icon = QStringLiteral("edit"),
            .text = QStringLiteral("Editar"),
            .run = [this](const Json &r) { m_nav.replace(QStringLiteral("/empleados/editar/") + idText(r)); } };
        if (!canEdit) {
            // Refused for each record alike, since the right does not depend on the row; the
            // second function gives the reason.
            editar.offered = [](const Json &) { return false; };
            editar.notOffered = [](const Json &) { return QStringLiteral("Sin permiso para editar empleados"); };
        }
        actions.append(editar);
    }
    m_list->setRowActions(actions);
}
