// A receipt file chosen in a purchase or expense form: its name and bytes,
// sent as the file part "comprobante".
#pragma once

#include <QByteArray>
#include <QString>

struct ComprobanteAdjunto {
    QString nombre;
    QByteArray datos;
};
