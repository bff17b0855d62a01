// The invoice view of a stored sale ("/ventas/factura/:id"): loads the sale
// and its company in one request, shows the ESC/POS print preview and the
// 75 mm PDF ticket side by side or stacked, and is where every document of
// the sale is printed from: the POS ticket (raw or PDF, by the printer's
// name), the network ESC/POS ticket, the kitchen ticket, the PDF file, the
// letter documents and the route sheet. By permission it also adjusts the
// recorded payments and, for an administrator, reverses the sale.
#pragma once

#include "ui/navigator.h"

#include "core/guarded_launch.h"
#include "core/preferences.h"
#include "data/json.h"
#include "documents/escpos_line.h"
#include "screens/ventas/factura_print.h"
#include "screens/ventas/print_options_sheet.h"
#include "services/document_print_options_service.h"

#include <QByteArray>
#include <QImage>
#include <QLabel>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class AppBar;
class AuthService;
class LatestLoader;
class LoadStateStack;
class PdfPreviewWidget;
class PrintPlatform;
class QDialog;
class VentasService;

// What the screen is built from (the route table hands the real ones).
struct FacturaScreenDeps {
    std::shared_ptr<VentasService> ventas;
    AuthService *session = nullptr;
    Navigator nav;
    std::shared_ptr<Preferences> prefs;
    std::shared_ptr<PrintPlatform> platform;
    FacturaTransports transports;
    // The company logo of the PDF ticket; none leaves it out.
    std::function<QCoro::Task<std::optional<QImage>>(Json empresa)> loadLogo;
    // The letter-size route sheet of a sale; the action reports an error
    // while no builder is given.
    std::function<QCoro::Task<QByteArray>(qint64 ventaId)> rutaDeliveryPdf;
    // Where "Compartir PDF" writes its file; empty: a folder of this run's
    // own, readable by this user only.
    QString documentsFolder;
};

// One entry of the action list.
struct FacturaActionItem {
    QString label;
    QString icon;
    std::function<void()> run;
};

// The arithmetic of the page layout, from the window and panel sizes.
namespace factura_layout {
// At least 900 logical pixels wide.
bool isDesktop(int windowWidth);
// 360 on narrow windows; on wide ones the window height - 220, within 420..860.
int previewHeight(bool desktop, int windowHeight);
struct PreviewArrangement {
    bool sideBySide = false;
    int gap = 10;
    int cardMaxWidth = 0;
};
PreviewArrangement arrangePreviews(bool desktop, int panelWidth);
} // namespace factura_layout

class FacturaScreen : public QWidget {
    Q_OBJECT
public:
    FacturaScreen(qint64 ventaId, FacturaScreenDeps deps, QWidget *parent = nullptr);
    ~FacturaScreen() override;

    qint64 ventaId() const { return m_ventaId; }
    bool isLoading() const { return m_loading; }
    bool hasFailed() const { return m_failed; }
    bool isLoaded() const { return !m_loading && !m_failed && m_venta.has_value(); }
    // The sale and company of the last successful load (null when none).
    Json venta() const { return m_venta.value_or(Json()); }
    Json empresa() const { return m_empresa; }
    // The print options as the view holds them (the template as 1 or 2).
    DocumentPrintOptions printOptions() const { return m_options; }
    // The sale, company and options as the documents read them now.
    factura_print::Documents documents() const;
    // The title of the loaded page ("Factura #412", "Comprobante #9").
    QString titleText() const;
    // The bar over every state: the way back and the title shown.
    AppBar *appBar() const { return m_bar; }

    bool canAjustar() const;
    bool isAdmin() const;
    QList<FacturaActionItem> actionItems();

    // Data the documents read.
    bool hasKitchenItems() const;
    bool includeKitchenTicketInPrintPreview() const;
    EscPosLines saleTicketLines() const;
    EscPosLines kitchenTicketLines() const;
    QByteArray buildPrintPreviewPdf() const;
    QByteArray buildKitchenTicketPdf() const;
    // The 75 mm PDF of what is shown now; the build outlives the view.
    QCoro::Task<QByteArray> buildPdf() const;

    // The two preview cards' previewers.
    PdfPreviewWidget *printPreview() const { return m_printPreview; }
    PdfPreviewWidget *pdfPreview() const { return m_pdfPreview; }
    // The print options sheet while it is open.
    QDialog *printOptionsSheet() const { return m_sheet; }

    // The two loads; an earlier one that answers after a later one is
    // dropped. The tasks end once the result is shown (or dropped).
    QCoro::Task<void> loadFactura();
    QCoro::Task<void> loadPrintOptions();

    // The actions. Each reports its own outcome in a message; none raises.
    // Each task ends once the outcome is shown (after the print dialog the
    // action opened was answered); with the view closed on the way, nothing
    // is shown or opened and the task still ends. A print or a write already
    // under way still reaches its printer or the backend.
    QCoro::Task<void> printPos();
    QCoro::Task<void> printEscPos();
    QCoro::Task<void> reprintKitchenTicket();
    QCoro::Task<void> sharePdf();
    QCoro::Task<void> revertirVenta();
    QCoro::Task<void> openAjustePagosDialog();
    QCoro::Task<void> printRutaDelivery();
    void openPrintOptionsSheet();

    // Sets the six print options from the sheet, then saves them all.
    struct OptionChange {
        std::optional<bool> showCodigoBarra;
        std::optional<bool> showDescripcion;
        std::optional<bool> printLogo;
        std::optional<bool> autoPrintKitchenTicket;
        std::optional<bool> mostrarPreciosConIsv;
        std::optional<int> ticketTemplate;
    };
    void applyOptions(const OptionChange &change);

signals:
    // After the previews were rebuilt for the current state.
    void previewsUpdated();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QCoro::Task<void> refreshPreviews();
    QCoro::Task<void> printNetworkTicket(PrinterSettings settings);
    // A print flow's report: its messages in order, then its print dialog.
    QCoro::Task<void> runPrint(
        QCoro::Task<factura_print::Report> flow, std::function<QString(const QString &reason)> failureText);
    // Shows the report's messages and starts its dialog, if any (the step
    // that follows, for the caller to await).
    std::optional<QCoro::Task<void>> showReport(factura_print::Report report);
    factura_print::Job printJob() const;
    void goBackToVentas();

    void showState();
    void buildLoadedPage();
    void relayout();
    QString documentsFolder() const;
    QString ventaIdText() const;
    void toast(const QString &text, bool error = false, bool success = false);

    qint64 m_ventaId;
    FacturaScreenDeps m_deps;

    std::optional<Json> m_venta;
    Json m_empresa;
    bool m_loading = true;
    bool m_failed = false;
    DocumentPrintOptions m_options;
    LatestLoader *m_loadLoader;
    LatestLoader *m_optionsLoader;
    LatestLoader *m_previewLoader;

    AppBar *m_bar = nullptr;
    LoadStateStack *m_stack = nullptr;
    QWidget *m_loadedPage = nullptr;
    QWidget *m_actionArea = nullptr;
    QWidget *m_previewsPanel = nullptr;
    QWidget *m_printCard = nullptr;
    QWidget *m_pdfCard = nullptr;
    PdfPreviewWidget *m_printPreview = nullptr;
    PdfPreviewWidget *m_pdfPreview = nullptr;
    QPointer<PrintOptionsSheet> m_sheet;
    bool m_layoutDesktop = false;
    bool m_actionsBuilt = false;
};
