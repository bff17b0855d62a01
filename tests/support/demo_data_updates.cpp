#include "demo_data_updates.h"

#include <QByteArray>
#include <QCryptographicHash>

void addDemoUpdateChannel(FakeBackend &backend)
{
    // Large enough for the progress bar to be seen moving on a slow machine.
    std::string image(6 * 1024 * 1024, '\0');
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = char((i * 131 + i / 4096) & 0xFF);
    const QByteArray digest
        = QCryptographicHash::hash(QByteArray::fromStdString(image), QCryptographicHash::Sha256).toHex();

    // Written in the form the program writes its own version ("1.6.5.58"),
    // so that the updates screen shows the two alike.
    const Json manifest { { "version", "1.6.6.60" }, { "releaseDate", "2025-02-14" },
        { "downloadUrl", "/velto_oxa/macos/Velto%20OXA%20Installer.dmg" },
        { "changelog",
            "- Reporte de ventas por sucursal\n- Cierre de caja más rápido\n- Correcciones en la impresión de "
            "tickets" },
        { "sha256", digest.toStdString() } };
    backend.script("GET", "/velto_oxa/windows/version.json", FakeBackend::json(200, manifest));

    FakeBackend::ScriptedReply download;
    download.body = std::move(image);
    download.contentType = "application/octet-stream";
    backend.script("GET", "/velto_oxa/macos/Velto OXA Installer.dmg", download);
}
