// The frame of the report screens that show their document itself: the
// date range with its two fields and pickers, the one pending report
// request of that range (asked on opening, on every confirmed pick and on
// "Actualizar"), the PDF built from its reply for the preview, for printing
// through the print dialog and for "Descargar PDF" (saved under the
// report's file name). Each report says its title, default range, request,
// document and file prefix in a ReportPreviewSpec.
#pragma once

#include "data/json.h"
#include "documents/report_pdf_parts.h"
#include "screens/reportes/report_frame.h"
#include "screens/reportes/report_range_state.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class AppBar;
class LatestLoader;
class PdfPreviewWidget;
class PendingReport;
class PrintPlatform;
class QAction;
class QGridLayout;
class QLabel;
class QPushButton;
class QToolButton;
class ReportDateField;
class WidthSwitch;

struct ReportPreviewSpec {
    using RequestFn = std::function<QCoro::Task<Json>(QString desde, QString hasta)>;
    using BuildFn
        = std::function<QByteArray(const Json &reply, const report_pdf::ReportInputs &inputs, bool classicPalette)>;

    QString title; // the app bar's
    QString filePrefix; // the saved document's name before the range
    ReportStart start = ReportStart::LastSevenDays;
    // The filter card of the summaries: the reload button's label and the
    // range text follow the card's width (520 px).
    bool summaryFilters = false;
    // The sales detail's chart palette button.
    bool paletteButton = false;
    // The report request for the first and last day ("yyyy-MM-dd"); it holds
    // its service itself.
    RequestFn request;
    // The document of a reply; may raise (an unreadable reply).
    BuildFn build;
};

class ReportPreviewScreen : public QWidget {
    Q_OBJECT
public:
    ReportPreviewScreen(ReportPreviewSpec spec, ReportScreenDeps deps, QWidget *parent = nullptr);
    ~ReportPreviewScreen() override;

    const ReportRangeState &range() const { return m_range; }
    bool classicPalette() const { return m_classic; }
    // prefix + "yyyy-MM-dd_yyyy-MM-dd.pdf" of the range shown.
    QString fileName() const;
    QString titleText() const;
    // "Rango: " followed by the range ("01/03/2025 - 07/03/2025").
    QString rangeText() const;
    // How many report requests this screen has issued.
    int requestCount() const { return m_requests; }

    // Asks the report for the current range: it becomes the pending request
    // every build awaits, and the preview is built again from it.
    void refresh();
    void pickDesde();
    void pickHasta();
    // The picks themselves (what a confirmed day does).
    void applyDesde(QDate day);
    void applyHasta(QDate day);
    void toggleColors();

    // The document of the current range from the pending request (asked now
    // when there is none). Works on copies: it may outlive the screen.
    QCoro::Task<QByteArray> buildPdf();
    // The app bar's "Imprimir" and "Descargar PDF", and the preview's own
    // print and share. A build that fails ends them silently; a save that
    // fails is told. The tasks end once the action is over.
    QCoro::Task<void> print();
    QCoro::Task<void> download();
    QCoro::Task<void> printFromPreview();
    QCoro::Task<void> shareFromPreview();

    AppBar *appBar() const { return m_bar; }
    QAction *printAction() const { return m_printAction; }
    QAction *downloadAction() const { return m_downloadAction; }
    ReportDateField *desdeField() const { return m_desdeField; }
    ReportDateField *hastaField() const { return m_hastaField; }
    QPushButton *refreshButton() const { return m_refreshButton; }
    QPushButton *paletteButton() const { return m_paletteButton; }
    QLabel *rangeLabel() const { return m_rangeLabel; }
    QWidget *filterCard() const { return m_filterCard; }
    PdfPreviewWidget *preview() const { return m_preview; }
    QToolButton *previewPrintButton() const { return m_previewPrint; }
    QToolButton *previewShareButton() const { return m_previewShare; }

signals:
    // After a preview build ended (shown or failed).
    void previewUpdated();
    void printFinished();
    void downloadFinished();

private:
    QCoro::Task<void> rebuildPreview();
    QCoro::Task<void> printWith(QString jobName);
    QCoro::Task<void> shareDocument();
    QCoro::Task<void> pick(bool desde);
    void showRange();
    void arrangeFilters(bool wide);
    report_pdf::ReportInputs inputs() const;

    ReportPreviewSpec m_spec;
    ReportScreenDeps m_deps;
    ReportRangeState m_range;
    std::shared_ptr<PendingReport> m_pending;
    bool m_classic = false;
    int m_requests = 0;
    LatestLoader *m_previewLoader;

    AppBar *m_bar = nullptr;
    QAction *m_printAction = nullptr;
    QAction *m_downloadAction = nullptr;
    QWidget *m_filterCard = nullptr;
    QGridLayout *m_filterGrid = nullptr;
    WidthSwitch *m_filterWidth = nullptr;
    ReportDateField *m_desdeField = nullptr;
    ReportDateField *m_hastaField = nullptr;
    QPushButton *m_refreshButton = nullptr;
    QPushButton *m_paletteButton = nullptr;
    QWidget *m_buttons = nullptr;
    QLabel *m_rangeLabel = nullptr;
    PdfPreviewWidget *m_preview = nullptr;
    QToolButton *m_previewPrint = nullptr;
    QToolButton *m_previewShare = nullptr;
};
