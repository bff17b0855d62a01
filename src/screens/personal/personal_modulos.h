// The personnel modules as descriptions on the module frame: departments
// and positions, contracts, attendance and vacations (the three an
// employee's detail opens for one employee), deductions, benefits and
// payrolls. Each lists the whole resource in one reply and searches it on
// the client; its forms and detail read and write one record. Each module's
// description has its own file (departamentos_modulo.cpp, …), built on what
// they share (personal_descripciones.h).
#pragma once

#include "ui/frames/module_frame.h"

#include <memory>
#include <optional>

class ApiClient;
class AuthService;
class BeneficiosService;
class ContratosService;
class AsistenciasService;
class DeduccionesService;
class DepartamentosService;
class EmpleadosService;
class MonedasService;
class PlanillasService;
class PuestosService;
class VacacionesService;

// The services the personnel screens talk through, on one client.
struct PersonalServicios {
    std::shared_ptr<DepartamentosService> departamentos;
    std::shared_ptr<PuestosService> puestos;
    std::shared_ptr<ContratosService> contratos;
    std::shared_ptr<AsistenciasService> asistencias;
    std::shared_ptr<VacacionesService> vacaciones;
    std::shared_ptr<DeduccionesService> deducciones;
    std::shared_ptr<BeneficiosService> beneficios;
    std::shared_ptr<PlanillasService> planillas;
    std::shared_ptr<EmpleadosService> empleados;
    std::shared_ptr<MonedasService> monedas;

    static PersonalServicios sobre(std::shared_ptr<ApiClient> client);
};

// What a screen adds to its module's description.
struct PersonalContexto {
    // The employee the list is narrowed to, or the create form starts on.
    std::optional<qint64> empleadoId = {};
    // The record of an edit form or a detail (their titles carry it).
    std::optional<qint64> id = {};
    // The signed-in user, who is responsible for a new payroll.
    const AuthService *session = nullptr;
};

ModuleDescription departamentosModulo(const PersonalServicios &s, const PersonalContexto &c = {});
ModuleDescription puestosModulo(const PersonalServicios &s, const PersonalContexto &c = {});
ModuleDescription contratosModulo(const PersonalServicios &s, const PersonalContexto &c = {});
ModuleDescription asistenciasModulo(const PersonalServicios &s, const PersonalContexto &c = {});
ModuleDescription vacacionesModulo(const PersonalServicios &s, const PersonalContexto &c = {});
ModuleDescription deduccionesModulo(const PersonalServicios &s, const PersonalContexto &c = {});
ModuleDescription beneficiosModulo(const PersonalServicios &s, const PersonalContexto &c = {});
ModuleDescription planillasModulo(const PersonalServicios &s, const PersonalContexto &c = {});

namespace personal {

// The label an employee-bound list shows after "Filtrado por empleado: ":
// the employee of the first loaded row that carries `empleadoId`, by the
// list's own label, else "#" and the id.
QString etiquetaFiltro(
    const std::vector<Json> &rows, qint64 empleadoId, const std::function<QString(const Json &)> &etiqueta);
// A contract's nested employee, position or currency on its detail: an
// object's name, "#" and a number's whole part, a text unless "null".
QString etiquetaAnidada(const Json &value);

} // namespace personal
