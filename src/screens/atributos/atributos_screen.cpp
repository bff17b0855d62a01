/*
 * Shows a searchable table of attributes, with a report card below it for those who may see
 * reports, and lets permitted users create, rename and delete records. Permissions are asked while
 * the screen is built and decide which buttons, row actions and card exist. Creating and renaming
 * share one path: a coroutine runs the dialog and the write and returns a Pedido, which
 * abrirDialogo turns into a toast and, where the data may have changed, a refresh. Deleting goes
 * through confirmAndDelete and refreshes through the same afterChange.
 */
#include "screens/atributos/atributos_screen.h"

#include "core/auth_service.h"
#include "core/clock.h"
#include "core/guarded_launch.h"
#include "data/json_cast.h"
#include "data/write_outcome.h"
#include "screens/atributos/atributo_dialog.h"
#include "screens/atributos/reporte_atributos_card.h"
#include "screens/atributos/reporte_atributos_state.h"
#include "services/atributos_service.h"
#include "ui/frames/app_bar.h"
#include "ui/frames/card_delegate.h"
#include "ui/frames/confirm_delete.h"
#include "ui/frames/filters_panel.h"
#include "ui/frames/paged_list_view.h"
#include "ui/frames/standard_actions.h"
#include "ui/toast_service.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QScrollArea>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const write_outcome::Words atributoWords { QStringLiteral("el atributo pudo haberse guardado"),
    QStringLiteral("la lista de atributos") };

// What the dialog's answer comes to: none when nothing is to be sent.
struct Pedido {
    // True until the dialog gives an answer, so a Pedido returned early counts as cancelled and
    // stays silent.
    bool cancelled = true;
    bool blank = false;
    bool rename = false;
    bool sinId = false; // a rename of a record whose id is no integer: nothing sent
};

// The dialog, then the write; the record's id and name are copied before the first wait.
QCoro::Task<Pedido> dialogoYGuardar(
    QWidget *parent, std::shared_ptr<AtributosService> service, std::optional<Json> record)
{
    // The presence of a record is what makes this a rename; without one, the id stays a null Json
    // and is never looked at.
    const bool rename = record.has_value();
    const Json id = rename ? valueAt(*record, "id") : Json();
    // Named arguments: a temporary inside the co_await is not kept alive by every compiler.
    QString actual = rename ? readString(valueAt(*record, "nombre")) : QString();
    const std::optional<QString> answer = co_await AtributoDialog::ask(parent, rename, std::move(actual));
    Pedido pedido;
    pedido.rename = rename;
    if (!answer)
        co_return pedido;
    pedido.cancelled = false;
    // Outer spaces are dropped before the test: "  Talla " is sent as "Talla", while a name of
    // spaces alone becomes empty and is reported as blank.
    const QString nombre = answer->trimmed();
    if (nombre.isEmpty()) {
        pedido.blank = true;
        co_return pedido;
    }
    // Nothing is caught here: an exception from either service call leaves through the task, and
    // no Pedido is returned.
    if (!rename) {
        co_await service->crearAtributo(nombre);
        co_return pedido;
    }
    // The type is tested before get(), which throws on a value that is not a number. An id of 0,
    // -3 or the string "7" therefore ends as sinId without a request.
    if (!id.is_number_integer() || id.get<qint64>() <= 0) {
        pedido.sinId = true;
        co_return pedido;
    }
    co_await service->actualizarAtributo(id.get<qint64>(), nombre);
    co_return pedido;
}

// A record without a readable id shows as 0 in the "#" column.
QString idText(const Json &record)
{
    return QString::number(atributos::idOf(record).value_or(0));
}

} // namespace

AtributosScreen::AtributosScreen(std::shared_ptr<AtributosService> atributos, std::shared_ptr<ReportesService> reportes,
    const AuthService *session, std::shared_ptr<Clock> clock, QWidget *parent)
    : QWidget(parent)
    , m_service(atributos)
{
    setObjectName(QStringLiteral("AtributosScreen"));
    // Without a session no permission is held, so the screen then offers neither editing, deleting
    // nor the report.
    const auto holds
        = [session](const char *name) { return session && session->hasPermission(QString::fromLatin1(name)); };
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *bar = new AppBar(QStringLiteral("Atributos"), this);
    layout->addWidget(bar);

    // The order here is relied on by index further down: actionsColumn is 2, the widths are set
    // for 0 and 1, and cards take 1 as title and hide 0 and 2. Moving a column means changing
    // those numbers too.
    const QList<JsonColumn> columns = {
        { QStringLiteral("#"), idText },
        { QStringLiteral("Nombre"), [](const Json &a) { return readString(valueAt(a, "nombre")); } },
        { QStringLiteral("Acciones"), nullptr },
    };
    PagedListView::Options options;
    options.texts.searchHint = QStringLiteral("Buscar atributo...");
    options.texts.failurePrefix = QStringLiteral("Error al obtener atributos: ");
    options.texts.emptyText = QString();
    options.search = PagedListView::SearchTrigger::EachChange;
    options.state.strictPaging = false;
    options.actionsColumn = 2;
    options.tableWhenEmpty = true;
    options.narrowOptions = true;
    // The loader captures its own shared pointer, so the service lives as long as the list may ask
    // for rows, without going through `this`.
    const auto service = atributos;
    m_list = new PagedListView(
        columns, options, [service](ListRequest r) { return service->listarAtributos(r.search, r.page); }, this);
    m_list->setMinimumHeight(340);
    QTableView *table = m_list->table();
    table->setColumnWidth(0, 70);
    table->setColumnWidth(1, 320);
    table->horizontalHeader()->setStyleSheet(QStringLiteral(
        "QHeaderView::section { background-color: #4B0082; color: white; font-weight: bold; padding: 4px; }"));
    m_list->cardDelegate()->setTitleColumn(1);
    m_list->cardDelegate()->setHiddenColumns({ 0, 2 });
    // The first page only, with a total of its own wording.
    m_list->previousButton()->hide();
    m_list->nextButton()->hide();
    m_list->pageLabel()->hide();
    m_list->totalLabel()->hide();
    m_total = new QLabel(QStringLiteral("Total registrados: 0"));
    m_total->setObjectName(QStringLiteral("totalRegistrados"));
    m_list->addFooterWidget(m_total);
    // The total is read from the list's state whenever a page is shown, so it also follows
    // searches and reloads; until the first page arrives the label says 0.
    connect(m_list, &PagedListView::pageShown, this,
        [this] { m_total->setText(QStringLiteral("Total registrados: ") + QString::number(m_list->state().total())); });

    m_add = standard_actions::make(StandardCommand::Nuevo, this, {}, QStringLiteral("Agregar atributo"));
    m_add->setVisible(holds("atributos.editar"));
    connect(m_add, &QAction::triggered, this, [this] { abrirDialogo(); });
    // For a QAction, isVisible() returns the flag set just above, unlike a widget's, which would
    // still be false while the screen is being built. The test thus repeats the permission.
    if (m_add->isVisible()) {
        auto *add = new QToolButton(this);
        add->setObjectName(QStringLiteral("agregarButton"));
        add->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        // The button takes its text, icon and enabled state from the action and triggers it, so
        // the connection above serves both.
        add->setDefaultAction(m_add);
        m_list->filtersPanel()->addOption(add);
    }
    bar->addAction(m_list->refreshAction());

    // An action missing from this list is not offered on any row; with neither permission the list
    // is empty.
    QList<RowAction> actions;
    if (holds("atributos.editar"))
        actions.append({ .icon = QStringLiteral("edit"),
            .text = QStringLiteral("Editar"),
            .run = [this](const Json &a) { abrirDialogo(a); },
            .role = RowRole::Open,
            .tone = style_roles::Tone::Success });
    if (holds("atributos.eliminar"))
        actions.append({ .icon = QStringLiteral("delete"),
            .text = QStringLiteral("Eliminar"),
            .run = [this](const Json &a) { eliminar(atributos::idOf(a).value_or(0)); },
            // A record without a readable id names no record to delete.
            .offered = [](const Json &a) { return atributos::idOf(a).value_or(0) > 0; },
            .notOffered = [](const Json &) { return QStringLiteral("Sin identificador"); },
            .role = RowRole::Delete,
            .tone = style_roles::Tone::Danger });
    m_list->setRowActions(actions);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Made without a parent because setWidget() below hands it to the scroll area, which then owns
    // it.
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 12);
    column->addWidget(m_list);
    if (holds("reportes.ver")) {
        // Built only with the reports permission, which is why afterChange tests the pointer.
        // `reportes` is moved from here and must not be used afterwards; a null clock is replaced
        // by the system one.
        m_reporte = new ReporteAtributosCard(atributos, std::move(reportes), clock ? clock : Clock::system());
        auto *margins = new QVBoxLayout;
        margins->setContentsMargins(16, 8, 16, 0);
        margins->addWidget(m_reporte);
        column->addLayout(margins);
    }
    column->addStretch();
    scroll->setWidget(body);
    layout->addWidget(scroll, 1);
    // Loading comes last, once the row actions are set and pageShown is connected, so that the
    // first page finds both in place.
    m_list->load(1);
}

// Runs after a create, rename or delete. The report card is told as well as the list, because it
// loads data of its own that the change may have made stale.
void AtributosScreen::afterChange()
{
    m_list->reload();
    if (m_reporte)
        m_reporte->cargarForaneas();
}

// An attribute given means rename, none means create. The callback reads the Pedido only after
// ok(), since a failed outcome holds none. Cancelled, blank and sinId are dealt with first: in
// those cases nothing was sent, so they must not reach the success wording or the refresh.
QCoro::Task<void> AtributosScreen::abrirDialogo(std::optional<Json> atributo)
{
    return launchGuarded(this, dialogoYGuardar(this, m_service, std::move(atributo)), [this](Outcome<Pedido> outcome) {
        if (outcome.ok() && outcome.get().cancelled)
            return;
        if (outcome.ok() && outcome.get().blank)
            return ToastService::show(this, QStringLiteral("El nombre es requerido"), ToastKind::Error);
        if (outcome.ok() && outcome.get().sinId)
            return ToastService::show(this,
                QStringLiteral("Error guardando atributo: el atributo no tiene un identificador válido"),
                ToastKind::Error);
        // After a failure this is false even for a rename, which does no harm: it only chooses
        // between the two success texts.
        const bool rename = outcome.ok() && outcome.get().rename;
        const write_outcome::Told told = write_outcome::tell(outcome.error(), atributoWords,
            QStringLiteral("Error guardando atributo: "), QStringLiteral("No se pudo guardar."),
            rename ? QStringLiteral("Atributo actualizado") : QStringLiteral("Atributo creado"));
        // Only a refusal leaves the list as it was. Any other kind refreshes, including a write
        // whose result is uncertain, because the record may have been saved all the same.
        if (told.kind != write_outcome::Kind::Refused)
            afterChange();
        ToastService::show(this, told.text,
            told.kind == write_outcome::Kind::Success       ? ToastKind::Success
                : told.kind == write_outcome::Kind::Refused ? ToastKind::Error
                                                            : ToastKind::Plain);
    });
}

namespace {

// Gives eliminar, which is no coroutine itself, an already finished task to return when there is
// nothing to delete.
QCoro::Task<void> sinEliminar()
{
    co_return;
}

} // namespace

QCoro::Task<void> AtributosScreen::eliminar(qint64 id)
{
    if (id <= 0)
        return sinEliminar(); // "/atributos/0" names no record
    DeleteTexts texts;
    texts.question = { QStringLiteral("Confirmar eliminación"),
        QStringLiteral("¿Seguro que deseas eliminar este atributo? Esta acción no se puede deshacer."),
        QStringLiteral("Eliminar"), QStringLiteral("Cancelar"), true };
    texts.deleted = QStringLiteral("Atributo eliminado");
    // The delete callback holds the service by its own shared pointer, so that call does not
    // depend on the screen; the refresh callback does use `this`.
    const auto service = m_service;
    return confirmAndDelete(
        this, texts, [service, id] { return service->eliminarAtributo(id); }, [this] { afterChange(); });
}
