/*
 * Builds the process-wide settings on first use, taking the base address from the environment or,
 * when that is blank, from the build.
 */
#include "core/client_settings.h"

#include <QtGlobal>

ClientSettings &ClientSettings::configured()
{
    static ClientSettings settings = [] {
        ClientSettings s;
        s.baseUrl = defaultBaseUrl();
        return s;
    }();
    return settings;
}

QString ClientSettings::defaultBaseUrl()
{
    QString url = qEnvironmentVariable("MARVA_API_URL").trimmed();
    if (url.isEmpty())
        url = QStringLiteral(MARVA_API_BASE_URL);
    while (url.endsWith(QLatin1Char('/')))
        url.chop(1);
    return url;
}
