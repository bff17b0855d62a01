/*
 * Takes in a new purchase and posts it. m_state holds the values: widget signals write into it,
 * and rebuildLines, refreshLine and showTotal draw from it. Each row's handlers are bound to its
 * index, so adding or removing a line rebuilds all rows. One request sequence at the start brings
 * suppliers, branches and the company's activity, and a branch must be chosen before items can be
 * searched. The save reads the fields again, checks the header, then the rest, posts the form and
 * moves to the purchase list when it succeeds.
 */
#include "screens/compras/crear_compra_screen.h"

#include "core/clock.h"
#include "core/file_picker.h"
#include "core/guarded_launch.h"
#include "data/json_cast.h"
#include "screens/compras/compra_linea_row.h"
#include "screens/compras/item_search_dialog.h"
#include "services/compras_service.h"
#include "services/empresa_service.h"
#include "ui/date_fields.h"
#include "ui/field_error_line.h"
#include "ui/file_dialog_picker.h"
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
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>

namespace {

// Carries all the lookups in one result, so the screen fills itself in a single step.
// empresaFailure is null when the company was read.
struct Foraneas {
    Json proveedores = Json::array();
    Json sucursales = Json::array();
    QString actividad;
    std::exception_ptr empresaFailure; // the company could not be read
};

// The suppliers, then the branches, then the company's activity. A company
// that cannot be read (a user without the right to it) still leaves both
// lists usable: the company then counts as no restaurant.
QCoro::Task<Foraneas> foraneas(std::shared_ptr<ComprasService> service, std::shared_ptr<ApiClient> client)
{
    Foraneas out;
    // A failure of either list is not caught here: it ends the whole load and reaches
    // cargarForaneas as a failed outcome.
    out.proveedores = co_await service->obtenerProveedores();
    out.sucursales = co_await service->obtenerSucursales();
    try {
        // Lives in the coroutine's frame, so the service object is still there when the awaited
        // reply comes.
        EmpresaService empresas(client);
        out.actividad = compras::actividadDe(co_await empresas.obtenerEmpresa());
    } catch (...) {
        out.empresaFailure = std::current_exception();
    }
    co_return out;
}

// The form is taken by value because the request may need it after the caller has returned; the
// frame keeps it until the write is over.
QCoro::Task<Json> agregar(std::shared_ptr<ComprasService> service, MultipartForm form)
{
    co_return co_await compras::strict(
        service->agregarCompra(form), QStringLiteral("POST"), QStringLiteral("/compras/store"));
}

// The coroutine holds its own share of the picker while the user is choosing.
QCoro::Task<std::optional<PickedFile>> pick(std::shared_ptr<FilePicker> picker)
{
    // Named: g++ 12 cannot take an initializer list inside the awaited call.
    const QStringList types { QStringLiteral("pdf"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
        QStringLiteral("png") };
    co_return co_await picker->pickOne(PickSource::File, types);
}

// No selection and an id that is not an integer both give nullopt, which validateHeader then
// reports as "Requerido".
std::optional<qint64> chosenId(const QComboBox *box)
{
    if (box->currentIndex() < 0)
        return std::nullopt;
    return parseIntText(box->currentData().toString());
}

} // namespace

CrearCompraScreen::CrearCompraScreen(std::shared_ptr<ComprasService> service, std::shared_ptr<ApiClient> client,
    Navigator nav, std::shared_ptr<FilePicker> picker, std::shared_ptr<Clock> clock, QWidget *parent)
    : QWidget(parent)
    , m_service(std::move(service))
    , m_client(std::move(client))
    , m_nav(std::move(nav))
    , m_picker(std::move(picker))
{
    setObjectName(QStringLiteral("CrearCompraScreen"));
    // Picker and clock are optional: a null one is replaced by the file dialog or the system
    // clock.
    if (!m_picker)
        m_picker = std::make_shared<FileDialogPicker>(this);
    if (!clock)
        clock = Clock::system();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_bar = new AppBar(QStringLiteral("Nueva Compra"), this);
    m_bar->setBackAction([nav = m_nav] { nav.back(QStringLiteral("/compras")); });
    layout->addWidget(m_bar);

    m_form = new FormView(this);
    m_form->setWriteWords(
        { QStringLiteral("la compra pudo haberse registrado"), QStringLiteral("la lista de compras") });
    m_proveedor = new QComboBox;
    m_proveedor->setPlaceholderText(QStringLiteral("Seleccione proveedor"));
    m_form->addField(QStringLiteral("proveedor_id"), QStringLiteral("Proveedor"), m_proveedor);
    m_sucursal = new QComboBox;
    m_sucursal->setPlaceholderText(QStringLiteral("Seleccione sucursal"));
    m_form->addField(QStringLiteral("sucursal_id"), QStringLiteral("Sucursal"), m_sucursal);
    m_fecha = new DateField(clock, TodayIn::Local);
    m_fecha->setFormat(QStringLiteral("yyyy-MM-dd"));
    m_fecha->setLimits(QDate(2000, 1, 1), QDate(2100, 1, 1));
    m_fecha->setDate(m_fecha->today());
    // dateChanged is connected further down, so the starting date has to be copied into the state
    // by hand.
    m_state.fecha = m_fecha->text();
    m_form->addField(QStringLiteral("fecha"), QStringLiteral("Fecha"), m_fecha);
    m_total = new QLineEdit(m_state.total);
    m_total->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_form->addField(QStringLiteral("total"), QStringLiteral("Total"), m_total);
    m_comprobante = new QPushButton(
        material_icons::themedIcon(QStringLiteral("attach_file")), QStringLiteral("Adjuntar Comprobante (PDF/Imagen)"));
    m_form->addField(QStringLiteral("comprobante"), QStringLiteral("Comprobante"), m_comprobante);
    auto *volver = new QPushButton(QStringLiteral("Volver"));
    volver->setObjectName(QStringLiteral("volver"));
    m_form->addButton(volver);
    connect(volver, &QPushButton::clicked, this, [this] { m_nav.back(QStringLiteral("/compras")); });

    // The lines, beside the header from 800 px on, under it below.
    auto *lines = new QWidget;
    auto *linesBox = new QVBoxLayout(lines);
    linesBox->setContentsMargins(0, 0, 0, 0);
    auto *linesHead = new QHBoxLayout;
    auto *detalles = new QLabel(QStringLiteral("Detalles"));
    style_roles::apply(detalles, StyleRole::Heading);
    m_agregar = new QPushButton(material_icons::themedIcon(QStringLiteral("add")), QStringLiteral("Agregar"));
    m_agregar->setObjectName(QStringLiteral("agregarDetalle"));
    linesHead->addWidget(detalles, 1);
    linesHead->addWidget(m_agregar);
    linesBox->addLayout(linesHead);
    // Holds a message about the lines as a whole, which belongs to no single row.
    m_detallesError = new FieldErrorLine;
    m_detallesError->setObjectName(QStringLiteral("detallesError"));
    linesBox->addWidget(m_detallesError);
    // The rows have a layout of their own, so rebuildLines can empty it without touching the
    // heading, the message or the stretch.
    m_linesLayout = new QVBoxLayout;
    linesBox->addLayout(m_linesLayout);
    linesBox->addStretch(1);

    auto *page = new QWidget;
    auto *pageBox = new QVBoxLayout(page);
    auto *columns = new QBoxLayout(QBoxLayout::LeftToRight);
    columns->addWidget(m_form, 1, Qt::AlignTop);
    columns->addWidget(lines, 1);
    pageBox->addLayout(columns);
    pageBox->addStretch(1);
    auto *buttons = new QHBoxLayout;
    // The form's buttons go below both columns, so they stay under the lines as well when the page
    // is narrow.
    m_form->placeButtons(buttons);
    pageBox->addLayout(buttons);
    auto *widths = new WidthSwitch(page, { 800 });
    const auto arrange = [columns, pageBox, this](bool wide) {
        columns->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
        const int margin = wide ? 24 : 12;
        pageBox->setContentsMargins(margin, 12, margin, 12);
        m_form->setButtonsCentred(wide);
    };
    // Sets the first arrangement; the signal connected next takes care of later changes of width.
    arrange(widths->isWide());
    connect(widths, &WidthSwitch::wideChanged, page, arrange);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(page);
    // The whole page sits in this stack, so a running save can replace it with the loading view
    // and a failed one can bring it back with its contents.
    m_stack = new LoadStateStack(this);
    m_stack->setContent(scroll);
    m_stack->showContent();
    layout->addWidget(m_stack, 1);

    // Reacts to a user's choice alone. Refilling the boxes does not write to the state, which is
    // why cargarForaneas resets both ids itself.
    connect(m_proveedor, &QComboBox::activated, this, [this] { m_state.proveedorId = chosenId(m_proveedor); });
    connect(m_sucursal, &QComboBox::activated, this, [this] { m_state.sucursalId = chosenId(m_sucursal); });
    connect(m_fecha, &DateField::dateChanged, this, [this] { m_state.fecha = m_fecha->text(); });
    // textEdited fires for typing and not for setText, so showTotal does not come back through
    // here. A typed total stays until a quantity or price is edited or a line removed.
    connect(m_total, &QLineEdit::textEdited, this, [this](const QString &text) { m_state.total = text; });
    connect(m_comprobante, &QPushButton::clicked, this, &CrearCompraScreen::pickComprobante);
    // A new line is 1 at 0.00 and adds nothing, so the total is neither recomputed nor shown
    // again, and a typed one is kept.
    connect(m_agregar, &QPushButton::clicked, this, [this] {
        m_state.agregarDetalle();
        m_linesTouched = true;
        rebuildLines();
    });
    connect(m_form, &FormView::saveRequested, this, &CrearCompraScreen::guardar);
    // Covers what is kept outside the form's fields: the lines and the attachment. A successful
    // save clears both before it leaves.
    leave_guard::watch(this, [this] { return m_linesTouched || m_adjunto.has_value(); });

    // Drawn first with an empty activity, so as for no restaurant; the rows are built again once
    // the company is known.
    rebuildLines();
    cargarForaneas();
}

// A record without a name is labelled by its id: supplier 7 becomes "Proveedor 7". The id is
// stored as text and chosenId turns it back into a number. Records that are not an array leave the
// box empty.
void CrearCompraScreen::fillChoice(QComboBox *box, const Json &records, const QString &fallbackLabel)
{
    box->clear();
    if (!records.is_array())
        return;
    for (const Json &record : records) {
        const QString id = readString(valueAt(record, "id"));
        QString label = readString(valueAt(record, "nombre"));
        if (label.isEmpty())
            label = fallbackLabel + id;
        box->addItem(label, id);
    }
    // Nothing is preselected: the placeholder shows and the user has to choose.
    box->setCurrentIndex(-1);
}

void CrearCompraScreen::cargarForaneas()
{
    launchGuarded(this, foraneas(m_service, m_client), [this](Outcome<Foraneas> outcome) {
        if (!outcome.ok())
            return ToastService::show(this,
                compras::friendlyError(outcome.error(), QStringLiteral("Error cargando foráneas")), { .error = true });
        const Foraneas &loaded = outcome.get();
        fillChoice(m_proveedor, loaded.proveedores, QStringLiteral("Proveedor "));
        fillChoice(m_sucursal, loaded.sucursales, QStringLiteral("Sucursal "));
        // Both boxes have just been refilled without a selection, so an earlier id must not remain
        // in the state.
        m_state.proveedorId.reset();
        m_state.sucursalId.reset();
        // Must be set before rebuildLines, which asks restaurante() whether the rows may offer
        // "Ingrediente".
        m_state.actividad = loaded.actividad;
        m_lookupsLoaded = true;
        // Filling the boxes is not a change made by the user, so the form counts as untouched from
        // here.
        m_form->markClean();
        // Rows are rebuilt from m_state, so lines entered while the lookups were loading are kept.
        rebuildLines();
        // Told last, when both lists are already usable.
        if (loaded.empresaFailure)
            ToastService::show(this,
                compras::friendlyError(loaded.empresaFailure, QStringLiteral("Error cargando foráneas")),
                { .error = true });
    });
}

// Replaces every row with one built from m_state and bound to its current index. Needed whenever
// the number of lines or the activity changes; a change inside one line goes through refreshLine.
void CrearCompraScreen::rebuildLines()
{
    // A row may be the one whose button asked for this: it goes once its signal is over.
    for (CompraLineaRow *row : std::as_const(m_rows)) {
        m_linesLayout->removeWidget(row);
        row->hide();
        // The old row lives until the event loop deletes it; cutting its connections keeps a late
        // signal from acting on an index that may now belong to another line.
        row->disconnect(this);
        row->deleteLater();
    }
    m_rows.clear();
    for (int i = 0; i < m_state.lineas.size(); ++i) {
        auto *row = new CompraLineaRow(m_state.lineas[i], m_state.restaurante());
        m_linesLayout->addWidget(row);
        m_rows.append(row);
        connect(row, &CompraLineaRow::tipoChosen, this, [this, i](LineaCompra::Tipo tipo) {
            m_state.setTipo(i, tipo);
            m_linesTouched = true;
            refreshLine(i);
        });
        connect(row, &CompraLineaRow::buscar, this, [this, i] { buscarItem(i); });
        connect(row, &CompraLineaRow::eliminar, this, [this, i] {
            m_state.eliminarDetalle(i);
            m_linesTouched = true;
            rebuildLines();
            showTotal();
        });
        connect(row, &CompraLineaRow::cantidadEdited, this, [this, i](const QString &text) {
            m_state.setCantidad(i, text);
            m_linesTouched = true;
            refreshLine(i);
            showTotal();
        });
        connect(row, &CompraLineaRow::precioEdited, this, [this, i](const QString &text) {
            m_state.setPrecio(i, text);
            m_linesTouched = true;
            refreshLine(i);
            showTotal();
        });
    }
}

// Tests the index against rows and lines separately, since the two lists are different objects and
// may differ in length for a moment.
void CrearCompraScreen::refreshLine(int index)
{
    if (index >= 0 && index < m_rows.size() && index < m_state.lineas.size())
        m_rows[index]->display(m_state.lineas[index]);
}

// Puts the total computed by the state into the field, over anything typed there.
void CrearCompraScreen::showTotal()
{
    m_total->setText(m_state.total);
}

// Returns null for an index out of range or when no branch is chosen. Otherwise the dialog opens
// without blocking and the choice arrives later through its signal.
ItemSearchDialog *CrearCompraScreen::buscarItem(int index)
{
    if (index < 0 || index >= m_state.lineas.size())
        return nullptr;
    if (!m_state.sucursalId) {
        ToastService::show(this, QStringLiteral("Seleccione primero la sucursal"), { .error = true });
        return nullptr;
    }
    auto *dialog = new ItemSearchDialog(m_service, m_state.lineas[index].tipo, *m_state.sucursalId, this);
    // The dialog deletes itself on closing, so the returned pointer must not be used after that.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The kind is remembered to compare it when the choice arrives: an ingredient's id must not
    // land on a line that has become a product.
    const LineaCompra::Tipo tipo = m_state.lineas[index].tipo;
    connect(dialog, &ItemSearchDialog::chosen, this, [this, index, tipo](const Json &record, const QString &label) {
        // The line may have changed kind or gone meanwhile.
        if (index >= m_state.lineas.size() || m_state.lineas[index].tipo != tipo)
            return;
        // A record whose id does not read as an integer leaves the line as it was.
        const std::optional<qint64> id = parseIntText(readString(valueAt(record, "id")));
        if (!id)
            return;
        m_state.setItem(index, *id, label);
        m_linesTouched = true;
        refreshLine(index);
        // The item is now present, so a "Requerido" from an earlier save attempt is taken away at
        // once.
        if (index < m_rows.size())
            m_rows[index]->setError(QStringLiteral("item"), QString());
    });
    dialog->open();
    return dialog;
}

void CrearCompraScreen::pickComprobante()
{
    launchGuarded(this, pick(m_picker), [this](Outcome<std::optional<PickedFile>> outcome) {
        if (!outcome.ok())
            return ToastService::show(this,
                compras::friendlyError(outcome.error(), QStringLiteral("No se pudo leer el archivo")),
                { .error = true });
        if (!outcome.get())
            return; // cancelled: the earlier choice stays
        const PickedFile &file = *outcome.get();
        // Name and content stay in memory until the save; a later choice replaces both.
        m_adjunto = ComprobanteAdjunto { file.name(), file.bytes };
        m_comprobante->setText(file.name());
    });
}

// Checks in stages and stops at the first stage that fails: header, then fields and lines, then at
// least one line. Nothing is sent before all have passed.
void CrearCompraScreen::guardar()
{
    // The form's own fields as they read now.
    m_state.total = m_total->text();
    m_state.fecha = m_fecha->text();
    // Messages of the previous attempt are cleared first, so that a corrected part does not keep
    // its old one.
    for (CompraLineaRow *row : m_rows) {
        for (const char *part : { "item", "cantidad", "precio" })
            row->setError(QString::fromLatin1(part), QString());
    }
    m_detallesError->clearMessage();

    const FieldErrors header = m_state.validateHeader();
    if (!header.isEmpty()) {
        m_form->showErrors(header);
        ToastService::show(this, QStringLiteral("Complete los campos obligatorios"), { .error = true });
        return;
    }
    const FieldErrors errors = m_state.validate();
    FieldErrors own;
    bool lineErrors = false;
    QWidget *firstLinePart = nullptr;
    for (const FieldError &error : errors) {
        // "detalle.2.cantidad" splits into three parts and goes to the quantity of row 2; a key
        // such as "fecha" has one part and goes to the form.
        const QStringList parts = error.field.split(QLatin1Char('.'));
        if (parts.size() == 3 && parts[0] == QLatin1String("detalle")) {
            const int index = parts[1].toInt();
            if (index >= 0 && index < m_rows.size()) {
                CompraLineaRow *row = m_rows[index];
                row->setError(parts[2], error.message);
                // Errors arrive line by line, each in the order item, quantity, price, so the
                // first one kept is the topmost on the screen.
                if (!firstLinePart)
                    firstLinePart = parts[2] == QLatin1String("item") ? static_cast<QWidget *>(row->itemButton())
                        : parts[2] == QLatin1String("cantidad")       ? row->cantidadField()
                                                                      : row->precioField();
            }
            // Set outside the index test: a line error without a matching row still has to stop
            // the save.
            lineErrors = true;
        } else {
            own.append(error);
        }
    }
    m_form->showErrors(own);
    // The keyboard goes to the first message: the header's, else a line's.
    if (own.isEmpty() && firstLinePart)
        firstLinePart->setFocus(Qt::OtherFocusReason);
    if (!own.isEmpty() || lineErrors)
        return;
    // Reached with no lines at all, a case that produces no field error.
    if (!m_state.hasValidLines()) {
        ToastService::show(this, QStringLiteral("Agregue al menos un detalle válido"), { .error = true });
        return;
    }
    m_stack->showLoading();
    // The request is built from m_state, which stays untouched on a failure, so the user can
    // correct it and save again.
    m_form->submit(agregar(m_service, m_state.toForm(m_adjunto)), [this](Outcome<Json> outcome) {
        m_stack->showContent();
        if (!outcome.ok()) {
            // The backend's message about the lines as a whole has no field in the form, so it
            // goes under the "Detalles" heading; the toast tells the failure as well.
            const QString detalles = fieldErrorOf(fieldErrors(outcome.error()), QStringLiteral("detalles"));
            m_detallesError->setMessage(detalles);
            return ToastService::show(
                this, compras::friendlyError(outcome.error(), QStringLiteral("Error al guardar")), { .error = true });
        }
        ToastService::show(this, QStringLiteral("Compra registrada"), { .success = true });
        // The form, the lines and the attachment are marked as saved before navigating, so the
        // leave guard finds nothing pending.
        m_form->markClean();
        m_linesTouched = false;
        m_adjunto.reset();
        m_nav.replace(QStringLiteral("/compras"));
    });
}
