/*
 * Puts the personnel descriptions on the generic list and form screens and adds what is special to
 * them. A list opened for one employee gets a filter card whose text is refreshed when a page is
 * shown; a create form opened for one gets that employee as its starting value. The payroll edit
 * form adds a button that runs a guarded request, follows the save action's enabled state and, on
 * success, leaves for the payroll's detail. The m_generando flag ties the click and the save
 * action's handler together, so both must respect it.
 */
#include "screens/personal/personal_screens.h"

#include "core/guarded_launch.h"
#include "data/json_cast.h"
#include "data/write_outcome.h"
#include "screens/personal/personal_reglas.h"
#include "services/planillas_service.h"
#include "ui/frames/card_delegate.h"
#include "ui/frames/form_view.h"
#include "ui/frames/load_state_stack.h"
#include "ui/frames/paged_list_view.h"
#include "ui/material_icons.h"
#include "ui/style_roles.h"
#include "ui/toast_service.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

// module and navigator are copied into the base, not moved, because the body still reads both.
RegistrosListScreen::RegistrosListScreen(ModuleDescription module, const AuthService *session, Navigator navigator,
    std::optional<qint64> empleadoId, std::function<QString(const Json &)> etiqueta, const QVariant &extra,
    QWidget *parent)
    : ModuleListScreen(module, session, navigator, extra, parent)
{
    // Without an employee no card is built, and filtro() and quitarFiltro() return null.
    if (!empleadoId)
        return;
    auto *card = new QFrame(this);
    card->setObjectName(QStringLiteral("filtroEmpleado"));
    style_roles::apply(card, StyleRole::InfoNotice);
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(12, 6, 12, 6);
    m_filtro = new QLabel(card);
    m_filtro->setObjectName(QStringLiteral("filtroTexto"));
    row->addWidget(m_filtro, 1);
    m_quitar = new QPushButton(QStringLiteral("Quitar filtro"), card);
    m_quitar->setObjectName(QStringLiteral("quitarFiltro"));
    m_quitar->setIcon(material_icons::themedIcon(QStringLiteral("close"), QPalette::ButtonText, 18));
    m_quitar->setFlat(true);
    row->addWidget(m_quitar);
    if (auto *column = qobject_cast<QVBoxLayout *>(layout()))
        column->insertWidget(1, card);
    const QString plain = module.paths.list;
    connect(m_quitar, &QPushButton::clicked, this, [navigator, plain] { navigator.replace(plain); });
    // The lambda outlives the constructor, so it holds its own copy of the id rather than a
    // reference to the parameter.
    const qint64 id = *empleadoId;
    const auto mostrar = [this, id, etiqueta] {
        m_filtro->setText(
            QStringLiteral("Filtrado por empleado: ") + personal::etiquetaFiltro(list()->state().rows(), id, etiqueta));
    };
    // Run once now, when rows may not have arrived yet: the card then shows "#5" and takes the
    // name once a page with that employee is shown.
    mostrar();
    connect(list(), &PagedListView::pageShown, this, mostrar);
}

RegistroCreateScreen::RegistroCreateScreen(
    ModuleDescription module, std::optional<qint64> empleadoId, Navigator navigator, QWidget *parent)
    : ModuleFormScreen(std::move(module), std::nullopt, std::move(navigator), parent)
{
    if (!empleadoId)
        return;
    // Chosen once the lookup brings the employee; an employee it lacks leaves the choice empty.
    ModuleValues start;
    // The id is set as text, the form in which idLeido hands ids to these forms too.
    start.set(QStringLiteral("empleado_id"), QString::number(*empleadoId));
    setValues(start);
}

DepartamentosScreen::DepartamentosScreen(
    const PersonalServicios &s, const AuthService *session, Navigator navigator, const QVariant &extra, QWidget *parent)
    : RegistrosListScreen(departamentosModulo(s), session, std::move(navigator), std::nullopt, {}, extra, parent)
{
    // Sets a card title that still identifies a record without a name, such as "Departamento #4".
    list()->cardDelegate()->setTitle(
        [](const Json &r) { return personal::tituloDeTarjeta(r, QStringLiteral("Departamento")); });
}

PuestosScreen::PuestosScreen(
    const PersonalServicios &s, const AuthService *session, Navigator navigator, const QVariant &extra, QWidget *parent)
    : RegistrosListScreen(puestosModulo(s), session, std::move(navigator), std::nullopt, {}, extra, parent)
{
    list()->cardDelegate()->setTitle(
        [](const Json &r) { return personal::tituloDeTarjeta(r, QStringLiteral("Puesto")); });
}

// The employee is passed twice: to the description through the context and to the base for the
// filter card. The card shows first name and surname, through nombreApellido.
ContratosScreen::ContratosScreen(const PersonalServicios &s, const AuthService *session, Navigator navigator,
    std::optional<qint64> empleadoId, QWidget *parent)
    : RegistrosListScreen(contratosModulo(s, { .empleadoId = empleadoId }), session, std::move(navigator), empleadoId,
        personal::nombreApellido, {}, parent)
{
    // The "Inicio" cell holds two lines: the start and the end.
    list()->table()->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
}

// The filter card shows the first name alone here, through nombreSolo, unlike the contracts list.
AsistenciasScreen::AsistenciasScreen(const PersonalServicios &s, const AuthService *session, Navigator navigator,
    std::optional<qint64> empleadoId, QWidget *parent)
    : RegistrosListScreen(asistenciasModulo(s, { .empleadoId = empleadoId }), session, std::move(navigator), empleadoId,
        personal::nombreSolo, {}, parent)
{
}

VacacionesScreen::VacacionesScreen(const PersonalServicios &s, const AuthService *session, Navigator navigator,
    std::optional<qint64> empleadoId, QWidget *parent)
    : RegistrosListScreen(vacacionesModulo(s, { .empleadoId = empleadoId }), session, std::move(navigator), empleadoId,
        personal::nombreSolo, {}, parent)
{
}

DeduccionesScreen::DeduccionesScreen(
    const PersonalServicios &s, const AuthService *session, Navigator navigator, QWidget *parent)
    : RegistrosListScreen(deduccionesModulo(s), session, std::move(navigator), std::nullopt, {}, {}, parent)
{
}

BeneficiosScreen::BeneficiosScreen(
    const PersonalServicios &s, const AuthService *session, Navigator navigator, QWidget *parent)
    : RegistrosListScreen(beneficiosModulo(s), session, std::move(navigator), std::nullopt, {}, {}, parent)
{
}

PlanillasScreen::PlanillasScreen(
    const PersonalServicios &s, const AuthService *session, Navigator navigator, QWidget *parent)
    : RegistrosListScreen(planillasModulo(s), session, std::move(navigator), std::nullopt, {}, {}, parent)
{
}

// navigator is copied into the base because m_navigator needs it too; a move would leave the
// member with an emptied one.
EditarPlanillaScreen::EditarPlanillaScreen(const PersonalServicios &s, qint64 id, Navigator navigator, QWidget *parent)
    : ModuleFormScreen(planillasModulo(s, { .id = id }), id, navigator, parent)
    , m_service(s.planillas)
    , m_planilla(id)
    , m_navigator(navigator)
{
    m_generar = new QPushButton(QStringLiteral("Generar detalles de planilla"));
    m_generar->setObjectName(QStringLiteral("generarButton"));
    style_roles::apply(m_generar, StyleRole::PrimaryButton);
    form()->addField(QStringLiteral("generar"), QString(), m_generar);
    connect(m_generar, &QPushButton::clicked, this, [this] { generar(); });
    // Off while a save runs, as "Guardar" is.
    connect(form()->saveAction(), &QAction::changed, this,
        [this] { m_generar->setEnabled(!m_generando && form()->saveAction()->isEnabled()); });
}

namespace {

// The service is taken by value: the coroutine frame keeps its own shared_ptr, so the service
// lives until the reply even if the screen is destroyed first.
QCoro::Task<Json> generarHeld(std::shared_ptr<PlanillasService> service, qint64 id)
{
    co_return co_await service->generarDetallesPlanilla(id);
}

// Gives generar(), which is not a coroutine itself, an already finished task to return when it
// declines to start.
QCoro::Task<void> nada()
{
    co_return;
}

} // namespace

QCoro::Task<void> EditarPlanillaScreen::generar()
{
    // One generation at a time, and only of a payroll that was read.
    if (m_generando || stack()->state() != LoadStateStack::State::Content)
        return nada();
    // Set before the button changes and the request starts: if the save action changes during the
    // run, its handler sees the flag and keeps the button off.
    m_generando = true;
    m_generar->setEnabled(false);
    m_generar->setText(QStringLiteral("Generando…"));
    return launchGuarded(this, generarHeld(m_service, m_planilla), [this](Outcome<Json> outcome) {
        // Cleared before the outcome is examined, so a failed run can be tried again.
        m_generando = false;
        m_generar->setText(QStringLiteral("Generar detalles de planilla"));
        m_generar->setEnabled(true);
        if (!outcome.ok()) {
            const write_outcome::Told told = write_outcome::tell(outcome.error(),
                { QStringLiteral("los detalles pudieron haberse generado"), QStringLiteral("la planilla") },
                QStringLiteral("Error generando planilla: "), QStringLiteral("no se pudo generar."));
            ToastService::show(this, told.text, ToastKind::Error);
            // A failure stops here: the form is not marked clean and the screen stays open.
            return;
        }
        ToastService::show(this, personal::resumenGeneracion(outcome.get()), ToastKind::Success);
        // The lines are the stored payroll's: the form's edits stay unsaved, as said.
        form()->markClean();
        m_navigator.replace(QStringLiteral("/planillas/ver/") + QString::number(m_planilla));
    });
}
