/*
 * Runs the quick customer form from opening to the sale: crearClienteRapido checks the right to
 * create, ask opens the dialog and waits, and guardar validates the fields, sends them and closes
 * on success. The outcome travels in a shared Result that the dialog and the waiting coroutine
 * both hold, because the dialog deletes itself on closing. While a request or the resend question
 * is pending, m_saving turns both buttons off and makes reject do nothing. Back in
 * crearClienteRapido, a readable customer is selected in the model; otherwise the list is reloaded
 * if the Result asks for it.
 */
#include "screens/ventas/pos/crear_cliente_rapido_dialog.h"

#include "core/auth_service.h"
#include "screens/ventas/pos/buscar_cliente_state.h"
#include "screens/ventas/pos/cart_lines_dialog_parts.h"
#include "screens/ventas/pos/crear_cliente_rapido_state.h"
#include "screens/ventas/pos/sale_model.h"
#include "services/clientes_service.h"
#include "ui/busy_indicator.h"
#include "ui/dialog_wait.h"
#include "ui/field_error_line.h"
#include "ui/key_rules.h"
#include "ui/material_icons.h"
#include "ui/style_roles.h"
#include "ui/toast_service.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// The service pointer and the form are taken by value so that they live in this coroutine's frame
// until the reply arrives. Returning the service's task directly would end their lives before the
// request does.
QCoro::Task<Json> crear(std::shared_ptr<ClientesService> clientes, MultipartForm form)
{
    co_return co_await clientes->agregarCliente(form);
}

QLineEdit *textField(QWidget *parent, QVBoxLayout *layout, const char *name, const QString &label)
{
    auto *caption = new QLabel(label, parent);
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    caption->setBuddy(edit);
    layout->addWidget(caption);
    layout->addWidget(edit);
    return edit;
}

} // namespace

CrearClienteRapidoDialog::CrearClienteRapidoDialog(std::shared_ptr<ClientesService> clientes, QWidget *parent)
    : QDialog(parent)
    , m_clientes(std::move(clientes))
{
    setObjectName(QStringLiteral("crearClienteRapidoDialog"));
    setWindowTitle(QStringLiteral("Nuevo cliente"));
    // Closing destroys the dialog and its fields, so nothing may read them after the wait in ask.
    setAttribute(Qt::WA_DeleteOnClose);

    auto *outer = new QVBoxLayout(this);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget(scroll);
    body->setFixedWidth(480);
    auto *form = new QVBoxLayout(body);
    form->setSpacing(4);

    m_nombre = textField(body, form, "nombre", QStringLiteral("Nombre"));
    m_nombreError = new FieldErrorLine(body);
    m_nombreError->setObjectName(QStringLiteral("nombreError"));
    form->addWidget(m_nombreError);
    form->addSpacing(12);

    m_tipoDni = new QComboBox(body);
    m_tipoDni->setObjectName(QStringLiteral("tipoDni"));
    // The first entry is current from the start, so an untouched form sends "DNI", and "Persona"
    // from the other box. guardar sends the visible text itself, so rewording an entry here
    // changes what the backend receives.
    m_tipoDni->addItems({ QStringLiteral("DNI"), QStringLiteral("Pasaporte"), QStringLiteral("Carnet de Extranjero") });
    form->addWidget(m_tipoDni);
    form->addSpacing(12);
    m_dni = textField(body, form, "dni", QStringLiteral("Documento de identidad (opcional)"));
    form->addSpacing(12);
    m_telefono = textField(body, form, "telefono", QStringLiteral("Teléfono"));
    m_telefono->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    form->addSpacing(12);
    m_email = textField(body, form, "email", QStringLiteral("Email"));
    m_email->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    form->addSpacing(12);
    m_rtn = textField(body, form, "rtn", QStringLiteral("RTN (opcional)"));
    form->addSpacing(12);
    m_tipoCliente = new QComboBox(body);
    m_tipoCliente->setObjectName(QStringLiteral("tipoCliente"));
    m_tipoCliente->addItems({ QStringLiteral("Persona"), QStringLiteral("Empresa") });
    form->addWidget(m_tipoCliente);
    form->addSpacing(8);
    m_mayorista = new QCheckBox(QStringLiteral("Cliente mayorista"), body);
    m_mayorista->setObjectName(QStringLiteral("mayorista"));
    form->addWidget(m_mayorista);
    form->addStretch();
    scroll->setWidget(body);
    scroll->setMinimumWidth(500);
    outer->addWidget(scroll, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    m_cancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    m_cancelar->setObjectName(QStringLiteral("cancelar"));
    // Push buttons in a QDialog are auto-default unless told otherwise, which would let Enter
    // press "Cancelar".
    m_cancelar->setAutoDefault(false);
    m_spinner = new BusyIndicator(QStringLiteral("guardando"), 18, this);
    m_spinner->setFixedSize(18, 18);
    // Its place is kept: "Cancelar" beside it does not move while saving.
    reserved_room::keep(m_spinner);
    m_spinner->hide();
    m_guardar = new QPushButton(QStringLiteral("Guardar"), this);
    m_guardar->setObjectName(QStringLiteral("guardar"));
    m_guardar->setIcon(material_icons::icon(QStringLiteral("save"), palette().color(QPalette::ButtonText), 18));
    buttons->addWidget(m_cancelar);
    buttons->addWidget(m_spinner);
    buttons->addWidget(m_guardar);
    outer->addLayout(buttons);

    // Escape cancels, and does nothing while a save is under way ("Cancelar" is off).
    key_rules::bindDialog(this, m_guardar, m_cancelar);
    connect(m_cancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_guardar, &QPushButton::clicked, this, &CrearClienteRapidoDialog::guardar);
    resize(540, 560);
}

// The one switch for the busy state: flag, buttons, spinner and icon change together. Each
// setSaving(true) needs its setSaving(false) when the answer comes, or the dialog could no longer
// be cancelled.
void CrearClienteRapidoDialog::setSaving(bool saving)
{
    m_saving = saving;
    m_guardar->setEnabled(!saving);
    m_cancelar->setEnabled(!saving);
    m_spinner->setVisible(saving);
    m_guardar->setIcon(
        saving ? QIcon() : material_icons::icon(QStringLiteral("save"), palette().color(QPalette::ButtonText), 18));
}

// Qt sends Escape and the window's close button through reject as well, so this one check holds
// the dialog open for all of them during a save.
void CrearClienteRapidoDialog::reject()
{
    if (m_saving)
        return;
    QDialog::reject();
}

void CrearClienteRapidoDialog::guardar()
{
    if (m_saving)
        return;
    pos_cliente_rapido::Form form;
    form.nombre = m_nombre->text();
    form.tipoDni = m_tipoDni->currentText();
    form.dni = m_dni->text();
    form.telefono = m_telefono->text();
    form.email = m_email->text();
    form.rtn = m_rtn->text();
    form.tipoCliente = m_tipoCliente->currentText();
    form.mayorista = m_mayorista->isChecked();
    // Only the name is checked here. On refusal nothing is sent, and the focus goes to the field
    // to correct.
    if (const std::optional<QString> error = pos_cliente_rapido::nombreError(form)) {
        m_nombreError->setMessage(*error);
        m_nombre->setFocus();
        return;
    }
    m_nombreError->clearMessage();
    if (m_resend.armed()) {
        // The last creation may have stored the customer: asked first.
        setSaving(true);
        launchGuarded(this, m_resend.mayResend(this), [this](Outcome<bool> again) {
            // The flag has to be cleared first, because guardar returns at once while it is set.
            // The second run reads the fields again, so the form collected above is dropped.
            setSaving(false);
            if (again.ok() && again.get())
                guardar();
        });
        return;
    }
    setSaving(true);
    launchGuarded(this, crear(m_clientes, pos_cliente_rapido::toMultipart(form)), [this](Outcome<Json> outcome) {
        setSaving(false);
        // Noted ahead of the branch, so that the guard hears of successes and failures alike
        // before the next press.
        m_resend.note(outcome.error());
        if (!outcome.ok()) {
            // The form keeps what was typed; after a time-out the customer
            // may exist all the same, so the list is reloaded when the dialog ends.
            if (write_outcome::isUnknown(outcome.error()))
                m_answer->reloadClientes = true;
            // An unknown outcome is not shown as an error, since the customer may well have been
            // stored. The dialog stays open in both cases, and cancelling it now still hands back
            // the reload request set above.
            ToastService::show(this, pos_cliente_rapido::failureMessage(outcome.error()),
                write_outcome::isUnknown(outcome.error()) ? ToastKind::Plain : ToastKind::Error);
            return;
        }
        // A 2xx stored the customer even when its record cannot be read:
        // closing keeps the cashier from storing it a second time.
        m_answer->cliente = pos_cliente_rapido::readCreated(outcome.get());
        // Replaces a true left by an earlier time-out: once there is a record to select, no reload
        // is asked for.
        m_answer->reloadClientes = !m_answer->cliente;
        ToastService::show(this, pos_cliente_rapido::creado, ToastKind::Success);
        accept();
    });
}

QCoro::Task<CrearClienteRapidoDialog::Result> CrearClienteRapidoDialog::ask(
    QWidget *parent, std::shared_ptr<ClientesService> clientes)
{
    auto *dialog = new CrearClienteRapidoDialog(std::move(clientes), parent);
    // The answer is shared before the wait because the dialog is gone afterwards. A cancelled
    // dialog leaves it at its defaults, with no customer and no reload, unless an earlier try
    // ended unknown.
    const std::shared_ptr<Result> answer = dialog->m_answer;
    co_await openAndWait(dialog);
    co_return *answer;
}

bool puedeCrearClientes(const AuthService &session)
{
    return session.hasRole(QStringLiteral("Admin")) || session.hasPermission(QStringLiteral("clientes.crear"));
}

QCoro::Task<void> crearClienteRapido(QWidget *owner, SaleModel *model, std::shared_ptr<ClientesService> clientes,
    bool puedeCrear, std::function<void()> reloadClientes)
{
    if (!owner || !model)
        co_return;
    if (!puedeCrear) {
        ToastService::show(owner, pos_clientes::sinPermisoCrear, ToastKind::Error);
        co_return;
    }
    // The model can be destroyed while the dialog is open; the QPointer then turns null, where a
    // plain pointer would dangle. The raw owner and model are not touched after the wait.
    QPointer<SaleModel> guardedModel(model);
    QCoro::Task<void> step = launchGuarded(owner, CrearClienteRapidoDialog::ask(owner, std::move(clientes)),
        [guardedModel, reloadClientes](Outcome<CrearClienteRapidoDialog::Result> outcome) {
            if (!guardedModel || !outcome.ok())
                return;
            const CrearClienteRapidoDialog::Result &result = outcome.get();
            // A created customer takes precedence over a reload. After a plain cancel neither
            // branch runs, and the sale keeps the customer it had.
            if (result.cliente)
                guardedModel->seleccionarCliente(*result.cliente);
            else if (result.reloadClientes && reloadClientes)
                reloadClientes();
        });
    co_await std::move(step);
}
