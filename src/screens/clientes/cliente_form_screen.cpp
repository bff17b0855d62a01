/*
 * Runs the form that creates a customer, or edits one when an id is given. The widgets are built
 * once; editing then loads the customer and the address lists in one chain, while creating loads
 * the countries and preselects Honduras. State outside the widgets sits in two members: m_values
 * has the record and the photo, m_cascade the chosen country, department and city with their
 * lists. Saving reads the widgets over a copy of m_values, validates, checks the address in the
 * cascade and only then calls the service.
 */
#include "screens/clientes/cliente_form_screen.h"

#include "core/guarded_launch.h"
#include "data/app_error.h"
#include "data/field_errors.h"
#include "data/json_cast.h"
#include "data/write_outcome.h"
#include "screens/common/comprobante_viewer.h"
#include "screens/common/history_dialog.h"
#include "services/clientes_service.h"
#include "services/image_service.h"
#include "ui/file_dialog_picker.h"
#include "ui/frames/app_bar.h"
#include "ui/frames/failure_report.h"
#include "ui/frames/form_view.h"
#include "ui/frames/load_state_stack.h"
#include "ui/frames/width_switch.h"
#include "ui/network_image.h"
#include "ui/refusal_focus.h"
#include "ui/style_roles.h"
#include "ui/toast_service.h"

#include <QAction>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace clientes;

namespace {

// The edit form's load chain: countries, the customer, then the stored
// address's departments and cities. What arrived before a failure is kept.
struct Carga {
    // The lists start as empty arrays rather than null, so a chain that stops early still hands
    // the menus something to go through.
    Json paises = Json::array();
    // Empty means the customer itself was not read. That decides between a form that opens and a
    // failure page, whatever the error was.
    std::optional<ClienteForm> values;
    Json departamentos = Json::array();
    Json ciudades = Json::array();
    // Can be set along with values: the form then opens with what arrived, and the error is only
    // told in a toast.
    std::exception_ptr error;
};

// The calls run one after another because each needs the one before: the country id comes from the
// record, and the cities need the department id. The service is taken by value so that the
// coroutine holds it while suspended.
QCoro::Task<Carga> cargarCliente(std::shared_ptr<ClientesService> service, qint64 id)
{
    Carga carga;
    try {
        carga.paises = co_await service->paises();
        const Json record = co_await service->obtenerCliente(id);
        carga.values = ClienteForm::fromRecord(record);
        if (carga.values->paisGuardado) {
            // The record keeps the ids as text and the service takes numbers. Text that does not
            // parse ends the chain here, after the values are set, so the customer can still be
            // shown.
            const auto pais = parseIntText(*carga.values->paisGuardado);
            if (!pais)
                throw DataError(QStringLiteral("país inválido: ") + *carga.values->paisGuardado);
            carga.departamentos = co_await service->departamentos(*pais);
            if (carga.values->departamentoGuardado) {
                const auto depto = parseIntText(*carga.values->departamentoGuardado);
                if (!depto)
                    throw DataError(QStringLiteral("departamento inválido: ") + *carga.values->departamentoGuardado);
                carga.ciudades = co_await service->ciudades(*depto);
            }
        }
    } catch (...) {
        // Caught inside the coroutine because an exception leaving it would lose the partial
        // result. If the cities fail, the countries, the customer and the departments still reach
        // the form.
        carga.error = std::current_exception();
    }
    co_return carga;
}

// Having an id selects editing, having none selects adding. The form is a by-value parameter
// because the caller's temporary is gone before the awaited call ends.
QCoro::Task<Json> guardarCliente(std::shared_ptr<ClientesService> service, std::optional<qint64> id, MultipartForm form)
{
    if (id)
        co_return co_await service->editarCliente(*id, form);
    co_return co_await service->agregarCliente(form);
}

// The picked file as an upload; a file that no image reader decodes is refused.
QCoro::Task<std::optional<Foto>> elegirFoto(std::shared_ptr<FilePicker> picker)
{
    // A local of the coroutine, so it lasts across the co_await below.
    ImageService images(picker);
    const std::optional<ImageData> picked = co_await images.pickImageFromFile();
    if (!picked)
        co_return std::nullopt;
    if (QImage::fromData(picked->bytes).isNull())
        throw PlainError(QStringLiteral("El archivo no es una imagen válida."));
    co_return Foto { picked->fileName, picked->bytes, picked->contentType };
}

// The text of an entry is also its data, so findData and currentData work with the strings a
// record carries. Qt selects the first entry added to an empty box, so a new form starts on "DNI"
// and "Persona"; the address menus are made without entries and filled later.
QComboBox *menu(const QStringList &entries, const QString &name)
{
    auto *box = new QComboBox;
    box->setObjectName(name);
    for (const QString &e : entries)
        box->addItem(e, e);
    return box;
}

} // namespace

ClienteFormScreen::ClienteFormScreen(std::shared_ptr<ClientesService> service, std::optional<qint64> id,
    std::shared_ptr<FilePicker> picker, Navigator nav, QWidget *parent)
    : QWidget(parent)
    , m_service(std::move(service))
    , m_id(id)
    , m_picker(std::move(picker))
    , m_nav(std::move(nav))
{
    if (!m_picker)
        m_picker = std::make_shared<FileDialogPicker>(this);
    m_values = ClienteForm::nuevo();
    m_values.edit = isEdit();
    // The widgets must exist before either load starts: cargarTodo switches the stack and disables
    // the save action at once, and both loads fill the country menu.
    build();
    if (isEdit())
        cargarTodo();
    else
        cargarPaises();
}

// Null for a key without a line, such as "credito" or "saldo" on a new form, so callers have to
// check.
QLineEdit *ClienteFormScreen::field(const QString &key) const
{
    return m_lines.value(key);
}

void ClienteFormScreen::build()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *bar = new AppBar(isEdit() ? QStringLiteral("Editar Cliente") : QStringLiteral("Nuevo Cliente"), this);
    bar->setBackAction([this] { m_nav.replace(QStringLiteral("/clientes")); });
    if (isEdit()) {
        m_verFoto = bar->addCommand(QStringLiteral("image"), QStringLiteral("Ver foto"), QStringLiteral("verFoto"));
        // Stays hidden until applyRecord finds a stored photo in the record.
        m_verFoto->setVisible(false);
        connect(m_verFoto, &QAction::triggered, this, [this] { verFoto(); });
    }
    layout->addWidget(bar);

    m_stack = new LoadStateStack(this);
    // Only cargarTodo puts the stack in its failed state, so a new form needs no retry.
    if (isEdit())
        m_stack->setRetry([this] { cargarTodo(); });
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(24, 24, 24, 24);
    m_form = new FormView(body, isEdit() ? QStringLiteral("Guardar Cambios") : QStringLiteral("Guardar"));
    m_form->setWriteWords(
        { QStringLiteral("el cliente pudo haberse guardado"), QStringLiteral("la lista de clientes") });
    // One string serves as object name, form key and m_lines key; readForm and applyRecord find
    // the edit again by it. The edit is returned so that a caller can give it a starting text or a
    // tooltip.
    const auto line = [this](const QString &key, const QString &label) {
        auto *edit = new QLineEdit;
        edit->setObjectName(key);
        m_lines.insert(key, edit);
        m_form->addField(key, label, edit);
        return edit;
    };
    line(QStringLiteral("nombre"), QStringLiteral("Nombre"));
    line(QStringLiteral("dni"), QStringLiteral("Documento de Identidad (opcional)"));
    m_tipoDni = menu({ QStringLiteral("DNI"), QStringLiteral("Pasaporte"), QStringLiteral("Carnet de Extranjero") },
        QStringLiteral("tipoDni"));
    m_form->addField(QStringLiteral("tipo_dni"), QString(), m_tipoDni);
    line(QStringLiteral("email"), QStringLiteral("Email"));
    line(QStringLiteral("telefono"), QStringLiteral("Teléfono"));
    m_tipoCliente = menu({ QStringLiteral("Persona"), QStringLiteral("Empresa") }, QStringLiteral("tipoCliente"));
    m_form->addField(QStringLiteral("tipo_cliente"), QString(), m_tipoCliente);
    m_mayorista = new QCheckBox(QStringLiteral("Cliente mayorista"));
    m_mayorista->setObjectName(QStringLiteral("mayorista"));
    m_form->addField(QStringLiteral("mayorista"), QString(), m_mayorista);
    line(QStringLiteral("rtn"), QStringLiteral("RTN"));
    line(QStringLiteral("puntos"), QStringLiteral("Puntos"))->setText(QStringLiteral("0"));
    // Credit limit and balance exist only on an edit form. readForm has the same condition, and
    // the two must change together.
    if (isEdit()) {
        line(QStringLiteral("credito"), QStringLiteral("Límite de Crédito"))->setText(QStringLiteral("0.00"));
        QLineEdit *saldo = line(QStringLiteral("saldo"), QStringLiteral("Saldo a favor"));
        saldo->setText(QStringLiteral("0.00"));
        saldo->setToolTip(QStringLiteral("Puede ajustarlo manualmente. Cada cambio queda en bitácora."));
        auto *note = new QLabel(QStringLiteral("Puede ajustarlo manualmente. Cada cambio queda en bitácora."));
        style_roles::apply(note, StyleRole::Muted);
        m_form->addField(QStringLiteral("saldo_nota"), QString(), note);
        m_historial = new QPushButton(QStringLiteral("Ver bitácora de saldo"));
        m_historial->setObjectName(QStringLiteral("verBitacora"));
        m_historial->setFlat(true);
        m_form->addField(QStringLiteral("bitacora"), QString(), m_historial);
        connect(m_historial, &QPushButton::clicked, this, [this] { abrirHistorialSaldo(); });
    }
    m_fotoButton = new QPushButton(
        isEdit() ? QStringLiteral("Subir nueva foto (jpeg/png/webp)") : QStringLiteral("Subir foto (jpeg/png/webp)"));
    m_fotoButton->setObjectName(QStringLiteral("fotoButton"));
    m_form->addField(QStringLiteral("foto"), QString(), m_fotoButton);
    m_preview = new NetworkImage(ImageLoader());
    m_preview->setFixedBox(QSize(220, isEdit() ? 150 : 140));
    m_preview->setCornerRadius(8);
    m_preview->setVisible(false);
    m_form->addField(QStringLiteral("foto_preview"), QString(), m_preview);
    connect(m_fotoButton, &QPushButton::clicked, this, [this] { pickFoto(); });

    // The address is a section of its own: beside the fields on a wide
    // form, under them on a narrow one. Its save is the first section's.
    m_address = new FormView(body);
    m_address->setObjectName(QStringLiteral("addressForm"));
    m_form->addPart(m_address);
    m_address->addSection(QStringLiteral("Dirección"));
    m_direccion = new QPlainTextEdit;
    m_direccion->setObjectName(QStringLiteral("direccion"));
    m_direccion->setFixedHeight(72);
    m_address->addField(QStringLiteral("direccion"), QStringLiteral("Dirección"), m_direccion);
    m_pais = menu({}, QStringLiteral("pais"));
    m_depto = menu({}, QStringLiteral("departamento"));
    m_ciudad = menu({}, QStringLiteral("ciudad"));
    m_address->addField(QStringLiteral("pais"), QString(), m_pais);
    m_address->addField(QStringLiteral("departamento"), QString(), m_depto);
    m_address->addField(QStringLiteral("ciudad"), QString(), m_ciudad);
    // activated is sent for a user's choice and not for setCurrentIndex, so the code below can
    // fill and set these menus without starting further loads. With currentIndexChanged each
    // refill would set off the cascade again.
    connect(m_pais, &QComboBox::activated, this, [this] {
        choosePais(m_pais->currentIndex() >= 0 ? std::optional(m_pais->currentData().toString()) : std::nullopt);
    });
    connect(m_depto, &QComboBox::activated, this, [this] {
        chooseDepartamento(
            m_depto->currentIndex() >= 0 ? std::optional(m_depto->currentData().toString()) : std::nullopt);
    });
    connect(m_ciudad, &QComboBox::activated, this, [this] {
        m_cascade.chooseCiudad(
            m_ciudad->currentIndex() >= 0 ? std::optional(m_ciudad->currentData().toString()) : std::nullopt);
    });
    m_sections = new QWidget(body);
    m_sections->setObjectName(QStringLiteral("sections"));
    auto *sections = new QBoxLayout(QBoxLayout::TopToBottom, m_sections);
    sections->setContentsMargins(0, 0, 0, 0);
    sections->addWidget(m_form, 1, Qt::AlignTop);
    sections->addWidget(m_address, 1, Qt::AlignTop);
    column->addWidget(m_sections);

    // "Volver" and the save button under both sections.
    m_buttons = new QHBoxLayout;
    auto *volver = new QPushButton(QStringLiteral("Volver"));
    volver->setObjectName(QStringLiteral("volver"));
    connect(volver, &QPushButton::clicked, this, [this] { m_nav.replace(QStringLiteral("/clientes")); });
    m_volver = volver;
    // The form makes this button itself; it is looked up by name so that it can be moved beside
    // "Volver", under both sections. A failed lookup gives null, which arrange checks for.
    m_save = m_form->findChild<QPushButton *>(QStringLiteral("saveButton"));
    column->addLayout(m_buttons);
    column->addStretch();
    m_column = column;

    // Two breakpoints: the body's 800 (padding, gaps, buttons) and the
    // form's own 900 (the two sections side by side).
    auto *bodyWidth = new WidthSwitch(this, { 800 });
    connect(bodyWidth, &WidthSwitch::wideChanged, this, [this](bool wide) { arrange(wide); });
    auto *formWidth = new WidthSwitch(m_sections, { 900 });
    connect(formWidth, &WidthSwitch::wideChanged, this,
        [sections](bool wide) { sections->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom); });
    // The buttons enter their row only through arrange, so it runs once here instead of waiting
    // for a change of width. It needs m_column, m_sections, m_buttons and both button pointers
    // set.
    arrange(bodyWidth->isWide());
    scroll->setWidget(body);
    m_stack->setContent(scroll);
    m_stack->showContent();
    layout->addWidget(m_stack, 1);
    connect(m_form, &FormView::saveRequested, this, [this] { guardar(); });
}

bool ClienteFormScreen::sectionsSideBySide() const
{
    // The cast holds because build gives m_sections a QBoxLayout; arrange relies on the same.
    return static_cast<QBoxLayout *>(m_sections->layout())->direction() == QBoxLayout::LeftToRight;
}

void ClienteFormScreen::arrange(bool wide)
{
    const int padding = wide ? 24 : 12;
    const int gap = wide ? 16 : 12;
    m_column->setContentsMargins(padding, padding, padding, padding);
    m_column->setSpacing(gap);
    static_cast<QBoxLayout *>(m_sections->layout())->setSpacing(gap);
    // takeAt hands over the layout item, not the widget in it: deleting the item leaves m_volver
    // and m_save alive to be added again. Without emptying the row, stretches from the earlier
    // width would remain in it.
    while (QLayoutItem *item = m_buttons->takeAt(0))
        delete item;
    if (wide) {
        // Centred, 16 apart.
        m_buttons->setSpacing(16);
        m_buttons->addStretch(1);
        m_buttons->addWidget(m_volver);
        if (m_save)
            m_buttons->addWidget(m_save);
        m_buttons->addStretch(1);
    } else {
        // Side by side, sharing the row, 8 apart.
        m_buttons->setSpacing(8);
        m_buttons->addWidget(m_volver, 1);
        if (m_save)
            m_buttons->addWidget(m_save, 1);
    }
}

void ClienteFormScreen::fillMenu(
    QComboBox *box, const Json &list, const QString &fallback, const std::optional<QString> &chosen)
{
    box->clear();
    for (const LookupEntry &e : lookupEntries(list, fallback))
        box->addItem(e.label, e.id);
    // Has to come after the entries, because Qt selects the first one by itself and the menu would
    // show a choice the cascade does not hold. An id that is not in the list gives -1 from
    // findData, which shows no choice.
    box->setCurrentIndex(chosen ? box->findData(*chosen) : -1);
}

void ClienteFormScreen::cargarPaises()
{
    launchGuarded(this, m_service->paises(), [this](Outcome<Json> outcome) {
        const Json paises = outcome.ok() ? outcome.get() : Json::array();
        fillMenu(m_pais, paises, QStringLiteral("País"), std::nullopt);
        try {
            // Goes through choosePais, as a user's choice does, so the departments of Honduras are
            // loaded as well. When no id is found the country stays unchosen.
            if (const auto honduras = hondurasId(paises))
                choosePais(*honduras);
        } catch (...) {
            failure_report::toastPrefixed(this, QStringLiteral("Error cargando países: "), std::current_exception());
        }
    });
}

void ClienteFormScreen::choosePais(const std::optional<QString> &id)
{
    // The ticket ties a reply to the choice that asked for it. If a second country is picked while
    // the first one's departments are on their way, each reply comes back with its own ticket and
    // the cascade decides whether it still counts.
    const quint64 ticket = m_cascade.choosePais(id);
    // Needed when the call comes from cargarPaises; after a user's choice the menu already stands
    // there.
    m_pais->setCurrentIndex(id ? m_pais->findData(*id) : -1);
    // Both lower menus are redrawn with nothing chosen, since a department or city belongs to the
    // country it was picked under.
    fillMenu(m_depto, m_cascade.departamentos, QStringLiteral("Departamento"), std::nullopt);
    fillMenu(m_ciudad, m_cascade.ciudades, QStringLiteral("Ciudad"), std::nullopt);
    if (!id)
        return;
    const auto paisId = parseIntText(*id);
    if (!paisId) {
        failure_report::toastPrefixed(this, QStringLiteral("Error cargando departamentos: "),
            std::make_exception_ptr(DataError(QStringLiteral("id inválido: ") + *id)));
        return;
    }
    launchGuarded(this, m_service->departamentos(*paisId), [this, ticket](Outcome<Json> outcome) {
        // A failed load is offered as an empty list under the same ticket, so a late failure is
        // judged like a late success. The menu is redrawn only when the cascade takes the list.
        if (m_cascade.acceptDepartamentos(ticket, outcome.ok() ? outcome.get() : Json::array()))
            fillMenu(m_depto, m_cascade.departamentos, QStringLiteral("Departamento"), std::nullopt);
    });
}

// The same steps as choosePais, one level down: the country is left alone and only the city menu
// is redrawn, with a ticket of its own for the cities.
void ClienteFormScreen::chooseDepartamento(const std::optional<QString> &id)
{
    const quint64 ticket = m_cascade.chooseDepartamento(id);
    m_depto->setCurrentIndex(id ? m_depto->findData(*id) : -1);
    fillMenu(m_ciudad, m_cascade.ciudades, QStringLiteral("Ciudad"), std::nullopt);
    if (!id)
        return;
    const auto deptoId = parseIntText(*id);
    if (!deptoId) {
        failure_report::toastPrefixed(this, QStringLiteral("Error cargando ciudades: "),
            std::make_exception_ptr(DataError(QStringLiteral("id inválido: ") + *id)));
        return;
    }
    launchGuarded(this, m_service->ciudades(*deptoId), [this, ticket](Outcome<Json> outcome) {
        if (m_cascade.acceptCiudades(ticket, outcome.ok() ? outcome.get() : Json::array()))
            fillMenu(m_ciudad, m_cascade.ciudades, QStringLiteral("Ciudad"), std::nullopt);
    });
}

// Serves both the first load and the retry, so it puts the form back to loading with saving
// disabled each time.
void ClienteFormScreen::cargarTodo()
{
    m_stack->showLoading();
    // Until the customer is read the form cannot be saved: an empty form
    // must never be sent over the stored customer.
    m_form->saveAction()->setEnabled(false);
    launchGuarded(this, cargarCliente(m_service, *m_id), [this](Outcome<Carga> outcome) {
        // A failure that did not pass through the chain's own catch becomes an empty Carga with
        // its error, so the check on values below covers both kinds.
        Carga carga = outcome.ok() ? std::move(outcome.get()) : Carga {};
        if (!outcome.ok())
            carga.error = outcome.error();
        if (!carga.values) {
            // The customer itself was not read: the failure stays in place
            // with "Reintentar" rather than a form that would save blanks.
            const QString message = failure_report::prefixed(QStringLiteral("Error cargando cliente: "), carga.error);
            ToastService::show(this, message, ToastKind::Error);
            m_stack->showFailed(message);
            return;
        }
        m_form->saveAction()->setEnabled(true);
        // The countries go in before the stored country is looked up with findData, which would
        // otherwise find nothing.
        fillMenu(m_pais, carga.paises, QStringLiteral("País"), std::nullopt);
        applyRecord(*carga.values);
        const ClienteForm &v = *carga.values;
        if (v.paisGuardado) {
            // This sets the cascade directly instead of calling the screen's choosePais, which
            // would request the departments again and clear the choices below. The lists came with
            // the chain, so no reply is awaited and the ticket is not kept.
            m_cascade.choosePais(v.paisGuardado);
            m_pais->setCurrentIndex(m_pais->findData(*v.paisGuardado));
            m_cascade.departamentos = carga.departamentos;
            fillMenu(m_depto, carga.departamentos, QStringLiteral("Departamento"), std::nullopt);
            if (v.departamentoGuardado) {
                m_cascade.chooseDepartamento(v.departamentoGuardado);
                m_depto->setCurrentIndex(m_depto->findData(*v.departamentoGuardado));
                m_cascade.ciudades = carga.ciudades;
                // Fills the menu and selects the stored city in one step; the cascade is then told
                // of that city, because saving reads the address from it and not from the menus.
                fillMenu(m_ciudad, carga.ciudades, QStringLiteral("Ciudad"), v.ciudadGuardada);
                if (v.ciudadGuardada)
                    m_cascade.chooseCiudad(v.ciudadGuardada);
            }
        }
        // The record as read, address included, is where changes count from.
        markStored();
        m_stack->showContent();
        // The customer was read but a later list was not. If the cities failed, for example, the
        // form opens with country and department set and an empty city menu.
        if (carga.error)
            failure_report::toastPrefixed(this, QStringLiteral("Error cargando cliente: "), carga.error);
    });
}

void ClienteFormScreen::markStored()
{
    // The address, a part of the form, with it.
    m_form->markClean();
}

// Writes to the credit and balance lines without a null check, so it may run only on an edit form.
// It replaces m_values first, and showFoto at the end reads the photo from there.
void ClienteFormScreen::applyRecord(const ClienteForm &values)
{
    m_values = values;
    // No picked photo outlives a reload, so showFoto falls back to the stored one.
    m_values.foto.reset();
    const auto set
        = [this](const char *key, const QString &text) { m_lines.value(QString::fromLatin1(key))->setText(text); };
    set("nombre", values.nombre);
    set("dni", values.dni);
    set("email", values.email);
    set("telefono", values.telefono);
    set("rtn", values.rtn);
    set("puntos", values.puntos);
    set("credito", values.credito);
    set("saldo", values.saldo);
    // A type the menu does not offer is added to it, so that the record's value shows and readForm
    // gives it back unchanged. A stored "Otro" would become a fourth entry.
    if (m_tipoDni->findData(values.tipoDni) < 0)
        m_tipoDni->addItem(values.tipoDni, values.tipoDni);
    m_tipoDni->setCurrentIndex(m_tipoDni->findData(values.tipoDni));
    // An empty type shows as no choice, and readForm turns an index of -1 back into empty text.
    m_tipoCliente->setCurrentIndex(values.tipoCliente.isEmpty() ? -1 : m_tipoCliente->findData(values.tipoCliente));
    m_mayorista->setChecked(values.mayorista);
    m_direccion->setPlainText(values.direccion);
    if (m_verFoto)
        m_verFoto->setVisible(values.fotoGuardada.has_value());
    showFoto();
}

void ClienteFormScreen::showFoto()
{
    // A photo picked in this form comes before the stored one, and its file name replaces the
    // button's text.
    if (m_values.foto) {
        m_preview->setImage(QImage::fromData(m_values.foto->bytes));
        m_preview->setVisible(true);
        m_fotoButton->setText(m_values.foto->fileName);
    } else if (m_values.fotoGuardada) {
        m_preview->setStoredName(*m_values.fotoGuardada);
        m_preview->setVisible(true);
    } else {
        m_preview->setVisible(false);
    }
}

void ClienteFormScreen::pickFoto()
{
    launchGuarded(this, elegirFoto(m_picker), [this](Outcome<std::optional<Foto>> outcome) {
        if (!outcome.ok())
            return failure_report::toastPrefixed(this, QStringLiteral("Error al cargar foto: "), outcome.error());
        // Nothing was picked, which is no failure: an earlier photo and its preview stay as they
        // are.
        if (!outcome.get())
            return;
        // The photo is only kept here; it is sent with the next save, by way of the copy readForm
        // makes.
        m_values.foto = *outcome.get();
        showFoto();
        ToastService::show(this, fotoCargadaText(m_values.foto->bytes.size()), ToastKind::Success);
    });
}

void ClienteFormScreen::abrirHistorialSaldo()
{
    // The id is dereferenced unchecked: the button that leads here is made only on an edit form.
    HistoryDialog::show(
        this, m_service->listarHistorial(QString::number(*m_id)), QStringLiteral("Historial de saldo del cliente"));
}

void ClienteFormScreen::verFoto()
{
    if (!m_values.fotoGuardada)
        return;
    const QString foto = *m_values.fotoGuardada;
    const QString title = QStringLiteral("Foto del cliente");
    // Shows the stored photo even when a new one has been picked and not yet saved. Nothing
    // depends on how the viewer ends, so the handler is empty.
    launchGuarded(
        this, showComprobanteViewerDialog(this, m_service->client(), foto, title, m_platform), [](Outcome<void>) {});
}

ClienteForm ClienteFormScreen::readForm() const
{
    // Starting from m_values carries along what has no input widget, such as the picked photo; the
    // widgets then overwrite the rest.
    ClienteForm f = m_values;
    f.edit = isEdit();
    const auto text = [this](const char *key) {
        const QLineEdit *edit = m_lines.value(QString::fromLatin1(key));
        return edit ? edit->text() : QString();
    };
    f.nombre = text("nombre");
    f.dni = text("dni");
    f.email = text("email");
    f.telefono = text("telefono");
    f.rtn = text("rtn");
    f.puntos = text("puntos");
    // On a new form these two keep the values that ClienteForm::nuevo gave them.
    if (isEdit()) {
        f.credito = text("credito");
        f.saldo = text("saldo");
    }
    f.tipoDni = m_tipoDni->currentIndex() >= 0 ? m_tipoDni->currentData().toString() : QString();
    f.tipoCliente = m_tipoCliente->currentIndex() >= 0 ? m_tipoCliente->currentData().toString() : QString();
    f.mayorista = m_mayorista->isChecked();
    f.direccion = m_direccion->toPlainText();
    return f;
}

void ClienteFormScreen::guardar()
{
    const ClienteForm values = readForm();
    const FieldErrors errors = values.validate();
    // The address section's messages too, the first of both focused.
    m_form->showErrors(errors);
    if (!errors.isEmpty())
        return;
    // Checked after the field rules and taken from the cascade. No value means a choice is
    // missing, and nothing is sent.
    const std::optional<QString> direccion = values.direccionJson(m_cascade);
    if (!direccion) {
        ToastService::show(this, QStringLiteral("Seleccione País, Departamento y Ciudad"), ToastKind::Error);
        // The keyboard on the first of the three still to choose.
        for (QComboBox *box : { m_pais, m_depto, m_ciudad }) {
            if (box->currentIndex() < 0) {
                refusal_focus::focus(box);
                break;
            }
        }
        return;
    }
    // Hides the form while the write runs. The handler calls showContent before it looks at the
    // result, so success and failure both bring the form back.
    m_stack->showLoading();
    const bool edit = isEdit();
    m_form->submit(guardarCliente(m_service, m_id, values.toForm(*direccion)), [this, edit](Outcome<Json> outcome) {
        m_stack->showContent();
        if (!outcome.ok()) {
            // The form showed a refusal's messages, the address's too; an
            // unknown outcome it tells itself.
            if (!write_outcome::isUnknown(outcome.error()))
                ToastService::show(this, friendlyError(outcome.error(), edit), ToastKind::Error);
            // The form stays open with what was typed and is not marked clean, so the changes
            // still count as unsaved.
            return;
        }
        if (edit)
            ToastService::show(this, QStringLiteral("Cliente actualizado"), ToastKind::Success);
        else
            ToastService::show(this, QStringLiteral("Cliente registrado"), ToastKind::Plain);
        // Saved: leaving asks nothing, about the fields nor the address.
        markStored();
        m_nav.replace(QStringLiteral("/clientes"));
    });
}
