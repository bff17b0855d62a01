// The sales-by-attribute report without widgets: the date range, the
// category and the brand, the lookups they are chosen from, the attribute
// conditions (an existing attribute or a free name, each with a value), the
// request's conditions, and the reply read as four summary figures and one
// line per product. The backend computes every figure.
#pragma once

#include "data/json.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace atributos {

// One condition row: an attribute by id (with no name) or a free name.
struct Condicion {
    std::optional<qint64> atributoId;
    QString nombre;
    QString valor;
    bool operator==(const Condicion &) const = default;
};

// "2024-03-05".
QString formatDate(const QDate &date);
// The record's "id" as text parsed as an integer; none when it does not read.
std::optional<qint64> idOf(const Json &record);
// A value as the reply wrote it: 1234.5, "1234.50", 3.0; "0" when missing.
QString shown(const Json &value);

class ReporteAtributosState {
public:
    // The first day of today's month to today.
    explicit ReporteAtributosState(const QDate &today);

    QString fechaDesde;
    QString fechaHasta;
    std::optional<QString> categoria; // a category's "id" as text; none: "Todas"
    std::optional<QString> marca;

    // The reply of the lookups: "categorias", "marcas", "atributos" and
    // "atributos_sugeridos", each empty when missing. The rows stay.
    void applyLookups(const Json &reply);
    const Json &categorias() const { return m_categorias; }
    const Json &marcas() const { return m_marcas; }
    const Json &atributosLookup() const { return m_atributos; }
    const QStringList &sugeridos() const { return m_sugeridos; }
    // The category the lookups are asked for: the given one, else the chosen one, as an integer.
    std::optional<qint64> lookupCategory(const std::optional<QString> &given) const;

    struct Opcion {
        qint64 id;
        QString nombre;
    };
    // The lookup attributes whose id reads, in order.
    QList<Opcion> atributoOptions() const;
    // The first lookup attribute whose name, trimmed and lower-cased, is the given one's.
    std::optional<qint64> findAtributoIdByName(const QString &name) const;

    const QList<Condicion> &filas() const { return m_filas; }
    // Appends a row: bound to the attribute of that name when there is one,
    // else a free row holding the name as given (empty without one).
    void agregarFiltro(const std::optional<QString> &sugerido = std::nullopt);
    void elegirAtributo(int fila, qint64 id);
    // A non-blank name frees the row from its attribute.
    void escribirNombre(int fila, const QString &text);
    void escribirValor(int fila, const QString &text);
    void quitarFila(int fila);

    // The conditions sent: names and values trimmed; a row without a value,
    // or with neither an attribute nor a name, is left out.
    Json condiciones() const;

    // The lines and the summary of a reply ("data" and "resumen").
    void applyResult(const Json &reply);
    const Json &lineas() const { return m_lineas; }
    const Json &resumen() const { return m_resumen; }
    // "Productos: 3", "Ventas: 5", "Unidades: 9", "Total: L 1234.5".
    QStringList chips() const;

private:
    Json m_categorias = Json::array();
    Json m_marcas = Json::array();
    Json m_atributos = Json::array();
    QStringList m_sugeridos;
    QList<Condicion> m_filas;
    Json m_lineas = Json::array();
    Json m_resumen = Json::object();
};

// A result line's attributes: "Color: Rojo | Talla: M".
QString atributosTexto(const Json &linea);

} // namespace atributos
