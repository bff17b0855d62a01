// What the operative inventory pages read and check without a window: the
// loose readers of ids and quantities, the cells of an item (its related
// records by name, the backend's alert), the filters' request, the item
// form's values and checks, the adjustment's checks and the movements' rows.
#pragma once

#include "data/field_errors.h"
#include "data/json.h"
#include "services/inventario_operativo_service.h"

#include <QString>
#include <QStringList>

#include <optional>

struct ListRequest;

namespace inventario_operativo {

// The permission names of the screen's commands.
namespace permisos {
    inline const QString ver = QStringLiteral("inventario_operativo.ver");
    inline const QString crear = QStringLiteral("inventario_operativo.crear");
    inline const QString editar = QStringLiteral("inventario_operativo.editar");
    inline const QString eliminar = QStringLiteral("inventario_operativo.eliminar");
    inline const QString ajustar = QStringLiteral("inventario_operativo.ajustar");
    inline const QString movimientos = QStringLiteral("inventario_operativo.movimientos");
}

// An id: an integer as it is, any other value's text as a whole number;
// none when missing, empty, decimal ("3.0", 3.5) or a word.
std::optional<qint64> intValue(const Json &value);
// A typed quantity: blank is 0, a whole number stays whole, a decimal with a
// point or a comma is a decimal; none for any other text.
std::optional<Json> numValue(const QString &text);

// Only the JSON boolean true puts an item in alert.
bool alertaActiva(const Json &item);
// An object's "nombre" as text; empty for anything else.
QString nombreRelacionado(const Json &value);
// A key's text as the backend wrote it, `missing` when absent.
QString texto(const Json &item, const char *key, const QString &missing = QString());

// The list's filters as the service takes them: "all" for one not chosen.
struct Filtros {
    QString busqueda;
    QString categoria = QStringLiteral("all");
    QString sucursal = QStringLiteral("all");
    bool soloAlertas = false;
};
Filtros filtrosDe(const ListRequest &request);

// The entries of a lookup's drop-down: {id as text, "nombre" as text}.
struct Opcion {
    QString valor;
    QString texto;
};
QList<Opcion> opciones(const Json &lookups, const char *key);

// The item form's fields as typed (the ids chosen, the switch).
struct ItemForm {
    QString nombre;
    QString presentacion;
    QString cantidadActual = QStringLiteral("0");
    QString stockMinimo = QStringLiteral("0");
    QString consumoDiarioPromedio = QStringLiteral("0");
    std::optional<qint64> categoriaOperativaId;
    QString categoriaNombre;
    std::optional<qint64> proveedorId;
    std::optional<qint64> sucursalId;
    QString notas;
    bool activo = true;

    // The fields of an item being edited.
    static ItemForm of(const Json &item);
    // "Ingrese un nombre" under a blank name; "Ingrese un número válido"
    // under a quantity that is not a number.
    FieldErrors validate() const;
    ItemOperativo toItem() const;
};
inline const QString numeroInvalido = QStringLiteral("Ingrese un número válido");

// The adjustment dialog's checks: the quantity above 0, a reason.
struct Ajuste {
    QString tipo; // "entrada" or "salida"
    QString cantidad;
    QString motivo;
    QString detalle;

    static Ajuste para(const QString &tipo);
    FieldErrors validate() const;
};

// The movements table: its headings and one row of cells per movement.
QStringList columnasMovimientos();
QStringList filaMovimiento(const Json &movement);

} // namespace inventario_operativo
