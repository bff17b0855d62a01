// What the employee screens decide without a window: how an employee record
// is read and shown (name, identity, branch, state, salary and dates), the
// list's query and reply form, the create and edit form's values with their
// checks and multipart fields, the lookups of the form's choices, and the
// wording of a failed save.
#pragma once

#include "core/api_request.h"
#include "data/field_errors.h"
#include "data/json.h"
#include "services/empleados_service.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <exception>
#include <optional>
#include <string_view>

class AuthService;
struct ListRequest;

namespace empleados {

// ---- reading a record ------------------------------------------------------

// The value's text form; empty when missing or null.
QString textOf(const Json &record, std::string_view key);
// "nombre", then a blank and "apellido" when the record has "apellido".
QString nombreCompleto(const Json &record);
// "identidad", else "dni".
QString identidadOf(const Json &record);
// The "nombre" of the nested "sucursal" object; empty otherwise.
QString sucursalOf(const Json &record);
// The "name" of the nested "usuario" object, else "usuario" itself when it is no object.
QString usuarioOf(const Json &record);
// The text, or "-" when it is empty.
QString orDash(const QString &text);

// The colour an employee's state is shown on.
enum class EstadoColor { Verde, Gris, Naranja, AzulGris };
EstadoColor estadoColor(const QString &estado);
// The state as the chip reads it: "Sin estado" when empty.
QString estadoTexto(const QString &estado);

// ---- the list --------------------------------------------------------------

inline const QString ordenPorDefecto = QStringLiteral("Fecha creado Desc");
// The four orders; each value is its own label.
const QStringList &ordenes();

// An entry of a choice: the value it stores and the text it shows.
struct Opcion {
    QString value;
    QString label;
    bool operator==(const Opcion &) const = default;
};
// A lookup list (branches, departments) as choices: "id" as text, "nombre",
// or `prefijo` followed by the id when "nombre" is missing.
QList<Opcion> opcionesDe(const Json &list, const QString &prefijo);

// The signed-in administrator's branch as text: only for a user holding the
// role "Admin" whose user record carries a branch id.
std::optional<QString> adminSucursalId(const AuthService *session);

// The service's options of a page request: the search as typed, the
// filters ("all" when not set) and the order.
EmpleadosListOptions listOptions(const ListRequest &request);
// The reply as {"data", "meta"}: the rows of "data" (none when missing), and
// from "meta" the current page (1), the last page (1) and the total (the
// number of rows) when missing or not whole numbers.
Json listPage(const Json &body);

// ---- the forms -------------------------------------------------------------

struct FotoElegida {
    QString fileName;
    QByteArray bytes;
};

// The values of the create or the edit form, as typed.
struct EmpleadoForm {
    bool edit = false;
    QString nombre, apellido, identidad, email, telefono;
    QString fechaIngreso, fechaNacimiento, direccion;
    QString salarioBase, comision, observaciones;
    std::optional<QString> tipoIdentidad; // create only
    QString estado = QStringLiteral("Activo");
    std::optional<QString> sucursalId;
    std::optional<QString> usuarioId;
    std::optional<FotoElegida> foto; // picked in this visit of the form

    // "Requerido", "Email inválido" and "Número inválido" by field key.
    FieldErrors validate() const;
    // Create only: whether a branch is chosen.
    bool sucursalElegida() const { return sucursalId && !sucursalId->isEmpty(); }
    // The multipart form of the save, its fields in the backend's order.
    MultipartForm toForm() const;
};

// The employee to edit as read from its record.
struct EmpleadoGuardado {
    EmpleadoForm form;
    QString fotoGuardada; // the stored photo's name; empty when none
    QString sucursalNombre; // the nested branch's name, for a branch the lookup lacks
    QString usuarioNombre; // the linked user's display name; empty when none
};
EmpleadoGuardado fromRecord(const Json &record);

// The form's lookups: the branches of "sucursales" and the users of
// "usuarios" (a user's label: "name", "nombre" or "nombre_completo").
struct Foraneas {
    QList<Opcion> sucursales;
    QList<Opcion> usuarios;
};
Foraneas foraneasDe(const Json &reply);

// The text trimmed, every comma a point.
QString normalizeDecimal(const QString &text);
// The field a backend error key stands for, by form.
QString labelForField(const QString &key, bool edit);
// The toast of a failed load or save: a 422's first field message or its
// "message", otherwise apiErrorMessage with the fallback.
QString friendlyError(const std::exception_ptr &error, const QString &fallback, bool edit);
// "Imagen cargada: 120.50 KB".
QString imagenCargadaText(qsizetype bytes);

// ---- the detail ------------------------------------------------------------

// Two decimals, thousands grouped: 12,500.00; -1,234.50.
QString formatNumber(double value);
// "L " and the amount; empty for an empty salary.
QString salarioTexto(const QString &stored);
// dd/MM/yyyy from an ISO date or a day-month-year text; otherwise as stored.
QString fechaTexto(const QString &stored);

// One of the detail's quick links.
struct Enlace {
    QString text;
    QString location;
    bool nuevo = false; // the three that create a record (outlined, with a plus)
};
QList<Enlace> enlaces(qint64 empleadoId);

} // namespace empleados
