// The loyalty-points settings without a window: reading the stored record,
// the worked example's figures and texts, and the checked, normalised body
// of a save.
#pragma once

#include "data/field_errors.h"
#include "data/json.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace puntos {

// The text trimmed with "," read as "." as a decimal; 0 when unreadable.
double numberOf(const QString &text);

struct Record {
    qint64 id = 0;
    QString valorPunto;
    QString factorAcumulacion;
};
// The settings record of a reply: a map, or the first map of a non-empty
// list; none gives an empty record. DataError for anything else.
Record readReply(const Json &reply);

struct Example {
    double factor = 0, valorPunto = 0, monto = 0;
    double puntos() const { return monto * factor; }
    double descuento() const { return monto * factor * valorPunto; }
    // Both settings above 0: the rows and lines can be shown.
    bool complete() const { return factor > 0 && valorPunto > 0; }
    QString factorText() const;
    QString valorText() const; // "L. 0.10"
    QString montoText() const;
    QString puntosText() const; // "5.0 puntos"
    QString descuentoText() const; // "L. 0.50"
    QStringList calculo() const; // the three monospaced lines
};
Example example(const QString &valorPunto, const QString &factor, const QString &monto);

// The save's body, each value trimmed with "," turned into "."; errors for
// "valor_punto" and "factor_acumulacion" that are not decimals of at least 0.
struct Save {
    FieldErrors errors;
    Json body;
};
Save buildSave(const QString &valorPunto, const QString &factor);

} // namespace puntos
