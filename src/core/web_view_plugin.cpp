#include "core/web_view_plugin.h"

#include "data/app_error.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLibrary>
#include <QOpenGLContext>
#include <QSurfaceFormat>

// Exported by QtGui for its own modules (declared in its private headers):
// the context every shared one is made from.
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext *context);

#ifndef MARVA_WEBVIEW_PLUGIN_DIR
#define MARVA_WEBVIEW_PLUGIN_DIR ""
#endif

namespace {

const QString moduleName = QStringLiteral("libmarva_webengine.so");

void dropSharedContext()
{
    QOpenGLContext *context = QOpenGLContext::globalShareContext();
    qt_gl_set_global_share_context(nullptr);
    delete context;
}

// The browser component draws through graphics contexts shared with the
// program's. Qt makes the context they share at start-up when
// Qt::AA_ShareOpenGLContexts is set before the application exists, and
// with it loads the GL libraries (under X without a GPU a software renderer,
// some 37 libraries and 60 MiB) at every start. Made here instead, as Qt
// would have made it, just before the component is loaded, only a run that
// opens a web view pays for it, and the component finds the shared context
// it asks for.
void prepareSharedContexts()
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()) || QOpenGLContext::globalShareContext())
        return;
    auto *context = new QOpenGLContext;
    context->setFormat(QSurfaceFormat::defaultFormat());
    context->create();
    qt_gl_set_global_share_context(context);
    // Gone before the windowing system it was made on.
    qAddPostRoutine(dropSharedContext);
}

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
            prepareSharedContexts();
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
