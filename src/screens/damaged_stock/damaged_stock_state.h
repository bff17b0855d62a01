// The rules of the damaged-stock screens without widgets: a page of the
// quarantine list, the texts a record shows, how a lenient write's answer
// is judged, and the checks and bodies of the intake and the resolution.
#pragma once

#include "core/api_request.h"
#include "data/field_errors.h"
#include "data/json.h"
#include "models/damaged_stock.h"

#include <QCoro/QCoroTask>

#include <QString>

#include <optional>

namespace damaged {

// The list's reply as {"data", "meta"}: the records (each must read as a
// record), the paging read as whole numbers, the page asked for, that page
// and 0 where missing. A reply that is no object is an empty page; "data"
// that is no list, an entry or "meta" that is no object raise.
Json pagina(const Json &reply, int page);

// Two decimals, a point, no grouping (1200.00).
QString cantidad(double value);
// "#12".
QString idText(const DamagedStock &record);
// "dd/MM/yyyy" or "dd/MM/yyyy HH:mm" of the time as the record holds it; "-" without one.
QString fecha(const std::optional<QDateTime> &when);
QString fechaHora(const std::optional<QDateTime> &when);
// "Total: 1 registro", "Total: 12 registros".
QString totalText(qint64 total);
// A stage's or result's colour; grey for one that cannot be read.
QColor chipColor(const QString &hex);
// The supplier's name of a product's "item_data", empty when none.
QString proveedor(const DamagedStock &record);

// A lenient write's answer turned into the usual failure: a 2xx gives the
// body; any other status raises the client's HttpError with the reply, so
// that a refusal (4xx) is told in the backend's words and anything else is
// judged as a write whose outcome is unknown.
QCoro::Task<Json> strict(QCoro::Task<ApiResponse> write, QString method, QString path);
// The backend's "message" of a reply when it is a text; none otherwise.
std::optional<QString> mensaje(const Json &reply);

// The intake form.
struct Ingreso {
    QString itemType = QStringLiteral("PRODUCTO");
    std::optional<qint64> sucursalId;
    struct Item {
        qint64 id = 0;
        QString nombre;
        std::optional<QString> proveedor;
        double existencias = 0;
    };
    std::optional<Item> item;
    QString cantidad;
    QString etapa = QStringLiteral("RECIBIDO");
    QString notas;

    FieldErrors validate() const;
    Json toJson() const;
};
// A search result chosen as the intake's item.
Ingreso::Item itemDe(const Json &result);
// The supplier's name of a search result: "proveedor_nombre", else the
// "nombre" of "proveedor"; none when neither.
std::optional<QString> proveedorDe(const Json &result);
// The lines under a search result: "Proveedor: …\nStock: …[ | Código: …]".
QString resultadoSubtitulo(const Json &result);

// The resolution's explanation and its texts.
QString explicacion(const QString &resultado, double cantidad);
Json resolucion(const QString &resultado, const QString &notas);
QString resuelto(const QString &resultado);

} // namespace damaged
