// What the point of sale loads, as the backend answers it: the company, its
// points setting, customers, sellers, tables, lookups, products and combos,
// the stored sale 3 and layaway 4 with their supplies (pos_replies.json),
// scripted on a test bed; and the edit lock of a sale. A test scripts the
// writes it looks at itself; scriptSaleWrites answers the store and invoice
// of a new sale.
#pragma once

#include "support/json_text.h"
#include "support/testbed.h"
#include "support/tests_dir.h"

#include <QDateTime>
#include <QFile>

#include <stdexcept>
#include <string>

namespace pos_replies {

// The recorded replies by path ("/api/mesas").
inline const Json &recorded()
{
    static const Json all = [] {
        QFile file(testsupport::testsDir() + QStringLiteral("/screens/ventas/pos/pos_replies.json"));
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error("pos_replies.json is missing");
        return j(file.readAll().toStdString());
    }();
    return all;
}

inline const Json &reply(const std::string &path)
{
    return recorded().at(path);
}

// Every load of the point of sale answers its recorded reply until the next reset.
inline void scriptLoads(Testbed &bed)
{
    for (const auto &[path, body] : recorded().items())
        bed.reply("GET", path, 200, body);
}

// The sale's edit lock as the backend grants it: a token good for two more
// minutes, the same token renewed by each beat, and the release.
inline void scriptLock(Testbed &bed, qint64 id, const std::string &token = "lock-1")
{
    const std::string base = "/api/ventas/" + std::to_string(id) + "/edit-lock/";
    const std::string expires = QDateTime::currentDateTimeUtc().addSecs(120).toString(Qt::ISODateWithMs).toStdString();
    const Json lock { { "venta_id", id }, { "token", token }, { "expires_at", expires } };
    bed.reply("POST", base + "acquire", 200, Json { { "message", "Reserva de edición obtenida" }, { "lock", lock } });
    bed.reply("POST", base + "heartbeat", 200, Json { { "message", "Reserva renovada" }, { "lock", lock } });
    bed.reply("POST", base + "release", 200, Json { { "message", "Reserva liberada" } });
}

// A new sale stored as the given id, and its invoicing under its lock, as
// the backend answers them.
inline void scriptSaleWrites(Testbed &bed, qint64 id)
{
    bed.reply("POST", "/api/ventas/store", 201,
        Json { { "message", "Venta creada" }, { "venta", { { "id", id }, { "estado", "Pendiente" } } } });
    bed.reply("POST", "/api/ventas/update/" + std::to_string(id), 200,
        Json { { "message", "Venta actualizada" }, { "venta", { { "id", id }, { "estado", "Pendiente" } } } });
    bed.reply("POST", "/api/ventas/facturar/" + std::to_string(id), 200,
        Json { { "message", "Venta facturada" },
            { "venta", { { "id", id }, { "estado", "Facturada" }, { "numero_factura", "000-001-01-00000043" } } } });
    scriptLock(bed, id);
}

} // namespace pos_replies
