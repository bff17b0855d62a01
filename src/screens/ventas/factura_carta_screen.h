// The letter-size invoice of a stored sale ("/ventas/factura/carta/:id"):
// its live preview in the chosen currency, the three options the letter
// documents share (code column, product description, row prices with ISV)
// and printing or sharing the PDF.
#pragma once

#include "screens/ventas/carta_pdf_screen.h"

class FacturaCartaScreen : public CartaPdfScreen {
    Q_OBJECT
public:
    FacturaCartaScreen(qint64 ventaId, CartaScreenDeps deps, QWidget *parent = nullptr);

    bool preciosConIsv() const { return m_preciosConIsv; }

protected:
    QCoro::Task<QByteArray> buildDocument() override;
    void copyOptions(const DocumentPrintOptions &options) override;
    QList<Switch> switches() override;
    QCoro::Task<void> saveOptions() override;

private:
    bool m_preciosConIsv = false;
};
