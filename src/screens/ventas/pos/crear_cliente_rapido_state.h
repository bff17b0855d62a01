// The quick customer form of the point of sale without widgets: its values,
// its one check, the multipart form it sends to "/clientes/store" and how
// the backend's answer is read.
#pragma once

#include "core/api_request.h"
#include "data/write_outcome.h"
#include "models/cliente.h"

#include <QString>

#include <exception>
#include <optional>

namespace pos_cliente_rapido {

inline const QString requerido = QStringLiteral("Requerido");
inline const QString creado = QStringLiteral("Cliente creado correctamente");
inline const QString noCreado = QStringLiteral("No se pudo crear el cliente");
// A creation whose outcome is unknown (write_outcome).
inline const write_outcome::Words creadoWords { QStringLiteral("el cliente pudo haberse creado"),
    QStringLiteral("la lista de clientes") };
inline const QString sinRespuesta = write_outcome::unknownText(creadoWords);

struct Form {
    QString nombre;
    QString dni;
    QString tipoDni = QStringLiteral("DNI"); // "DNI", "Pasaporte", "Carnet de Extranjero"
    QString telefono;
    QString email;
    QString rtn;
    QString tipoCliente = QStringLiteral("Persona"); // "Persona", "Empresa"
    bool mayorista = false;
};

// "Requerido" when the name is blank; none when the form can be sent.
std::optional<QString> nombreError(const Form &form);

// "nombre", "dni", "tipo_dni", "email", "telefono", "tipo_cliente",
// "mayorista" ("1"/"0"), "rtn", "puntos" ("0"), in that order; the texts
// trimmed, and the optional ones left out when blank.
MultipartForm toMultipart(const Form &form);

// The created customer of a 2xx answer: its "cliente", else its "data",
// else the answer itself; none when that is not a map or is not a readable
// customer (the customer was stored all the same).
std::optional<Cliente> readCreated(const Json &reply);

// A failed create in one sentence: of unknown outcome when it timed out
// after it was sent, else the backend's words or the fallback.
QString failureMessage(const std::exception_ptr &error);

} // namespace pos_cliente_rapido
