// How every sale document reads a stored sale: numbers, dates, quantities
// and money as printed; a line's name, code, description, normal price and
// saving; the payments to print with the cash handed over and the change;
// the customer's RTN and main address. The sale and the company are the
// loose JSON maps of the invoice reply, exactly as the backend sent them.
//
// Every rule takes any JSON value and never fails: an unexpected kind gives
// the empty text, 0 or "no". Only the two list readers, detalles and pagos,
// raise (TypeFailure) on a value that is not a list, and so do the rules
// built on them (ahorroTotalVenta, pagosDisplay): such a sale cannot be
// printed.
#pragma once

#include "data/json.h"

#include <QString>

#include <optional>

namespace venta_doc {

// A number as a double; a text with "," read as "." ("12,5" is 12.5, and
// "1,234.5" is 0); anything else, unparsable text included, 0.
double toDouble(const Json &value);

// An ISO-8601 date or date-time in the machine's local zone as
// "dd/MM/yyyy hh:mm AM"; a text without a zone is already local. Empty for
// none or empty text; a text that is no date comes back unchanged.
QString formatDate(const Json &value);

// 2.0 as "2", 2.5 as "2.5", otherwise the shortest decimal that reads back
// as the same double; "NaN" for not-a-number.
QString fmtCantidad(double value);

// "#,##0.00" in en_US style, no currency sign (1,234.50; -3.00).
QString moneyFmt(double amount);
QString moneyFmt(const Json &amount); // read with toDouble

// A tax's "activo": none is active, a boolean is itself, and any other value
// is inactive only when it reads "0", "false" or "no" (trimmed, any case).
bool isImpuestoActivo(const Json &activo);

// The company's "modo_isv" is "inclusivo" (trimmed, any case): its prices
// already include ISV.
bool isvInclusivo(const Json &empresa);

// The line's product "nombre", else its billable item's "nombre", else its
// own "descripcion", each trimmed; empty when all are.
QString getNombreDetalle(const Json &detalle);

// The first non-empty code of the line itself, its product, its billable
// item. Within one object the first of "codigo_barra", "codigoBarra",
// "barcode" that is present decides, even when it is empty.
QString getCodigoDetalle(const Json &detalle);

// The product's description, else the billable item's, else the line's own,
// each through normalizeDescription.
QString getDescripcionDetalle(const Json &detalle);

// A description that may hold HTML as plain lines: <br> and </p> become line
// feeds, other tags go, the common entities are decoded, at most one blank
// line in a row, trimmed.
QString normalizeDescription(const Json &value);

// The product's first present "precio", "precio_venta", "precio_lista",
// "precio_normal" as a number; 0 without a product or any of them.
double precioNormalDetalle(const Json &detalle);

// (normal price - charged "precio") x "cantidad" when both are above 0.
double ahorroLinea(const Json &detalle);

// The savings of all lines of "detalles". Raises as detalles does.
double ahorroTotalVenta(const Json &venta);

// The sale's "detalles" / "pagos" list; an empty list when absent or null.
// Raises TypeFailure when the value is there but is not a list.
Json detalles(const Json &venta);
Json pagos(const Json &venta);

// The payments to print (copies, in order): exact repeats dropped, and of a
// cash payment reported twice (once plain, once with the cash handed over)
// only the one that shows the change. Raises as pagos does.
Json pagosDisplay(const Json &venta);

// The method's text, trimmed and lower-cased, contains "efectivo".
bool metodoLlevaEfectivo(const Json &metodo);

// The cash handed over for a payment: its "monto_entregado" (0 when absent).
double montoEntregado(const Json &pago);
// The change: delivered - "monto", never below 0.
double cambioPago(const Json &pago);

// The customer's "rtn" as text, trimmed; empty for a customer that is not a map.
QString clienteRtn(const Json &cliente);

// "direccion_predeterminada" when it is a map; else from "direcciones" the
// first map marked "predeterminada" (true or "1"), else its first element
// when that is a map; else none.
std::optional<Json> clienteDireccionPrincipal(const Json &cliente);

// One part of an address: for a map its first non-empty "name", "nombre",
// "direccion"; for anything else its text; trimmed; empty for none.
QString direccionParte(const Json &value);

// The main address's "direccion", "ciudad", "departamento", "pais" that are
// not empty, joined with ", "; when none is, the customer's own "direccion".
QString clienteDireccion(const Json &cliente);

} // namespace venta_doc
