// The journal entries: the paged list "Asientos" searched on each change,
// the forms "Nuevo Asiento" and "Editar Asiento" with their lines, running
// totals and the balance test that must pass before anything is sent, and
// the read-only detail "Ver Asiento" with the entry's lines. Every move
// replaces the location and every way back goes to the list.
#pragma once

#include "ui/frames/module_screens.h"

#include <memory>

class ApiClient;
class AsientosService;
class CuentasContablesService;

// The services the entry screens read from, on one client.
struct AsientosServicios {
    explicit AsientosServicios(std::shared_ptr<ApiClient> client);
    std::shared_ptr<AsientosService> asientos;
    std::shared_ptr<CuentasContablesService> cuentas;
};

ModuleDescription asientosModulo(std::shared_ptr<AsientosServicios> services);
// The same module read for its detail, which shows the lines as they came.
ModuleDescription asientoVistaModulo(std::shared_ptr<AsientosServicios> services);

namespace asientos {

inline const QStringList tipos = { QStringLiteral("Apertura"), QStringLiteral("Ajuste"), QStringLiteral("Cierre"),
    QStringLiteral("Manual"), QStringLiteral("Automático") };

struct Totales {
    double debe = 0;
    double haber = 0;
};
// The sums of "debe" and "haber" over the lines (a missing amount counts 0).
Totales totales(const Json &lineas);
// Why the lines cannot be sent, in the order the form checks them (no line,
// a line without an account, a total not above 0, totals more than 0.001
// apart); empty when they can.
QString verificar(const Json &lineas);
// The saved body: "fecha" and "descripcion" trimmed, "tipo", and
// "detalles", one object per line ("id" on the edit form for a stored line,
// "cuenta_contable_id" as an integer or null, "debe" and "haber" as
// decimals, "descripcion" trimmed when not blank).
Json cuerpo(const ModuleValues &values, bool edit);
// The lines of a stored entry as the form holds them: its account from
// "cuenta_contable_id", else "cuenta"'s "id", else "cuenta_id"; one empty
// line when it has none.
QString lineasDe(const Json &asiento);
// The stored type when it is one of `tipos`, else "Manual".
QString tipoDe(const Json &asiento);
// The entry of a show reply (asientos::registro); a line amount present but
// not a number, or "detalles" present but not a list, fails the read.
QCoro::Task<Json> leido(QCoro::Task<Json> reply);
// "codigo - nombre" for each account of the lookups' "cuentas".
QList<ModuleChoice> cuentaChoices(const Json &lookups);

} // namespace asientos

class AsientosScreen : public ModuleList<AsientosServicios, asientosModulo> {
    using ModuleList::ModuleList;
};
class CrearAsientoScreen : public ModuleCreate<AsientosServicios, asientosModulo> {
    using ModuleCreate::ModuleCreate;
};
class EditarAsientoScreen : public ModuleEdit<AsientosServicios, asientosModulo> {
    using ModuleEdit::ModuleEdit;
};
class VerAsientoScreen : public ModuleDetail<AsientosServicios, asientoVistaModulo> {
    using ModuleDetail::ModuleDetail;
};
