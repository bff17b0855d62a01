// The letter-size quotation of a stored sale ("/ventas/cotizacion/pdf/:id",
// and pushed from the invoice view and the POS editor): its live preview in
// the chosen currency (or the sale's own when the screen has no currency
// service), the code-column and description options, printing and sharing.
#pragma once

#include "screens/ventas/carta_pdf_screen.h"

class CotizacionPdfScreen : public CartaPdfScreen {
    Q_OBJECT
public:
    // deps.monedas may be null: no currency choice.
    CotizacionPdfScreen(qint64 ventaId, CartaScreenDeps deps, QWidget *parent = nullptr);

protected:
    QCoro::Task<QByteArray> buildDocument() override;
    void copyOptions(const DocumentPrintOptions &options) override;
    QList<Switch> switches() override;
    QCoro::Task<void> saveOptions() override;
};
