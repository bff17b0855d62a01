/*
 * Shows the operative items in a paged list and runs the commands of a row. The constructor
 * describes columns, cards, row actions and filters, then starts two independent requests: the
 * lookups that fill the filter boxes and the first page. Filter changes go to the list, which asks
 * for its pages through listar(). The form, the stock movement and the deletion share the m_busy
 * flag, so one of them runs at a time, and a successful one reloads the list. The lookups in
 * m_foraneas serve both the filter boxes and the item form.
 */
#include "screens/inventario_operativo/inventario_operativo_screen.h"

#include "core/auth_service.h"
#include "core/guarded_launch.h"
#include "data/json_cast.h"
#include "screens/inventario_operativo/ajuste_operativo_dialog.h"
#include "screens/inventario_operativo/inventario_operativo_state.h"
#include "screens/inventario_operativo/item_operativo_dialog.h"
#include "screens/inventario_operativo/movimientos_operativo_dialog.h"
#include "services/inventario_operativo_service.h"
#include "ui/confirm_dialog.h"
#include "ui/frames/app_bar.h"
#include "ui/frames/card_delegate.h"
#include "ui/frames/confirm_delete.h"
#include "ui/frames/failure_report.h"
#include "ui/frames/filters_panel.h"
#include "ui/frames/paged_list_view.h"
#include "ui/frames/standard_actions.h"
#include "ui/material_icons.h"
#include "ui/style_roles.h"
#include "ui/toast_service.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace inventario_operativo;

namespace {

// The value behind the "Todas" entry of both filter boxes, and the one setFiltro() sends when a
// box has no choice.
const QString todas = QStringLiteral("all");

// Turns the list's generic request into the service's arguments: filtrosDe() unpacks the search
// and filters, while the page number is taken straight from the request.
QCoro::Task<Json> listar(std::shared_ptr<InventarioOperativoService> service, ListRequest request)
{
    const Filtros f = filtrosDe(request);
    co_return co_await service->obtenerItems(f.busqueda, f.categoria, request.page, f.soloAlertas, f.sucursal);
}

QCoro::Task<Json> foraneasDe(std::shared_ptr<InventarioOperativoService> service)
{
    co_return co_await service->obtenerForaneas();
}

QCoro::Task<Json> movimientosDe(std::shared_ptr<InventarioOperativoService> service, qint64 id)
{
    co_return co_await service->obtenerMovimientos(id);
}

// Like the helpers above, this takes the shared pointer by value, so the service stays alive until
// the reply has come, even if the screen that asked is gone.
QCoro::Task<void> eliminarItem(std::shared_ptr<InventarioOperativoService> service, qint64 id)
{
    co_await service->eliminarItem(id);
}

// Colour and text of the "Estado" column both come from alertaActiva(), as does the card's tile,
// so the three cannot contradict each other on a row.
CellLook alertaLook(const Json &item)
{
    return { style_roles::color(alertaActiva(item) ? style_roles::Tone::Warning : style_roles::Tone::Success), true };
}

QString alertaTexto(const Json &item)
{
    return alertaActiva(item) ? QStringLiteral("⚠ Stock bajo") : QStringLiteral("✓ OK");
}

// Gives the display name of a related record nested in the item, such as its category, supplier or
// branch.
QString related(const Json &item, const char *key)
{
    return nombreRelacionado(valueAt(item, key));
}

} // namespace

InventarioOperativoScreen::InventarioOperativoScreen(
    std::shared_ptr<InventarioOperativoService> service, const AuthService *session, QWidget *parent)
    : QWidget(parent)
    , m_service(std::move(service))
{
    setObjectName(QStringLiteral("inventarioOperativo"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_bar = new AppBar(QStringLiteral("Inventario Operativo"), this);
    layout->addWidget(m_bar);

    PagedListView::Options options;
    options.state.searchKey = QStringLiteral("busqueda");
    options.state.strictPaging = false;
    options.texts.searchHint = QStringLiteral("Buscar");
    options.texts.emptyText = QStringLiteral("Sin items operativos");
    options.texts.failurePrefix = QStringLiteral("Error cargando inventario: ");
    options.search = PagedListView::SearchTrigger::Enter;
    options.searchWidth = 280;
    options.wideWidth = 900;
    options.alwaysShowScrollBars = true;
    // The zero-based position of "Acciones" in the columns below: "Item" is 0, "Estado" is 7, so
    // "Acciones" is 8. Adding or removing a column before it means changing this number too.
    options.actionsColumn = 8;
    const QString cero = QStringLiteral("0");
    const QList<JsonColumn> columns = {
        { QStringLiteral("Item"), [](const Json &r) { return texto(r, "nombre"); } },
        { QStringLiteral("Categoría"), [](const Json &r) { return related(r, "categoria"); } },
        { QStringLiteral("Presentación"), [](const Json &r) { return texto(r, "presentacion"); } },
        { QStringLiteral("Cantidad"), [cero](const Json &r) { return texto(r, "cantidad_actual", cero); },
            Qt::AlignRight | Qt::AlignVCenter },
        { QStringLiteral("Mínimo"), [cero](const Json &r) { return texto(r, "stock_minimo", cero); },
            Qt::AlignRight | Qt::AlignVCenter },
        { QStringLiteral("Proveedor"), [](const Json &r) { return related(r, "proveedor"); } },
        { QStringLiteral("Sucursal"), [](const Json &r) { return related(r, "sucursal"); } },
        { QStringLiteral("Estado"), alertaTexto, Qt::AlignLeft | Qt::AlignVCenter, alertaLook },
        { QStringLiteral("Acciones"), nullptr },
    };
    // The loader captures the service and not the screen, so a page request does not depend on the
    // screen's members.
    m_list = new PagedListView(
        columns, options, [service = m_service](ListRequest request) { return listar(service, std::move(request)); },
        this);
    // The cards: the name with its state, the category, the quantities and,
    // when there is one, the supplier; neither the presentation nor the branch.
    CardDelegate *cards = m_list->cardDelegate();
    // Column 0 is "Item", so the card's title is the item's name; moving that column means
    // changing this index.
    cards->setTitleColumn(0);
    cards->setTile([](const Json &r) {
        return alertaActiva(r) ? CardDelegate::Tile { QStringLiteral("warning"), style_roles::Tone::Warning }
                               : CardDelegate::Tile { QStringLiteral("check_circle"), style_roles::Tone::Success };
    });
    cards->setOwnLines({
        { QString(), [](const Json &r) { return QStringLiteral("Categoría: ") + related(r, "categoria"); } },
        { QString(),
            [cero](const Json &r) {
                return QStringLiteral("Cantidad: ") + texto(r, "cantidad_actual", cero) + QStringLiteral(" / mínimo ")
                    + texto(r, "stock_minimo", cero);
            } },
        { QStringLiteral("Proveedor: "), [](const Json &r) { return related(r, "proveedor"); } },
    });

    // Without a session every permission counts as missing, so the row buttons are all greyed. The
    // answers are taken once, here, and a later change of permissions does not reach the rows of
    // this screen.
    const auto gate = [session](const QString &name) { return session && session->hasPermission(name); };
    const bool mayAdjust = gate(permisos::ajustar);
    // The history opens with either of two permissions: its own or the general one to view.
    const bool mayMovements = gate(permisos::movimientos) || gate(permisos::ver);
    const bool mayEdit = gate(permisos::editar);
    const bool mayDelete = gate(permisos::eliminar);
    // Every button is on every row; one the user may not use is greyed.
    const auto action = [](QString icon, QString text, bool may, std::function<void(const Json &)> run,
                            RowRole role = RowRole::Other) {
        RowAction a { .icon = std::move(icon), .text = std::move(text), .run = std::move(run), .role = role };
        // A greyed action also loses its special role. Otherwise "Editar" would remain the row's
        // Open action, and "Eliminar" its Delete action, for a user who may not use them.
        if (!may) {
            a.offered = [](const Json &) { return false; };
            a.notOffered = [](const Json &) { return QStringLiteral("Sin permiso"); };
            a.role = RowRole::Other;
        }
        return a;
    };
    m_list->setRowActions({
        action(QStringLiteral("add_circle_outline"), QStringLiteral("Entrada"), mayAdjust,
            [this](const Json &r) { abrirAjuste(r, QStringLiteral("entrada")); }),
        action(QStringLiteral("remove_circle_outline"), QStringLiteral("Salida"), mayAdjust,
            [this](const Json &r) { abrirAjuste(r, QStringLiteral("salida")); }),
        action(QStringLiteral("history"), QStringLiteral("Movimientos"), mayMovements,
            [this](const Json &r) { verMovimientos(r); }),
        action(
            QStringLiteral("edit"), QStringLiteral("Editar"), mayEdit, [this](const Json &r) { abrirFormulario(r); },
            RowRole::Open),
        action(
            QStringLiteral("delete_outline"), QStringLiteral("Eliminar"), mayDelete,
            [this](const Json &r) { eliminar(r); }, RowRole::Delete),
    });

    FiltersPanel *filters = m_list->filtersPanel();
    // Builds one captioned filter box and places it in the panel. It starts with "Todas" alone, so
    // it is usable before the lookups arrive; fillChoice() adds the rest.
    const auto choiceBox = [this, filters](const QString &name, const QString &label) {
        auto *box = new QComboBox(this);
        box->setObjectName(name);
        box->addItem(QStringLiteral("Todas"), todas);
        box->setToolTip(label);
        auto *labelled = new QWidget(this);
        auto *column = new QVBoxLayout(labelled);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(2);
        auto *caption = new QLabel(label, labelled);
        style_roles::apply(caption, StyleRole::Caption);
        column->addWidget(caption);
        column->addWidget(box);
        filters->addFilter(labelled, 220);
        return box;
    };
    m_categoria = choiceBox(QStringLiteral("categoriaFilter"), QStringLiteral("Categoría"));
    m_sucursal = choiceBox(QStringLiteral("sucursalFilter"), QStringLiteral("Sucursal"));
    // The activated signal comes from a choice by the user and not from changes made in code, so
    // clearing and refilling the boxes in fillChoice() does not set a filter or request a page.
    connect(m_categoria, &QComboBox::activated, this, [this] { setFiltro(QStringLiteral("categoria"), m_categoria); });
    connect(m_sucursal, &QComboBox::activated, this, [this] { setFiltro(QStringLiteral("sucursal"), m_sucursal); });
    m_alertas
        = new QPushButton(material_icons::themedIcon(QStringLiteral("warning")), QStringLiteral("Solo alertas"), this);
    m_alertas->setObjectName(QStringLiteral("soloAlertas"));
    m_alertas->setCheckable(true);
    style_roles::apply(m_alertas, StyleRole::Chip);
    // Unlike the boxes' activated, toggled also fires when code checks the button, so setting the
    // chip from code filters the list as a click does.
    connect(m_alertas, &QPushButton::toggled, this, [this](bool on) {
        m_list->setFilter(QStringLiteral("solo_alertas"), on ? QStringLiteral("true") : QString());
    });
    filters->addOption(m_alertas);
    auto *actualizar = new QPushButton(this);
    actualizar->setObjectName(QStringLiteral("actualizarButton"));
    actualizar->setIcon(material_icons::themedIcon(QStringLiteral("refresh")));
    actualizar->setText(QStringLiteral("Actualizar"));
    // "Actualizar" asks for page 1 with the filters as they are; off while a page loads.
    connect(actualizar, &QPushButton::clicked, this, [this] { m_list->load(1); });
    // The button has no loading state of its own: it copies the enabled state of the list's
    // refresh action whenever that action changes.
    connect(m_list->refreshAction(), &QAction::changed, actualizar,
        [this, actualizar] { actualizar->setEnabled(m_list->refreshAction()->isEnabled()); });
    filters->addOption(actualizar);
    m_bar->addAction(m_list->refreshAction());
    m_nuevo
        = standard_actions::make(StandardCommand::Nuevo, this, { session, permisos::crear }, QStringLiteral("Nuevo"));
    connect(m_nuevo, &QAction::triggered, this, [this] { abrirFormulario(std::nullopt); });
    // The button is created only if the action is visible at this point, so a user to whom "Nuevo"
    // is not shown gets no button either.
    if (m_nuevo->isVisible()) {
        auto *nuevo = new QPushButton(
            material_icons::themedIcon(QStringLiteral("add"), QPalette::ButtonText), QStringLiteral("Nuevo"), this);
        nuevo->setObjectName(QStringLiteral("nuevoButton"));
        style_roles::apply(nuevo, StyleRole::PrimaryButton);
        // The click goes through the action, so button and action share one path to the form, and
        // a disabled action also stops the button.
        connect(nuevo, &QPushButton::clicked, m_nuevo, &QAction::trigger);
        filters->addOption(nuevo);
    }
    // "Página 1 de 3 · 42 registros" between the arrows.
    m_list->totalLabel()->hide();
    m_list->previousButton()->setToolTip(QStringLiteral("Anterior"));
    m_list->nextButton()->setToolTip(QStringLiteral("Siguiente"));
    // Connected before the first load below, so that the first page already sets the label.
    connect(m_list, &PagedListView::pageShown, this, [this] {
        const PagedListState &s = m_list->state();
        m_list->pageLabel()->setText(
            QStringLiteral("Página %1 de %2 · %3 registros").arg(s.page()).arg(s.lastPage()).arg(s.total()));
    });
    layout->addWidget(m_list, 1);

    // Both requests start last, once the boxes, the list and their connections exist. The page
    // does not wait for the lookups: either reply may come first.
    cargarForaneas();
    m_list->load(1);
}

// Fetches the lookups and then runs `then`, on failure as well as on success. That matters after a
// saved item: the list must be reloaded and the save announced even if the lookups could not be
// refreshed. On a failure the earlier lookups and box entries stay as they were.
void InventarioOperativoScreen::cargarForaneas(std::function<void()> then)
{
    launchGuarded(this, foraneasDe(m_service), [this, then = std::move(then)](Outcome<Json> outcome) {
        if (outcome.ok()) {
            const Json &reply = outcome.get();
            for (const char *key : { "categorias", "proveedores", "sucursales" })
                m_foraneas[key] = asDynamicList(valueAt(reply, key));
            fillChoice(m_categoria, "categorias");
            fillChoice(m_sucursal, "sucursales");
        } else {
            failure_report::toastPrefixed(this, QStringLiteral("Error cargando filtros: "), outcome.error());
        }
        // The signal goes out before `then` runs, so it tells that the lookups are settled, not
        // that a reload which follows them is over.
        emit foraneasLoaded();
        if (then)
            then();
    });
}

// Rebuilds a filter box from the lookups. The current value must be read before clear(), which
// drops it. On the first fill that value is "all", found again at index 0; if the earlier choice
// is no longer in the lookups, findData() gives -1 and the box falls back to "Todas" at index 0.
void InventarioOperativoScreen::fillChoice(QComboBox *box, const char *key)
{
    // The choice stays on its entry when the lookups come again.
    const QString chosen = box->currentData().toString();
    box->clear();
    box->addItem(QStringLiteral("Todas"), todas);
    for (const Opcion &option : opciones(m_foraneas, key))
        box->addItem(option.texto, option.valor);
    const int at = box->findData(chosen);
    box->setCurrentIndex(at < 0 ? 0 : at);
}

void InventarioOperativoScreen::setFiltro(const QString &key, QComboBox *box)
{
    // A box without a selection, or an entry with an empty value, counts as "Todas", so the filter
    // is sent as "all" in both cases.
    const QString value = box->currentIndex() >= 0 ? box->currentData().toString() : QString();
    m_list->setFilter(key, value.isEmpty() ? todas : value);
}

// Waits for the reload before showing the message, so that the toast appears over the refreshed
// rows. The result of the reload is ignored on purpose of the message: the write itself has
// already succeeded, and the toast speaks of that write.
void InventarioOperativoScreen::reloadThenTell(const QString &success)
{
    launchGuarded(this, m_list->reload(), [this, success](Outcome<void>) {
        ToastService::show(this, success, ToastKind::Success);
        emit actionFinished();
    });
}

void InventarioOperativoScreen::abrirFormulario(std::optional<Json> item)
{
    // exchange() sets the flag and returns its old value in one step: the first call gets false
    // and goes on, a second one while the dialog is open gets true and leaves. The ignored call
    // emits no actionFinished; the signal belongs to the running action.
    if (std::exchange(m_busy, true))
        return;
    launchGuarded(
        this, ItemOperativoDialog::ask(this, m_service, m_foraneas, std::move(item)), [this](Outcome<bool> saved) {
            // The flag is released before the result is looked at, so cancelling or failing cannot
            // leave the screen locked. After a save it is already free while the lookups and the
            // page reload.
            m_busy = false;
            if (!saved.ok() || !saved.get())
                return emit actionFinished();
            // A category made by name is offered in the filters and the next form.
            cargarForaneas([this] { reloadThenTell(QStringLiteral("Inventario actualizado")); });
        });
}

void InventarioOperativoScreen::abrirAjuste(const Json &item, const QString &tipo)
{
    // The id is checked before the flag is taken. In the other order, the early return for a row
    // without a valid id would leave m_busy set and block later actions.
    const std::optional<qint64> id = intValue(valueAt(item, "id"));
    if (!id) {
        ToastService::show(this,
            QStringLiteral("Error registrando movimiento: ") + QStringLiteral("el item no tiene un id válido."),
            ToastKind::Error);
        return emit actionFinished();
    }
    if (std::exchange(m_busy, true))
        return;
    // The type is passed on as given, "entrada" or "salida". A booked movement changes no lookup,
    // so this path goes straight to the reload, unlike the form.
    launchGuarded(this, AjusteOperativoDialog::ask(this, m_service, *id, tipo), [this](Outcome<bool> saved) {
        m_busy = false;
        if (!saved.ok() || !saved.get())
            return emit actionFinished();
        reloadThenTell(QStringLiteral("Movimiento registrado"));
    });
}

// Reading the history changes nothing, so it neither checks nor takes m_busy. The name is copied
// out first because `item` is a reference that need not outlive the request, and the dialog needs
// the name when the reply comes.
void InventarioOperativoScreen::verMovimientos(const Json &item)
{
    const std::optional<qint64> id = intValue(valueAt(item, "id"));
    const QString nombre = texto(item, "nombre");
    if (!id) {
        ToastService::show(this,
            QStringLiteral("Error cargando movimientos: ") + QStringLiteral("el item no tiene un id válido."),
            ToastKind::Error);
        return emit actionFinished();
    }
    launchGuarded(this, movimientosDe(m_service, *id), [this, nombre](Outcome<Json> outcome) {
        if (!outcome.ok())
            failure_report::toastPrefixed(this, QStringLiteral("Error cargando movimientos: "), outcome.error());
        else
            (new MovimientosOperativoDialog(nombre, outcome.get(), this))->open();
        // open() returns at once, so on success this signal tells that the movements are on
        // screen, not that their dialog was closed.
        emit actionFinished();
    });
}

// Deletes one row after a confirmation. The question, the messages and the call itself are handed
// to confirmAndDelete(); this method adds the id check, the busy flag and the closing signal.
void InventarioOperativoScreen::eliminar(const Json &item)
{
    const std::optional<qint64> id = intValue(valueAt(item, "id"));
    if (!id) {
        ToastService::show(this,
            QStringLiteral("Error eliminando item: ") + QStringLiteral("el item no tiene un id válido."),
            ToastKind::Error);
        return emit actionFinished();
    }
    if (std::exchange(m_busy, true))
        return;
    DeleteTexts texts;
    texts.question = ConfirmTexts { QStringLiteral("Eliminar item"),
        QStringLiteral("¿Eliminar ") + texto(item, "nombre") + QStringLiteral(" del inventario operativo?"),
        QStringLiteral("Eliminar"), QStringLiteral("Cancelar"), true };
    texts.deleted = QStringLiteral("Item eliminado");
    texts.refusedPrefix = QStringLiteral("Error eliminando item: ");
    texts.refusedFallback = QStringLiteral("No se pudo eliminar el item.");
    texts.words = { QStringLiteral("el item pudo haberse eliminado"), QStringLiteral("el inventario operativo") };
    // The deletion is passed as a function, not as a started task, so that the request begins when
    // it is called and not while the question is being prepared. It holds its own copies of the
    // service and the id, since `item` may be gone by then.
    QCoro::Task<void> asked = confirmAndDelete(
        this, std::move(texts), [service = m_service, id = *id] { return eliminarItem(service, id); },
        [this] { m_list->reload(); });
    // The flag is cleared and the signal sent whatever the outcome was, so a refused deletion also
    // frees the screen for the next action.
    launchGuarded(this, std::move(asked), [this](Outcome<void>) {
        m_busy = false;
        emit actionFinished();
    });
}
