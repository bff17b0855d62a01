/*
 * Turns catalog records into column texts, with a replacement for missing values and a word for
 * the catalog flag.
 */
#include "screens/catalogo/catalogo_columns.h"

#include "data/json_cast.h"
#include "screens/catalogo/catalogo_state.h"

namespace catalogo_columns {

std::function<QString(const Json &)> texto(std::string key, QString missing, bool emptyIsMissing)
{
    return [key = std::move(key), missing = std::move(missing), emptyIsMissing](const Json &record) {
        const Json &value = valueAt(record, key);
        // Tested before the text is read, so that a present but empty text can still be told from
        // a null one.
        if (value.is_null())
            return missing;
        const QString text = readString(value);
        return emptyIsMissing && text.isEmpty() ? missing : text;
    };
}

QString catalogo(const Json &record)
{
    return catalogo::publicadoEnCatalogo(record) ? QStringLiteral("Visible") : QStringLiteral("Oculta");
}

} // namespace catalogo_columns
