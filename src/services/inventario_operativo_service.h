// The client of the operative inventory "/inventario-operativo": internal
// items that are consumed but not sold, with their movements and adjustments.
#pragma once

#include "data/json.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class ApiClient;

class InventarioOperativoService {
public:
    explicit InventarioOperativoService(std::shared_ptr<ApiClient> client);

    // GET "/inventario-operativo": "page"; "busqueda" when not empty;
    // "categoria" and "sucursal" unless "all"; "solo_alertas" true only when
    // asked. An object as it came; a list or anything else becomes one page
    // whose "total" stays 0 (the screen counts the rows itself).
    QCoro::Task<Json> obtenerItems(
        const QString &busqueda, const QString &categoria, int page, bool soloAlertas, const QString &sucursal);
    // The lookups (categories, suppliers, branches); an empty object for a body that is none.
    QCoro::Task<Json> obtenerForaneas();
    QCoro::Task<Json> crearItem(const Json &item);
    QCoro::Task<Json> actualizarItem(qint64 id, const Json &item);
    QCoro::Task<void> eliminarItem(qint64 id);
    // The movements list; an empty list for a body that is no list.
    QCoro::Task<Json> obtenerMovimientos(qint64 id);
    // {"tipo", "cantidad", "motivo"}, then "detalle" trimmed when not blank.
    QCoro::Task<Json> ajustarStock(
        const Json &cantidad, const QString &detalle, qint64 id, const QString &motivo, const QString &tipo);

private:
    std::shared_ptr<ApiClient> m_client;
};

// The item the create and edit screens post. Quantities are the typed texts
// as JSON numbers (an integer or a real, a decimal comma read as a point, 0
// when unreadable); "categoria_nombre" (a new category) only when not blank.
struct ItemOperativo {
    QString nombre;
    QString presentacion;
    QString cantidadActual;
    QString consumoDiarioPromedio;
    QString stockMinimo;
    std::optional<qint64> categoriaOperativaId;
    std::optional<qint64> proveedorId;
    std::optional<qint64> sucursalId;
    QString notas;
    bool activo = true;
    QString categoriaNombre;

    Json toJson() const;
    // A typed quantity as a JSON number by the rule above.
    static Json cantidadJson(const QString &typed);
    // The same, none for a text that is not a number (blank reads 0).
    static std::optional<Json> cantidadLeida(const QString &typed);
};
