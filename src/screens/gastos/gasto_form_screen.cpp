/*
 * Creates or edits an expense, depending on whether an id was given. Editing reads the stored
 * expense through cargar() before the form is shown; creating shows the form at once and fetches
 * the lists of suppliers and branches. m_state holds the values to be sent: choices are written to
 * it as they are made, and the text fields are collected in guardar(), which checks the state and
 * submits it. m_read says whether the needed data has arrived, and saving is refused until then.
 * updateSave() must follow each change of m_read or of the running requests.
 */
#include "screens/gastos/gasto_form_screen.h"

#include "core/clock.h"
#include "core/file_picker.h"
#include "core/guarded_launch.h"
#include "data/json_cast.h"
#include "data/write_outcome.h"
#include "screens/common/cliente_picker_dialog.h"
#include "screens/common/comprobante_viewer.h"
#include "screens/common/record_texts.h"
#include "screens/common/record_writes.h"
#include "services/gastos_service.h"
#include "ui/date_fields.h"
#include "ui/file_dialog_picker.h"
#include "ui/frames/app_bar.h"
#include "ui/frames/form_view.h"
#include "ui/frames/load_state_stack.h"
#include "ui/leave_guard.h"
#include "ui/material_icons.h"
#include "ui/style_roles.h"
#include "ui/toast_service.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The payment method's text opens its list as its arrow does: a click
// anywhere on the field shows the methods, and a typed one still goes.
class MetodoOpensOnClick : public QObject {
public:
    // Needs a combo that is already editable, since lineEdit() is null otherwise. The combo is
    // also the parent, so the filter is destroyed with it.
    explicit MetodoOpensOnClick(QComboBox *combo)
        : QObject(combo)
        , m_combo(combo)
    {
        // In an editable combo the clicks on the text go to its line edit and not to the combo, so
        // that is where they are watched.
        combo->lineEdit()->installEventFilter(this);
    }
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Acts on the release and leaves an open list alone, so the same click does not ask for
        // the popup twice.
        if (event->type() == QEvent::MouseButtonRelease && !m_combo->view()->isVisible())
            m_combo->showPopup();
        // The event is passed on, so the line edit still places its cursor and takes typing.
        return false;
    }

private:
    QComboBox *m_combo;
};

// Both start as empty arrays. An empty list of branches can also mean that they were not
// requested, so the caller has to remember what it asked for.
struct Lookups {
    Json proveedores = Json::array();
    Json sucursales = Json::array();
};

// The requests run one after the other, and a failure in either one discards the whole result, so
// no half-filled pair is handed over.
QCoro::Task<Lookups> lookups(std::shared_ptr<GastosService> service, QString categoria, bool conSucursales)
{
    Lookups out;
    out.proveedores = co_await service->obtenerProveedores(categoria);
    if (conSucursales)
        out.sucursales = co_await service->obtenerSucursales();
    co_return out;
}

struct Leido {
    Json record;
    Lookups lookups;
};

// The expense, then its category's suppliers, then the branches.
QCoro::Task<Leido> leerGasto(std::shared_ptr<GastosService> service, qint64 id)
{
    Leido out;
    out.record = record_texts::recordOf(co_await service->obtenerGasto(id));
    // The supplier request needs the category, which is known only once the expense has been read;
    // this is why the requests cannot start together.
    const gastos::GastoForm form = gastos::GastoForm::fromGasto(Gastos::fromMap(out.record));
    out.lookups.proveedores = co_await service->obtenerProveedores(form.categoria);
    out.lookups.sucursales = co_await service->obtenerSucursales();
    co_return out;
}

// Without an id the expense is added. With one it is updated, and the reply passes through
// strict() along with the method and path of that request.
QCoro::Task<Json> guardarGasto(std::shared_ptr<GastosService> service, std::optional<qint64> id, MultipartForm form)
{
    if (!id)
        co_return co_await service->agregarGasto(form);
    const QString path = QStringLiteral("/gastos/update/") + QString::number(*id);
    co_return co_await record_writes::strict(service->editarGasto(*id, form), QStringLiteral("POST"), path);
}

// The picker is held by value, so it outlives the wait even if the screen lets go of its own
// reference.
QCoro::Task<std::optional<PickedFile>> pick(std::shared_ptr<FilePicker> picker)
{
    // Named: g++ 12 cannot take an initializer list inside the awaited call.
    const QStringList types { QStringLiteral("pdf"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
        QStringLiteral("png") };
    co_return co_await picker->pickOne(PickSource::File, types);
}

QComboBox *idChoice(const QString &name)
{
    auto *box = new QComboBox;
    box->setObjectName(name);
    return box;
}

// Rebuilds a list of records whose item data is the id as text, and selects `current`. Records
// without a readable id are left out, since they could not be sent. With no current id, or one the
// list lacks, findData() gives -1 and nothing is selected. Only the box changes here; the caller's
// stored id does not.
void fillIds(QComboBox *box, const Json &records, const QString &fallback, std::optional<qint64> current)
{
    box->clear();
    for (const Json &record : asDynamicList(records)) {
        const std::optional<qint64> id = gastos::idDe(valueAt(record, "id"));
        if (!id)
            continue;
        const QString nombre = readString(valueAt(record, "nombre"));
        box->addItem(nombre.isEmpty() ? fallback : nombre, QString::number(*id));
    }
    // The id is searched as text because addItem() stored it as text; a number would depend on how
    // QVariant compares types.
    box->setCurrentIndex(current ? box->findData(QString::number(*current)) : -1);
}

// No selection gives no id; otherwise the text stored by fillIds() is read back as a number.
std::optional<qint64> chosenId(const QComboBox *box)
{
    return box->currentIndex() < 0 ? std::nullopt : parseIntText(box->currentData().toString());
}

} // namespace

GastoFormScreen::GastoFormScreen(std::shared_ptr<GastosService> service, std::shared_ptr<ClientesService> clientes,
    std::shared_ptr<ApiClient> client, std::optional<qint64> id, Navigator nav, std::shared_ptr<FilePicker> picker,
    std::shared_ptr<Clock> clock, std::shared_ptr<PrintPlatform> platform, QWidget *parent)
    : QWidget(parent)
    , m_service(std::move(service))
    , m_clientes(std::move(clientes))
    , m_client(std::move(client))
    , m_platform(std::move(platform))
    , m_id(id)
    , m_nav(std::move(nav))
    , m_picker(std::move(picker))
{
    setObjectName(isEdit() ? QStringLiteral("EditarGastoScreen") : QStringLiteral("CrearGastoScreen"));
    // A picker or clock handed in by the caller is used as it is; these defaults apply when none
    // was given.
    if (!m_picker)
        m_picker = std::make_shared<FileDialogPicker>(this);
    if (!clock)
        clock = Clock::system();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_bar = new AppBar(isEdit() ? QStringLiteral("Editar Gasto") : QStringLiteral("Registrar Gasto"), this);
    m_bar->setBackAction([nav = m_nav] { nav.back(QStringLiteral("/gastos")); });
    layout->addWidget(m_bar);

    m_form = new FormView(this, isEdit() ? QStringLiteral("Actualizar") : QStringLiteral("Guardar"));
    m_form->setWriteWords({ QStringLiteral("el gasto pudo haberse guardado"), QStringLiteral("la lista de gastos") });
    m_fecha = new DateField(clock, TodayIn::Local);
    m_fecha->setFormat(QStringLiteral("yyyy-MM-dd"));
    // The range runs from the start of last year to the end of next year: with today in 2025 it is
    // 2024-01-01 to 2026-12-31.
    const int year = m_fecha->today().year();
    m_fecha->setLimits(QDate(year - 1, 1, 1), QDate(year + 1, 12, 31));
    m_fecha->setPlaceholder(QString());
    // A new expense starts on today's date. When editing, the date is left for cargar() to fill
    // from the stored record.
    if (!isEdit()) {
        m_state.fecha = m_fecha->today();
        m_fecha->setDate(m_state.fecha);
    }
    m_form->addField(QStringLiteral("fecha"), QStringLiteral("Fecha"), m_fecha);
    m_sucursal = idChoice(QStringLiteral("sucursal"));
    m_form->addField(QStringLiteral("sucursal_id"), QStringLiteral("Sucursal"), m_sucursal);
    m_descripcion = new QLineEdit;
    m_form->addField(QStringLiteral("descripcion"), QStringLiteral("Descripción"), m_descripcion);
    m_monto = new QLineEdit;
    m_monto->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_form->addField(QStringLiteral("monto"), QStringLiteral("Monto"), m_monto);
    m_categoria = new QComboBox;
    m_categoria->setObjectName(QStringLiteral("categoria"));
    // The label is shown and the value goes into the item data, which is what the category handler
    // sends and cargar() searches for.
    for (const gastos::Choice &c : gastos::categorias())
        m_categoria->addItem(c.label, c.value);
    m_form->addField(QStringLiteral("categoria"), QStringLiteral("Filtrar proveedores por categoría"), m_categoria);
    m_proveedor = idChoice(QStringLiteral("proveedor"));
    m_form->addField(QStringLiteral("proveedor_id"), QStringLiteral("Proveedor (opcional)"), m_proveedor);

    auto *clienteBox = new QFrame;
    clienteBox->setObjectName(QStringLiteral("clienteGroup"));
    style_roles::apply(clienteBox, StyleRole::Outline, QStringLiteral("border-radius: 6px;"));
    auto *clienteLayout = new QVBoxLayout(clienteBox);
    auto *clienteRow = new QHBoxLayout;
    m_cliente = new QLabel;
    m_cliente->setObjectName(QStringLiteral("clienteNombre"));
    m_quitarCliente = new QToolButton;
    m_quitarCliente->setObjectName(QStringLiteral("quitarCliente"));
    m_quitarCliente->setIcon(material_icons::themedIcon(QStringLiteral("close")));
    m_quitarCliente->setToolTip(QStringLiteral("Quitar cliente"));
    clienteRow->addWidget(m_cliente, 1);
    clienteRow->addWidget(m_quitarCliente);
    clienteLayout->addLayout(clienteRow);
    m_elegirCliente = new QPushButton(material_icons::themedIcon(QStringLiteral("person_search")), QString());
    m_elegirCliente->setObjectName(QStringLiteral("elegirCliente"));
    style_roles::apply(m_elegirCliente, StyleRole::OutlineButton);
    clienteLayout->addWidget(m_elegirCliente, 0, Qt::AlignLeft);
    m_form->addField(QStringLiteral("cliente_id"), QStringLiteral("Cliente relacionado (opcional)"), clienteBox);

    m_metodo = new QComboBox;
    m_metodo->setObjectName(QStringLiteral("metodo"));
    m_metodo->setEditable(true);
    m_metodo->addItems(gastos::metodos());
    // addItems() selects the first entry of an empty combo, so the selection is taken back;
    // otherwise a method nobody chose would be saved.
    m_metodo->setCurrentIndex(-1);
    m_metodo->setEditText(QString());
    // Comes after setEditable(true), which creates the line edit the filter attaches to. The combo
    // owns the object, so no pointer is kept.
    new MetodoOpensOnClick(m_metodo);
    m_form->addField(QStringLiteral("metodo_pago"), QStringLiteral("Método de pago"), m_metodo);

    auto *adjunto = new QWidget;
    auto *adjuntoRow = new QHBoxLayout(adjunto);
    adjuntoRow->setContentsMargins(0, 0, 0, 0);
    m_comprobante = new QPushButton(
        material_icons::themedIcon(QStringLiteral("attach_file")), QStringLiteral("Seleccionar comprobante"));
    m_comprobante->setObjectName(QStringLiteral("seleccionarComprobante"));
    m_archivo = new QLabel;
    m_archivo->setObjectName(QStringLiteral("archivo"));
    m_archivo->setMinimumWidth(60);
    m_verSeleccionado = new QPushButton(QStringLiteral("Ver seleccionado"));
    m_verSeleccionado->setObjectName(QStringLiteral("verSeleccionado"));
    m_verSeleccionado->setFlat(true);
    m_verActual = new QPushButton(QStringLiteral("Ver comprobante actual"));
    m_verActual->setObjectName(QStringLiteral("verActual"));
    m_verActual->setFlat(true);
    adjuntoRow->addWidget(m_comprobante);
    adjuntoRow->addWidget(m_archivo, 1);
    adjuntoRow->addWidget(m_verSeleccionado);
    adjuntoRow->addWidget(m_verActual);
    m_form->addField(QStringLiteral("comprobante"), QStringLiteral("Comprobante"), adjunto);
    // Sets the first texts and visibility of the attachment and client rows from the still empty
    // state.
    showAdjunto();
    showCliente();

    auto *page = new QWidget;
    auto *pageBox = new QVBoxLayout(page);
    pageBox->setContentsMargins(16, 12, 16, 12);
    pageBox->addWidget(m_form);
    pageBox->addStretch(1);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(page);
    m_stack = new LoadStateStack(this);
    m_stack->setContent(scroll);
    // Retry runs the full load again, suppliers and branches included.
    m_stack->setRetry([this] { cargar(); });
    layout->addWidget(m_stack, 1);

    // Clearing the field does not clear m_state.fecha, which keeps the last date it was given.
    connect(m_fecha, &DateField::dateChanged, this, [this](std::optional<QDate> date) {
        if (date)
            m_state.fecha = date;
    });
    // activated is sent for the user's choices and not for changes made by code, so refilling a
    // box does not overwrite the stored id. That id is then what the refill selects again.
    connect(m_sucursal, &QComboBox::activated, this, [this] { m_state.sucursalId = chosenId(m_sucursal); });
    connect(m_proveedor, &QComboBox::activated, this, [this] { m_state.proveedorId = chosenId(m_proveedor); });
    connect(m_categoria, &QComboBox::activated, this, [this] {
        // An entry without a value stands for every category and is requested as "all".
        const QVariant value = m_categoria->currentData();
        // The create form reloads the branches with the suppliers, the edit form only the suppliers.
        cargarProveedores(value.isValid() ? value.toString() : QStringLiteral("all"), !isEdit());
    });
    connect(m_elegirCliente, &QPushButton::clicked, this, &GastoFormScreen::seleccionarCliente);
    connect(m_quitarCliente, &QToolButton::clicked, this, [this] {
        // The id and the name are cleared together, because the id decides whether a client counts
        // as chosen and the name is what is shown.
        m_state.clienteId.reset();
        m_state.clienteNombre.clear();
        showCliente();
    });
    connect(m_comprobante, &QPushButton::clicked, this, &GastoFormScreen::pickComprobante);
    connect(m_verSeleccionado, &QPushButton::clicked, this, [this] { openSelectedPreview(); });
    connect(m_verActual, &QPushButton::clicked, this, [this] {
        launchGuarded(this,
            showComprobanteViewerDialog(
                this, m_client, m_state.comprobanteGuardado, QStringLiteral("Comprobante"), m_platform),
            [](Outcome<void>) {});
    });
    connect(m_form, &FormView::saveRequested, this, &GastoFormScreen::guardar);
    // Both loaders report here, so the save button follows them without each request having to
    // handle it.
    connect(&m_lookups, &LatestLoader::busyChanged, this, [this] { updateSave(); });
    connect(&m_loader, &LatestLoader::busyChanged, this, [this] { updateSave(); });
    // A picked file is kept in m_state and not in an input, so it is reported on its own as
    // something that would be lost.
    leave_guard::watch(this, [this] { return m_state.adjunto.has_value(); });

    // Only the edit path has an id, which cargar() dereferences. The create path shows its fields
    // right away, but m_read stays false until the lists have arrived.
    if (isEdit()) {
        cargar();
    } else {
        m_stack->showContent();
        cargarProveedores(QStringLiteral("all"), true);
    }
}

// Covers reading the expense, reading the lists and sending the form.
bool GastoFormScreen::isBusy() const
{
    return m_loader.isBusy() || m_lookups.isBusy() || m_form->isSubmitting();
}

void GastoFormScreen::updateSave()
{
    // Saving needs data that was read and no request under way; a list still loading could
    // otherwise change the choices while they are being sent.
    m_form->saveAction()->setEnabled(m_read && !m_loader.isBusy() && !m_lookups.isBusy() && !m_form->isSubmitting());
}

void GastoFormScreen::fillProveedores(const Json &records)
{
    // The state sees the new list first, because the next line selects by the supplier id the
    // state holds afterwards.
    m_state.setProveedores(records);
    fillIds(m_proveedor, records, QStringLiteral("Proveedor"), m_state.proveedorId);
}

void GastoFormScreen::fillSucursales(const Json &records)
{
    fillIds(m_sucursal, records, QStringLiteral("Sucursal"), m_state.sucursalId);
}

// Loads the suppliers of a category and, when asked, the branches. m_state.categoria and the lists
// change only after success, so a failure keeps the earlier ones. If the first load of the create
// form fails, m_read stays false, and picking a category again is what repeats the request.
void GastoFormScreen::cargarProveedores(const QString &categoria, bool conSucursales)
{
    m_lookups.run(lookups(m_service, categoria, conSucursales), [this, categoria, conSucursales](Outcome<Lookups> out) {
        if (!out.ok())
            return ToastService::show(this,
                QStringLiteral("Error al cargar catálogos: ") + record_writes::friendlyError(out.error(), QString()),
                { .error = true });
        m_state.categoria = categoria;
        fillProveedores(out.get().proveedores);
        // Without this test the empty default in Lookups would wipe the branches of the edit form.
        if (conSucursales)
            fillSucursales(out.get().sucursales);
        // The create form needs nothing more than the lists. In the edit form m_read belongs to
        // cargar(), as lists alone do not mean that the expense was read.
        if (!isEdit())
            m_read = true;
        updateSave();
    });
}

// Reads the stored expense with its lists and fills the form. It must be called only with an id
// set.
void GastoFormScreen::cargar()
{
    // Withdrawn first, so guardar() does nothing during a reload or after one that failed.
    m_read = false;
    m_stack->showLoading();
    updateSave();
    m_loader.run(leerGasto(m_service, *m_id), [this](Outcome<Leido> out) {
        std::exception_ptr failure = out.ok() ? nullptr : out.error();
        if (!failure) {
            // Converting the record can throw as well, and this turns such an error into the same
            // failure message as a failed request.
            try {
                const Gastos gasto = Gastos::fromMap(out.get().record);
                gastos::GastoForm form = gastos::GastoForm::fromGasto(gasto);
                if (!form.fecha)
                    form.fecha = m_fecha->today();
                // Assigned once the whole form has been built, so an exception on the way leaves
                // the earlier state untouched.
                m_state = form;
            } catch (...) {
                failure = std::current_exception();
            }
        }
        if (failure) {
            // Nothing read, nothing to save over the stored expense.
            const QString message
                = QStringLiteral("Error al cargar datos: ") + record_writes::friendlyError(failure, QString());
            ToastService::show(this, message, { .error = true });
            m_stack->showFailed(message);
            return;
        }
        // From here the widgets are filled from m_state, the reverse of what guardar() does.
        m_fecha->setDate(m_state.fecha);
        m_descripcion->setText(m_state.descripcion);
        m_monto->setText(m_state.monto);
        m_metodo->setEditText(m_state.metodoPago);
        // A category that is not among the entries gives -1 and leaves the box without a
        // selection.
        m_categoria->setCurrentIndex(m_categoria->findData(m_state.categoria));
        fillSucursales(out.get().lookups.sucursales);
        // Shown as stored even when the category's list lacks it.
        const std::optional<qint64> proveedor = m_state.proveedorId;
        fillIds(m_proveedor, out.get().lookups.proveedores, QStringLiteral("Proveedor"), proveedor);
        // These two rows have no widget holding their value, so they are redrawn from the state.
        showCliente();
        showAdjunto();
        m_read = true;
        // Called after the last field is filled, so the loaded values become the starting point
        // and do not count as the user's changes.
        m_form->markClean();
        m_stack->showContent();
        updateSave();
    });
}

void GastoFormScreen::showCliente()
{
    // The id decides, not the name: a client whose name is empty still counts as chosen and can be
    // removed.
    const bool chosen = m_state.clienteId.has_value();
    m_cliente->setText(chosen ? m_state.clienteNombre : QStringLiteral("Sin cliente seleccionado"));
    m_elegirCliente->setText(chosen ? QStringLiteral("Cambiar cliente") : QStringLiteral("Seleccionar cliente"));
    m_quitarCliente->setVisible(chosen);
}

void GastoFormScreen::seleccionarCliente()
{
    // Without a client service there is nothing to pick from, and the button does nothing.
    if (!m_clientes)
        return;
    launchGuarded(this, showClientePickerDialog(m_clientes, this), [this](Outcome<std::optional<Json>> out) {
        // A failed or cancelled pick keeps the client chosen before.
        if (!out.ok() || !out.get())
            return;
        const Json &cliente = *out.get();
        // When the record has no readable id the client ends up empty, and showCliente() shows the
        // row as not chosen even though a name was read.
        m_state.clienteId = gastos::idDe(valueAt(cliente, "id"));
        m_state.clienteNombre = readString(valueAt(cliente, "nombre"));
        showCliente();
    });
}

void GastoFormScreen::pickComprobante()
{
    launchGuarded(this, pick(m_picker), [this](Outcome<std::optional<PickedFile>> out) {
        if (!out.ok())
            return ToastService::show(this,
                record_writes::friendlyError(out.error(), QStringLiteral("No se pudo leer el archivo")),
                { .error = true });
        // Closing the picker without a file keeps the one attached before.
        if (!out.get())
            return;
        // Name and content are both stored, so the preview works from memory and does not read the
        // file again.
        m_state.adjunto = ComprobanteAdjunto { out.get()->name(), out.get()->bytes };
        showAdjunto();
    });
}

void GastoFormScreen::showAdjunto()
{
    const bool chosen = m_state.adjunto.has_value();
    const QString name = chosen ? m_state.adjunto->nombre : QString();
    // The name is cut in the middle to fit 240 pixels, which keeps its start and its extension
    // visible; the tooltip has it in full.
    m_archivo->setText(m_archivo->fontMetrics().elidedText(name, Qt::ElideMiddle, 240));
    m_archivo->setToolTip(name);
    m_archivo->setVisible(chosen);
    // A file without content keeps its name on display but offers no preview, in line with the
    // check in openSelectedPreview().
    m_verSeleccionado->setVisible(chosen && !m_state.adjunto->datos.isEmpty());
    // The stored receipt is offered while editing, if there is one and no new file has been
    // picked; a new pick hides this button and shows the other.
    m_verActual->setVisible(isEdit() && !chosen && !m_state.comprobanteGuardado.isEmpty());
}

// Shows the picked file before it is sent. Returns null when there is no content to show;
// otherwise the dialog deletes itself on closing, so the returned pointer must not be kept beyond
// that.
QDialog *GastoFormScreen::openSelectedPreview()
{
    if (!m_state.adjunto || m_state.adjunto->datos.isEmpty())
        return nullptr;
    auto *dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("comprobanteSeleccionado"));
    dialog->setWindowTitle(QStringLiteral("Comprobante seleccionado"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setMaximumSize(900, 700);
    auto *layout = new QVBoxLayout(dialog);
    auto *head = new QHBoxLayout;
    auto *title = new QLabel(QStringLiteral("Comprobante seleccionado"));
    QFont font = title->font();
    font.setPointSize(18);
    font.setBold(true);
    title->setFont(font);
    auto *cerrar = new QToolButton;
    cerrar->setIcon(material_icons::themedIcon(QStringLiteral("close")));
    cerrar->setToolTip(QStringLiteral("Cerrar"));
    connect(cerrar, &QToolButton::clicked, dialog, &QDialog::close);
    head->addWidget(title, 1);
    head->addWidget(cerrar);
    layout->addLayout(head);
    auto *body = new QLabel;
    body->setObjectName(QStringLiteral("contenido"));
    body->setAlignment(Qt::AlignCenter);
    // The kind is judged by the file name, and a PDF gets a line of text in place of a picture.
    if (gastos::esPdf(m_state.adjunto->nombre)) {
        body->setText(QStringLiteral("PDF seleccionado (no previsualizable)."));
        layout->addWidget(body, 1);
    } else {
        QPixmap picture;
        picture.loadFromData(m_state.adjunto->datos);
        // The picture is fitted into 860 by 600 with its proportions kept, so 1720 x 600 becomes
        // 860 x 300. Content that is not a readable image leaves the pixmap null and gets a
        // message.
        if (!picture.isNull())
            body->setPixmap(picture.scaled(QSize(860, 600), Qt::KeepAspectRatio, Qt::SmoothTransformation));
        else
            body->setText(QStringLiteral("No se pudo mostrar la imagen."));
        auto *scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        scroll->setWidget(body);
        layout->addWidget(scroll, 1);
    }
    dialog->resize(640, 520);
    // open() returns at once and blocks only the parent window, so the caller gets the dialog
    // while it is showing.
    dialog->open();
    return dialog;
}

// Collects the fields, checks them in two rounds and submits. Errors found by validate() stop it
// first; check() then gives a single problem, which is also told as a toast.
void GastoFormScreen::guardar()
{
    // Stops a save that does not come through the disabled button, so a form that was never filled
    // cannot replace the stored expense.
    if (!m_read)
        return;
    // The text inputs have no handler that writes to m_state, so their current texts are taken
    // here, before any check looks at the state.
    m_state.descripcion = m_descripcion->text();
    m_state.monto = m_monto->text();
    m_state.metodoPago = m_metodo->currentText();
    // Unlike the supplier below, an empty selection is taken over as no branch.
    m_state.sucursalId = chosenId(m_sucursal);
    // A stored supplier outside the category's list stays as it was.
    if (const std::optional<qint64> proveedor = chosenId(m_proveedor))
        m_state.proveedorId = proveedor;
    if (!m_form->validate(m_state.validate()).isEmpty())
        return;
    if (const FieldError problem = m_state.check(isEdit()); !problem.message.isEmpty()) {
        // Told as a toast; a problem of a field stands under it too, with
        // the keyboard there.
        if (!problem.field.isEmpty())
            m_form->showErrors({ problem });
        return ToastService::show(this, problem.message, { .error = true });
    }
    // Kept in a local so that the request and its handler work with the same mode.
    const bool edit = isEdit();
    m_form->submit(guardarGasto(m_service, m_id, m_state.toForm(edit)), [this, edit](Outcome<Json> out) {
        updateSave();
        if (!out.ok()) {
            // An unknown outcome gets no refusal toast, because the expense may have been stored
            // and "No se pudo" would claim otherwise.
            if (!write_outcome::isUnknown(out.error()))
                ToastService::show(this,
                    (edit ? QStringLiteral("No se pudo actualizar: ") : QStringLiteral("No se pudo crear: "))
                        + write_outcome::refusedText(out.error(), QStringLiteral("el servidor lo rechazó.")),
                    { .error = true });
            return;
        }
        // The form is marked clean and the picked file dropped before moving on, so the leave
        // check finds nothing unsaved and does not hold up the navigation.
        m_form->markClean();
        m_state.adjunto.reset();
        if (edit) {
            ToastService::show(this, QStringLiteral("Gasto actualizado"), { .success = true });
            // An edited expense leads to its own page, a new one to the list. Replacing the route
            // keeps the finished form from being returned to.
            m_nav.replace(QStringLiteral("/gastos/ver/") + QString::number(*m_id));
            return;
        }
        const Json record = record_texts::recordOf(out.get());
        const QString id = readString(valueAt(record, "id"));
        ToastService::show(this, QStringLiteral("Gasto creado (ID ") + id + QStringLiteral(")"), { .success = true });
        m_nav.replace(QStringLiteral("/gastos"));
    });
    // Called right after the submit has started, so the button reflects the running request; the
    // handler calls it again once there is an outcome.
    updateSave();
}
