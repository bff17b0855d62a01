/*
 * Shows the catalogue settings as a form, loads them, saves them and sends the catalogue again on
 * demand. CatalogoForm holds the values: cargar() fills it from the reply and fillWidgets() copies
 * it to the widgets, while guardar() takes the opposite path through gather(), validation and one
 * request, then reloads. Saving stays closed until a load has succeeded, because the widgets start
 * with defaults. Saving and resending exclude each other, through m_resending on one side and the
 * form's submitting state on the other.
 */
#include "screens/configuracion/catalogo_configuracion_screen.h"

#include "core/guarded_launch.h"
#include "data/write_outcome.h"
#include "services/catalogo_service.h"
#include "ui/frames/app_bar.h"
#include "ui/frames/failure_report.h"
#include "ui/frames/form_view.h"
#include "ui/frames/load_state_stack.h"
#include "ui/material_icons.h"
#include "ui/style_roles.h"
#include "ui/toast_service.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

using namespace catalogo_config;

namespace {

const QString kLoadFailure = QStringLiteral("Error al cargar configuracion de catalogo: ");
const QString kSaveFailure = QStringLiteral("Error al guardar catalogo: ");
const QString kResendFailure = QStringLiteral("Error al reenviar catalogo: ");

// This and the two tasks below take the shared service by value, so it lives as long as the
// suspended request even if the screen is closed first.
QCoro::Task<Json> leerConfiguracion(std::shared_ptr<CatalogoService> service)
{
    co_return co_await service->obtenerConfiguracion();
}

QCoro::Task<SyncToast> guardarConfiguracion(std::shared_ptr<CatalogoService> service, CatalogoConfiguracion c)
{
    const Json reply = co_await service->actualizarConfiguracion(std::move(c));
    // Reading the reply inside the task means the callback gets a finished toast, and false
    // selects the wording for a save rather than a resend.
    co_return syncToast(reply, false);
}

QCoro::Task<SyncToast> reenviar(std::shared_ptr<CatalogoService> service)
{
    const Json reply = co_await service->reenviarCatalogoOxa();
    co_return syncToast(reply, true);
}

// Success and Error map to their own toast kinds; what remains, Neutral, is shown as Plain.
void tell(QWidget *place, const SyncToast &toast)
{
    const ToastKind kind = toast.kind == SyncToast::Kind::Success ? ToastKind::Success
        : toast.kind == SyncToast::Kind::Error                    ? ToastKind::Error
                                                                  : ToastKind::Plain;
    ToastService::show(place, toast.text, kind);
}

} // namespace

CatalogoConfiguracionScreen::CatalogoConfiguracionScreen(
    std::shared_ptr<CatalogoService> service, Navigator navigator, QWidget *parent)
    : QWidget(parent)
    , m_service(std::move(service))
    , m_nav(std::move(navigator))
{
    setObjectName(QStringLiteral("CatalogoConfiguracionScreen"));
    // Has to precede cargar(), which uses the stack and the form at once.
    build();
    cargar();
}

void CatalogoConfiguracionScreen::build()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_bar = new AppBar(QStringLiteral("Catalogo"), this);
    // Captures a copy of the navigator instead of the screen, so the action does not depend on
    // this object.
    m_bar->setBackAction([nav = m_nav] { nav.replace(QStringLiteral("/")); });
    layout->addWidget(m_bar);

    m_form = new FormView(nullptr, QStringLiteral("Guardar catalogo"));
    m_form->setWriteWords({ QStringLiteral("la configuración del catálogo pudo haberse guardado"),
        QStringLiteral("la configuración del catálogo") });
    // One key serves as the JSON name, the form field's name and the map key. fillWidgets() and
    // gather() walk the maps, so a text field added here takes part in both without further code,
    // provided CatalogoForm uses the same key.
    const auto addLine = [this](const QString &key, const QString &label) {
        auto *edit = new QLineEdit;
        m_lines.insert(key, edit);
        m_form->addField(key, label, edit);
        return edit;
    };
    const auto addText = [this](const QString &key, const QString &label) {
        auto *edit = new QPlainTextEdit;
        // Lets Tab move on to the next field instead of typing a tab character.
        edit->setTabChangesFocus(true);
        // Room for three lines of the field's font plus 16 pixels: a line spacing of 15 gives 61.
        edit->setFixedHeight(3 * QFontMetrics(edit->font()).lineSpacing() + 16);
        m_texts.insert(key, edit);
        m_form->addField(key, label, edit);
    };

    // Whether the catalogue is published.
    m_form->addSection(QStringLiteral("Estado"));
    auto *status = new QWidget;
    auto *statusRow = new QHBoxLayout(status);
    statusRow->setContentsMargins(0, 0, 0, 0);
    m_statusIcon = new QLabel;
    m_statusIcon->setObjectName(QStringLiteral("statusIcon"));
    m_statusText = new QLabel;
    m_statusText->setObjectName(QStringLiteral("statusText"));
    style_roles::apply(m_statusText, StyleRole::Strong);
    statusRow->addWidget(m_statusIcon);
    statusRow->addWidget(m_statusText, 1);
    m_form->addField(QStringLiteral("estado"), QString(), status);
    m_activo = new QCheckBox(QStringLiteral("Activar catalogo publico"));
    m_form->addField(QStringLiteral("activo"), QString(), m_activo);
    // Updates the icon and text as soon as the box changes, before anything is saved.
    connect(m_activo, &QCheckBox::toggled, this, [this](bool on) {
        m_state.activo = on;
        showStatus();
    });

    // The store.
    m_form->addSection(QStringLiteral("Tienda"));
    m_plantilla = new QComboBox;
    m_form->addField(QStringLiteral("catalogo_plantilla_id"), QStringLiteral("Plantilla"), m_plantilla);
    // The activated signal comes from the user's choice and not from setCurrentIndex, so filling
    // the list never alters the stored template. An entry without an id carries an invalid
    // QVariant and clears the choice.
    connect(m_plantilla, &QComboBox::activated, this, [this](int index) {
        const QVariant id = m_plantilla->itemData(index);
        m_state.plantillaId = id.isValid() ? std::optional<qint64>(id.toLongLong()) : std::nullopt;
    });
    addLine(QStringLiteral("nombre_tienda"), QStringLiteral("Nombre de tienda"));
    addLine(QStringLiteral("slug_tienda"), QStringLiteral("Slug publico"));
    addText(QStringLiteral("descripcion"), QStringLiteral("Descripcion"));

    // Appearance and orders.
    m_form->addSection(QStringLiteral("Apariencia y pedidos"));
    addLine(QStringLiteral("color_primario"), QStringLiteral("Color primario"));
    addLine(QStringLiteral("color_secundario"), QStringLiteral("Color secundario"));
    m_precios = new QCheckBox(QStringLiteral("Mostrar precios"));
    m_form->addField(QStringLiteral("mostrar_precios"), QString(), m_precios);
    m_stock = new QCheckBox(QStringLiteral("Mostrar stock"));
    m_form->addField(QStringLiteral("mostrar_stock"), QString(), m_stock);
    m_whatsapp = new QCheckBox(QStringLiteral("Pedidos por WhatsApp"));
    m_form->addField(QStringLiteral("aceptar_pedidos_whatsapp"), QString(), m_whatsapp);
    // A hint for on-screen keyboards only; it does not restrict what a physical keyboard can type.
    addLine(QStringLiteral("whatsapp"), QStringLiteral("WhatsApp"))->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    addText(QStringLiteral("mensaje_bienvenida"), QStringLiteral("Mensaje de bienvenida"));

    m_reenviar = new QPushButton(
        material_icons::themedIcon(QStringLiteral("sync")), QStringLiteral("Reenviar a Catalogo OXA"));
    m_reenviar->setObjectName(QStringLiteral("reenviarButton"));
    style_roles::apply(m_reenviar, StyleRole::OutlineButton);
    m_form->addButton(m_reenviar);
    connect(m_reenviar, &QPushButton::clicked, this, [this] { reenviarCatalogoOxa(); });
    connect(m_form, &FormView::saveRequested, this, [this] { guardar(); });

    auto *area = new QScrollArea;
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    auto *holder = new QWidget;
    auto *row = new QHBoxLayout(holder);
    row->setContentsMargins(12, 12, 12, 12);
    // Caps the form's width, and the stretches on both sides take what is left of a wider window,
    // which keeps it centred.
    m_form->setMaximumWidth(760);
    row->addStretch();
    row->addWidget(m_form, 1);
    row->addStretch();
    area->setWidget(holder);
    m_stack = new LoadStateStack(this);
    m_stack->setContent(area);
    m_stack->setRetry([this] { cargar(); });
    layout->addWidget(m_stack, 1);
    // Puts the form's defaults and the status row in place before the first reply arrives.
    fillWidgets();
}

QCoro::Task<void> CatalogoConfiguracionScreen::cargar()
{
    m_stack->showLoading();
    return m_loader.run(leerConfiguracion(m_service), [this](Outcome<Json> outcome) {
        std::exception_ptr failure = outcome.error();
        if (!failure) {
            // The reply is applied to a copy because apply() may raise after changing some
            // members; m_state is replaced only when the whole reply was read.
            CatalogoForm next = m_state;
            try {
                next.apply(outcome.get());
                m_state = std::move(next);
            } catch (...) {
                failure = std::current_exception();
            }
        }
        if (failure) {
            const QString message = failure_report::prefixed(kLoadFailure, failure);
            ToastService::show(this, message, ToastKind::Error);
            // Never read: the defaults on the page must not be saved over the stored settings.
            if (!m_read)
                return m_stack->showFailed(message);
            // After an earlier successful load the page still holds usable settings, so a failed
            // reload costs a toast and not the content.
            return m_stack->showContent();
        }
        // Opens the way for guardar(). The form is marked clean only after the widgets are filled,
        // so the loaded values are the ones it takes as unchanged.
        m_read = true;
        fillWidgets();
        m_form->markClean();
        m_stack->showContent();
    });
}

void CatalogoConfiguracionScreen::fillWidgets()
{
    for (auto it = m_lines.cbegin(); it != m_lines.cend(); ++it)
        it.value()->setText(m_state.text(it.key()));
    for (auto it = m_texts.cbegin(); it != m_texts.cend(); ++it)
        it.value()->setPlainText(m_state.text(it.key()));
    {
        const QSignalBlocker quiet(m_plantilla);
        m_plantilla->clear();
        int selected = -1;
        for (const Plantilla &p : m_state.plantillas) {
            m_plantilla->addItem(p.nombre, p.id ? QVariant(*p.id) : QVariant());
            // The first match wins: with template 7 stored and ids 3, 7, 7 offered, index 1 is
            // selected. The test of p.id matters because two empty optionals compare equal, which
            // would select an entry without an id when no template is stored.
            if (selected < 0 && p.id && p.id == m_state.plantillaId)
                selected = m_plantilla->count() - 1;
        }
        // A stored template none offered stays stored, with nothing selected.
        m_plantilla->setCurrentIndex(selected);
    }
    {
        // The toggled handler is silenced here, so the closing showStatus() call is what refreshes
        // the status row, also when the box did not change.
        const QSignalBlocker quiet(m_activo);
        m_activo->setChecked(m_state.activo);
    }
    m_precios->setChecked(m_state.mostrarPrecios);
    m_stock->setChecked(m_state.mostrarStock);
    m_whatsapp->setChecked(m_state.pedidosWhatsapp);
    showStatus();
}

// Reads the box and not m_state. The icon is drawn anew each time because its colour is part of
// the pixmap.
void CatalogoConfiguracionScreen::showStatus()
{
    const bool on = m_activo->isChecked();
    m_statusText->setText(on ? QStringLiteral("Catalogo publicado") : QStringLiteral("Catalogo no publicado"));
    const QColor colour = style_roles::color(on ? style_roles::Tone::Success : style_roles::Tone::Warning);
    m_statusIcon->setPixmap(
        material_icons::icon(on ? QStringLiteral("public") : QStringLiteral("public_off"), colour, 22).pixmap(22, 22));
    m_statusIcon->setProperty("publicado", on);
}

// The reverse of fillWidgets(), except for the template: its handler already stored the choice,
// and reading the combo box here would lose a stored template that is not in the list.
void CatalogoConfiguracionScreen::gather()
{
    for (auto it = m_lines.cbegin(); it != m_lines.cend(); ++it)
        m_state.texts[it.key()] = it.value()->text();
    for (auto it = m_texts.cbegin(); it != m_texts.cend(); ++it)
        m_state.texts[it.key()] = it.value()->toPlainText();
    m_state.activo = m_activo->isChecked();
    m_state.mostrarPrecios = m_precios->isChecked();
    m_state.mostrarStock = m_stock->isChecked();
    m_state.pedidosWhatsapp = m_whatsapp->isChecked();
}

void CatalogoConfiguracionScreen::setBusy(bool busy)
{
    for (QWidget *w : { static_cast<QWidget *>(m_activo), static_cast<QWidget *>(m_precios),
             static_cast<QWidget *>(m_stock), static_cast<QWidget *>(m_whatsapp), static_cast<QWidget *>(m_plantilla) })
        w->setEnabled(!busy);
    // The end of a save must not release the button while a resend is still running.
    m_reenviar->setEnabled(!busy && !m_resending);
}

void CatalogoConfiguracionScreen::guardar()
{
    // Without a successful read the widgets hold defaults, which would overwrite the stored
    // settings; nor is anything sent while the page is loading or failed, or during a resend.
    if (!m_read || m_stack->state() != LoadStateStack::State::Content || m_resending)
        return;
    gather();
    // An error such as "rojo" in a colour field ends the save here, before any request is made.
    if (!m_form->validate(m_state.validate()).isEmpty())
        return;
    setBusy(true);
    // The values are copied into the request now, so edits made while it runs are not part of it.
    m_form->submit(guardarConfiguracion(m_service, m_state.toConfiguracion()), [this](Outcome<SyncToast> outcome) {
        setBusy(false);
        if (!outcome.ok()) {
            // An unknown outcome is told by the form itself.
            if (!write_outcome::isUnknown(outcome.error()))
                ToastService::show(this,
                    kSaveFailure + write_outcome::refusedText(outcome.error(), QStringLiteral("no se pudo guardar.")),
                    ToastKind::Error);
            // Leaves the typed values in place, neither marked clean nor reloaded, so the user can
            // try again.
            return;
        }
        tell(this, outcome.get());
        m_form->markClean();
        // Reads the settings back so that the page shows what the backend stored.
        cargar();
    });
}

// Sends no form values, so edits not saved yet have no part in the resend.
void CatalogoConfiguracionScreen::reenviarCatalogoOxa()
{
    if (m_resending || m_form->isSubmitting())
        return;
    m_resending = true;
    m_reenviar->setEnabled(false);
    // Together with the m_resending test in guardar(), keeps a save from starting until the reply
    // is in.
    m_form->saveAction()->setEnabled(false);
    launchGuarded(this, reenviar(m_service), [this](Outcome<SyncToast> outcome) {
        m_resending = false;
        m_reenviar->setEnabled(true);
        m_form->saveAction()->setEnabled(true);
        if (outcome.ok())
            return tell(this, outcome.get());
        // No form reports this request's outcome, so both wordings are given here: one for a
        // resend that may have happened, one for a refused one.
        const write_outcome::Told told = write_outcome::tell(outcome.error(),
            { QStringLiteral("el catálogo pudo haberse reenviado"), QStringLiteral("Catalogo OXA") }, kResendFailure,
            QStringLiteral("no se pudo reenviar."));
        ToastService::show(this, told.text, ToastKind::Error);
    });
}
