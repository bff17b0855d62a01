// What the customer screens decide without a window: how a customer row is
// read and shown, the list's reply form, the create and edit form's values
// with their checks, multipart fields and address text, the wording of a
// failed save, the address cascade's stale-reply rule, and the picker's
// matching and order.
#pragma once

#include "core/api_request.h"
#include "data/field_errors.h"
#include "data/json.h"
#include "screens/common/cliente_picker_state.h"
#include "screens/common/record_texts.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <exception>
#include <optional>
#include <vector>

namespace clientes {

// The shared readings of a record list (screens/common/record_texts.h).
using record_texts::amountOf;
using record_texts::listReply;
using record_texts::money;
// The value's text form, `missing` when absent, null or empty.
QString cellText(const Json &row, std::string_view key, const QString &missing = QStringLiteral("-"));
// The city of the default address ("direccion_predeterminada" → "ciudad" → "name").
QString ciudadOf(const Json &row);
// "L. " + the balance of a list row.
QString saldoText(const Json &row);
// The order and type choices of the list, value first.
struct Choice {
    QString value;
    QString label;
};
const QList<Choice> &ordenes();
const QList<Choice> &tiposFiltro();
// The view modes: "auto" (table when wide), "movil" (cards), "tabla".
const QList<Choice> &vistas();

// One lookup entry as a menu shows it.
struct LookupEntry {
    QString id; // the entry's "id" in text form
    QString label; // its "name", or the fallback
};
QList<LookupEntry> lookupEntries(const Json &list, const QString &fallback);
// The "id" text of the first country named honduras (any case, exactly).
std::optional<QString> hondurasId(const Json &paises);

// The cascade's choices and the rule that a lookup reply for an earlier
// choice is dropped: each choice hands out a ticket, and only a reply
// carrying the latest ticket of its level is taken.
class AddressCascade {
public:
    std::optional<QString> pais, departamento, ciudad;
    Json departamentos = Json::array();
    Json ciudades = Json::array();

    // Clears the levels below and gives the ticket of the departments' load.
    quint64 choosePais(const std::optional<QString> &id);
    quint64 chooseDepartamento(const std::optional<QString> &id);
    void chooseCiudad(const std::optional<QString> &id) { ciudad = id; }
    // False (and nothing changed) for a reply to an earlier choice.
    bool acceptDepartamentos(quint64 ticket, const Json &list);
    bool acceptCiudades(quint64 ticket, const Json &list);
    bool complete() const { return pais && departamento && ciudad; }

private:
    quint64 m_paisTicket = 0;
    quint64 m_deptoTicket = 0;
};

// A picked photo ready to send.
struct Foto {
    QString fileName;
    QByteArray bytes;
    QByteArray contentType;
};

// The messages of an e-mail without the form of an address and of a
// negative number of points.
extern const QString correoInvalido;
extern const QString puntosNegativos;

// The values of the create and the edit form.
struct ClienteForm {
    bool edit = false;
    QString nombre, dni, tipoDni = QStringLiteral("DNI"), email, telefono, rtn;
    QString puntos = QStringLiteral("0");
    QString tipoCliente = QStringLiteral("Persona");
    bool mayorista = false;
    QString direccion;
    // Edit form only.
    QString credito = QStringLiteral("0.00");
    QString saldo = QStringLiteral("0.00");
    QString saldoCargado = QStringLiteral("0.00"); // the balance as loaded
    std::optional<QString> fotoGuardada;
    // The stored address's ids (edit form), applied through the cascade.
    std::optional<QString> paisGuardado, departamentoGuardado, ciudadGuardada;

    std::optional<Foto> foto;

    static ClienteForm nuevo();
    // The edit form filled from a customer record; DataError for a default
    // address that is neither a map nor absent.
    static ClienteForm fromRecord(const Json &record);

    // "Requerido", "Inválido", "No puede ser negativo", a negative number of
    // points (puntosNegativos) and an e-mail that is not empty and has not
    // the form of an address (correoInvalido), by field key in the form's order.
    FieldErrors validate() const;
    // The address text: {"direccion","pais","departamento","ciudad","predeterminada"}
    // compact, ids as JSON integers. None when a chosen id is no whole number.
    std::optional<QString> direccionJson(const AddressCascade &cascade) const;
    // The multipart form of the save; the balance only when it was changed.
    MultipartForm toForm(const QString &direccionJson) const;
    bool saldoCambiado() const { return saldo.trimmed() != saldoCargado.trimmed(); }
};

// "credito" is labelled only on the edit form.
QString labelForField(const QString &key, bool edit);
QString friendlyError(const std::exception_ptr &error, bool edit);
// "Foto cargada: 150.00 KB".
QString fotoCargadaText(qsizetype bytes);

// The photo address: absolute as it is, "storage/…" or "…imagenes/…" after
// the host and "/", any other name after the host and "/imagenes/".
QString fotoUrl(const QString &host, const QString &name);

// The picker's rules (screens/common/cliente_picker_state.h).
using cliente_picker::pickerList;
using cliente_picker::pickerMatches;
using cliente_picker::pickerSubtitle;

} // namespace clientes
