// A customer. Its id and name are required; numbers and the wholesale flag
// are read loosely because the customer forms send them as text.
#pragma once

#include "data/json.h"

#include <QList>
#include <QString>

#include <optional>

struct Cliente {
    qint64 id = 0;
    QString nombre;
    std::optional<QString> dni;
    std::optional<QString> tipoDni; // "DNI", "Pasaporte", "Carnet de Extranjero"
    std::optional<QString> email;
    std::optional<QString> telefono;
    std::optional<QString> rtn;
    std::optional<double> puntos;
    std::optional<double> credito;
    std::optional<double> saldo;
    std::optional<QString> foto;
    std::optional<QString> tipoCliente; // "Persona" or "Empresa"
    bool mayorista = false;

    // FormatFailure when "id" is absent or its text is no whole number;
    // TypeFailure when the value is not an object, "nombre" is not a text, or
    // a text member is present with another type.
    static Cliente fromJson(const Json &json);
    // The thirteen keys in reading order, numbers as reals or null.
    Json toJson() const;

    // None when absent; a number; a text parsed as a decimal number, none when
    // it does not parse ("" included); anything else none.
    static std::optional<double> parseDoubleNullable(const Json &value);
    // false when absent; a boolean as is; otherwise true for the trimmed,
    // lower-cased text "1", "true" or "si".
    static bool parseBool(const Json &value);

    // The customers of a list, an entry that is not an object or cannot be
    // read skipped, so that one bad record does not empty a whole picker.
    static QList<Cliente> fromJsonList(const Json &list);
    // The customers of the point of sale: the "clientes" list of the
    // obtenerClientesPOS reply read with fromJsonList; none when the reply
    // holds no such list.
    static std::optional<QList<Cliente>> fromPosReply(const Json &reply);
};
