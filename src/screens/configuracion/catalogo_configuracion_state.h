// What the online catalogue's settings screen holds and works out without a
// widget: the settings and templates read from a reply, the colour check,
// the settings as they are sent, and the message a save or a re-send tells
// of the catalogue platform's synchronisation.
#pragma once

#include "data/field_errors.h"
#include "data/json.h"
#include "services/catalogo_service.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace catalogo_config {

// The seven text fields, by the member each is read from and sent as.
inline const QStringList textKeys { QStringLiteral("nombre_tienda"), QStringLiteral("slug_tienda"),
    QStringLiteral("descripcion"), QStringLiteral("color_primario"), QStringLiteral("color_secundario"),
    QStringLiteral("whatsapp"), QStringLiteral("mensaje_bienvenida") };

inline const QString defaultPrimario = QStringLiteral("#4B0082");
inline const QString defaultSecundario = QStringLiteral("#2196F3");

// An integer as it is; otherwise its text read as an integer; none when it
// does not read as one.
std::optional<qint64> intValue(const Json &value);
// "#" and exactly six hexadecimal digits (either case), blanks around allowed.
bool validHex(const QString &text);

struct Plantilla {
    std::optional<qint64> id;
    QString nombre; // "Plantilla" when the template has none
};

struct CatalogoForm {
    QMap<QString, QString> texts;
    bool activo = false;
    bool mostrarPrecios = true;
    bool mostrarStock = false;
    bool pedidosWhatsapp = true;
    std::optional<qint64> plantillaId;
    QList<Plantilla> plantillas;

    CatalogoForm();
    QString text(const QString &key) const { return texts.value(key); }

    // Takes the reply of the settings read: its "data" (absent or null: an
    // empty object) and its "plantillas" (absent or null: none). Raises
    // DataError, changing nothing, when either is of another kind.
    void apply(const Json &reply);
    // "Use #RRGGBB" under each colour that fails validHex.
    FieldErrors validate() const;
    // The twelve settings as the service sends them.
    CatalogoConfiguracion toConfiguracion() const;
};

// The toast a reply's "sync" calls for.
struct SyncToast {
    QString text;
    enum class Kind { Neutral, Success, Error } kind = Kind::Neutral;
};
// After a save (`reenvio` false) or a re-send. Raises DataError when "sync"
// is present, not null and no object.
SyncToast syncToast(const Json &reply, bool reenvio);

} // namespace catalogo_config
