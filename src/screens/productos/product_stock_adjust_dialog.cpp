/*
 * Asks for one stock adjustment and sends it. The constructor builds a waiting page and a form
 * page and starts reading the branches; when that ends, well or badly, the form is shown. Pressing
 * save runs `guardar`, which checks the texts, builds the request, asks `m_resend` whether it may
 * go and then sends it. `m_loadingBranches` and `m_saving` keep a press from starting anything too
 * early or twice. A failed save leaves the dialog open with its texts, and a successful one closes
 * it and then runs the callback.
 */
#include "screens/productos/product_stock_adjust_dialog.h"

#include "core/guarded_launch.h"
#include "data/app_error.h"
#include "data/json_cast.h"
#include "screens/common/stock_adjust_parts.h"
#include "screens/common/stock_ledger.h"
#include "screens/productos/movimientos_producto_state.h"
#include "screens/productos/producto_form_parts.h"
#include "services/productos_service.h"
#include "ui/busy_indicator.h"
#include "ui/dialog_rules.h"
#include "ui/dialog_wait.h"
#include "ui/field_error_line.h"
#include "ui/frames/failure_report.h"
#include "ui/key_rules.h"
#include "ui/material_icons.h"
#include "ui/style_roles.h"
#include "ui/toast_service.h"

#include <QComboBox>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace ajuste_producto;

namespace {

// The service and the request are taken by value because a coroutine keeps its own copies while it
// waits; references could outlive what they point to.
QCoro::Task<Json> sendAdjust(std::shared_ptr<ProductosService> service, qint64 id, Request r)
{
    co_return co_await service->ajustarStockProducto(
        id, r.sucursalId, r.tipo, r.cantidad, r.motivo, r.detalle, r.precioCompra, r.precio, r.precioMayorista);
}

// The branches of a lookup reply: empty when missing, a failure when they are no list.
Json branchesOf(const Json &reply)
{
    const Json &list = valueAt(reply, "sucursales");
    if (list.is_null())
        return Json::array();
    // Thrown inside the `try` of `loadSucursales`, so a reply of the wrong kind is reported in the
    // same way as a failed call.
    if (!list.is_array())
        throw PlainError(QStringLiteral("Respuesta invalida del servidor"));
    return list;
}

QLineEdit *numberField(const QString &name, const QString &text, QWidget *parent)
{
    auto *field = new QLineEdit(text, parent);
    field->setObjectName(name);
    // Only guides input methods such as an on-screen keyboard. Letters can still get in, so the
    // text is parsed and checked on saving.
    field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    return field;
}

} // namespace

// Makes every widget before any reply is handled. Stocks that are not a list are replaced by an
// empty one, so the later steps can count on `m_stocks` being an array.
ProductStockAdjustDialog::ProductStockAdjustDialog(std::shared_ptr<ProductosService> service, qint64 id,
    const QString &nombre, Json stocks, Prices prices, std::function<void()> onSaved, QWidget *parent)
    : QDialog(parent)
    , m_service(std::move(service))
    , m_id(id)
    , m_stocks(stocks.is_array() ? std::move(stocks) : Json::array())
    , m_onSaved(std::move(onSaved))
    , m_resend(words)
{
    // The dialog deletes itself once closed, which is why `show` creates it with `new` and nothing
    // here deletes it.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("productStockAdjustDialog"));
    setWindowTitle(QStringLiteral("Registrar ajuste de stock"));

    auto *layout = new QVBoxLayout(this);
    m_pages = new QStackedWidget(this);
    m_pages->setFixedWidth(420);
    auto *waiting = new QWidget(m_pages);
    auto *waitingLayout = new QVBoxLayout(waiting);
    waitingLayout->addWidget(new BusyIndicator(QStringLiteral("cargandoSucursales"), 160, waiting), 0, Qt::AlignCenter);
    // Added first, so it is page 0 and the one shown at the start. `loadSucursales` switches to
    // page 1 by number, so the form has to be added second.
    m_pages->addWidget(waiting);

    auto *content = new QWidget(m_pages);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    // The key stored with the label must be the one `validate` uses, such as "cantidad"; under
    // another key `guardar` would find no message for the label.
    const auto errorLine = [this, content, column](const QString &field) {
        QLabel *label = stock_adjust::lineaError(content, field + QStringLiteral("Error"));
        column->addWidget(label);
        m_errors.append({ field, label });
    };
    auto *name = new QLabel(nombre, content);
    name->setWordWrap(true);
    style_roles::apply(name, StyleRole::Strong);
    column->addWidget(name);
    column->addWidget(new QLabel(QStringLiteral("Sucursal"), content));
    // Typing in the box searches the branches by name.
    m_sucursal = new QComboBox(content);
    m_sucursal->setObjectName(QStringLiteral("sucursal"));
    m_sucursal->setEditable(true);
    // By default an editable combo box adds typed text as a new entry when Enter is pressed, and
    // such an entry would have no branch id.
    m_sucursal->setInsertPolicy(QComboBox::NoInsert);
    m_sucursal->setMaximumWidth(320);
    // The completer exists only after `setEditable(true)`, so these calls must follow it. Matching
    // anywhere in the name lets "tro" find "Centro".
    m_sucursal->completer()->setCompletionMode(QCompleter::PopupCompletion);
    m_sucursal->completer()->setFilterMode(Qt::MatchContains);
    m_sucursal->completer()->setCaseSensitivity(Qt::CaseInsensitive);
    column->addWidget(m_sucursal);
    m_stock = new QLabel(content);
    m_stock->setObjectName(QStringLiteral("stockActual"));
    style_roles::apply(m_stock, StyleRole::Muted);
    column->addWidget(m_stock);

    const stock_adjust::Segmentos segmentos
        = stock_adjust::segmentos(content, column, [this](const QString &tipo) { setTipo(tipo); });
    m_entrada = segmentos.entrada;
    m_salida = segmentos.salida;

    column->addWidget(new QLabel(QStringLiteral("Cantidad"), content));
    m_cantidad = numberField(QStringLiteral("cantidad"), QString(), content);
    column->addWidget(m_cantidad);
    errorLine(QStringLiteral("cantidad"));

    // The prices, for an entry only; hidden for an exit, keeping what was typed.
    m_precios = new QWidget(content);
    m_precios->setObjectName(QStringLiteral("precios"));
    auto *priceRows = new QVBoxLayout(m_precios);
    priceRows->setContentsMargins(0, 0, 0, 0);
    auto *pair = new QHBoxLayout;
    // The key keeps the spelling that `validate` reports, "precio_compra", while the field's
    // object name is "precioCompra". Adding the field to the box's layout also makes the box its
    // parent.
    const auto priceBox = [this](const QString &label, const QString &key, QLineEdit *field) {
        auto *box = new QWidget(m_precios);
        auto *boxLayout = new QVBoxLayout(box);
        boxLayout->setContentsMargins(0, 0, 0, 0);
        boxLayout->addWidget(new QLabel(label, box));
        boxLayout->addWidget(field);
        QLabel *error = stock_adjust::lineaError(box, key + QStringLiteral("Error"));
        boxLayout->addWidget(error);
        m_errors.append({ key, error });
        return box;
    };
    // The boxes start with the prices handed in, and an entry sends whatever they hold: an
    // untouched price goes out again, and a cleared one is sent as none.
    m_precioCompra = numberField(QStringLiteral("precioCompra"), formatInitialNumber(prices.compra), m_precios);
    m_precio = numberField(QStringLiteral("precio"), formatInitialNumber(prices.venta), m_precios);
    m_precioMayorista
        = numberField(QStringLiteral("precioMayorista"), formatInitialNumber(prices.mayorista), m_precios);
    pair->addWidget(priceBox(QStringLiteral("Precio costo"), QStringLiteral("precio_compra"), m_precioCompra));
    pair->addWidget(priceBox(QStringLiteral("Precio venta"), QStringLiteral("precio"), m_precio));
    priceRows->addLayout(pair);
    priceRows->addWidget(
        priceBox(QStringLiteral("Precio mayorista"), QStringLiteral("precio_mayorista"), m_precioMayorista));
    // An exit hides them: their room stays, so that "Motivo" and the
    // buttons stand still whichever of the two is chosen.
    reserved_room::keep(m_precios);
    column->addWidget(m_precios);

    column->addWidget(new QLabel(QStringLiteral("Motivo"), content));
    m_motivo = new QLineEdit(content);
    m_motivo->setObjectName(QStringLiteral("motivo"));
    column->addWidget(m_motivo);
    errorLine(QStringLiteral("motivo"));
    column->addWidget(new QLabel(QStringLiteral("Detalle opcional"), content));
    m_detalle = new QPlainTextEdit(content);
    m_detalle->setObjectName(QStringLiteral("detalle"));
    m_detalle->setTabChangesFocus(true);
    const int line = m_detalle->fontMetrics().lineSpacing();
    // The height follows the font: with a line spacing of 16 the box is at least 46 and at most 78
    // high.
    m_detalle->setMinimumHeight(line * 2 + 14);
    m_detalle->setMaximumHeight(line * 4 + 14);
    column->addWidget(m_detalle);
    column->addStretch(1);
    m_pages->addWidget(content);
    layout->addWidget(m_pages);

    auto *buttons = new QDialogButtonBox(this);
    m_cancelar = buttons->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    // A push button in a dialog is auto-default unless told otherwise, and Enter could then press
    // "Cancelar".
    m_cancelar->setAutoDefault(false);
    // With the action role a press does not emit the button box's `accepted`; the dialog closes as
    // accepted only when `guardar` has saved.
    m_guardar = buttons->addButton(QStringLiteral("Guardar ajuste"), QDialogButtonBox::ActionRole);
    m_guardar->setObjectName(QStringLiteral("guardar"));
    m_guardar->setIcon(material_icons::themedIcon(QStringLiteral("save")));
    m_ring = new BusyRing(QStringLiteral("guardando"), QColor(), m_guardar, 16);
    m_ring->hide();
    layout->addWidget(buttons);

    connect(m_cancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_guardar, &QPushButton::clicked, this, [this] { guardar(); });
    key_rules::bindDialog(this, m_guardar, m_cancelar);
    // `activated` comes from the user's choice and not from `setCurrentIndex`, so filling the box
    // in `showBranches` does not overwrite `m_branch`.
    connect(m_sucursal, &QComboBox::activated, this, [this](int index) { chooseBranch(index); });
    // Kept last, because what runs after the lookup uses the widgets made above.
    loadSucursales();
}

// The cast holds only while every label in `m_errors` is a `FieldErrorLine`. A field that is not
// listed gives an empty text.
QString ProductStockAdjustDialog::errorOf(const QString &field) const
{
    for (const auto &[key, label] : m_errors) {
        if (key == field)
            return static_cast<FieldErrorLine *>(label)->message();
    }
    return QString();
}

// A failed call and an unusable reply end up in the same `failure`. The form opens in both cases,
// then with an empty list and no branch, so `guardar` asks for a branch instead of sending.
void ProductStockAdjustDialog::loadSucursales()
{
    launchGuarded(this, producto_form::cargarLookups(m_service), [this](Outcome<Json> outcome) {
        Json branches = Json::array();
        std::exception_ptr failure = outcome.ok() ? nullptr : outcome.error();
        if (!failure) {
            try {
                branches = branchesOf(outcome.get());
            } catch (...) {
                failure = std::current_exception();
            }
        }
        // Cleared on failure as well; otherwise `guardar` would go on ignoring every press.
        m_loadingBranches = false;
        // Set before `showBranches`, which looks this id up to select its entry.
        m_branch = failure ? std::nullopt : firstBranch(m_stocks, branches);
        showBranches(branches);
        m_pages->setCurrentIndex(1);
        if (failure)
            failure_report::toastPrefixed(
                parentWidget(), QStringLiteral("No se pudieron cargar sucursales: "), failure);
    });
}

void ProductStockAdjustDialog::showBranches(const Json &branches)
{
    m_sucursal->clear();
    // The id is stored as the text `readString` gives, as in `firstBranch`, so `findData` compares
    // two texts made in the same way.
    for (const Json &branch : branches)
        m_sucursal->addItem(readString(valueAt(branch, "nombre")), readString(valueAt(branch, "id")));
    // A first branch the lookup does not list shows no entry, and is the one saved.
    const int at = m_branch ? m_sucursal->findData(*m_branch) : -1;
    // Must be set even when it is -1: adding to an empty combo box selects its first entry, and
    // the box would then name a branch that is not in `m_branch`.
    m_sucursal->setCurrentIndex(at);
    if (at < 0)
        m_sucursal->setEditText(QString());
    showStock();
}

void ProductStockAdjustDialog::chooseBranch(int index)
{
    if (index < 0)
        return;
    m_branch = m_sucursal->itemData(index).toString();
    showStock();
}

// Changes only the type and what is visible. Prices typed before switching to an exit come back
// with the entry, and `request` leaves them out while the type is "salida".
void ProductStockAdjustDialog::setTipo(const QString &tipo)
{
    m_tipo = tipo;
    m_precios->setVisible(tipo == QLatin1String("entrada"));
}

// Reads `m_branch`, so it has to be called after each change of the branch, as `showBranches` and
// `chooseBranch` do.
void ProductStockAdjustDialog::showStock()
{
    m_stock->setText(QStringLiteral("Stock actual en sucursal: ") + stock_ledger::stockActualTexto(m_stocks, m_branch));
}

// Turns the whole busy state on or off together. Once `guardar` has turned it on, each way out
// must turn it off, or both buttons stay disabled.
void ProductStockAdjustDialog::setSaving(bool saving)
{
    m_saving = saving;
    m_cancelar->setEnabled(!saving);
    m_guardar->setEnabled(!saving);
    m_guardar->setIcon(saving ? QIcon() : material_icons::themedIcon(QStringLiteral("save")));
    // Placed at each change, since the button has its real height only after being laid out. A
    // ring 16 high in a button 32 high sits at 8 from the top.
    m_ring->move(8, (m_guardar->height() - m_ring->height()) / 2);
    m_ring->setVisible(saving);
    m_ring->setRunning(saving);
}

// Checks in a fixed order: the fields, the branch, then the request itself. Each refusal returns
// before `setSaving(true)`, so there is nothing to undo.
void ProductStockAdjustDialog::guardar()
{
    // Nothing to save before the form shows, and one request per press.
    if (m_loadingBranches || m_saving)
        return;
    ajuste_producto::Form form;
    form.tipo = m_tipo;
    form.cantidad = m_cantidad->text();
    form.motivo = m_motivo->text();
    form.detalle = m_detalle->toPlainText();
    form.precioCompra = m_precioCompra->text();
    form.precio = m_precio->text();
    form.precioMayorista = m_precioMayorista->text();
    const FieldErrors errors = validate(form);
    // Goes through all the labels, not only those with an error, so that a message from an earlier
    // press is replaced.
    for (const auto &[key, label] : m_errors) {
        stock_adjust::mostrarError(label, fieldErrorOf(errors, key));
    }
    // Refused by its checks: the keyboard goes to the first field with a
    // message (the branch, first, when none is chosen), not left on "Guardar".
    if (!errors.isEmpty()) {
        dialog_rules::focusRefused(this);
        return;
    }
    if (!m_branch || m_branch->isEmpty()) {
        dialog_rules::focusRefused(this);
        return ToastService::show(parentWidget(), QStringLiteral("Seleccione una sucursal"), ToastKind::Error);
    }
    const std::optional<Request> r = request(form, *m_branch);
    // The quantity has already passed `validate`, so only a branch id that is not a whole number
    // can fail here, and the message names the branch.
    if (!r) {
        dialog_rules::focusRefused(this);
        return ToastService::show(parentWidget(),
            QStringLiteral("Error guardando ajuste: ") + QStringLiteral("la sucursal no es válida."), ToastKind::Error);
    }
    setSaving(true);
    // Saving is already on while the guard is asked, so a second press in the meantime does
    // nothing. The request is captured by value: what is sent is what was checked, even if a field
    // is edited during the wait.
    launchGuarded(this, m_resend.mayResend(this), [this, r](Outcome<bool> again) {
        if (!again.ok() || !again.get())
            return setSaving(false);
        launchGuarded(this, sendAdjust(m_service, m_id, *r), [this](Outcome<Json> outcome) {
            // The guard is told of each outcome, success included, before anything else, because
            // the next press asks it again.
            m_resend.note(outcome.error());
            QWidget *place = parentWidget();
            setSaving(false);
            if (!outcome.ok()) {
                // An unknown outcome may have been registered after all, so its text says so
                // instead of calling it an error.
                const QString text = write_outcome::isUnknown(outcome.error())
                    ? write_outcome::unknownText(words)
                    : QStringLiteral("Error guardando ajuste: ")
                        + write_outcome::refusedText(outcome.error(), QStringLiteral("no se pudo guardar."));
                dialog_rules::focusRefused(this);
                return ToastService::show(place, text, ToastKind::Error);
            }
            ToastService::show(place, QStringLiteral("Ajuste guardado"), ToastKind::Success);
            // Copied before `accept()`, because closing leads to the deletion of the dialog and of
            // `m_onSaved` with it.
            const std::function<void()> onSaved = m_onSaved;
            accept();
            if (onSaved)
                onSaved();
        });
    });
}

// Ends when the dialog closes, without saying whether anything was saved; `onSaved` tells that.
// `nombre` is a reference but is used only before the first wait, when the constructor copies it
// into a label.
QCoro::Task<void> ProductStockAdjustDialog::show(QWidget *context, std::function<void()> onSaved, Prices prices,
    qint64 id, const QString &nombre, std::shared_ptr<ProductosService> service, Json stocks)
{
    co_await openAndWait(new ProductStockAdjustDialog(
        std::move(service), id, nombre, std::move(stocks), prices, std::move(onSaved), context));
}
