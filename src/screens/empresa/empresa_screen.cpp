/*
 * Edits the single company record: its texts, the sales and payment settings and three logos. The
 * values live in m_state, and the widgets are filled from it after a read and gathered back into
 * it before a save. A read runs through cargarEmpresa() and fillWidgets(); a save runs through
 * guardar(), which gathers, validates, submits the multipart form and then reads the company
 * again. m_read records that a stored company has been read at least once, and guardar() refuses
 * to send anything before that. Picked logos go straight into m_state and wait there for the next
 * save.
 */
#include "screens/empresa/empresa_screen.h"

#include "core/file_picker.h"
#include "core/guarded_launch.h"
#include "data/app_error.h"
#include "data/write_outcome.h"
#include "services/empresa_service.h"
#include "services/image_service.h"
#include "ui/file_dialog_picker.h"
#include "ui/frames/app_bar.h"
#include "ui/frames/failure_report.h"
#include "ui/frames/form_view.h"
#include "ui/frames/load_state_stack.h"
#include "ui/leave_guard.h"
#include "ui/material_icons.h"
#include "ui/network_image.h"
#include "ui/style_roles.h"
#include "ui/toast_service.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

using namespace empresa;

namespace {

// Both failure texts end in a colon and a blank because the reason is appended to them.
const QString kLoadFailure = QStringLiteral("Error al cargar empresa: ");
const QString kSaveFailure = QStringLiteral("Error al actualizar empresa: ");
const QString kSaved = QStringLiteral("Datos de empresa actualizados correctamente");

// The service is taken by value so that the coroutine's frame holds a share of it while the
// request is pending. An exception from the request or from parseEmpresa leaves through the task
// and reaches cargarEmpresa() as a failed outcome.
QCoro::Task<Empresa> leerEmpresa(std::shared_ptr<EmpresaService> service)
{
    const Json reply = co_await service->obtenerEmpresa();
    co_return parseEmpresa(reply);
}

// The update answers a refusal (4xx) as a reply: it is raised here as the
// failure it is, with the backend's words, so that it is never taken for the
// saved company. An accepted reply that holds no readable company leaves the
// outcome unknown.
QCoro::Task<Empresa> actualizarEmpresa(std::shared_ptr<EmpresaService> service, MultipartForm form)
{
    const EmpresaUpdate update = co_await service->actualizarEmpresa(std::move(form));
    if (!update.accepted()) {
        // The status and the body travel inside the error, so the callback in guardar() can word
        // the toast from the reply. A 422, for example, carries the message "La actualización de
        // la empresa respondió 422".
        HttpResponseData response;
        response.status = update.status;
        response.body = update.body;
        throw HttpError(HttpErrorKind::BadResponse, QStringLiteral("POST"), QStringLiteral("/empresa/update"),
            QStringLiteral("La actualización de la empresa respondió ") + QString::number(update.status),
            std::move(response));
    }
    co_return parseEmpresa(update.body);
}

// The ImageService is a local of the coroutine, so it must be awaited here: returning its task
// unawaited would destroy the service while the pick is still running.
QCoro::Task<std::optional<ImageData>> elegirLogo(std::shared_ptr<FilePicker> picker)
{
    ImageService images(std::move(picker));
    co_return co_await images.pickImageFromFile();
}

QLabel *caption(const QString &text)
{
    auto *label = new QLabel(text);
    label->setWordWrap(true);
    style_roles::apply(label, StyleRole::Caption);
    return label;
}

// Each entry is a pair of label and value, and the value is kept as the item's data. "Pagar en el
// momento" carries "momento", which is what choose() looks up and what the handlers store in
// m_state, so labels can be reworded freely.
QComboBox *modes(const QList<QPair<QString, QString>> &entries)
{
    auto *combo = new QComboBox;
    for (const auto &[label, value] : entries)
        combo->addItem(label, value);
    return combo;
}

// Selects by stored value, not by label. A value that is not among the entries gives index -1 from
// findData, which leaves the combo with nothing selected.
void choose(QComboBox *combo, const QString &value)
{
    const QSignalBlocker quiet(combo);
    combo->setCurrentIndex(combo->findData(value));
}

} // namespace

EmpresaScreen::EmpresaScreen(
    std::shared_ptr<EmpresaService> service, std::shared_ptr<FilePicker> picker, QWidget *parent)
    : QWidget(parent)
    , m_service(std::move(service))
    , m_picker(std::move(picker))
{
    setObjectName(QStringLiteral("EmpresaScreen"));
    if (!m_picker)
        m_picker = std::make_shared<FileDialogPicker>(this);
    // The picker is settled before this and the load starts after it, because cargarEmpresa()
    // needs the stack and the form that build() creates.
    build();
    // A logo picked and not yet saved is input the user would lose.
    leave_guard::watch(this, [this] { return m_logosPending; });
    cargarEmpresa();
}

void EmpresaScreen::build()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *bar = new AppBar(QStringLiteral("Datos de la Empresa"), this);
    layout->addWidget(bar);

    m_form = new FormView(nullptr, QStringLiteral("Guardar cambios"));
    m_form->setWriteWords({ QStringLiteral("los datos de la empresa pudieron haberse guardado"),
        QStringLiteral("los datos de la empresa") });
    // Registers the edit in m_lines under the same key that m_state uses. fillWidgets() and
    // gather() walk that map, so a line added this way is read and saved without further code
    // there. The edit is returned for settings that only some lines need.
    const auto addLine = [this](const QString &key, const QString &label) {
        auto *edit = new QLineEdit;
        m_lines.insert(key, edit);
        m_form->addField(key, label, edit);
        return edit;
    };
    addLine(QStringLiteral("razon_social"), QStringLiteral("Razón social *"));
    addLine(QStringLiteral("nombre_comercial"), QStringLiteral("Nombre comercial"));
    // Not a QLineEdit and so not in m_lines; fillWidgets() and gather() each handle it by name.
    m_direccion = new QPlainTextEdit;
    m_direccion->setTabChangesFocus(true);
    // Room for two lines of text plus 16 pixels for frame and margins: a line spacing of 17 gives
    // 2 * 17 + 16 = 50.
    m_direccion->setFixedHeight(2 * QFontMetrics(m_direccion->font()).lineSpacing() + 16);
    m_form->addField(QStringLiteral("direccion"), QStringLiteral("Dirección"), m_direccion);
    addLine(QStringLiteral("telefono"), QStringLiteral("Teléfono"))->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    addLine(QStringLiteral("email"), QStringLiteral("Email"))->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    addLine(QStringLiteral("rtn"), QStringLiteral("RTN"));
    addLine(QStringLiteral("sitio_web"), QStringLiteral("Sitio web"));
    addLine(QStringLiteral("representante_legal"), QStringLiteral("Representante legal"));
    m_actividad = new QComboBox;
    m_form->addField(QStringLiteral("actividad_economica"), QStringLiteral("Actividad económica"), m_actividad);
    // activated fires only on the user's own choice, not when fillWidgets() rebuilds the list. The
    // choice is written to m_state at once, and gather() therefore does not read this combo.
    connect(m_actividad, &QComboBox::activated, this, [this](int index) {
        m_state.setText(QStringLiteral("actividad_economica"), m_actividad->itemText(index).trimmed());
    });

    // The sales and payment settings.
    m_form->addSection(QStringLiteral("Ventas y pagos"));
    m_propinas = new QCheckBox(QStringLiteral("Permitir propinas"));
    m_form->addField(QStringLiteral("propinas_habilitadas"), QString(), m_propinas);
    m_form->addField(QStringLiteral("propinas_habilitadas_nota"), QString(),
        caption(QStringLiteral("Habilita propinas exentas de impuesto para cobrarse aparte en el POS.")));
    m_propinasModo = modes({ { QStringLiteral("Pagar en el momento"), QStringLiteral("momento") },
        { QStringLiteral("Acumular para planilla"), QStringLiteral("planilla") } });
    m_form->addField(QStringLiteral("propinas_modo_pago"), QStringLiteral("Cómo pagar propinas"), m_propinasModo);
    // Created empty: showModes() writes the text that belongs to the current mode, here and in the
    // ISV note below.
    m_propinasNota = caption(QString());
    m_form->addField(QStringLiteral("propinas_modo_pago_nota"), QString(), m_propinasNota);
    m_modoIsv = modes({ { QStringLiteral("Exclusivo"), QStringLiteral("exclusivo") },
        { QStringLiteral("Inclusivo"), QStringLiteral("inclusivo") } });
    m_form->addField(QStringLiteral("modo_isv"), QStringLiteral("Modo de precio con ISV"), m_modoIsv);
    m_isvNota = caption(QString());
    m_form->addField(QStringLiteral("modo_isv_nota"), QString(), m_isvNota);
    m_ventaRapida = new QCheckBox(QStringLiteral("Habilitar venta rápida"));
    m_form->addField(QStringLiteral("venta_rapida"), QString(), m_ventaRapida);
    m_form->addField(QStringLiteral("venta_rapida_nota"), QString(),
        caption(QStringLiteral("Muestra un acceso directo para capturar y facturar en una sola pantalla.")));
    m_rarerazo = new QCheckBox(QStringLiteral("Activar RarerAzo"));
    m_form->addField(QStringLiteral("rarerazo_enabled"), QString(), m_rarerazo);
    m_form->addField(QStringLiteral("rarerazo_enabled_nota"), QString(),
        caption(QStringLiteral("Habilita Checkout y links de pago para este tenant.")));
    // Being in m_lines, the key is filled and gathered like the other lines; only its echo mode
    // differs.
    QLineEdit *key = addLine(QStringLiteral("rarerazo_api_key"), QStringLiteral("RarerAzo API Key"));
    key->setPlaceholderText(QStringLiteral("Ingresa la API key del tenant"));
    key->setEchoMode(QLineEdit::Password);
    m_keyVisibility = key->addAction(
        material_icons::themedIcon(QStringLiteral("visibility"), QPalette::Text), QLineEdit::TrailingPosition);
    m_keyVisibility->setObjectName(QStringLiteral("keyVisibility"));
    m_keyVisibility->setToolTip(QStringLiteral("Mostrar API Key"));
    connect(m_keyVisibility, &QAction::triggered, this, [this, key] {
        // The echo mode itself is the only record of whether the key is visible. It is read before
        // it is changed, and the icon and tooltip then offer the opposite action.
        const bool show = key->echoMode() == QLineEdit::Password;
        key->setEchoMode(show ? QLineEdit::Normal : QLineEdit::Password);
        m_keyVisibility->setIcon(material_icons::themedIcon(
            show ? QStringLiteral("visibility_off") : QStringLiteral("visibility"), QPalette::Text));
        m_keyVisibility->setToolTip(show ? QStringLiteral("Ocultar API Key") : QStringLiteral("Mostrar API Key"));
    });
    // toggled also fires when code calls setChecked, unlike activated on the combos. That is why
    // fillWidgets() and guardar() block this box's signals while they set it.
    connect(m_propinas, &QCheckBox::toggled, this, [this](bool on) {
        m_state.propinas = on;
        showModes();
    });
    connect(m_propinasModo, &QComboBox::activated, this, [this] {
        m_state.propinasModo = m_propinasModo->currentData().toString();
        showModes();
    });
    connect(m_modoIsv, &QComboBox::activated, this, [this] {
        m_state.modoIsv = m_modoIsv->currentData().toString();
        showModes();
    });

    // The logos.
    m_form->addSection(QStringLiteral("Logos"));
    // The field names are the keys of the whole logo handling: logoOf() and showStoredLogos()
    // compare against them, and the lookups by field search for them.
    m_logos = {
        { QStringLiteral("logo"), QStringLiteral("Logo cargado: "), QStringLiteral("Error al cargar logo: ") },
        { QStringLiteral("logo_light"), QStringLiteral("Logo Light cargado: "),
            QStringLiteral("Error al cargar logo light: ") },
        { QStringLiteral("logo_ticket"), QStringLiteral("Logo Ticket cargado: "),
            QStringLiteral("Error al cargar logo ticket: ") },
    };
    // Matched to m_logos by position, so both lists must keep the same order and length. Index 1,
    // for example, puts the "Logo para factura POS Térmica" button on the field logo_light.
    const QList<QPair<QString, QString>> buttons { { QStringLiteral("Logo a Color"), QStringLiteral("image") },
        { QStringLiteral("Logo para factura POS Térmica"), QStringLiteral("photo") },
        { QStringLiteral("Logo para Ticket/Etiqueta"), QStringLiteral("receipt") } };
    for (int i = 0; i < m_logos.size(); ++i) {
        LogoBlock &block = m_logos[i];
        auto *box = new QWidget;
        auto *column = new QVBoxLayout(box);
        column->setContentsMargins(0, 0, 0, 0);
        auto *row = new QHBoxLayout;
        block.button = new QPushButton(material_icons::themedIcon(buttons[i].second), buttons[i].first);
        block.button->setObjectName(QStringLiteral("pick:") + block.field);
        // As wide as its text whether a file name stands beside it or not.
        block.button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        block.name = new QLabel;
        block.name->setObjectName(QStringLiteral("name:") + block.field);
        block.name->setMinimumWidth(40);
        // Its room is kept until a file is picked, so the button stays where it is.
        QSizePolicy namePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        namePolicy.setRetainSizeWhenHidden(true);
        block.name->setSizePolicy(namePolicy);
        block.name->hide();
        row->addWidget(block.button);
        row->addWidget(block.name, 1);
        column->addLayout(row);
        block.preview = new NetworkImage(ImageLoader());
        block.preview->setObjectName(QStringLiteral("preview:") + block.field);
        block.preview->setFixedBox(QSize(240, 120));
        block.preview->setCornerRadius(12);
        column->addWidget(block.preview, 0, Qt::AlignLeft);
        m_form->addField(block.field, QString(), box);
        // Captures the index by value rather than the block, which is a reference valid for this
        // pass; pickLogo() looks the block up again.
        connect(block.button, &QPushButton::clicked, this, [this, i] { pickLogo(i); });
    }
    connect(m_form, &FormView::saveRequested, this, [this] { guardar(); });

    auto *area = new QScrollArea;
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    auto *holder = new QWidget;
    auto *holderRow = new QHBoxLayout(holder);
    holderRow->setContentsMargins(12, 12, 12, 12);
    m_form->setMaximumWidth(760);
    holderRow->addWidget(m_form, 1);
    area->setWidget(holder);
    m_stack = new LoadStateStack(this);
    m_stack->setContent(area);
    // The failed page appears only while nothing has been read yet, so a retry goes through the
    // loading state again.
    m_stack->setRetry([this] { cargarEmpresa(); });
    layout->addWidget(m_stack, 1);
    // Needs the combos, notes and logo blocks above. It shows the defaults of m_state until the
    // first read replaces them.
    showModes();
    showStoredLogos();
}

// The three lookups by field return null for a field that no block has, so a caller must check the
// result.
QPushButton *EmpresaScreen::logoButton(const QString &field) const
{
    for (const LogoBlock &b : m_logos) {
        if (b.field == field)
            return b.button;
    }
    return nullptr;
}

QLabel *EmpresaScreen::logoName(const QString &field) const
{
    for (const LogoBlock &b : m_logos) {
        if (b.field == field)
            return b.name;
    }
    return nullptr;
}

NetworkImage *EmpresaScreen::logoPreview(const QString &field) const
{
    for (const LogoBlock &b : m_logos) {
        if (b.field == field)
            return b.preview;
    }
    return nullptr;
}

// Returns a reference into m_state: pickLogo() assigns through it and showStoredLogos() tests it
// for a picked logo. Any field other than the two named here means the main logo, so a new block
// needs its own case or it would overwrite that one.
std::optional<Logo> &EmpresaScreen::logoOf(const QString &field)
{
    if (field == QStringLiteral("logo_light"))
        return m_state.logoLight;
    if (field == QStringLiteral("logo_ticket"))
        return m_state.logoTicket;
    return m_state.logo;
}

QCoro::Task<void> EmpresaScreen::cargarEmpresa()
{
    // Only the first read hides the form. The read after a save runs with the form still in view.
    if (!m_read)
        m_stack->showLoading();
    return m_loader.run(leerEmpresa(m_service), [this](Outcome<Empresa> outcome) {
        if (!outcome.ok()) {
            const QString message = failure_report::prefixed(kLoadFailure, outcome.error());
            ToastService::show(this, message, ToastKind::Error);
            // Never read: nothing is shown that a save could send over the stored company.
            if (!m_read)
                m_stack->showFailed(message);
            return;
        }
        // The state is filled first because fillWidgets() copies from it. m_read is set only now,
        // which opens the way for guardar(), and the form is marked clean once the widgets hold
        // the stored values.
        m_state.fill(outcome.get());
        fillWidgets();
        m_read = true;
        m_form->markClean();
        m_stack->showContent();
    });
}

void EmpresaScreen::fillWidgets()
{
    for (auto it = m_lines.cbegin(); it != m_lines.cend(); ++it)
        it.value()->setText(m_state.text(it.key()));
    m_direccion->setPlainText(m_state.text(QStringLiteral("direccion")));
    {
        const QSignalBlocker quiet(m_actividad);
        m_actividad->clear();
        const QString stored = m_state.text(QStringLiteral("actividad_economica"));
        m_actividad->addItems(actividadOpciones(stored));
        // Filling an empty combo selects its first entry, so a company without an activity needs
        // the explicit -1; otherwise the form would show an activity that was not stored.
        m_actividad->setCurrentIndex(stored.trimmed().isEmpty() ? -1 : m_actividad->findText(stored.trimmed()));
    }
    // Held to the end of the method, so setting the box does not run its toggled handler; the
    // showModes() call below does that work once.
    const QSignalBlocker quietTips(m_propinas);
    m_propinas->setChecked(m_state.propinas);
    m_ventaRapida->setChecked(m_state.ventaRapida);
    m_rarerazo->setChecked(m_state.rarerazo);
    showModes();
    showStoredLogos();
}

// Brings both combos, the enabled state and the two notes in line with m_state. Each handler that
// changes a mode or the tips box stores its value first and then calls this.
void EmpresaScreen::showModes()
{
    choose(m_propinasModo, m_state.propinasModo);
    choose(m_modoIsv, m_state.modoIsv);
    // The mode shows either way; it is changed only with tips on.
    m_propinasModo->setEnabled(m_propinas->isChecked());
    m_propinasNota->setText(empresa::propinasNota(m_state.propinasModo));
    m_isvNota->setText(empresa::isvNota(m_state.modoIsv));
}

void EmpresaScreen::showStoredLogos()
{
    for (LogoBlock &block : m_logos) {
        // A logo picked here stays in the preview until the screen closes.
        if (logoOf(block.field))
            continue;
        // Stays empty when no company has been loaded or when the loaded one has no name for this
        // logo; the preview is given the empty name in both cases.
        QString stored;
        if (m_state.loaded) {
            const Empresa &e = *m_state.loaded;
            const std::optional<QString> &name = block.field == QStringLiteral("logo_light") ? e.logoLight
                : block.field == QStringLiteral("logo_ticket")                               ? e.logoTicket
                                                                                             : e.logo;
            stored = name.value_or(QString());
        }
        block.preview->setStoredName(stored);
    }
}

// Collects what the widgets hold but have not yet written to m_state. The activity, the two modes
// and the logos are missing here because their handlers store them at the moment of choice.
void EmpresaScreen::gather()
{
    for (auto it = m_lines.cbegin(); it != m_lines.cend(); ++it)
        m_state.setText(it.key(), it.value()->text());
    m_state.setText(QStringLiteral("direccion"), m_direccion->toPlainText());
    m_state.propinas = m_propinas->isChecked();
    m_state.ventaRapida = m_ventaRapida->isChecked();
    m_state.rarerazo = m_rarerazo->isChecked();
}

void EmpresaScreen::guardar()
{
    // Only a form filled from the stored company may be sent over it.
    if (!m_read || m_stack->state() != LoadStateStack::State::Content)
        return;
    // Has to come before validate() and toForm(), which both work on m_state and would otherwise
    // see the texts of the last read.
    gather();
    if (!m_form->validate(m_state.validate()).isEmpty())
        return;
    // The logos as they are now: one picked while this save runs waits for the next.
    m_form->submit(actualizarEmpresa(m_service, m_state.toForm()), [this](Outcome<Empresa> outcome) {
        if (!outcome.ok()) {
            // An unknown outcome is told by the form itself.
            if (!write_outcome::isUnknown(outcome.error()))
                ToastService::show(this,
                    kSaveFailure + write_outcome::refusedText(outcome.error(), QStringLiteral("no se pudo guardar.")),
                    ToastKind::Error);
            return;
        }
        // Takes over the company as the backend answered it. The switches, the modes and the API
        // key are shown from it at once; the remaining fields follow with the read below.
        m_state.applySaved(outcome.get());
        {
            // Blocked for the same reason as in fillWidgets(): showModes() is called below, after
            // all values are set.
            const QSignalBlocker quiet(m_propinas);
            m_propinas->setChecked(m_state.propinas);
        }
        m_ventaRapida->setChecked(m_state.ventaRapida);
        m_rarerazo->setChecked(m_state.rarerazo);
        m_lines.value(QStringLiteral("rarerazo_api_key"))->setText(m_state.text(QStringLiteral("rarerazo_api_key")));
        showModes();
        m_form->markClean();
        m_logosPending = false;
        // The success toast waits until this read has ended. Its outcome is not examined, since
        // the save was already accepted and cargarEmpresa() reports a failed read with a toast of
        // its own.
        launchGuarded(
            this, cargarEmpresa(), [this](Outcome<void>) { ToastService::show(this, kSaved, ToastKind::Success); });
    });
}

void EmpresaScreen::pickLogo(int index)
{
    launchGuarded(this, elegirLogo(m_picker), [this, index](Outcome<std::optional<ImageData>> outcome) {
        LogoBlock &block = m_logos[index];
        if (!outcome.ok())
            return failure_report::toastPrefixed(this, block.failurePrefix, outcome.error());
        // An empty result means that no file was picked: the earlier logo, its name and the
        // preview stay as they were, and no toast appears.
        if (!outcome.get())
            return;
        const ImageData &picked = *outcome.get();
        // Only m_state changes here; the bytes leave with the next guardar(). A second pick for
        // the same field replaces the first.
        logoOf(block.field) = Logo { picked.fileName, picked.bytes };
        m_logosPending = true;
        // Shortened in the middle to 260 pixels, which keeps the start of the name and its
        // extension readable; the tooltip holds the full name.
        block.name->setText(QFontMetrics(block.name->font()).elidedText(picked.fileName, Qt::ElideMiddle, 260));
        block.name->setToolTip(picked.fileName);
        block.name->show();
        block.preview->setImage(QImage::fromData(picked.bytes));
        ToastService::show(this,
            block.successPrefix + QString::number(picked.sizeInKB(), 'f', 2) + QStringLiteral(" KB"),
            ToastKind::Success);
    });
}
