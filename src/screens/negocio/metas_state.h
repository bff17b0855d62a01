// The business goals without widgets: what each goal's card shows, which
// actions a user gets, the deletion's question, and the goal form's values,
// checks and body, with the branch and employee choices it offers.
#pragma once

#include "data/json.h"
#include "services/negocio_inteligente_service.h"
#include "ui/style_roles.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

class AuthService;

namespace negocio {

inline const QString metasCargaFallback = QStringLiteral("No se pudieron cargar las metas.");
inline const QString metaEliminadaText = QStringLiteral("Meta eliminada correctamente.");
inline const QString metaEliminarFallback = QStringLiteral("No se pudo eliminar la meta.");
inline const QString metaCreadaText = QStringLiteral("Meta creada correctamente.");
inline const QString metaActualizadaText = QStringLiteral("Meta actualizada correctamente.");
inline const QString metaCrearFallback = QStringLiteral("No se pudo crear la meta.");
inline const QString metaEditarFallback = QStringLiteral("No se pudo editar la meta.");
inline const QString empleadosFallback = QStringLiteral("No se pudieron cargar empleados de la sucursal.");
inline const QString fechasFaltanText = QStringLiteral("Selecciona fecha de inicio y fin.");
inline const QString sucursalPrimeroText = QStringLiteral("Selecciona primero una sucursal para filtrar empleados.");

struct GoalPermissions {
    bool create = false;
    bool edit = false;
    bool remove = false;
};
// Each action needs its own name or "negocio_inteligente.ver".
GoalPermissions goalPermissionsOf(const AuthService *auth);

// "progreso" read loosely and kept within 0 to 999.
double clampedProgress(const Json &meta);

struct GoalCard {
    QString title; // "nombre", "Meta" when absent
    QString chip; // "tipo" as received
    double fraction = 0; // the bar, 0 to 1
    QString progressLine; // "62.5% • Actual: 1250.00 / Objetivo: 2000.00"
    QStringList facts; // "Estado: ", "Inicio: ", "Fin: " and, when given, "Asignado: "
    style_roles::Tone tone = style_roles::Tone::Muted;
};
GoalCard goalCardOf(const Json &meta);

// The goal's "id" as a whole number (its integer part); none when it has no
// numeric id.
std::optional<qint64> goalId(const Json &meta);
// "¿Seguro que deseas eliminar la meta "<nombre>"?" ("sin nombre" when absent).
QString deleteQuestion(const Json &meta);

// One entry of a choice: the value sent and the label shown.
struct Choice {
    QString value;
    QString label;
};
QList<Choice> tipoChoices();
QList<Choice> estadoChoices();
// The branches of the form ("Sucursal <id>" for one without a name).
QList<Choice> branchChoices(const Json &sucursales);
// The employees of a branch ("Empleado <id>" for one without a name).
QList<Choice> employeeChoices(const Json &empleados);

// The goal form's values, as the form opens and as the user changes them.
struct MetaForm {
    std::optional<qint64> id; // the goal edited; none for a new one
    bool editing = false;
    QString nombre;
    QString valorObjetivo;
    QString valorActual;
    QString tipo = QStringLiteral("ventas");
    QString estado = QStringLiteral("Activa");
    QString fechaInicio;
    QString fechaFin;
    std::optional<QString> sucursalId;
    std::optional<QString> asignadoA;

    // Prefilled from a goal, or a new goal's defaults without one.
    static MetaForm from(const Json *meta);

    struct Errors {
        std::optional<QString> nombre;
        std::optional<QString> valorObjetivo;
        std::optional<QString> valorActual;
        bool fechasFaltan = false;
        bool ok() const { return !nombre && !valorObjetivo && !valorActual && !fechasFaltan; }
    };
    Errors validate() const;
    // What is sent; none while the form does not validate.
    std::optional<MetaDatos> datos() const;

    // The assigned employee's id as a number, when it is one: the form then
    // looks up that employee's branch before it opens.
    std::optional<qint64> asignadoNumero() const;
};

// A typed amount with every "," read as a decimal point; none when it is not
// a number.
std::optional<double> readAmount(const QString &text);

// "Inicio: 2024-03-01" or "Fecha inicio" (and the same for the end).
QString dateButtonText(bool inicio, const QString &date);
// The day the picker opens on: the text's date, else today.
QDate pickerInitial(const QString &text, const QDate &today);

// The branch of an employee record: its "sucursal" object's "id", else its
// "sucursal_id", as text; none when neither is there.
std::optional<QString> branchOfEmployee(const Json &empleado);

} // namespace negocio
