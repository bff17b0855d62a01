// The client of the customers resource "/clientes" and of the address
// lookups "/geo". The customer lists and the lookups never fail: the
// customer screens and the point of sale then show empty choices.
#pragma once

#include "core/api_request.h"
#include "data/json.h"
#include "models/history_entry.h"

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>

class ApiClient;

class ClientesService {
public:
    explicit ClientesService(std::shared_ptr<ApiClient> client);

    // The configured client, for what fetches a stored file the same way
    // (the payment-proof viewer of a customer's photo).
    const std::shared_ptr<ApiClient> &client() const { return m_client; }

    // GET "/clientes": "page" and "orden" always, "tipo_cliente" when not
    // empty, "busqueda" (plain). The paged reply; an empty list on any failure.
    QCoro::Task<Json> obtenerClientes(
        const QString &busqueda, const QString &orden, int page, const QString &tipoCliente = QString());
    // GET "/clientes/clientesPOS": the object with the "clientes" list (read it
    // with Cliente::fromPosReply); an empty object on any failure.
    QCoro::Task<Json> obtenerClientesPOS();
    QCoro::Task<Json> obtenerCliente(qint64 id);
    QCoro::Task<Json> agregarCliente(const MultipartForm &form);
    QCoro::Task<Json> editarCliente(qint64 id, const MultipartForm &form);
    // GET "/clientes/<id>/history"; PlainError "Respuesta inválida del
    // servidor" when the body is not a list.
    QCoro::Task<QList<HistoryEntry>> listarHistorial(const QString &id);
    // GET "/geo/paises", "/geo/<pais>/departamentos", "/geo/<departamento>/ciudades":
    // the list body; an empty list for any other body or failure.
    QCoro::Task<Json> paises();
    QCoro::Task<Json> departamentos(qint64 paisId);
    QCoro::Task<Json> ciudades(qint64 departamentoId);

private:
    QCoro::Task<Json> listOrNothing(const QString &path);

    std::shared_ptr<ApiClient> m_client;
};
