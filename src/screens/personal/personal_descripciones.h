// What the personnel modules' descriptions are made of: the texts each
// derives from the name of its record, the fields and columns they share,
// the lookups of their forms and the wiring of their service calls. Each
// module's own file (departamentos_modulo.cpp, …) holds only what is its own.
#pragma once

#include "screens/personal/personal_modulos.h"
#include "services/loaded.h"

#include <QTime>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace personal {

enum class Genero { Masculino, Femenino };
// Whether the list may be narrowed to one employee and the create form start on it.
enum class Alcance { Todos, PorEmpleado };

// How a module names its record; its texts are built from these words.
struct Registro {
    QString ruta; // "/deducciones": the paths and the permission names
    QString singular; // "deducción"
    QString plural; // "deducciones"
    QString titulo; // the word of the form titles: "Deducción" ("asistencia" keeps its small letter)
    Genero genero = Genero::Masculino;
    Alcance alcance = Alcance::Todos;
};

// A contract, attendance, vacation, deduction, benefit or payroll: the
// paths, the list's search and card, "Nuevo", and every text ("Nueva
// Deducción", "Editar Deducción #7", "la deducción pudo haberse guardado",
// …); the saved toasts of the edit form in the plain style.
ModuleDescription registroDePersonal(
    const Registro &r, const PersonalContexto &c, std::function<QStringList(const Json &)> buscados);
// An attendance or vacation, a record of one employee: as above, asked
// about as "este registro", with its employee as the first column, field
// and detail row, the employees as the form's lookup, and `check` asked
// after the create form's "Seleccione empleado".
ModuleDescription registroDeEmpleado(const Registro &r, const PersonalServicios &s, const PersonalContexto &c,
    std::function<QStringList(const Json &)> buscados, std::function<QString(const ModuleValues &)> check);
// A deduction or benefit, a named concept of the payroll that can be
// switched off: as above, with its id and name first and its "Activo" last
// in the list, the form and the detail, around the columns, fields and rows
// of its own; the saved toasts of both forms plain.
ModuleDescription conceptoDePlanilla(const Registro &r, const PersonalContexto &c,
    std::function<QStringList(const Json &)> buscados, QList<JsonColumn> columnas, QList<ModuleField> campos,
    QList<ModuleDetailRow> filas);
// A department or position: the same, worded as those lists word it ("Sin
// departamentos", "Ver Departamento", "Error al crear: ", the question that
// names the record), with the list replacing the location, the id, name and
// description columns, the name and description fields, and the detail's
// heading and description.
ModuleDescription catalogoDePersonal(const Registro &r, std::function<QStringList(const Json &)> buscados);

// The whole list in one reply, as the frame's one page; entries that are no
// object are skipped.
QCoro::Task<Json> todo(QCoro::Task<Loaded<Json>> list);

// The list, read and delete calls of a module on its service's three methods.
template<typename Service>
void llamadasDe(ModuleCalls &calls, std::shared_ptr<Service> service, QCoro::Task<Loaded<Json>> (Service::*listar)(),
    QCoro::Task<Json> (Service::*obtener)(qint64), QCoro::Task<void> (Service::*eliminar)(qint64))
{
    calls.list = [service, listar](ListRequest) { return todo(((*service).*listar)()); };
    calls.read = [service, obtener](qint64 id) { return ((*service).*obtener)(id); };
    calls.remove = [service, eliminar](qint64 id) { return ((*service).*eliminar)(id); };
}

// A cell or row of a key's text as it came.
std::function<QString(const Json &)> crudo(std::string key);
// "Activo" on green or "Inactivo" on grey, by the module's rule.
JsonColumn chipActivo(bool (*activo)(const Json &));

// A choice of ids read from a lookup list: each object's "id" (those that
// do not read as a whole number other than 0 are not offered) and its label.
QList<ModuleChoice> opcionesDe(const Json &list, const std::function<QString(const Json &, const QString &)> &label);
// An id of the record: `key` (its whole part when a number), else the "id"
// of the nested `nested` object; as text for the form, empty for none.
QVariant idLeido(const Json &r, std::string_view key, std::string_view nested);
std::optional<qint64> idElegido(const ModuleValues &v, const QString &key);
std::optional<QString> siHay(const QString &text);
// A stored text, empty when missing or null.
std::function<QVariant(const Json &)> textoDe(std::string key);

// "Ana (#5)", or `sinNombre` and the id when the name is blank.
QString conId(const QString &nombre, const QString &id, const QString &sinNombre);
// An employee in a drop-down: its first name ("nombre", "name" or
// "nombres") and "(#5)", or "Empleado #5" without a name.
QString etiquetaEmpleado(const Json &e, const QString &id);
// The employee drop-down: disabled on the edit form, where the record's
// employee cannot change.
ModuleField campoEmpleado(bool edit, std::function<QString(const Json &, const QString &)> label);
// The employees the record forms offer: the first page of 200.
QCoro::Task<Json> empleadosLookup(std::shared_ptr<EmpleadosService> empleados);
// A date field showing `vacio` without a date, whose picker spans `anios`
// years either side; `respaldo` is the field whose date it opens on while
// it has none.
ModuleField campoFecha(QString key, QString label, QString vacio, int anios, QString respaldo = {},
    std::function<QVariant(const Json &)> read = {});
ModuleField campoHora(QString key, QString label, QTime porDefecto);
// A drop-down of fixed texts, on `porDefecto` when the key is missing.
ModuleField campoFijo(QString key, QString label, QStringList choices, QString porDefecto);

// A number field: `invalido` for a text that reads as no number, then the
// range check of the number.
Validator numeroValido(QString invalido, std::function<QString(double)> rango = {});
std::optional<double> numeroDe(const ModuleValues &v, const QString &key);

} // namespace personal
