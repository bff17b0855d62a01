// The client of the currencies "/monedas" with their exchange rates. Replies
// pass through normalizeJson; a one-record reply that is not an object fails
// with "Expected a Map, got <type>".
#pragma once

#include "data/json.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <memory>

class ApiClient;

// A currency as its form gives it.
struct DatosMoneda {
    QString codigo;
    bool esPredeterminada = false;
    QString nombre;
    QString nombrePlural;
    QString simbolo;
    // As typed: a whole number goes as an integer, any other as a decimal.
    Json tasaCambio = 0.0;
};

class MonedasService {
public:
    explicit MonedasService(std::shared_ptr<ApiClient> client);

    // Every currency, unpaged: a list body, or the "data" list of an object; else an empty list.
    QCoro::Task<Json> listarMonedas();
    // "page", "per_page" 50, "busqueda" trimmed; the reply object.
    QCoro::Task<Json> obtenerMonedas(const QString &busqueda, int page);
    QCoro::Task<Json> obtenerMoneda(qint64 id);
    // "nombre", "nombre_plural" and "simbolo" (each trimmed, only when not
    // blank), "codigo", "tasa_cambio", "es_predeterminada".
    QCoro::Task<Json> crearMoneda(const DatosMoneda &moneda);
    // The same six keys, always, as given.
    QCoro::Task<Json> actualizarMoneda(qint64 id, const DatosMoneda &moneda);
    QCoro::Task<void> eliminarMoneda(qint64 id);

private:
    std::shared_ptr<ApiClient> m_client;
};
