// The client of the ingredients resource "/ingredientes": ingredients simple
// or composed of others, kept per branch, with their movements, stock
// adjustments, transfers between branches and production by batches. Also
// the multipart forms the ingredient screens post to it.
#pragma once

#include "core/api_request.h"
#include "data/json.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class ApiClient;

class IngredientesService {
public:
    explicit IngredientesService(std::shared_ptr<ApiClient> client);

    // GET "/ingredientes": "page", "sucursal" (always), "busqueda" (plain),
    // "tipo" unless "all" (an empty kind is sent), "per_page". A bare list
    // becomes one page numbered `page`; a body neither object nor list is a TypeFailure.
    QCoro::Task<Json> obtenerIngredientes(
        int page, const QString &sucursal, const QString &tipo, const QString &busqueda = QString(), int perPage = 20);
    QCoro::Task<Json> obtenerIngrediente(qint64 id);
    QCoro::Task<Json> agregarIngrediente(const MultipartForm &form);
    QCoro::Task<Json> editarIngrediente(qint64 id, const MultipartForm &form);
    // The units list; an empty list on any failure or when the body is no list.
    QCoro::Task<Json> obtenerUnidades();
    // The body object; PlainError "Respuesta invalida del servidor" for anything else.
    QCoro::Task<Json> obtenerMovimientosIngrediente(qint64 id);
    // "tipo" is "entrada" or "salida"; "detalle" goes (untrimmed) only when
    // it is not blank. The body object, else PlainError "Respuesta invalida del servidor".
    QCoro::Task<Json> ajustarStockIngrediente(qint64 id, qint64 sucursalId, const QString &tipo, double cantidad,
        const QString &motivo, const QString &detalle);
    // "fecha" is the given date's own "yyyy-MM-dd", left out without a date.
    QCoro::Task<void> transferir(qint64 ingredienteId, qint64 sucursalOrigenId, qint64 sucursalDestinoId,
        double cantidad, const std::optional<QDateTime> &fecha = std::nullopt);
    QCoro::Task<Json> producir(qint64 id, qint64 sucursalId, double lotes);
    // GET "/ingredientes/export": the "ingredientes" list of an object, a list
    // body itself, else an empty list.
    QCoro::Task<Json> obtenerIngredientesExport(const QString &busqueda, const QString &sucursal, const QString &tipo);

private:
    std::shared_ptr<ApiClient> m_client;
};

// ---- The ingredient forms ---------------------------------------------
// Quantities are typed texts sent as the text of a real number
// (decimalNumberText: "5" goes as "5.0", "2,5" as "2.5", "0.0000001" as
// "1e-7", anything unreadable as "0.0"). An absent id is sent as an empty field.

// A component row of a composed ingredient being created.
struct ComponenteIngrediente {
    std::optional<qint64> ingredienteId;
    QString cantidad;
};

// "nombre" (trimmed), "unidad_id", "tipo" "Simple", "sucursal_id",
// "existencias", and "stock_minimo" only when it is not blank.
MultipartForm formularioIngredienteSimple(const QString &nombre, std::optional<qint64> unidadId,
    std::optional<qint64> sucursalId, const QString &existencias, const QString &stockMinimo);
// "nombre", "unidad_id", "tipo" "Compuesto", the component rows; then, only
// with a branch and a batch size or minimum typed, "sucursal_id" and those
// of the two that are not blank.
MultipartForm formularioIngredienteCompuesto(const QString &nombre, std::optional<qint64> unidadId,
    const QList<ComponenteIngrediente> &componentes, std::optional<qint64> sucursalId, const QString &cantidadLote,
    const QString &stockMinimo);
// "nombre" (trimmed), "unidad_id", "tipo"; for "Compuesto" the component rows
// as loaded and edited, whose id is their "ingrediente_id", else "id", else
// "componente_id": rows without one are skipped and the rest numbered without gaps.
MultipartForm formularioActualizarIngrediente(
    const QString &nombre, std::optional<qint64> unidadId, const QString &tipo, const Json &componentes);
// The minimum or the batch size of one branch, posted as an update.
MultipartForm formularioStockMinimo(qint64 sucursalId, const QString &stockMinimo);
MultipartForm formularioCantidadLote(qint64 sucursalId, const QString &cantidadLote);
