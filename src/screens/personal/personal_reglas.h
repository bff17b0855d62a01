// The rules the personnel records share, without any widget: how their
// flags, nested names, dates and times read and show, which rows an
// employee's filter keeps, how a typed number reads, and the texts the
// payroll's generation and the deletions tell.
#pragma once

#include "data/json.h"

#include <QDate>
#include <QString>

#include <optional>

namespace personal {

// A department's "activo": a boolean as it is, a number other than 0, or
// the text "1"; anything else (false, 0, "0", "true", none) is inactive.
bool departamentoActivo(const Json &record);
// A deduction's or benefit's "activo": the boolean true, the number 1 or
// the text "1"; anything else is inactive ("true" and 2 included).
bool registroActivo(const Json &record);

// The text form of a value, empty when missing or null.
QString texto(const Json &value);
// "-" for an empty text.
QString guion(const QString &text);

// A nested employee as "nombre apellido", trimmed; empty when not an object.
QString nombreApellido(const Json &empleado);
// A nested employee's first present "nombre", "name" or "nombres", as it
// came (not trimmed); empty when not an object or none is present.
QString nombreSolo(const Json &empleado);
// A nested position or user: its first present "nombre" or "name"; empty
// when not an object.
QString nombreDe(const Json &value);

// The employee of a row: "empleado_id" when present and not null (none when
// it is not a whole number), else the "id" of the nested "empleado".
std::optional<qint64> empleadoDeFila(const Json &row);

// A date written by the backend as an ISO date or date-time: its calendar
// date (a time with a zone designator counts by its UTC date, one without
// by its own). None for anything else.
std::optional<QDate> leerFecha(const QString &text);
// The dates of the lists: empty for none or blanks, the text (trimmed) as
// it came when it is no ISO date, else "dd/MM/yyyy" (`anioLibre`: the year
// as a plain number rather than four digits).
QString fechaDeLista(const Json &value, bool anioLibre);
// The date text the forms show and send: the year as a plain number, the
// month and the day with two digits (2025-03-07, 987-01-05).
QString fechaTexto(const QDate &date);

// A time of day as the attendance keeps it, hour and minute as read.
struct Hora {
    int hora = 0;
    int minuto = 0;
    bool operator==(const Hora &) const = default;
};
// "08:30:00" gives 8 and 30; blank, a text with no ":" or parts that are
// not whole numbers give none. No range test.
std::optional<Hora> parseTime(const QString &text);
// "08:05", "17:30".
QString horaTexto(const Hora &hora);
// The list's time: "-" for none or blanks; the text as it came when it
// does not read as hours and minutes; else "8:30" (the hour without a
// leading zero, the minute with two digits, any seconds dropped).
QString horaDeLista(const Json &value);

// A number typed in a form: blanks around ignored; empty gives a value of
// none; a plain decimal with a point (a sign and an exponent allowed, a
// comma not) gives the number; anything else is invalid.
struct Numero {
    bool valido = true;
    std::optional<double> valor;
};
Numero leerNumero(const QString &text);

// The toast of a generated payroll: the reply's "resumen" counts, or
// "Planilla generada" when it carries none.
QString resumenGeneracion(const Json &reply);

// The question of deleting a department or position named `nombre`.
QString preguntaEliminar(const QString &nombre);
// The title of a department's or position's card: its name, else `palabra`
// ("Departamento"), " #" and the id (none after "#" when it has no id).
QString tituloDeTarjeta(const Json &record, const QString &palabra);

} // namespace personal
