/*
 * Draws one return from m_values, lets the user change it and sends it back. The create form
 * fetches branches and customers separately while it can already be filled in; the edit form waits
 * for its whole load in cargar before its content shows. Choices of branch, customer and product
 * go into m_values as they are made, while date, reason and notes stay in their widgets until
 * readForm copies them, so readForm has to run before a save. Adding, removing or choosing a line
 * redraws the line cards from m_values. A save runs from guardar through planGuardar to enviar,
 * and returns to the list once the reply carries no error.
 */
#include "screens/devoluciones/devolucion_form_screen.h"

#include "core/guarded_launch.h"
#include "data/field_errors.h"
#include "data/json_cast.h"
#include "data/write_outcome.h"
#include "screens/devoluciones/cliente_devolucion_dialog.h"
#include "screens/devoluciones/venta_linea_dialog.h"
#include "services/clientes_service.h"
#include "services/devoluciones_service.h"
#include "ui/field_error_line.h"
#include "ui/frames/app_bar.h"
#include "ui/frames/form_view.h"
#include "ui/frames/load_state_stack.h"
#include "ui/frames/width_switch.h"
#include "ui/leave_guard.h"
#include "ui/material_icons.h"
#include "ui/style_roles.h"
#include "ui/toast_service.h"

#include <QAction>
#include <QBoxLayout>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

using namespace devoluciones;

namespace {

// The service comes by value, so the coroutine's frame holds its own reference while the request
// is pending, even if the screen is destroyed meanwhile.
QCoro::Task<Json> fetchSucursalesDelForm(std::shared_ptr<DevolucionesService> service)
{
    co_return co_await service->obtenerSucursales();
}

// Takes the list out of the reply's "clientes" member. A reply without an array there gives an
// empty array, so the picker has an array to filter either way.
QCoro::Task<Json> fetchClientes(std::shared_ptr<ClientesService> service)
{
    // Kept in a named local so that a reference into it stays valid until the list is copied out
    // by the return.
    const Json reply = co_await service->obtenerClientesPOS();
    const Json &list = valueAt(reply, "clientes");
    co_return list.is_array() ? list : Json::array();
}

// The edit form's opening: branches, customers and the stored return one
// after the other, then what the customer was sold at the return's branch.
struct Carga {
    Json sucursales;
    Json clientes;
    DevolucionForm form;
    // Stays empty when the return has no numeric branch or customer, or when the sales request
    // fails; the form is then filled without setVentas.
    std::optional<Json> ventas;
};

// The requests are awaited in turn, so the stored return is asked for after branches and customers
// have come. An exception from one of those three leaves the coroutine and fails the whole load; a
// failure of the sales request is swallowed, as the form can be edited without it.
QCoro::Task<Carga> cargar(
    std::shared_ptr<DevolucionesService> devoluciones, std::shared_ptr<ClientesService> clientes, qint64 id)
{
    Carga carga;
    carga.sucursales = co_await devoluciones->obtenerSucursales();
    const Json reply = co_await clientes->obtenerClientesPOS();
    const Json &list = valueAt(reply, "clientes");
    carga.clientes = list.is_array() ? list : Json::array();
    carga.form = DevolucionForm::fromStored(id, co_await devoluciones->obtenerDevolucion(id));
    // The form keeps ids as text while the sales request takes numbers. A missing id and one that
    // does not parse both end as nullopt and skip that request.
    const auto sucursal = carga.form.sucursalId ? parseIntText(*carga.form.sucursalId) : std::nullopt;
    const auto cliente = carga.form.clienteId ? parseIntText(*carga.form.clienteId) : std::nullopt;
    if (sucursal && cliente) {
        // Only a bound for the check before saving: without it the backend alone decides.
        try {
            carga.ventas = co_await devoluciones->obtenerVentasCliente(*cliente, QString(), *sucursal);
        } catch (...) {
        }
    }
    co_return carga;
}

// The presence of an id is what separates an update from a creation; the same body goes either
// way. Id and body are taken by value, as the coroutine outlives the call that starts it.
QCoro::Task<Json> enviar(std::shared_ptr<DevolucionesService> service, std::optional<qint64> id, Json body)
{
    if (id)
        co_return co_await service->editarDevolucion(*id, body);
    co_return co_await service->crearDevolucion(body);
}

// A field under its caption, with its message line under it when given.
QWidget *captioned(const QString &caption, QWidget *field, FieldErrorLine *error)
{
    // Made without a parent: the layout the caller adds the box to gives it one, and field, label
    // and message line go with the box when it is deleted.
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto *label = new QLabel(caption);
    label->setBuddy(field);
    column->addWidget(label);
    column->addWidget(field);
    // Null for a field with no message line, such as a line's observation.
    if (error)
        column->addWidget(error);
    // Beside a taller neighbour the field stays at the top with its caption.
    column->addStretch();
    return box;
}

} // namespace

// The widgets have to exist before applyValues writes to them, so build comes first. The leave
// guard's predicate reads m_form and m_cleanLines, and so is installed after markClean has set the
// starting point.
DevolucionFormScreen::DevolucionFormScreen(std::shared_ptr<DevolucionesService> devoluciones,
    std::shared_ptr<ClientesService> clientes, std::optional<qint64> id, Navigator nav, QWidget *parent)
    : QWidget(parent)
    , m_devoluciones(std::move(devoluciones))
    , m_clientes(std::move(clientes))
    , m_id(id)
    , m_nav(std::move(nav))
{
    setObjectName(isEdit() ? QStringLiteral("editarDevolucionScreen") : QStringLiteral("crearDevolucionScreen"));
    build();
    if (isEdit()) {
        // Values for the edit form until the load's reply replaces them: they carry the id over an
        // empty stored object, so the widgets and m_values agree from the start.
        m_values = DevolucionForm::fromStored(*m_id, Json::object());
        applyValues();
        // Set before the first load, so a failure of that one can already be retried.
        m_stack->setRetry([this] { cargarDevolucion(); });
        cargarDevolucion();
    } else {
        m_values = DevolucionForm::nuevo(QDate::currentDate());
        applyValues();
        cargarSucursales();
        cargarClientes();
    }
    // For the create form this is the state that later edits are compared with. The edit form
    // takes it again in cargarDevolucion, once the stored values are in.
    markClean();
    leave_guard::watch(this, [this] { return m_form->hasChanges() || linesText() != m_cleanLines; });
}

// Customer and branch come first, then one entry per line, joined by newlines. Customer 7, branch
// 2 and a line of product 15, quantity 3, amount 30.00 without observation give "7", "2" and
// "15|3|30.00|". An unset id and an empty one read the same, but a line just added counts as a
// change even when blank, since its separators are there.
QString DevolucionFormScreen::linesText() const
{
    QStringList parts { m_values.clienteId.value_or(QString()), m_values.sucursalId.value_or(QString()) };
    for (const DetalleRow &row : m_values.lineas)
        parts << row.productoId.value_or(QString()) + QLatin1Char('|') + row.cantidad + QLatin1Char('|') + row.monto
                + QLatin1Char('|') + row.observacion;
    return parts.join(QLatin1Char('\n'));
}

// Two starting points move together here: the form's own rows inside FormView, and the customer,
// branch and lines as text. Setting one without the other would leave the guard reporting changes
// after a load or a save.
void DevolucionFormScreen::markClean()
{
    m_form->markClean();
    m_cleanLines = linesText();
}

// Runs once, from the constructor. It leaves the line area empty but sets m_lineasLayout and
// m_wide, which rebuildLines needs for drawing cards.
void DevolucionFormScreen::build()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *bar = new AppBar(
        isEdit() ? QStringLiteral("Editar devolución #") + QString::number(*m_id) : QStringLiteral("Crear devolución"),
        this);
    bar->setBackAction([this] { volver(); });
    layout->addWidget(bar);

    m_stack = new LoadStateStack(this);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(24, 24, 24, 24);
    m_form = new FormView(body, isEdit() ? QStringLiteral("Guardar cambios") : QStringLiteral("Guardar"));
    m_form->setWriteWords(devoluciones::saveWords);

    // "Sucursal" and "Fecha" side by side on a wide body, one under the
    // other on a narrow one; each with its own message line.
    m_sucursal = new QComboBox;
    m_sucursal->setObjectName(QStringLiteral("sucursal"));
    m_fecha = new QLineEdit;
    m_fecha->setObjectName(QStringLiteral("fecha"));
    m_sucursalError = new FieldErrorLine;
    m_fechaError = new FieldErrorLine;
    m_pair = new QWidget;
    m_pair->setObjectName(QStringLiteral("sucursalFecha"));
    // The direction given here is provisional; it is set from the measured width once the
    // WidthSwitch exists, further down.
    auto *pair = new QBoxLayout(QBoxLayout::TopToBottom, m_pair);
    pair->setContentsMargins(0, 0, 0, 0);
    pair->addWidget(captioned(QStringLiteral("Sucursal"), m_sucursal, m_sucursalError), 1);
    pair->addWidget(captioned(QStringLiteral("Fecha"), m_fecha, m_fechaError), 1);
    // Both fields share one row under a joint key, so messages keyed "sucursal_id" or "fecha" have
    // no row of that name. That is why guardar puts them on the two message lines itself.
    m_form->addField(QStringLiteral("sucursal_fecha"), QString(), m_pair);
    m_cliente = new QPushButton(QStringLiteral("Seleccionar cliente"));
    m_cliente->setObjectName(QStringLiteral("cliente"));
    m_form->addField(QStringLiteral("cliente_id"), QStringLiteral("Cliente"), m_cliente);
    m_motivo = new QLineEdit;
    m_motivo->setObjectName(QStringLiteral("motivo"));
    m_form->addField(QStringLiteral("motivo"), QStringLiteral("Motivo"), m_motivo);
    m_notas = new QPlainTextEdit;
    m_notas->setObjectName(QStringLiteral("notas"));
    // Three text lines plus 12 pixels: with a line spacing of 16 the height is 16 * 3 + 12 = 60.
    m_notas->setFixedHeight(m_notas->fontMetrics().lineSpacing() * 3 + 12);
    m_form->addField(QStringLiteral("notas"), QStringLiteral("Notas (opcional)"), m_notas);

    m_lineasBox = new QWidget;
    auto *lineas = new QVBoxLayout(m_lineasBox);
    lineas->setContentsMargins(0, 0, 0, 0);
    auto *header = new QHBoxLayout;
    auto *titulo = new QLabel(QStringLiteral("Detalles"));
    QFont bold = titulo->font();
    bold.setBold(true);
    titulo->setFont(bold);
    m_agregar = new QPushButton(QStringLiteral("Agregar"));
    m_agregar->setObjectName(QStringLiteral("agregar"));
    header->addWidget(titulo);
    header->addStretch();
    header->addWidget(m_agregar);
    lineas->addLayout(header);
    // The cards get a container of their own, so rebuildLines can empty its layout without
    // touching the header and the "Agregar" button.
    auto *cards = new QWidget;
    m_lineasLayout = new QVBoxLayout(cards);
    m_lineasLayout->setContentsMargins(0, 0, 0, 0);
    lineas->addWidget(cards);
    m_form->addField(QStringLiteral("detalles"), QString(), m_lineasBox);
    m_total = new QLabel;
    m_total->setObjectName(QStringLiteral("total"));
    m_total->setFont(bold);
    m_total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_form->addField(QStringLiteral("total"), QString(), m_total);

    auto *volverButton = new QPushButton(QStringLiteral("Volver"));
    volverButton->setObjectName(QStringLiteral("volver"));
    m_form->addButton(volverButton);
    column->addWidget(m_form);
    column->addStretch();
    scroll->setWidget(body);
    m_stack->setContent(scroll);
    // The create form shows at once and its lists arrive later; the edit form is switched to
    // loading right after, by cargarDevolucion.
    m_stack->showContent();
    layout->addWidget(m_stack, 1);

    auto *bodyWidth = new WidthSwitch(this, { 800 });
    // Read before the first rebuildLines, which chooses the arrangement of the cards by it.
    m_wide = bodyWidth->isWide();
    pair->setDirection(m_wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    connect(bodyWidth, &WidthSwitch::wideChanged, this, [this, pair](bool wide) {
        m_wide = wide;
        pair->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
        // Redrawing destroys the cards' fields, so what was typed is copied into m_values first
        // and the new cards are filled from there.
        readForm();
        rebuildLines();
    });

    connect(m_agregar, &QPushButton::clicked, this, [this] {
        m_values.agregarDetalle();
        rebuildLines();
    });
    connect(m_cliente, &QPushButton::clicked, this, [this] { buscarCliente(); });
    // Qt emits activated for a choice by the user and not for setCurrentIndex, so
    // rebuildSucursales can restore the selection without passing through elegirSucursal.
    connect(m_sucursal, &QComboBox::activated, this, [this] {
        m_values.elegirSucursal(
            m_sucursal->currentIndex() >= 0 ? std::optional(m_sucursal->currentData().toString()) : std::nullopt);
    });
    connect(volverButton, &QPushButton::clicked, this, [this] { volver(); });
    connect(m_form, &FormView::saveRequested, this, [this] { guardar(); });
}

// The back action, the "Volver" button and a finished save share this way out.
void DevolucionFormScreen::volver()
{
    m_nav.replace(QStringLiteral("/devoluciones"));
}

// Goes from m_values to the widgets and overwrites what they hold, so it belongs to opening and
// loading, not to moments when the user may have typed something not yet read.
void DevolucionFormScreen::applyValues()
{
    m_fecha->setText(m_values.fecha);
    m_motivo->setText(m_values.motivo);
    m_notas->setPlainText(m_values.notas);
    m_cliente->setText(m_values.clienteNombre.value_or(QStringLiteral("Seleccionar cliente")));
    rebuildSucursales();
    rebuildLines();
}

// Refills the box from m_values, without changing the branch held there.
void DevolucionFormScreen::rebuildSucursales()
{
    m_sucursal->clear();
    const QList<Choice> options = sucursalOptions(m_values.sucursales);
    // Starts at 1 to leave out the first option, which the list screen keeps as its fallback
    // entry. Of four options the form offers the last three.
    for (int i = 1; i < options.size(); ++i)
        m_sucursal->addItem(options.at(i).label, options.at(i).value);
    // With -1 the box shows no selection. findData gives -1 too when the branch held is not among
    // the options, and m_values still keeps its id.
    m_sucursal->setCurrentIndex(m_values.sucursalId ? m_sucursal->findData(*m_values.sucursalId) : -1);
}

// Throws the cards away and draws them anew, so that m_lines[i] belongs to m_values.lineas[i]. The
// handlers below capture that i, which makes it valid until the next change in the number of
// lines; whoever adds or removes one has to call this again. Text still sitting in a card and not
// in m_values is lost.
void DevolucionFormScreen::rebuildLines()
{
    // takeAt hands over the layout item but not its widget, so both are deleted. Deleting the card
    // also removes its child fields and their connections.
    while (QLayoutItem *item = m_lineasLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // The entries point at the widgets just deleted and must go before anything reads them.
    m_lines.clear();
    for (int i = 0; i < int(m_values.lineas.size()); ++i) {
        const DetalleRow &row = m_values.lineas[size_t(i)];
        auto *card = new QFrame;
        card->setObjectName(QStringLiteral("linea_%1").arg(i));
        card->setFrameShape(QFrame::StyledPanel);
        auto *column = new QVBoxLayout(card);
        LineWidgets w;
        w.producto = new QPushButton(row.productoNombre.value_or(QStringLiteral("Seleccionar producto")));
        w.producto->setObjectName(QStringLiteral("producto"));
        w.producto->setIcon(material_icons::themedIcon(QStringLiteral("search"), QPalette::ButtonText, 18));
        w.eliminar = new QToolButton;
        w.eliminar->setObjectName(QStringLiteral("eliminar"));
        w.eliminar->setIcon(
            material_icons::icon(QStringLiteral("delete"), style_roles::color(style_roles::Tone::Danger), 20));
        w.eliminar->setToolTip(QStringLiteral("Eliminar"));
        w.eliminar->setAutoRaise(true);
        w.cantidad = new QLineEdit(row.cantidad);
        w.cantidad->setObjectName(QStringLiteral("cantidad"));
        w.monto = new QLineEdit(row.monto);
        w.monto->setObjectName(QStringLiteral("monto"));
        // The user cannot type the amount: it changes through what cambiarCantidad gives back, or
        // with a redraw.
        w.monto->setReadOnly(true);
        w.observacion = new QLineEdit(row.observacion);
        w.observacion->setObjectName(QStringLiteral("observacion"));
        w.cantidadError = new FieldErrorLine;
        w.montoError = new FieldErrorLine;
        // Wide: the product button across the row with the delete icon, the
        // three fields side by side below. Narrow: the delete icon under the
        // button at the right, the fields one under the other.
        if (m_wide) {
            auto *top = new QHBoxLayout;
            top->addWidget(w.producto, 1);
            top->addWidget(w.eliminar);
            column->addLayout(top);
        } else {
            column->addWidget(w.producto);
            column->addWidget(w.eliminar, 0, Qt::AlignRight);
        }
        auto *fields = new QBoxLayout(m_wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
        fields->addWidget(captioned(QStringLiteral("Cantidad"), w.cantidad, w.cantidadError), 1);
        fields->addWidget(captioned(QStringLiteral("Saldo a favor (L.)"), w.monto, w.montoError), 1);
        fields->addWidget(captioned(QStringLiteral("Observación (opcional)"), w.observacion, nullptr), 1);
        column->addLayout(fields);
        m_lineasLayout->addWidget(card);
        connect(w.producto, &QPushButton::clicked, this, [this, i] { buscarProducto(i); });
        connect(w.eliminar, &QToolButton::clicked, this, [this, i] {
            m_values.eliminarDetalle(i);
            // Later: the button that was pressed goes with its line.
            QMetaObject::invokeMethod(
                this, [this] { rebuildLines(); }, Qt::QueuedConnection);
        });
        // textEdited comes from typing and not from setText, so writing the corrected quantity
        // back does not call this handler again.
        connect(w.cantidad, &QLineEdit::textEdited, this, [this, i](const QString &text) {
            const Rewrite rewrite = m_values.cambiarCantidad(i, text);
            // Each part of the rewrite is optional. When the quantity is absent the field is left
            // alone, which keeps the user's cursor where it was.
            if (rewrite.cantidad) {
                m_lines[i].cantidad->setText(*rewrite.cantidad);
                m_lines[i].cantidad->setCursorPosition(int(rewrite.cantidad->size()));
            }
            if (rewrite.monto)
                m_lines[i].monto->setText(*rewrite.monto);
            // Set on every keystroke: without a limit the text is empty and takes the place of an
            // earlier message.
            m_lines[i].cantidadError->setMessage(rewrite.limite.value_or(QString()));
            updateTotal();
        });
        // Stored as it is typed, because adding, removing or choosing a product redraws the cards
        // from m_values without calling readForm.
        connect(w.observacion, &QLineEdit::textEdited, this,
            [this, i](const QString &text) { m_values.lineas[size_t(i)].observacion = text; });
        m_lines.append(w);
    }
    // New widgets start enabled. If the width changes during a save the cards are redrawn, and
    // without this their buttons would be usable again before the reply.
    setSaving(m_saving);
    updateTotal();
}

// Sums from m_values and not from the amount fields, so a change has to be stored there before
// this is called.
void DevolucionFormScreen::updateTotal()
{
    m_total->setText(QStringLiteral("Saldo a favor total: L. ") + twoDecimals(m_values.total()));
}

// Blocks the buttons that change customer or lines while a request is out. The flag is kept in
// m_saving so that cards drawn in the meantime get the same state.
void DevolucionFormScreen::setSaving(bool saving)
{
    m_saving = saving;
    m_agregar->setEnabled(!saving);
    m_cliente->setEnabled(!saving);
    for (const LineWidgets &w : m_lines) {
        w.producto->setEnabled(!saving);
        w.eliminar->setEnabled(!saving);
    }
}

// Used by the create form. A failure is told in a toast and the rest of the form stays usable,
// with no branches to choose from.
void DevolucionFormScreen::cargarSucursales()
{
    launchGuarded(this, fetchSucursalesDelForm(m_devoluciones), [this](Outcome<Json> outcome) {
        if (!outcome.ok()) {
            ToastService::show(
                this, friendlyError(outcome.error(), QStringLiteral("Error cargando sucursales")), { .error = true });
            return;
        }
        // Stored first, since rebuildSucursales reads both the options and the selected branch
        // from m_values.
        m_values.setSucursales(outcome.get());
        rebuildSucursales();
    });
}

// Nothing on the form shows this list, so nothing is redrawn; buscarCliente hands it to the
// picker. On failure the list is empty and no toast appears.
void DevolucionFormScreen::cargarClientes()
{
    launchGuarded(this, fetchClientes(m_clientes),
        [this](Outcome<Json> outcome) { m_values.clientes = outcome.ok() ? outcome.get() : Json::array(); });
}

// Serves the first load and each retry of the edit form.
void DevolucionFormScreen::cargarDevolucion()
{
    m_stack->showLoading();
    launchGuarded(this, cargar(m_devoluciones, m_clientes, *m_id), [this](Outcome<Carga> outcome) {
        if (!outcome.ok()) {
            // Nothing read, nothing to save over the stored return: the
            // message stays in place with "Reintentar".
            const QString message = friendlyError(outcome.error(), QStringLiteral("Error cargando devolución"));
            ToastService::show(this, message, { .error = true });
            m_stack->showFailed(message);
            return;
        }
        m_stack->showContent();
        Carga &carga = outcome.get();
        // Replaces the whole of m_values, so the branches, customers and sales have to be put in
        // after it; set earlier they would be overwritten.
        m_values = std::move(carga.form);
        m_values.sucursales = carga.sucursales.is_array() ? carga.sucursales : Json::array();
        m_values.clientes = carga.clientes;
        if (carga.ventas)
            m_values.setVentas(*carga.ventas);
        applyValues();
        // Comes after the widgets are filled, so that the stored return, and not the empty form
        // before it, counts as unchanged.
        markClean();
    });
}

// Id and name are set together. The button's text is then read back from m_values, which relies on
// the call above having filled the name.
void DevolucionFormScreen::elegirCliente(const Json &cliente)
{
    m_values.elegirCliente(readString(valueAt(cliente, "id")), clienteNombre(cliente));
    m_cliente->setText(*m_values.clienteNombre);
}

// open returns at once and the answer comes later through the chosen signal. The dialog gets the
// customers loaded so far, which may be none while their request is still out.
void DevolucionFormScreen::buscarCliente()
{
    auto *dialog = new ClienteDevolucionDialog(m_values.clientes, this);
    connect(dialog, &ClienteDevolucionDialog::chosen, this, [this](const Json &cliente) { elegirCliente(cliente); });
    dialog->open();
}

// A chosen sale can change several fields of the line, so the cards are redrawn rather than
// patched one by one.
void DevolucionFormScreen::elegirLineaVendida(int line, const Json &venta, int index)
{
    m_values.elegirLineaVendida(line, venta, index);
    rebuildLines();
}

// Sales are asked for by customer and branch, so both must be chosen and numeric before the dialog
// opens. Each failed check has its own message and ends the call.
void DevolucionFormScreen::buscarProducto(int line)
{
    // Parsed here but judged further down, so that a branch not chosen and a branch whose id is
    // not a number get different messages.
    const auto sucursal = m_values.sucursalId ? parseIntText(*m_values.sucursalId) : std::nullopt;
    if (!m_values.sucursalId) {
        ToastService::show(this, QStringLiteral("Seleccione primero la sucursal"), { .error = true });
        return;
    }
    if (!m_values.clienteId || m_values.clienteId->trimmed().isEmpty()) {
        m_form->showErrors({ { QStringLiteral("cliente_id"), QStringLiteral("Seleccione un cliente") } });
        ToastService::show(this, QStringLiteral("Seleccione un cliente para listar sus ventas"), { .error = true });
        return;
    }
    const auto cliente = parseIntText(m_values.clienteId->trimmed());
    if (!sucursal || !cliente) {
        ToastService::show(this, QStringLiteral("La sucursal o el cliente elegido no tiene un identificador válido."),
            { .error = true });
        return;
    }
    auto *dialog = new VentaLineaDialog(m_devoluciones, *cliente, *sucursal, this);
    // The line is remembered by position. The dialog opened below is window modal, which keeps the
    // user from adding or removing lines behind it until it closes.
    connect(dialog, &VentaLineaDialog::chosen, this,
        [this, line](const Json &venta, int index) { elegirLineaVendida(line, venta, index); });
    dialog->open();
}

// Copies just what is typed. Customer, branch, product and amount are left out, as m_values
// already holds them.
void DevolucionFormScreen::readForm()
{
    m_values.fecha = m_fecha->text();
    m_values.motivo = m_motivo->text();
    m_values.notas = m_notas->toPlainText();
    // Both sizes are checked because they can differ for a moment: removing a line shortens
    // m_values at once, while its card stays until the queued redraw.
    for (int i = 0; i < m_lines.size() && i < int(m_values.lineas.size()); ++i) {
        m_values.lineas[size_t(i)].cantidad = m_lines[i].cantidad->text();
        m_values.lineas[size_t(i)].observacion = m_lines[i].observacion->text();
    }
}

// Validation and the body both come from planGuardar; this method spreads its messages over the
// form and sends the body if there is one.
void DevolucionFormScreen::guardar()
{
    readForm();
    const SavePlan plan = planGuardar(m_values);
    FieldErrors errors = plan.fields;
    // The branch message goes in front and the customer's at the end, around the field errors of
    // the plan.
    if (!plan.sucursalError.isEmpty())
        errors.prepend({ QStringLiteral("sucursal_id"), plan.sucursalError });
    if (!plan.clienteError.isEmpty())
        errors.append({ QStringLiteral("cliente_id"), plan.clienteError });
    // The errors handed back are looked up below for the message lines this screen draws itself. A
    // key that is not found clears its line, so messages of an earlier press do not linger.
    const FieldErrors unmatched = m_form->showErrors(errors);
    m_sucursalError->setMessage(fieldErrorOf(unmatched, QStringLiteral("sucursal_id")));
    m_fechaError->setMessage(fieldErrorOf(unmatched, QStringLiteral("fecha")));
    // Keys carry the line's position from 0: the second line reads "cantidad_1" and "monto_1".
    for (int i = 0; i < m_lines.size(); ++i) {
        m_lines[i].cantidadError->setMessage(fieldErrorOf(unmatched, QStringLiteral("cantidad_%1").arg(i)));
        m_lines[i].montoError->setMessage(fieldErrorOf(unmatched, QStringLiteral("monto_%1").arg(i)));
    }
    if (!plan.toast.isEmpty())
        ToastService::show(this, plan.toast, { .error = true });
    // Without a body nothing is sent, and the messages set above stay on the form.
    if (!plan.body)
        return;

    setSaving(true);
    // Editing covers the form until the reply; creating leaves it visible, with its line and
    // customer buttons disabled.
    if (isEdit())
        m_stack->showLoading();
    const bool edit = isEdit();
    m_form->submit(enviar(m_devoluciones, m_id, *plan.body), [this, edit](Outcome<Json> outcome) {
        // Undone before the outcome is looked at, so a refused save gives the form back just as a
        // good one does.
        setSaving(false);
        m_stack->showContent();
        if (!outcome.ok()) {
            const FieldErrors refused = fieldErrors(outcome.error());
            m_sucursalError->setMessage(fieldErrorOf(refused, QStringLiteral("sucursal_id")));
            m_fechaError->setMessage(fieldErrorOf(refused, QStringLiteral("fecha")));
            // The form keeps what the user entered: nothing is resent on its
            // own, and an unknown outcome is told by the form.
            if (!write_outcome::isUnknown(outcome.error()))
                ToastService::show(this, saveFailure(outcome.error()), { .error = true });
            return;
        }
        // A request that succeeded can still bring an error in its reply. It counts as not saved:
        // the user stays on the form with the entries kept.
        if (const auto error = replyError(outcome.get())) {
            ToastService::show(this, *error, { .error = true });
            return;
        }
        ToastService::show(this, edit ? QStringLiteral("Devolución actualizada") : QStringLiteral("Devolución creada"),
            { .success = true });
        // Has to come before volver: otherwise the guard's predicate would still report unsaved
        // changes while leaving.
        markClean();
        volver();
    });
}
