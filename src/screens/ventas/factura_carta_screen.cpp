/*
 * Fills in the invoice's side of a letter-PDF screen that the base class drives. Three flags hold
 * the options: copyOptions loads them, the switch setters change them, buildDocument passes them
 * to the PDF builder and saveOptions hands them to storage.
 */
#include "screens/ventas/factura_carta_screen.h"

FacturaCartaScreen::FacturaCartaScreen(qint64 ventaId, CartaScreenDeps deps, QWidget *parent)
    : CartaPdfScreen(ventaId, std::move(deps), QStringLiteral("Factura carta #"), QStringLiteral("factura_carta_"),
        QStringLiteral("Aplica para factura/cotización (PDF carta)."), parent)
{
    // Runs in this constructor because overrides of this class, and its own m_preciosConIsv, are
    // not available while the base is being constructed.
    start();
}

QCoro::Task<QByteArray> FacturaCartaScreen::buildDocument()
{
    // Everything the build reads of the screen is copied here, at the start.
    return buildFacturaCartaPdf(
        ventaId(), sources(), monedaActual(), m_preciosConIsv, m_showCodigo, m_showDescripcion, tasaBase());
}

void FacturaCartaScreen::copyOptions(const DocumentPrintOptions &options)
{
    m_showCodigo = options.showCodigoBarra;
    m_showDescripcion = options.showDescripcion;
    // This flag belongs to this class and is false until the stored options are copied.
    m_preciosConIsv = options.mostrarPreciosConIsv;
}

QList<CartaPdfScreen::Switch> FacturaCartaScreen::switches()
{
    return {
        { QStringLiteral("Mostrar código de barra"), QString(), [this] { return m_showCodigo; },
            [this](bool on) { m_showCodigo = on; } },
        { QStringLiteral("Mostrar descripción del producto"), QStringLiteral("Se muestra debajo del nombre."),
            [this] { return m_showDescripcion; }, [this](bool on) { m_showDescripcion = on; } },
        { QStringLiteral("Precios de fila con ISV incluido"),
            QStringLiteral(
                "Si activa esta opción, los productos en la tabla mostrarán su precio unitario y total con el "
                "ISV incluido. Si la desactiva, se mostrarán sin ISV (el ISV se refleja aparte en el "
                "resumen)."),
            [this] { return m_preciosConIsv; }, [this](bool on) { m_preciosConIsv = on; } },
    };
}

QCoro::Task<void> FacturaCartaScreen::saveOptions()
{
    // The designated initializer sets just the price flag; other members of that argument keep
    // their defaults, since this screen holds no values for them.
    return storeOptions(deps().prefs, m_showCodigo, m_showDescripcion, { .mostrarPreciosConIsv = m_preciosConIsv });
}
