/*
 * Creates or edits a quote: the widgets write what is typed or chosen into m_state, and amounts,
 * checks and the saved body are all taken from there. cargar() fills the state and then the
 * widgets; a new quote can be typed into while its choices load, whereas an edit stays hidden
 * until the stored quote is read. The line rows are rebuilt from the state when a line is added or
 * removed, and refreshAmounts() updates their amounts in place otherwise. guardar() validates,
 * builds the body and submits it. The clean copies of lines and currency tell the leave guard what
 * is unsaved.
 */
#include "screens/cotizaciones/cotizacion_form_screen.h"

#include "data/app_error.h"
#include "data/json_cast.h"
#include "data/write_outcome.h"
#include "documents/carta_moneda.h"
#include "screens/common/form_page.h"
#include "services/cotizaciones_service.h"
#include "ui/frames/app_bar.h"
#include "ui/frames/failure_report.h"
#include "ui/frames/form_view.h"
#include "ui/frames/load_state_stack.h"
#include "ui/leave_guard.h"
#include "ui/material_icons.h"
#include "ui/style_roles.h"
#include "ui/toast_service.h"

#include <QAction>
#include <QComboBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using cotizaciones::CotizacionFormState;

namespace {

const QString listPath = QStringLiteral("/cotizaciones");

// The lookups of the create form, checked as the form will read them.
QCoro::Task<Json> foraneas(std::shared_ptr<CotizacionesService> service)
{
    const Loaded<Json> lookups = co_await service->obtenerForaneas();
    // This state is thrown away; it exists to run applyLookups() on the reply. If that throws, the
    // task fails as a whole and the screen's own state has not been touched.
    CotizacionFormState(CotizacionFormState::Mode::Crear).applyLookups(lookups.value);
    co_return lookups.value;
}

// The edit form's read: the lookups, then the quote. A failure of either
// fails the read, so that nothing is saved over the stored quote.
QCoro::Task<CotizacionFormState> leer(std::shared_ptr<CotizacionesService> service, qint64 id)
{
    // Everything is gathered in a local state that is handed over complete, so a failure halfway
    // cannot leave the screen with lookups but no quote.
    CotizacionFormState state(CotizacionFormState::Mode::Editar);
    const Loaded<Json> lookups = co_await service->obtenerForaneas();
    // The lookups go in before the stored quote, so that they are at hand when applyStored() runs.
    state.applyLookups(lookups.value);
    const Json reply = co_await service->obtenerCotizacion(id);
    state.applyStored(cotizaciones::cotizacionDe(reply));
    co_return state;
}

// The id alone decides between update and create. The body is owned by the coroutine, so edits
// made in the form while the request runs cannot reach it.
QCoro::Task<Json> guardarCotizacion(std::shared_ptr<CotizacionesService> service, std::optional<qint64> id, Json body)
{
    if (id)
        co_return co_await service->actualizarCotizacion(*id, std::move(body));
    co_return co_await service->crearCotizacion(std::move(body));
}

// A choice's entries: the value of `key` as text and the label of `label`.
void fillCombo(QComboBox *combo, const Json &list, std::string_view label, const std::optional<QString> &chosen)
{
    // Clearing and refilling changes the current index several times; with signals blocked none of
    // that is taken for a choice by a listener.
    const QSignalBlocker quiet(combo);
    combo->clear();
    for (const Json &entry : list) {
        if (!entry.is_object())
            continue;
        combo->addItem(readString(valueAt(entry, label)), readString(valueAt(entry, "id")));
    }
    // Ids are compared as text, the form in which they were added above. An id missing from the
    // list makes findData() return -1, which leaves the combo blank, and the state is not changed
    // by that.
    combo->setCurrentIndex(chosen ? combo->findData(*chosen) : -1);
}

} // namespace

// Builds the widgets, connects them to the state and only then loads, so that the load's callbacks
// find all of it in place. The presence of an id fixes the mode for the life of the screen.
CotizacionFormScreen::CotizacionFormScreen(
    std::shared_ptr<CotizacionesService> service, std::optional<qint64> id, Navigator navigator, QWidget *parent)
    : QWidget(parent)
    , m_service(std::move(service))
    , m_id(id)
    , m_nav(std::move(navigator))
    , m_state(id ? CotizacionFormState::Mode::Editar : CotizacionFormState::Mode::Crear)
{
    setObjectName(isEdit() ? QStringLiteral("cotizacionesEdit") : QStringLiteral("cotizacionesCreate"));
    const form_page::Shell shell = form_page::begin(this,
        isEdit() ? QStringLiteral("Editar Cotización") : QStringLiteral("Nueva Cotización"), 900, [this] { leave(); });
    m_bar = shell.bar;
    m_stack = shell.stack;
    QVBoxLayout *column = shell.column;

    m_form = new FormView(nullptr, isEdit() ? QStringLiteral("Actualizar") : QStringLiteral("Guardar"));
    m_form->setWriteWords(
        { QStringLiteral("la cotización pudo haberse guardado"), QStringLiteral("la lista de cotizaciones") });
    m_cliente = new QComboBox;
    m_usuario = new QComboBox;
    m_moneda = new QComboBox;
    m_fecha = new QLineEdit;
    m_validez = new QLineEdit;
    m_notas = new QPlainTextEdit;
    form_page::shortNotes(m_notas);
    m_form->addField(QStringLiteral("cliente_id"), QStringLiteral("Cliente"), m_cliente);
    m_form->addField(QStringLiteral("usuario_id"), QStringLiteral("Usuario asignado (opcional)"), m_usuario);
    m_form->addField(QStringLiteral("moneda_id"), QStringLiteral("Moneda"), m_moneda);
    m_form->addField(QStringLiteral("fecha"), QStringLiteral("Fecha (YYYY-MM-DD)"), m_fecha);
    m_form->addField(QStringLiteral("validez"), QStringLiteral("Validez (días)"), m_validez);
    m_form->addField(QStringLiteral("notas"), QStringLiteral("Notas"), m_notas);
    column->addWidget(m_form);

    column->addSpacing(8);
    auto *heading = new QLabel(QStringLiteral("Detalles"));
    heading->setObjectName(QStringLiteral("detallesHeading"));
    style_roles::apply(heading, StyleRole::Strong);
    column->addWidget(heading);
    m_linesBox = new QWidget;
    m_linesLayout = new QVBoxLayout(m_linesBox);
    m_linesLayout->setContentsMargins(0, 0, 0, 0);
    m_linesLayout->setSpacing(8);
    column->addWidget(m_linesBox);
    m_total = new QLabel;
    m_total->setObjectName(QStringLiteral("totalLabel"));
    m_total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    style_roles::apply(m_total, StyleRole::Strong);
    // Stays hidden while there are no lines; refreshAmounts() shows it with the first one.
    m_total->hide();
    column->addWidget(m_total);

    m_addLine = new QPushButton(material_icons::themedIcon(QStringLiteral("add")), QStringLiteral("Agregar línea"));
    m_addLine->setObjectName(QStringLiteral("addLineButton"));
    style_roles::apply(m_addLine, StyleRole::OutlineButton);
    auto *addRow = new QHBoxLayout;
    addRow->addWidget(m_addLine);
    addRow->addStretch();
    column->addLayout(addRow);

    m_leave = new QPushButton(QStringLiteral("Volver"));
    m_leave->setObjectName(QStringLiteral("leaveButton"));
    style_roles::apply(m_leave, StyleRole::OutlineButton);
    m_form->addButton(m_leave);
    m_form->setButtonsCentred(true);
    column->addSpacing(8);
    m_form->placeButtons(column);
    column->addStretch();

    form_page::finish(this, shell, [this] { cargar(); });

    // activated fires for a user's choice and not for setCurrentIndex(), so filling the combos
    // from the state does not write back into it.
    connect(m_cliente, &QComboBox::activated, this,
        [this](int index) { m_state.clienteId = m_cliente->itemData(index).toString(); });
    connect(m_usuario, &QComboBox::activated, this,
        [this](int index) { m_state.usuarioId = m_usuario->itemData(index).toString(); });
    connect(m_moneda, &QComboBox::activated, this, [this](int index) {
        // A change of currency can alter the prices held in the state, so the price fields are
        // rewritten along with the symbol and the amounts.
        m_state.cambiarMoneda(m_moneda->itemData(index).toString());
        refreshAmounts(true);
    });
    connect(m_fecha, &QLineEdit::textChanged, this, [this](const QString &text) { m_state.fecha = text; });
    connect(m_validez, &QLineEdit::textChanged, this, [this](const QString &text) { m_state.validez = text; });
    connect(m_notas, &QPlainTextEdit::textChanged, this, [this] { m_state.notas = m_notas->toPlainText(); });
    connect(m_addLine, &QPushButton::clicked, this, [this] {
        // The new line exists in the state first; the rows are then drawn from it.
        m_state.agregarLinea();
        rebuildLines();
    });
    connect(m_leave, &QPushButton::clicked, this, [this] { leave(); });
    connect(m_form, &FormView::saveRequested, this, [this] { guardar(); });
    // The lines are no field of the form: a line added, removed or changed
    // is unsaved input too.
    leave_guard::watch(m_linesBox, [this] {
        return m_stack->state() == LoadStateStack::State::Content
            && (m_state.lineas() != m_cleanLines || m_state.monedaId() != m_cleanMoneda);
    });

    // An edit starts in cargar() and is marked clean there once it has been read. A new quote is
    // shown and marked clean first, because it can be typed into before the lookups arrive.
    if (isEdit()) {
        cargar();
        return;
    }
    m_stack->showContent();
    markClean();
    cargar();
}

// Focuses the client once, the first time the screen is shown with its content ready. An edit
// still loading at that point is skipped here and gets its focus at the end of cargar(); if it
// finishes while hidden, the next show does it.
void CotizacionFormScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_focused && m_stack->state() == LoadStateStack::State::Content) {
        m_focused = true;
        // Put off until the event loop runs again, after the show has been dealt with. The combo
        // is the timer's context, so nothing runs if it is destroyed first.
        QTimer::singleShot(0, m_cliente, [field = m_cliente] { field->setFocus(Qt::OtherFocusReason); });
    }
}

// Serves both the first load and the retry handed to form_page::finish(). A failed load of the
// choices leaves a new quote on screen with a toast; a failed edit replaces the form with the
// failure, since there is no quote to work on.
QCoro::Task<void> CotizacionFormScreen::cargar()
{
    if (!isEdit()) {
        // The form stays usable; the choices fill when the lookups come.
        return m_loader.run(foraneas(m_service), [this](Outcome<Json> outcome) {
            if (!outcome.ok())
                return failure_report::toastPrefixed(this, QStringLiteral("Error cargando datos: "), outcome.error());
            m_state.applyLookups(outcome.get());
            // The default currency is set before the combos are filled, so that fillChoices()
            // selects it.
            m_state.selectDefaultMoneda();
            fillChoices();
            refreshAmounts(false);
            // Lines added before the lookups came have product lists without entries, so their
            // rows are drawn again.
            rebuildLines();
            // The default currency was not the user's doing and must not count as a change.
            // m_cleanLines is left alone on purpose of the comparison: lines added while the
            // lookups loaded are still unsaved input.
            m_cleanMoneda = m_state.monedaId();
        });
    }
    // Until the quote is read the form is not shown and cannot be saved.
    m_stack->showLoading();
    // Hiding the form is not enough, since the save action could still be triggered; it comes back
    // once the quote has been read.
    m_form->saveAction()->setEnabled(false);
    return m_loader.run(leer(m_service, *m_id), [this](Outcome<CotizacionFormState> outcome) {
        if (!outcome.ok()) {
            const QString message = failure_report::prefixed(QStringLiteral("Error al cargar: "), outcome.error());
            ToastService::show(this, message, ToastKind::Error);
            m_stack->showFailed(message);
            return;
        }
        // The loaded state replaces the old one whole, so a retry starts from the stored quote and
        // keeps nothing of an earlier attempt.
        m_state = std::move(outcome.get());
        {
            // These fields write into m_state on textChanged; blocked, they take the loaded values
            // without sending them back as if typed.
            const QSignalBlocker a(m_fecha), b(m_validez), c(m_notas);
            m_fecha->setText(m_state.fecha);
            m_validez->setText(m_state.validez);
            m_notas->setPlainText(m_state.notas);
        }
        fillChoices();
        rebuildLines();
        m_stack->showContent();
        m_form->saveAction()->setEnabled(true);
        // Must follow the filling of fields and rows, or the loaded values themselves would count
        // as unsaved changes.
        markClean();
        if (isVisible()) {
            m_focused = true;
            m_cliente->setFocus(Qt::OtherFocusReason);
        }
    });
}

// Takes the present content as the saved one. The form keeps its own mark for its fields; the
// lines and the currency need copies because the leave guard compares them separately.
void CotizacionFormScreen::markClean()
{
    m_form->markClean();
    m_cleanLines = m_state.lineas();
    m_cleanMoneda = m_state.monedaId();
}

// Redraws the three combos from the state's lists and chosen ids. Clients are labelled by "nombre"
// and users by "name", as the lookups spell them; currencies take label and id from carta.
void CotizacionFormScreen::fillChoices()
{
    fillCombo(m_cliente, m_state.clientes(), "nombre", m_state.clienteId);
    fillCombo(m_usuario, m_state.usuarios(), "name", m_state.usuarioId);
    const QSignalBlocker quiet(m_moneda);
    m_moneda->clear();
    for (const Json &moneda : m_state.monedas())
        m_moneda->addItem(carta::monedaLabel(moneda), carta::monedaId(moneda));
    const std::optional<QString> chosen = m_state.monedaId();
    m_moneda->setCurrentIndex(chosen ? m_moneda->findData(*chosen) : -1);
}

// Throws the rows away and draws them again from m_state.lineas(). This keeps the index captured
// by each row's handlers equal to its line's position, which removing a line would otherwise shift
// for the rows after it.
void CotizacionFormScreen::rebuildLines()
{
    while (QLayoutItem *item = m_linesLayout->takeAt(0)) {
        // takeAt() hands over the layout item but not its widget, so the two are freed separately.
        // The widget goes later, as a signal from inside it may still be running.
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    // The old entries point to widgets about to be deleted, so they are dropped before anything
    // can reach them.
    m_lines.clear();
    const QString simbolo = m_state.simboloMoneda();
    for (int i = 0; i < m_state.lineas().size(); ++i) {
        const cotizaciones::Linea &linea = m_state.lineas()[i];
        auto *row = new QWidget;
        row->setObjectName(QStringLiteral("linea:%1").arg(i));
        auto *cells = new QHBoxLayout(row);
        cells->setContentsMargins(0, 0, 0, 0);
        cells->setSpacing(8);
        LineWidgets w;
        w.producto = new QComboBox;
        w.producto->addItem(QStringLiteral("Seleccione producto"));
        for (const Json &producto : m_state.productos()) {
            const std::optional<qint64> id = readInt(valueAt(producto, "id"));
            if (producto.is_object() && id)
                w.producto->addItem(readString(valueAt(producto, "nombre")), *id);
        }
        // The placeholder is entry 0, which shifts the products by one: product index 2 selects
        // entry 3, and -1 lands on the placeholder.
        w.producto->setCurrentIndex(m_state.productoIndex(i) + 1);
        w.producto->setMinimumWidth(120);
        w.cantidad = new QLineEdit(cotizaciones::textoDecimal(linea.cantidad));
        w.cantidad->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        w.precio = new QLineEdit(cotizaciones::textoDecimal(linea.precio));
        w.precio->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        w.subtotal = new QLabel;
        w.subtotal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        style_roles::apply(w.subtotal, StyleRole::Strong);
        w.quitar = new QToolButton;
        w.quitar->setIcon(
            material_icons::icon(QStringLiteral("delete"), style_roles::color(style_roles::Tone::Danger)));
        w.quitar->setToolTip(QStringLiteral("Quitar línea"));
        w.quitar->setAutoRaise(true);
        cells->addWidget(form_page::captioned({ QStringLiteral("Producto") }, w.producto), 3);
        cells->addWidget(form_page::captioned({ QStringLiteral("Cantidad") }, w.cantidad), 1);
        // captioned() stores the caption's label in w.precioLabel, through which refreshAmounts()
        // later changes the currency symbol.
        cells->addWidget(
            form_page::captioned(
                { .text = QStringLiteral("Precio (") + simbolo + u')', .label = &w.precioLabel }, w.precio),
            1);
        cells->addWidget(form_page::captioned({ .keepRoom = true }, w.subtotal), 1);
        cells->addWidget(w.quitar, 0, Qt::AlignBottom);
        m_linesLayout->addWidget(row);

        connect(w.producto, &QComboBox::activated, this, [this, i, combo = w.producto](int index) {
            // The placeholder was added without data, so its QVariant is invalid and choosing it
            // clears the line's product.
            const QVariant id = combo->itemData(index);
            m_state.elegirProducto(i, id.isValid() ? std::optional<qint64>(id.toLongLong()) : std::nullopt);
            // Choosing a product may bring its price with it, so the price field is rewritten too.
            refreshAmounts(true);
        });
        // textEdited fires for typing and not for setText(), so a price written by
        // refreshAmounts() does not come back as user input.
        connect(w.cantidad, &QLineEdit::textEdited, this, [this, i](const QString &text) {
            m_state.setCantidad(i, text);
            refreshAmounts(false);
        });
        connect(w.precio, &QLineEdit::textEdited, this, [this, i](const QString &text) {
            m_state.setPrecio(i, text);
            // The price text is left alone here: rewriting it at each keystroke would reformat a
            // half-typed number and move the cursor.
            refreshAmounts(false);
        });
        connect(w.quitar, &QToolButton::clicked, this, [this, i] {
            m_state.quitarLinea(i);
            // Later: the button that asked is inside the row being taken away.
            QTimer::singleShot(0, this, [this] { rebuildLines(); });
        });
        m_lines.append(w);
    }
    refreshAmounts(false);
}

// Brings the rows and the total in line with the state without rebuilding them, so focus and
// cursor stay put. The price fields are rewritten only when `prices` is set, that is, when
// something other than typing changed them.
void CotizacionFormScreen::refreshAmounts(bool prices)
{
    const QString simbolo = m_state.simboloMoneda();
    // Bounded by both lists because they can differ for a moment: a removed line leaves the state
    // at once, its row only when the timer fires.
    for (int i = 0; i < m_lines.size() && i < m_state.lineas().size(); ++i) {
        const LineWidgets &w = m_lines[i];
        if (prices)
            w.precio->setText(cotizaciones::textoDecimal(m_state.lineas()[i].precio));
        w.precioLabel->setText(QStringLiteral("Precio (") + simbolo + u')');
        w.subtotal->setText(m_state.dinero(m_state.subtotalLinea(i)));
    }
    m_total->setVisible(!m_state.lineas().isEmpty());
    m_total->setText(m_state.totalText());
}

// Checks in steps, each stopping the save: the screen must be ready and idle, then the fields must
// pass, then the quote as a whole. Field errors are handed to the form; a message from check() is
// shown as a toast.
void CotizacionFormScreen::guardar()
{
    // The edit form saves only a quote it has read.
    if (m_stack->state() != LoadStateStack::State::Content || m_form->isSubmitting())
        return;
    if (!m_form->validate(m_state.validate()).isEmpty())
        return;
    if (const QString message = m_state.check(); !message.isEmpty())
        return ToastService::show(this, message, ToastKind::Error);
    const QString failurePrefix
        = isEdit() ? QStringLiteral("Error al actualizar: ") : QStringLiteral("Error al crear: ");
    Json body;
    // toBody() can throw an AppError for values it cannot turn into JSON; caught here, it ends the
    // save before a request is made.
    try {
        // Built before it is sent: what is typed while it runs is not part of it.
        body = m_state.toBody();
    } catch (const AppError &error) {
        return ToastService::show(this, failurePrefix + error.message(), ToastKind::Error);
    }
    m_form->submit(guardarCotizacion(m_service, m_id, std::move(body)), [this, failurePrefix](Outcome<Json> outcome) {
        // On failure the input stays and is not marked clean, so the user can correct it and
        // leaving still counts it as unsaved.
        if (!outcome.ok()) {
            // An unknown outcome is told by the form; a refusal in the backend's words.
            if (!write_outcome::isUnknown(outcome.error()))
                ToastService::show(this,
                    failurePrefix + write_outcome::refusedText(outcome.error(), QStringLiteral("no se pudo guardar.")),
                    ToastKind::Error);
            return;
        }
        ToastService::show(this,
            isEdit() ? QStringLiteral("Cotización actualizada") : QStringLiteral("Cotización creada"),
            ToastKind::Success);
        // Marked clean before moving on, so that the leave guard sees no unsaved input in a quote
        // that has just been saved.
        markClean();
        m_nav.replace(listPath);
    });
}

// The way out shared by the bar and the "Volver" button. It replaces the location with the list
// and does not touch the state or the clean copies.
void CotizacionFormScreen::leave()
{
    m_nav.replace(listPath);
}
