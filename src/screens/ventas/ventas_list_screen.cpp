#include "screens/ventas/ventas_list_screen.h"

#include "core/auth_service.h"
#include "core/clock.h"
#include "core/guarded_launch.h"
#include "data/formatters.h"
#include "data/json_cast.h"
#include "models/ventas_response.h"
#include "screens/common/abonar_venta_dialog.h"
#include "screens/common/history_dialog.h"
#include "screens/ventas/venta_accion_dialog.h"
#include "services/ventas_service.h"
#include "ui/date_fields.h"
#include "ui/frames/app_bar.h"
#include "ui/frames/failure_report.h"
#include "ui/frames/filters_panel.h"
#include "ui/frames/paged_list_view.h"
#include "ui/frames/width_switch.h"
#include "ui/router.h"
#include "ui/toast_service.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using namespace ventas_list;

namespace {

QCoro::Task<Json> fetchPage(std::shared_ptr<VentasService> service, QString search, int page, VentasFiltros filtros)
{
    Json body = co_await service->obtenerVentas(search, page, filtros);
    (void)VentasResponse::fromJson(body); // raises for a reply that is no sales page
    co_return body;
}

QCoro::Task<Json> fetchSucursales(std::shared_ptr<VentasService> service)
{
    co_return co_await service->obtenerSucursales();
}

QCoro::Task<Json> fetchVendedores(std::shared_ptr<VentasService> service, QString sucursal)
{
    co_return co_await service->obtenerVendedores(sucursal);
}

QCoro::Task<QList<HistoryEntry>> fetchHistorial(std::shared_ptr<VentasService> service, QString id)
{
    co_return co_await service->listarHistorial(id);
}

QCoro::Task<Json> writeNotas(std::shared_ptr<VentasService> service, qint64 id, QString notas)
{
    co_return co_await service->actualizarNotasVenta(id, notas);
}

QCoro::Task<Json> writeAnular(std::shared_ptr<VentasService> service, qint64 id, QString notas)
{
    co_return co_await service->anularVenta(id, notas);
}

QCoro::Task<Json> writeEliminar(std::shared_ptr<VentasService> service, qint64 id)
{
    co_return co_await service->eliminarVenta(id);
}

std::optional<Venta> ventaOf(const Json &record)
{
    try {
        return Venta::fromJson(record);
    } catch (...) {
        return std::nullopt;
    }
}

QString lines(std::initializer_list<QString> parts)
{
    return QStringList(parts).join(QLatin1Char('\n'));
}

} // namespace

VentasScreen::VentasScreen(Config config, Deps deps, QWidget *parent)
    : QWidget(parent)
    , m_config(std::move(config))
    , m_deps(std::move(deps))
{
    setObjectName(QStringLiteral("ventasScreen"));
    const User *user = m_deps.session && m_deps.session->user() ? &*m_deps.session->user() : nullptr;
    m_state = std::make_shared<VentasListState>(m_config.tipoRegistro,
        m_deps.session && m_deps.session->hasRole(QStringLiteral("Admin")), user ? user->sucursalId : std::nullopt);
    m_rights = rights();
    const Rights &r = m_rights;

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *bar = new AppBar(m_config.title, this);
    QAction *refresh
        = bar->addCommand(QStringLiteral("refresh"), QStringLiteral("Actualizar"), QStringLiteral("actualizar"));
    connect(refresh, &QAction::triggered, this, [this] { reload(); });
    layout->addWidget(bar);

    PagedListView::Options options;
    options.texts.totalNoun = m_state->esApartados() ? QStringLiteral("apartados") : QStringLiteral("ventas");
    options.texts.failurePrefix = QStringLiteral("Error al obtener ventas: ");
    options.texts.emptyText = m_state->esApartados() ? QStringLiteral("No hay apartados disponibles")
                                                     : QStringLiteral("No hay ventas disponibles");
    options.actionsColumn = 7;
    // The filters panel measures itself inside the list's side margins (12
    // each): the filters switch with the rows, at a body of 800.
    options.filtersWideWidth = options.wideWidth - 24;
    options.alwaysShowScrollBars = true;
    const QList<JsonColumn> columns = {
        { QStringLiteral("#"), json_columns::text("id") },
        { QStringLiteral("Factura"), json_columns::text("numero_factura", QString()) },
        { QStringLiteral("Cliente"), json_columns::nested({ "cliente", "nombre" }, QString()) },
        { QStringLiteral("Vendedor"),
            [](const Json &record) {
                const auto v = ventaOf(record);
                return v ? lines({ v->vendedorNombre.value_or(QString()), v->sucursalNombre.value_or(QString()) })
                         : QString();
            } },
        { QStringLiteral("Fecha"),
            [](const Json &record) {
                const auto v = ventaOf(record);
                return v ? fechaLocal(*v) : QStringLiteral("-");
            } },
        { QStringLiteral("Estado"), json_columns::text("estado", QString()) },
        { QStringLiteral("Total"),
            [](const Json &record) {
                const auto v = ventaOf(record);
                return QStringLiteral("L. ") + Formatters::formatMoney(v ? v->total : 0.0);
            },
            Qt::AlignRight | Qt::AlignVCenter },
        { QStringLiteral("Acciones"), nullptr },
    };
    const auto service = m_deps.ventas;
    const auto state = m_state;
    m_list = new PagedListView(
        columns, options,
        [service, state](Query query) {
            int page = 1;
            for (const QueryParam &p : query) {
                if (p.key == QLatin1String("page") && p.value)
                    page = p.value->toInt();
            }
            return fetchPage(service, state->search, page, state->filtros());
        },
        this);
    m_list->model()->setRowTint(tintOf);

    // The filters, in the row's order.
    FiltersPanel *filters = m_list->filtersPanel();
    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("buscar"));
    m_search->setPlaceholderText(QStringLiteral("Buscar..."));
    filters->addFilter(m_search, 250);
    connect(m_search, &QLineEdit::returnPressed, this, [this] {
        m_state->search = m_search->text();
        m_list->load(1);
    });
    if (m_state->isAdmin()) {
        m_sucursal = new QComboBox;
        m_sucursal->setObjectName(QStringLiteral("sucursal"));
        filters->addFilter(m_sucursal, 220);
        m_vendedor = new QComboBox;
        m_vendedor->setObjectName(QStringLiteral("vendedor"));
        m_vendedor->addItem(QStringLiteral("Todos los Vendedores"), QStringLiteral("all"));
        filters->addFilter(m_vendedor, 220);
        rebuildSucursales();
        connect(m_sucursal, &QComboBox::activated, this, [this] {
            const QString value = m_sucursal->currentData().toString();
            m_state->sucursal = value.isEmpty() ? QStringLiteral("all") : value;
            m_state->vendedor = QStringLiteral("all");
            loadVendedores();
            m_list->load(1);
        });
        connect(m_vendedor, &QComboBox::activated, this, [this] {
            const QString value = m_vendedor->currentData().toString();
            m_state->vendedor = value.isEmpty() ? QStringLiteral("all") : value;
            m_list->load(1);
        });
    }
    m_estado = new QComboBox;
    m_estado->setObjectName(QStringLiteral("estado"));
    m_estado->addItem(QStringLiteral("Todos los Estados"), QStringLiteral("all"));
    for (const char *e : { "Pendiente", "Facturada", "Anulada" })
        m_estado->addItem(QString::fromLatin1(e), QString::fromLatin1(e));
    filters->addFilter(m_estado, 220);
    connect(m_estado, &QComboBox::activated, this, [this] {
        m_state->estado = m_estado->currentData().toString();
        m_list->load(1);
    });
    // How the rows show, chosen in the narrow layout only; the choice holds
    // after the window is widened. It asks the backend for nothing.
    m_vista = new QComboBox;
    m_vista->setObjectName(QStringLiteral("vista"));
    m_vista->setToolTip(QStringLiteral("Vista de registros"));
    m_vista->addItem(QStringLiteral("Automatica"), QStringLiteral("auto"));
    m_vista->addItem(QStringLiteral("Vista movil (cards)"), QStringLiteral("movil"));
    m_vista->addItem(QStringLiteral("Tabla con scroll horizontal"), QStringLiteral("tabla"));
    filters->addNarrowFilter(m_vista);
    connect(m_vista, &QComboBox::activated, this, [this] {
        const QString mode = m_vista->currentData().toString();
        m_list->setViewMode(mode == QLatin1String("movil") ? PagedListView::ViewMode::Cards
                : mode == QLatin1String("tabla")           ? PagedListView::ViewMode::Table
                                                           : PagedListView::ViewMode::Auto);
    });
    auto *fechas = new DateRangeField(m_deps.clock ? m_deps.clock : std::make_shared<SystemClock>(), TodayIn::Local);
    fechas->setObjectName(QStringLiteral("fechas"));
    filters->addFilter(fechas);
    connect(fechas, &DateRangeField::rangeChanged, this, [this](std::optional<DateRange> range) {
        m_state->desde = range ? std::optional(range->start) : std::nullopt;
        m_state->hasta = range ? std::optional(range->end) : std::nullopt;
        m_list->load(1);
    });
    m_agregar = new QPushButton(this);
    m_agregar->setObjectName(QStringLiteral("agregar"));
    // The panel shows each of its filters when it rearranges them: a user
    // without the right never gets the button into it.
    m_agregar->setVisible(r.crear);
    if (r.crear)
        filters->addFilter(m_agregar);
    connect(m_agregar, &QPushButton::clicked, this, [this] {
        if (m_deps.router)
            m_deps.router->go(m_config.nuevaRuta);
    });
    // "Agregar" in the wide row, "Agregar Venta" across the narrow card.
    const auto nameAgregar = [this](bool wide) {
        m_agregar->setText(m_state->esApartados() ? QStringLiteral("Agregar Apartado")
                : wide                            ? QStringLiteral("Agregar")
                                                  : QStringLiteral("Agregar Venta"));
    };
    auto *layoutSwitch = new WidthSwitch(m_list, { options.wideWidth });
    connect(layoutSwitch, &WidthSwitch::wideChanged, this, nameAgregar);
    nameAgregar(layoutSwitch->isWide());

    // The row actions in the table's order; each is offered by the record's state and the rights.
    // Painting asks this of every icon of every row in sight: the rights are
    // read once per screen.
    const auto offered = [this](Accion accion) {
        return [this, accion](const Json &record) {
            const auto v = ventaOf(record);
            return v && m_state->acciones(*v, m_rights).contains(accion);
        };
    };
    const auto run = [](auto action) {
        return [action](const Json &record) {
            if (const auto v = ventaOf(record))
                action(*v);
        };
    };
    QList<RowAction> actions;
    actions.append(RowAction { .icon = QStringLiteral("payments"),
        .text = QStringLiteral("Abonar"),
        .run = run([this](const Venta &v) { abonar(v); }),
        .offered = offered(Accion::Abonar),
        .tooltip = [](const Json &record) {
            const auto v = ventaOf(record);
            return QStringLiteral("Cobrar (saldo: L. ") + Formatters::formatMoney(v ? v->saldoPendiente : 0.0)
                + QLatin1Char(')');
        } });
    actions.append({ QStringLiteral("note"), QStringLiteral("Notas de la venta"),
        run([this](const Venta &v) { notas(v); }), offered(Accion::Notas) });
    actions.append({ QStringLiteral("cancel"), QStringLiteral("Anular venta"),
        run([this](const Venta &v) { anular(v); }), offered(Accion::Anular) });
    actions.append({ QStringLiteral("delete"), QStringLiteral("Eliminar venta permanentemente"),
        run([this](const Venta &v) { eliminar(v); }), offered(Accion::Eliminar) });
    actions.append({ QStringLiteral("edit"),
        m_state->esApartados() ? QStringLiteral("Editar apartado") : QStringLiteral("Editar venta"),
        run([this](const Venta &v) { editar(v); }), offered(Accion::Editar) });
    actions.append({ QStringLiteral("print"), QStringLiteral("Ver/Imprimir factura"),
        run([this](const Venta &v) { verFactura(v); }), offered(Accion::Imprimir) });
    actions.append({ QStringLiteral("history"), QStringLiteral("Historial"),
        run([this](const Venta &v) { historial(v); }), offered(Accion::Historial) });
    m_list->setRowActions(actions);
    // Room for the invoice number, the date and two lines (seller, branch).
    QTableView *table = m_list->table();
    table->verticalHeader()->setDefaultSectionSize(44);
    const int widths[] = { 64, 170, 190, 170, 160, 100, 120 };
    for (int column = 0; column < int(std::size(widths)); ++column)
        table->setColumnWidth(column, widths[column]);
    layout->addWidget(m_list, 1);

    // Start: the restriction without a list, the branches in the background, page 1.
    m_state->aplicarSucursalRestringida();
    rebuildSucursales();
    loadSucursales();
    m_list->load(1);
}

Rights VentasScreen::rights() const
{
    Rights r;
    if (!m_deps.session)
        return r;
    r.admin = m_deps.session->hasRole(QStringLiteral("Admin"));
    r.crear = m_deps.session->hasPermission(QStringLiteral("ventas.crear"));
    r.editar = m_deps.session->hasPermission(QStringLiteral("ventas.editar"));
    r.abonar = m_deps.session->hasPermission(QStringLiteral("ventas.abonar"));
    r.anular = m_deps.session->hasPermission(QStringLiteral("ventas.anular"));
    r.eliminar = m_deps.session->hasPermission(QStringLiteral("ventas.eliminar"));
    return r;
}

void VentasScreen::editar(const Venta &venta)
{
    m_reloadOnReturn = true;
    if (m_deps.router)
        m_deps.router->push(m_config.editPrefix + QLatin1Char('/') + QString::number(venta.id));
}

void VentasScreen::verFactura(const Venta &venta)
{
    m_reloadOnReturn = true;
    if (m_deps.router)
        m_deps.router->push(QStringLiteral("/ventas/factura/") + QString::number(venta.id));
}

void VentasScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Back from a record opened on top: the list shows what the backend now
    // holds (a sale charged and invoiced there is no longer "Pendiente").
    if (m_reloadOnReturn) {
        m_reloadOnReturn = false;
        reload();
    }
}

void VentasScreen::reload()
{
    m_list->load(m_list->state().page());
}

void VentasScreen::rebuildSucursales()
{
    if (!m_sucursal)
        return;
    m_sucursal->clear();
    m_sucursal->addItem(QStringLiteral("Todas las Sucursales"), QStringLiteral("all"));
    for (const Json &s : m_sucursales)
        m_sucursal->addItem(readString(valueAt(s, "nombre")), readString(valueAt(s, "id")));
    const int at = m_sucursal->findData(m_state->sucursal);
    m_sucursal->setCurrentIndex(at >= 0 ? at : 0);
}

void VentasScreen::loadSucursales()
{
    launchGuarded(this, fetchSucursales(m_deps.ventas), [this](Outcome<Json> outcome) {
        if (!outcome.ok())
            return failure_report::toastPrefixed(
                this, QStringLiteral("Error al obtener sucursales: "), outcome.error());
        m_sucursales = outcome.get().is_array() ? outcome.get() : Json::array();
        const bool changed = m_state->aplicarSucursalRestringida(m_sucursales);
        rebuildSucursales();
        if (!m_state->isAdmin() && changed)
            m_list->load(1);
    });
}

void VentasScreen::loadVendedores()
{
    launchGuarded(this, fetchVendedores(m_deps.ventas, m_state->sucursal), [this](Outcome<Json> outcome) {
        if (!outcome.ok())
            return failure_report::toastPrefixed(
                this, QStringLiteral("Error al obtener vendedores: "), outcome.error());
        if (!m_vendedor)
            return;
        m_vendedor->clear();
        m_vendedor->addItem(QStringLiteral("Todos los Vendedores"), QStringLiteral("all"));
        const Json &list = outcome.get();
        if (list.is_array()) {
            for (const Json &v : list)
                m_vendedor->addItem(
                    readString(valueAt(v, "nombre")) + QLatin1Char(' ') + readString(valueAt(v, "apellido")),
                    readString(valueAt(v, "usuario_id")));
        }
        const int at = m_vendedor->findData(m_state->vendedor);
        m_vendedor->setCurrentIndex(at >= 0 ? at : 0);
    });
}

void VentasScreen::abonar(const Venta &venta)
{
    launchGuarded(this, AbonarVentaDialog::ask(this, m_deps.ventas, venta.id, m_deps.picker, m_deps.print),
        [this](Outcome<std::optional<bool>> outcome) {
            if (outcome.ok() && outcome.get() == std::optional<bool>(true))
                reload();
        });
}

void VentasScreen::runWrite(VentaAccionDialog *dialog, std::function<QCoro::Task<Json>()> write,
    write_outcome::Words words, QString prefix, QString done, bool success)
{
    // One press, one request: the dialog stays busy until the reply, and a
    // confirmation while it is busy sends nothing.
    if (dialog->isBusy())
        return;
    dialog->setBusy(true);
    QPointer<VentaAccionDialog> guard(dialog);
    // The request starts only here: a task runs from the moment it is made.
    launchGuarded(this, write(), [this, guard, words, prefix, done, success](Outcome<Json> outcome) {
        if (guard)
            guard->setBusy(false);
        const write_outcome::Told told
            = write_outcome::tell(outcome.error(), words, prefix, QStringLiteral("el servidor no lo permitió."));
        if (told.kind == write_outcome::Kind::Refused) {
            // The dialog stays open with what was typed.
            ToastService::show(this, told.text, { .error = true });
            return;
        }
        if (told.kind == write_outcome::Kind::Unknown) {
            // It may be done: the list as the backend has it now shows whether.
            if (guard)
                guard->accept();
            reload();
            ToastService::show(this, told.text);
            return;
        }
        if (guard)
            guard->accept();
        reload();
        ToastService::show(this, done, { .success = success });
    });
}

void VentasScreen::notas(const Venta &venta)
{
    VentaAccionDialog::Texts texts;
    texts.title = QStringLiteral("Notas de la venta #") + QString::number(venta.id);
    texts.fieldLabel = QStringLiteral("Notas");
    texts.fieldText = venta.notas.value_or(QString());
    texts.confirmText = QStringLiteral("Guardar");
    auto *dialog = new VentaAccionDialog(texts, this);
    const qint64 id = venta.id;
    connect(dialog, &VentaAccionDialog::confirmed, this, [this, dialog, id](const QString &text) {
        runWrite(
            dialog, [service = m_deps.ventas, id, text] { return writeNotas(service, id, text); },
            { QStringLiteral("las notas pudieron haberse guardado"), QStringLiteral("la venta en la lista") },
            QStringLiteral("Error al actualizar notas: "), QStringLiteral("Notas actualizadas"), false);
    });
    dialog->open();
}

void VentasScreen::anular(const Venta &venta)
{
    VentaAccionDialog::Texts texts;
    texts.title = QStringLiteral("Anular venta #") + QString::number(venta.id);
    texts.paragraphs = { QStringLiteral("Esta acción marcará la venta como Anulada, revertirá pagos y restaurará "
                                        "inventario en el backend.") };
    texts.fieldLabel = QStringLiteral("Motivo / Notas");
    texts.fieldHint = QStringLiteral("Describe el motivo de anulación... ");
    texts.fieldText = venta.notas.value_or(QString());
    texts.confirmText = QStringLiteral("Confirmar cancelación");
    texts.destructive = true;
    texts.width = 480;
    auto *dialog = new VentaAccionDialog(texts, this);
    const qint64 id = venta.id;
    connect(dialog, &VentaAccionDialog::confirmed, this, [this, dialog, id](const QString &text) {
        runWrite(
            dialog, [service = m_deps.ventas, id, text] { return writeAnular(service, id, text); },
            { QStringLiteral("la venta pudo haberse anulado"), QStringLiteral("la lista de ventas") },
            QStringLiteral("Error al anular: "), QStringLiteral("Venta anulada"), true);
    });
    dialog->open();
}

void VentasScreen::eliminar(const Venta &venta)
{
    VentaAccionDialog::Texts texts;
    texts.title = QStringLiteral("Eliminar venta #") + QString::number(venta.id);
    texts.paragraphs = eliminarParrafos(venta);
    texts.closeText = QStringLiteral("Cancelar");
    texts.confirmText = QStringLiteral("Si, eliminar completamente");
    texts.destructive = true;
    texts.width = 520;
    auto *dialog = new VentaAccionDialog(texts, this);
    const qint64 id = venta.id;
    connect(dialog, &VentaAccionDialog::confirmed, this, [this, dialog, id](const QString &) {
        runWrite(
            dialog, [service = m_deps.ventas, id] { return writeEliminar(service, id); },
            { QStringLiteral("la venta pudo haberse eliminado"), QStringLiteral("la lista de ventas") },
            QStringLiteral("Error al eliminar venta: "), QStringLiteral("Venta eliminada permanentemente"), true);
    });
    dialog->open();
}

void VentasScreen::historial(const Venta &venta)
{
    const QString id = QString::number(venta.id);
    HistoryDialog::show(this, fetchHistorial(m_deps.ventas, id), QStringLiteral("Historial de venta #") + id);
}
