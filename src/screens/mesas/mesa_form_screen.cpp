/*
 * One form serves both creating and editing a table; whether m_id is set decides the title, the
 * state field, the initial load and the service call. Loading fills m_values, and showValues
 * copies it to the widgets. Saving goes the other way: the widgets are read into m_values, which
 * is validated, converted to a form and submitted. The stack switches between the spinner and the
 * page, so each path that shows the spinner must end in showContent.
 */
#include "screens/mesas/mesa_form_screen.h"

#include "data/write_outcome.h"
#include "services/mesas_service.h"
#include "ui/frames/app_bar.h"
#include "ui/frames/failure_report.h"
#include "ui/frames/form_view.h"
#include "ui/frames/latest_loader.h"
#include "ui/frames/load_state_stack.h"
#include "ui/router.h"
#include "ui/toast_service.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QCoro::Task<Json> obtenerMesa(std::shared_ptr<MesasService> service, qint64 id)
{
    co_return co_await service->obtenerMesa(id);
}

// The id picks the call: with one the table is edited, without one it is added. The form is held
// by value in the coroutine frame, so it outlives the wait.
QCoro::Task<Json> guardarMesa(std::shared_ptr<MesasService> service, std::optional<qint64> id, MultipartForm form)
{
    if (id)
        co_return co_await service->editarMesa(*id, form);
    co_return co_await service->agregarMesa(form);
}

} // namespace

MesaFormScreen::MesaFormScreen(
    std::shared_ptr<MesasService> service, Router *router, std::optional<qint64> id, QWidget *parent)
    : QWidget(parent)
    , m_service(std::move(service))
    , m_router(router)
    , m_id(id)
    , m_loader(new LatestLoader(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_bar = new AppBar(m_id ? QStringLiteral("Editar Mesa") : QStringLiteral("Nueva Mesa"), this);
    m_bar->setBackAction([this] { backToList(); });
    layout->addWidget(m_bar);

    m_stack = new LoadStateStack(this);
    auto *page = new QWidget;
    auto *pageLayout = new QVBoxLayout(page);
    m_form = new FormView(page);
    m_form->setWriteWords({ QStringLiteral("la mesa pudo haberse guardado"), QStringLiteral("la lista de mesas") });
    m_nombre = new QLineEdit;
    m_form->addField(QStringLiteral("nombre"), QStringLiteral("Nombre"), m_nombre);
    m_capacidad = new QLineEdit;
    m_capacidad->setInputMethodHints(Qt::ImhDigitsOnly);
    m_form->addField(QStringLiteral("capacidad"), QStringLiteral("Capacidad"), m_capacidad);
    if (m_id) {
        m_estado = new QComboBox;
        m_estado->addItems(mesas::estados());
        // Nothing is selected until the record arrives, so the first state is not taken for the
        // table's own.
        m_estado->setCurrentIndex(-1);
        m_form->addField(QStringLiteral("estado"), QStringLiteral("Estado"), m_estado);
        // The state reaches m_values here, on a user's pick only. save() does not read the combo,
        // and showValues changing the index does not come back through this handler.
        connect(
            m_estado, &QComboBox::activated, this, [this](int index) { m_values.estado = m_estado->itemText(index); });
    }
    m_comentarios = new QPlainTextEdit;
    // Room for two lines of text plus 14 pixels: with a line spacing of 17 the height is 48.
    m_comentarios->setFixedHeight(2 * m_comentarios->fontMetrics().lineSpacing() + 14);
    m_form->addField(QStringLiteral("comentarios"), QStringLiteral("Comentarios"), m_comentarios);
    pageLayout->addWidget(m_form);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *guardar = new QPushButton(QStringLiteral("Guardar"));
    guardar->setObjectName(QStringLiteral("guardarButton"));
    guardar->setDefault(true);
    // The button only triggers the form's save action, so saving has one path whichever way it
    // starts. The next connection copies the action's enabled state, so the button is disabled
    // whenever the action is.
    connect(guardar, &QPushButton::clicked, m_form->saveAction(), &QAction::trigger);
    connect(m_form->saveAction(), &QAction::changed, guardar,
        [this, guardar] { guardar->setEnabled(m_form->saveAction()->isEnabled()); });
    m_volver = new QPushButton(QStringLiteral("Volver"));
    m_volver->setObjectName(QStringLiteral("volverButton"));
    connect(m_volver, &QPushButton::clicked, this, [this] { backToList(); });
    buttons->addWidget(guardar);
    buttons->addWidget(m_volver);
    buttons->addStretch(1);
    pageLayout->addLayout(buttons);
    pageLayout->addStretch(1);
    m_stack->setContent(page);
    layout->addWidget(m_stack, 1);

    connect(m_form, &FormView::saveRequested, this, [this] { save(); });
    // Only an existing table has something to fetch; the create form shows its page right away.
    if (m_id)
        load();
    else
        m_stack->showContent();
}

// Does nothing without a router, so the screen can also be built with a null one.
void MesaFormScreen::backToList()
{
    if (m_router)
        m_router->go(mesas::listPath);
}

void MesaFormScreen::load()
{
    m_stack->showLoading();
    m_loader->run(obtenerMesa(m_service, *m_id), [this](Outcome<Json> outcome) {
        if (outcome.ok()) {
            m_values.fill(outcome.get());
            showValues();
        } else {
            failure_report::toastPrefixed(this, QStringLiteral("Error cargando mesa: "), outcome.error());
        }
        // Runs after success and failure alike, otherwise a failed load would leave the spinner
        // up.
        m_stack->showContent();
    });
}

void MesaFormScreen::showValues()
{
    m_nombre->setText(m_values.nombre);
    m_capacidad->setText(m_values.capacidad);
    m_comentarios->setPlainText(m_values.comentarios);
    if (m_estado)
        m_estado->setCurrentIndex(m_values.estado ? int(mesas::estados().indexOf(*m_values.estado)) : -1);
}

// Reads the text fields, checks them and submits. Nothing is sent while there are errors.
void MesaFormScreen::save()
{
    m_values.nombre = m_nombre->text();
    m_values.capacidad = m_capacidad->text();
    m_values.comentarios = m_comentarios->toPlainText();
    const FieldErrors errors = m_values.validate();
    // Called before the early return, so the form also receives an empty set when the input is
    // valid.
    m_form->showErrors(errors);
    if (!errors.isEmpty())
        return;
    // Fixed before the request and captured, so the reply chooses its words by the mode the save
    // started in. Only editing covers the page with the spinner.
    const bool editing = m_id.has_value();
    if (editing)
        m_stack->showLoading();
    m_form->submit(guardarMesa(m_service, m_id, m_values.toForm(editing)), [this, editing](Outcome<Json> outcome) {
        m_stack->showContent();
        if (!outcome.ok()) {
            // An unknown outcome is told by the form.
            if (!write_outcome::isUnknown(outcome.error()))
                ToastService::show(this,
                    (editing ? QStringLiteral("Error al actualizar: ") : QStringLiteral("Error al crear: "))
                        + write_outcome::refusedText(outcome.error(), QStringLiteral("no se pudo guardar.")),
                    ToastKind::Error);
            // Stays on the form with the typed values, so the user can correct them and save
            // again; only a success leaves for the list.
            return;
        }
        ToastService::show(
            this, editing ? QStringLiteral("Mesa actualizada") : QStringLiteral("Mesa creada"), ToastKind::Success);
        backToList();
    });
}
