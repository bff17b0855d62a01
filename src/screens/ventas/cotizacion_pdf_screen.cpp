/*
 * Fills in the quotation's side of a letter-PDF screen that the base class drives. Two flags carry
 * the state: copyOptions loads them from the stored options, the switch setters change them,
 * buildDocument reads them for the PDF and saveOptions passes them to storage.
 */
#include "screens/ventas/cotizacion_pdf_screen.h"

#include "documents/cotizacion_carta_pdf.h"

CotizacionPdfScreen::CotizacionPdfScreen(qint64 ventaId, CartaScreenDeps deps, QWidget *parent)
    : CartaPdfScreen(ventaId, std::move(deps), QStringLiteral("Cotización carta #"),
        QStringLiteral("cotizacion_carta_"), QStringLiteral("Aplica para cotización/factura (PDF carta)."), parent)
{
    // Called here and not left to the base constructor, because a virtual call made while the base
    // is under construction would not reach this class's overrides.
    start();
}

QCoro::Task<QByteArray> CotizacionPdfScreen::buildDocument()
{
    return buildCotizacionPdfCarta(ventaId(), sources(), monedaActual(), m_showCodigo, m_showDescripcion, tasaBase());
}

void CotizacionPdfScreen::copyOptions(const DocumentPrintOptions &options)
{
    m_showCodigo = options.showCodigoBarra;
    m_showDescripcion = options.showDescripcion;
}

QList<CartaPdfScreen::Switch> CotizacionPdfScreen::switches()
{
    // The lambdas capture this, so the switches must not be used after the screen is destroyed.
    return {
        { QStringLiteral("Mostrar código de barra"), QString(), [this] { return m_showCodigo; },
            [this](bool on) { m_showCodigo = on; } },
        { QStringLiteral("Mostrar descripción del producto"), QStringLiteral("Se muestra debajo del nombre."),
            [this] { return m_showDescripcion; }, [this](bool on) { m_showDescripcion = on; } },
    };
}

QCoro::Task<void> CotizacionPdfScreen::saveOptions()
{
    return storeOptions(deps().prefs, m_showCodigo, m_showDescripcion);
}
