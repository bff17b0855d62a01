/*
 * Edits the local printer settings in a form whose values pass through ImpresorasState in both
 * directions. A load reads PrinterSettings in a coroutine, turns them into texts and fills the
 * fields. A save reads the fields back, checks them and stores the record made from them only when
 * no check objects. The constructor starts the load and the listing of the system's printers side
 * by side, so either may finish first and neither may spoil what the other put in the name field.
 */
#include "screens/configuracion/impresoras_screen.h"

#include "core/guarded_launch.h"
#include "core/preferences.h"
#include "core/print_platform.h"
#include "ui/frames/app_bar.h"
#include "ui/frames/failure_report.h"
#include "ui/frames/form_view.h"
#include "ui/frames/load_state_stack.h"
#include "ui/material_icons.h"
#include "ui/toast_service.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// The service lives in the task, so the screen may close while it runs.
QCoro::Task<PrinterSettings> leerAjustes(std::shared_ptr<Preferences> prefs)
{
    const PrinterSettingsService service(std::move(prefs));
    co_return co_await service.load();
}

// The record is taken by value on purpose: a coroutine keeps its parameters in its own frame, so
// the settings outlive the temporary that save() passes in.
QCoro::Task<void> guardarAjustes(std::shared_ptr<Preferences> prefs, PrinterSettings settings)
{
    PrinterSettingsService service(std::move(prefs));
    co_await service.save(std::move(settings));
}

QCoro::Task<QList<SystemPrinter>> impresorasDelSistema(std::shared_ptr<PrintPlatform> platform)
{
    // Without a platform the answer is an empty list and not an error, so the name field simply
    // has no suggestions.
    if (!platform)
        co_return QList<SystemPrinter> {};
    co_return co_await platform->listPrinters();
}

QLineEdit *numberField()
{
    auto *field = new QLineEdit;
    // This is only a hint for on-screen keyboards. Letters can still be typed or pasted, so the
    // number checks in ImpresorasState remain necessary.
    field->setInputMethodHints(Qt::ImhDigitsOnly);
    return field;
}

} // namespace

ImpresorasScreen::ImpresorasScreen(
    std::shared_ptr<Preferences> prefs, std::shared_ptr<PrintPlatform> platform, QWidget *parent)
    : QWidget(parent)
    , m_prefs(std::move(prefs))
    , m_platform(std::move(platform))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_bar = new AppBar(QStringLiteral("Impresoras"), this);
    layout->addWidget(m_bar);

    // Created without a parent; the scroll area takes ownership in setWidget() further down.
    m_form = new FormView;
    // One save command, the form's: its icon at the bar's end and its button
    // across the form's width, both the same action (and Ctrl+S).
    m_saveCommand = m_form->saveAction();
    m_saveCommand->setText(QStringLiteral("Guardar"));
    m_saveCommand->setToolTip(QStringLiteral("Guardar"));
    m_bar->addAction(m_saveCommand);
    m_form->addSection(QStringLiteral("Impresora POS (Red)"));
    m_ip = new QLineEdit;
    m_form->addField(impresoras_keys::ip, QStringLiteral("IP (ej: 192.168.1.100)"), m_ip);
    // The port and the lines fed before the cut side by side, each with its
    // own message line.
    auto *pair = new QWidget;
    pair->setObjectName(QStringLiteral("portFeed"));
    // As tall as the two fields and their message lines, no taller.
    pair->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *pairLayout = new QHBoxLayout(pair);
    pairLayout->setContentsMargins(0, 0, 0, 0);
    pairLayout->setSpacing(12);
    // Builds one half of the row as a nested FormView holding a single field and names it after
    // the key, for example "portForm". The equal stretch of 1 splits the width evenly, and the
    // zero margins keep the halves aligned with the other fields.
    const auto half = [this, pairLayout](const QString &key, const QString &label, QLineEdit *field) {
        auto *form = new FormView;
        form->setObjectName(key + QStringLiteral("Form"));
        form->layout()->setContentsMargins(0, 0, 0, 0);
        // Its messages, its place in the focus after a refusal and Enter
        // are the page form's.
        m_form->addPart(form);
        form->addField(key, label, field);
        pairLayout->addWidget(form, 1);
        return form;
    };
    m_port = numberField();
    m_portForm = half(impresoras_keys::port, QStringLiteral("Puerto (ej: 9100)"), m_port);
    m_feedLines = numberField();
    m_feedForm = half(impresoras_keys::feedLines, QStringLiteral("Feed antes de cortar (líneas)"), m_feedLines);
    // The wrapper goes in with an empty label, since each half brings its own. Check messages use
    // the keys "port" and "feedLines", not this one.
    m_form->addField(QStringLiteral("portFeed"), QString(), pair);
    m_autoCut = new QCheckBox(QStringLiteral("Corte automático"));
    m_form->addField(QStringLiteral("autoCut"), QString(), m_autoCut);

    m_form->addSection(QStringLiteral("Impresora POS (Windows/USB)"));
    m_useDefault = new QCheckBox(QStringLiteral("Usar impresora predeterminada de Windows"));
    m_form->addField(QStringLiteral("useDefault"), QString(), m_useDefault);
    // Free text with the system's printers offered: a queue may be named
    // before it is installed on this computer.
    m_printerName = new QComboBox;
    m_printerName->setEditable(true);
    // By default an editable combo box adds the typed text to its list on Enter; NoInsert keeps
    // the list to the names the system reported.
    m_printerName->setInsertPolicy(QComboBox::NoInsert);
    m_printerName->lineEdit()->setPlaceholderText(QStringLiteral("Ej: 3nStar POS Printer"));
    m_form->addField(impresoras_keys::printerName, QStringLiteral("Nombre de impresora (opcional)"), m_printerName);
    connect(m_useDefault, &QCheckBox::toggled, this, [this] { syncNameField(); });

    connect(m_form, &FormView::saveRequested, this, [this] { save(); });
    // The button is found by its object name. If the form has none under that name, the styling is
    // skipped and the save action in the bar still works.
    if (auto *button = m_form->findChild<QPushButton *>(QStringLiteral("saveButton"))) {
        button->setIcon(material_icons::icon(QStringLiteral("save"), button->palette().buttonText().color(), 18));
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        button->setMinimumWidth(320);
    }

    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the form follow the width of the viewport; otherwise the scroll area would leave it at
    // its own size.
    scroll->setWidgetResizable(true);
    scroll->setWidget(m_form);

    m_stack = new LoadStateStack(this);
    m_stack->setContent(scroll);
    m_stack->setRetry([this] { load(); });
    // The bar is hidden only while loading, so it comes back after a failed load as well as with
    // the content.
    connect(m_stack, &LoadStateStack::stateChanged, m_bar,
        [this](LoadStateStack::State state) { m_bar->setVisible(state != LoadStateStack::State::Loading); });
    layout->addWidget(m_stack, 1);

    // Both start last because their callbacks write to the fields and the stack, which must exist
    // by then.
    load();
    listPrinters();
}

// Runs at construction and again from the stack's retry. A failed read leaves the fields as they
// were and shows the failure in place of the form.
void ImpresorasScreen::load()
{
    m_stack->showLoading();
    m_bar->hide();
    launchGuarded(this, leerAjustes(m_prefs), [this](Outcome<PrinterSettings> outcome) {
        if (!outcome.ok()) {
            m_stack->showFailed(QStringLiteral("No se pudo leer la configuración de impresoras de este equipo."));
        } else {
            fill(ImpresorasState::fromSettings(outcome.get()));
            m_stack->showContent();
        }
        emit loaded();
    });
}

void ImpresorasScreen::listPrinters()
{
    // The list only helps to type a name: without it the field stays free text.
    launchGuarded(this, impresorasDelSistema(m_platform), [this](Outcome<QList<SystemPrinter>> outcome) {
        if (!outcome.ok())
            return;
        // clear() wipes the edit text, and adding items to an empty combo box selects the first
        // one. The text is therefore saved and put back: with "Caja" loaded and "POS-80" listed,
        // the field would otherwise switch to "POS-80" and the next save would store it.
        const QString typed = m_printerName->currentText();
        m_printerName->clear();
        m_printerName->addItems(printerNameChoices(outcome.get()));
        m_printerName->setEditText(typed);
    });
}

void ImpresorasScreen::fill(const ImpresorasState &state)
{
    m_ip->setText(state.ip);
    m_port->setText(state.port);
    m_feedLines->setText(state.feedLines);
    m_autoCut->setChecked(state.autoCut);
    m_useDefault->setChecked(state.useDefault);
    m_printerName->setEditText(state.printerName);
    // toggled fires only when the check state changes. A stored false on a box that is already
    // unchecked emits nothing, so the name field is brought in line here without relying on the
    // signal.
    syncNameField();
}

// Takes the texts exactly as typed; trimming and number parsing belong to ImpresorasState. For the
// editable combo box currentText() is the edited text, so a name missing from the list is read
// too.
ImpresorasState ImpresorasScreen::read() const
{
    ImpresorasState state;
    state.ip = m_ip->text();
    state.port = m_port->text();
    state.feedLines = m_feedLines->text();
    state.autoCut = m_autoCut->isChecked();
    state.useDefault = m_useDefault->isChecked();
    state.printerName = m_printerName->currentText();
    return state;
}

QString ImpresorasScreen::errorOf(const QString &key) const
{
    return m_form->errorOf(key);
}

void ImpresorasScreen::syncNameField()
{
    // Disabled, the field keeps its text, and the save still stores it.
    m_printerName->setEnabled(!m_useDefault->isChecked());
}

// A refused form never reaches the preferences: port "70000" gets its message, saved() is emitted
// and the method returns. After a successful save the fields are not refilled, so " 9100 " stays
// as typed although 9100 was stored. A failed save does not mark the form clean, so the edits
// still count as unsaved.
void ImpresorasScreen::save()
{
    const ImpresorasState state = read();
    const FieldErrors errors = state.validate();
    m_form->showErrors(errors);
    if (!errors.isEmpty()) {
        emit saved();
        return;
    }
    launchGuarded(this, guardarAjustes(m_prefs, state.toSettings()), [this](Outcome<void> outcome) {
        if (outcome.ok()) {
            // What was stored is now the page's starting point: leaving asks nothing.
            m_form->markClean();
            ToastService::show(this, QStringLiteral("Configuración de impresoras guardada"));
        } else
            failure_report::toastPrefixed(
                this, QStringLiteral("No se pudo guardar la configuración de impresoras: "), outcome.error());
        emit saved();
    });
}
