// The client of the stock transfer batches "/transferencias-inventario":
// products and ingredients moved between branches in one batch, found again
// by the batch's lot code. Its item search and branch list come from the
// purchase and product resources.
#pragma once

#include "data/json.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>

class ApiClient;

class TransferenciaInventarioService {
public:
    explicit TransferenciaInventarioService(std::shared_ptr<ApiClient> client);

    // The company and the logo of the batch documents are read on the same client.
    const std::shared_ptr<ApiClient> &client() const { return m_client; }

    // "page", "per_page" 20, "q" trimmed (left out when blank).
    QCoro::Task<Json> obtenerTransferencias(int page, const QString &busqueda);
    // One batch by its lot code; TypeFailure for a body that is no object.
    QCoro::Task<Json> obtenerTransferencia(const QString &lote);
    QCoro::Task<Json> transferirMasivo(const Json &transferencia);
    // "sucursal_id" and "q" (always, even empty); the list body, else an empty list.
    QCoro::Task<Json> buscarIngredientes(qint64 sucursalId, const QString &q);
    QCoro::Task<Json> buscarProductos(qint64 sucursalId, const QString &q);
    // The "sucursales" list of the product lookups; an empty list when there is none.
    QCoro::Task<Json> obtenerSucursales();

private:
    std::shared_ptr<ApiClient> m_client;
};

// The bulk transfer as the transfer form posts it.
struct TransferenciaMasiva {
    struct Detalle {
        QString tipo; // "Producto" or "Ingrediente"
        qint64 referenciaId = 0;
        double cantidad = 0;
    };
    qint64 sucursalOrigenId = 0;
    qint64 sucursalDestinoId = 0;
    QDateTime fecha; // only its own date is sent, "yyyy-MM-dd"
    QList<Detalle> detalles;

    Json toJson() const;
};
