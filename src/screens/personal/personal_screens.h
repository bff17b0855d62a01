// The personnel screens, each its module's description (personal_modulos.h)
// on the module frame. The lists of contracts, attendance and vacations may
// be narrowed to one employee (the route's "empleado_id"), shown in a card
// with "Quitar filtro", and their create forms start on that employee. The
// payroll's edit form also asks the backend to generate its lines.
#pragma once

#include "screens/personal/personal_modulos.h"
#include "ui/frames/module_screens.h"

#include <functional>
#include <optional>

class QLabel;
class QPushButton;

// A list of the personnel records; with an employee, only that employee's.
class RegistrosListScreen : public ModuleListScreen {
    Q_OBJECT
public:
    RegistrosListScreen(ModuleDescription module, const AuthService *session, Navigator navigator,
        std::optional<qint64> empleadoId = std::nullopt, std::function<QString(const Json &)> etiqueta = {},
        const QVariant &extra = {}, QWidget *parent = nullptr);

    // The "Filtrado por empleado: " card's text and its button (none without a filter).
    QLabel *filtro() const { return m_filtro; }
    QPushButton *quitarFiltro() const { return m_quitar; }

private:
    QLabel *m_filtro = nullptr;
    QPushButton *m_quitar = nullptr;
};

// A create form that starts on the employee it was opened for, when the
// lookup offers that employee.
class RegistroCreateScreen : public ModuleFormScreen {
    Q_OBJECT
public:
    RegistroCreateScreen(
        ModuleDescription module, std::optional<qint64> empleadoId, Navigator navigator, QWidget *parent = nullptr);
};

class DepartamentosScreen : public RegistrosListScreen {
    Q_OBJECT
public:
    DepartamentosScreen(const PersonalServicios &s, const AuthService *session, Navigator navigator,
        const QVariant &extra = {}, QWidget *parent = nullptr);
};
class PuestosScreen : public RegistrosListScreen {
    Q_OBJECT
public:
    PuestosScreen(const PersonalServicios &s, const AuthService *session, Navigator navigator,
        const QVariant &extra = {}, QWidget *parent = nullptr);
};
class ContratosScreen : public RegistrosListScreen {
    Q_OBJECT
public:
    ContratosScreen(const PersonalServicios &s, const AuthService *session, Navigator navigator,
        std::optional<qint64> empleadoId = std::nullopt, QWidget *parent = nullptr);
};
class AsistenciasScreen : public RegistrosListScreen {
    Q_OBJECT
public:
    AsistenciasScreen(const PersonalServicios &s, const AuthService *session, Navigator navigator,
        std::optional<qint64> empleadoId = std::nullopt, QWidget *parent = nullptr);
};
class VacacionesScreen : public RegistrosListScreen {
    Q_OBJECT
public:
    VacacionesScreen(const PersonalServicios &s, const AuthService *session, Navigator navigator,
        std::optional<qint64> empleadoId = std::nullopt, QWidget *parent = nullptr);
};
class DeduccionesScreen : public RegistrosListScreen {
    Q_OBJECT
public:
    DeduccionesScreen(
        const PersonalServicios &s, const AuthService *session, Navigator navigator, QWidget *parent = nullptr);
};
class BeneficiosScreen : public RegistrosListScreen {
    Q_OBJECT
public:
    BeneficiosScreen(
        const PersonalServicios &s, const AuthService *session, Navigator navigator, QWidget *parent = nullptr);
};
class PlanillasScreen : public RegistrosListScreen {
    Q_OBJECT
public:
    PlanillasScreen(
        const PersonalServicios &s, const AuthService *session, Navigator navigator, QWidget *parent = nullptr);
};

// The payroll's edit form with "Generar detalles de planilla": the backend
// computes the lines of the payroll as stored (edits not yet saved are
// neither saved nor sent), and the detail opens with them.
class EditarPlanillaScreen : public ModuleFormScreen {
    Q_OBJECT
public:
    EditarPlanillaScreen(const PersonalServicios &s, qint64 id, Navigator navigator, QWidget *parent = nullptr);
    QPushButton *generarButton() const { return m_generar; }
    QCoro::Task<void> generar();

private:
    std::shared_ptr<PlanillasService> m_service;
    qint64 m_planilla;
    Navigator m_navigator;
    QPushButton *m_generar;
    bool m_generando = false;
};
