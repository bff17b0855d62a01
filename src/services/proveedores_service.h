// The client of the suppliers "/proveedores". The list is a plain list on
// the wire, comes back sorted by name and never fails (an empty list instead).
#pragma once

#include "core/api_request.h"
#include "data/json.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <memory>

class ApiClient;

class ProveedoresService {
public:
    explicit ProveedoresService(std::shared_ptr<ApiClient> client);

    // "busqueda" when not empty, "categoria" unless empty or "all"; the list
    // sorted by name; an empty list on any failure or for a body that is no list.
    QCoro::Task<Json> obtenerProveedores(const QString &busqueda, const QString &categoria);
    QCoro::Task<Json> obtenerProveedor(qint64 id);
    QCoro::Task<Json> agregarProveedor(const MultipartForm &form);
    QCoro::Task<Json> editarProveedor(qint64 id, const MultipartForm &form);

private:
    std::shared_ptr<ApiClient> m_client;
};

// A copy of a list body sorted by the trimmed, lower-cased "nombre" of each
// element (the empty text for an element without one), compared code unit
// by code unit: a name that begins with an accented letter or "ñ" sorts
// after the plain letters. Anything but a list gives an empty list.
Json ordenarPorNombre(const Json &body);

// The supplier form's fields as typed.
struct DatosProveedor {
    QString nombre;
    QString categoria;
    QString rtn;
    QString telefono;
    QString email;
    QString direccion;
};
// "nombre" (trimmed) and "categoria" always, then "rtn", "telefono", "email"
// and "direccion" each only when not blank, trimmed.
MultipartForm formularioCrearProveedor(const DatosProveedor &datos);
// All six fields always, each trimmed.
MultipartForm formularioEditarProveedor(const DatosProveedor &datos);
