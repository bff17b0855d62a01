#include "core/web_view_plugin.h"

#include "data/app_error.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

#ifndef MARVA_WEBVIEW_PLUGIN_DIR
#define MARVA_WEBVIEW_PLUGIN_DIR ""
#endif

namespace {

const QString moduleName = QStringLiteral("libmarva_webengine.so");

} // namespace

PluginWebViewPlatform::PluginWebViewPlatform(QStringList candidates)
    : m_candidates(std::move(candidates))
{
}

QStringList PluginWebViewPlatform::defaultCandidates()
{
    QStringList paths;
    if (QCoreApplication::instance())
        paths << QDir(QCoreApplication::applicationDirPath()).filePath(moduleName);
    const QString built = QString::fromUtf8(MARVA_WEBVIEW_PLUGIN_DIR);
    if (!built.isEmpty())
        paths << QDir(built).filePath(moduleName);
    return paths;
}

std::unique_ptr<WebViewWindow> PluginWebViewPlatform::createWindow(const WebViewWindowOptions &options)
{
    if (!m_entry) {
        for (const QString &path : std::as_const(m_candidates)) {
            // Only a file that is there is loaded: a bare name would make the
            // loader search the library path.
            if (!QFileInfo(path).isAbsolute() || !QFileInfo::exists(path))
                continue;
            QLibrary library(path);
            if (!library.load())
                continue;
            m_entry = reinterpret_cast<WebViewPluginEntry>(library.resolve(webViewPluginEntry));
            if (m_entry)
                break;
        }
    }
    if (!m_entry)
        throw PlainError(QStringLiteral("No se pudo abrir la ventana de verificación: falta el componente del "
                                        "navegador."));
    std::unique_ptr<WebViewWindow> window(m_entry(options));
    if (!window)
        throw PlainError(QStringLiteral("No se pudo abrir la ventana de verificación."));
    return window;
}
