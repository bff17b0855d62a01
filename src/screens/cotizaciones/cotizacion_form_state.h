// What the quote create and edit forms hold and work out, without widgets:
// the lookup lists, the customer and the assigned user, the currency with
// its exchange rate, the lines with their subtotals and the unrounded total,
// the stored quote read for editing, the checks before a save and the JSON
// body that is sent.
#pragma once

#include "data/field_errors.h"
#include "data/json.h"

#include <QList>
#include <QString>

#include <optional>

namespace cotizaciones {

// A line of the editor. Nothing of it is rounded; only the display shows
// two decimals.
struct Linea {
    Json id; // the stored line's id, held but never sent; null for a new line
    Json productoId; // an integer, or null
    double cantidad = 1.0;
    double precio = 0.0;

    bool operator==(const Linea &) const = default;
};

// What a typed quantity or price stores: the text read as a decimal number
// (exponent accepted, blanks around ignored), 0 when it does not read.
double leerNumero(const QString &text);
// How a field shows a line's number: the shortest decimal text, always with
// a decimal part (1.0, 2.5, 489.99999999999994).
QString textoDecimal(double value);
// The record of a show reply: its "cotizacion" when that holds a value, else
// the reply itself. Raises DataError when that is not an object.
Json cotizacionDe(const Json &reply);

class CotizacionFormState {
public:
    enum class Mode { Crear, Editar };
    explicit CotizacionFormState(Mode mode);

    Mode mode() const { return m_mode; }

    // The four lists of "/cotizaciones/foraneas": a missing key gives an
    // empty list; a present key that is not a list raises DataError and
    // changes nothing.
    void applyLookups(const Json &foraneas);
    // The create form's start after its lookups: the first currency with
    // the default mark, else the first one; none (rate 1) when the list is
    // empty. Rates and marks are read as the letter documents read them
    // (documents/carta_moneda.h).
    void selectDefaultMoneda();
    // The edit form's start: the stored record's customer, user, texts,
    // currency (its own when listed, else the default rule; the stored rate
    // plays no part) and lines. Raises DataError for a line that is not an
    // object or whose quantity or price is neither a number, a text that
    // reads as one (readDecimal) nor null; the state is left as it was then.
    void applyStored(const Json &cotizacion);

    const Json &clientes() const { return m_clientes; }
    const Json &usuarios() const { return m_usuarios; }
    const Json &productos() const { return m_productos; }
    const Json &monedas() const { return m_monedas; }

    std::optional<QString> clienteId;
    std::optional<QString> usuarioId;
    QString fecha, validez, notas;

    std::optional<QString> monedaId() const { return m_monedaId; }
    double tasa() const { return m_tasa; }
    // The selected currency record, none when none is selected or its id
    // matches no entry.
    std::optional<Json> monedaActual() const;
    // Its "simbolo" ("" stays ""), "L." without one.
    QString simboloMoneda() const;
    // Picks a currency by its id text: every price is multiplied by the new
    // rate over the current one (1 when the current rate is 0). The same
    // currency, a missing value or an unknown id change nothing.
    void cambiarMoneda(const std::optional<QString> &value);

    const QList<Linea> &lineas() const { return m_lineas; }
    void agregarLinea();
    void quitarLinea(int index);
    // A product picked on a line (none: "Seleccione producto", which keeps
    // the price): its catalog price, unconverted, when it reads as a number
    // (the lookup writes "25.00"); 0 without one.
    void elegirProducto(int index, const std::optional<qint64> &productoId);
    void setCantidad(int index, const QString &text);
    void setPrecio(int index, const QString &text);
    // The index of the product entry a line shows; -1 for none.
    int productoIndex(int index) const;

    double subtotalLinea(int index) const;
    double calcularTotal() const;
    // The symbol, a blank and the amount with two decimals.
    QString dinero(double amount) const;
    // "Total estimado: " or "Total: " followed by the total.
    QString totalText() const;

    // The date field's message ("Requerido" when blank).
    FieldErrors validate() const;
    // What stops a save once the fields passed: "Seleccione un cliente", or
    // a quantity that is not a whole number; empty when it may be sent.
    QString check() const;
    // The request body in the backend's order. Raises DataError for a
    // customer or user id that is not an integer text.
    Json toBody() const;

private:
    void selectMoneda(const Json &moneda);

    Mode m_mode;
    Json m_clientes = Json::array();
    Json m_usuarios = Json::array();
    Json m_productos = Json::array();
    Json m_monedas = Json::array();
    std::optional<QString> m_monedaId;
    double m_tasa = 1.0;
    QList<Linea> m_lineas;
};

} // namespace cotizaciones
