// What the two letter-size sale documents' screens share: an app bar with
// "Opciones" and "Imprimir PDF carta", the currency picker over the
// company's currencies, the live preview with its own print and share
// actions, and the options sheet whose switches are saved as the device's
// print options. The document is built afresh for every preview, print and
// share; the subclasses say which document and which options.
#pragma once

#include "ui/navigator.h"

#include "core/guarded_launch.h"
#include "core/preferences.h"
#include "data/json.h"
#include "documents/factura_carta_pdf.h"
#include "screens/ventas/print_options_sheet.h"
#include "services/document_print_options_service.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

class AppBar;
class LatestLoader;
class LoadStateStack;
class MonedasService;
class PdfPreviewWidget;
class PrintPlatform;
class QCheckBox;
class QComboBox;
class QLabel;
class QToolButton;
class VentasService;

struct CartaScreenDeps {
    std::shared_ptr<VentasService> ventas;
    // The back arrow returns through it: to the page below, else to the sale's invoice view.
    Navigator nav;
    std::shared_ptr<MonedasService> monedas; // none: no currency choice
    std::shared_ptr<Preferences> prefs;
    std::shared_ptr<PrintPlatform> platform;
    std::function<QCoro::Task<std::optional<QImage>>(Json empresa)> loadLogo;
    // Where the previewed document is kept as a file; empty: a folder of this
    // run's own, readable by this user only.
    QString previewFolder;
};

class CartaPdfScreen : public QWidget {
    Q_OBJECT
public:
    ~CartaPdfScreen() override;

    qint64 ventaId() const { return m_ventaId; }
    bool isLoading() const { return m_loading; }
    QString titleText() const;
    // "factura_carta_12.pdf": from the route's id, never from the reply.
    QString documentFileName() const;
    // The previewed document's file (written after each successful build).
    QString previewFilePath() const;

    Json monedas() const { return m_monedas; }
    QString selectedMonedaId() const { return m_selectedId; }
    double tasaBase() const { return m_tasaBase; }
    double tasaSeleccionada() const { return m_tasaSeleccionada; }
    // A copy of the listed currency whose "id" text is the selected id.
    std::optional<Json> monedaActual() const;
    // Picks a currency by its id text; nothing for none, the current one or
    // an id that is not listed.
    void cambiarMoneda(const QString &id);

    bool showCodigo() const { return m_showCodigo; }
    bool showDescripcion() const { return m_showDescripcion; }

    AppBar *appBar() const { return m_bar; }
    // The app bar's arrow: shown with a router, to go back (or to the sale's invoice view).
    QToolButton *backButton() const;
    QToolButton *optionsButton() const { return m_optionsButton; }
    QToolButton *printButton() const { return m_printButton; }
    QToolButton *previewPrintButton() const { return m_previewPrint; }
    QToolButton *previewShareButton() const { return m_previewShare; }
    QComboBox *monedaCombo() const { return m_combo; }
    QWidget *monedaRow() const { return m_monedaRow; }
    PdfPreviewWidget *preview() const { return m_preview; }
    QDialog *optionsSheet() const { return m_sheet; }

    void openOptionsSheet();

    // The app bar's print: the document built afresh, then the system print
    // dialog; a failure is not reported. The dialog opens only while the
    // screen is there; the task ends once the dialog was answered.
    QCoro::Task<void> print();
    // The preview's own actions; sharing tells its failure.
    QCoro::Task<void> printFromPreview();
    QCoro::Task<void> shareFromPreview();

signals:
    void loaded();
    // After a preview build ended (shown or failed).
    void previewUpdated();
    void printFinished();
    void shareFinished();

protected:
    struct Switch {
        QString label;
        QString subtitle;
        std::function<bool()> value;
        std::function<void(bool)> set;
    };

    CartaPdfScreen(qint64 ventaId, CartaScreenDeps deps, QString titlePrefix, QString filePrefix, QString sheetSubtitle,
        QWidget *parent);

    // Starts the load; subclasses call it at the end of their constructor.
    void start();

    virtual QCoro::Task<QByteArray> buildDocument() = 0;
    // The stored options copied into the screen at load.
    virtual void copyOptions(const DocumentPrintOptions &options) = 0;
    virtual QList<Switch> switches() = 0;
    // The options as they are now, stored; a failure is not reported. The
    // task must not need the screen once started.
    virtual QCoro::Task<void> saveOptions() = 0;
    // Stores the two shared flags and `extra` through a service that lives
    // as long as the save.
    static QCoro::Task<void> storeOptions(std::shared_ptr<Preferences> prefs, bool showCodigoBarra,
        bool showDescripcion, DocumentPrintOptionsExtra extra = {});

    // What a document build reads, copied.
    CartaPdfSources sources() const;
    const CartaScreenDeps &deps() const { return m_deps; }
    // Rebuilds the preview, then stores the options.
    void optionChanged();

    bool m_showCodigo = true;
    bool m_showDescripcion = false;

private:
    QCoro::Task<void> loadOptions();
    QCoro::Task<void> refreshPreview();
    void tellShareFailure(const std::exception_ptr &error);
    void showLoaded();
    void goBack();
    QString jobName() const;

    qint64 m_ventaId;
    CartaScreenDeps m_deps;
    QString m_titlePrefix;
    QString m_filePrefix;
    QString m_sheetSubtitle;

    bool m_loading = true;
    Json m_monedas = Json::array();
    QString m_selectedId;
    double m_tasaSeleccionada = 1;
    double m_tasaBase = 1;
    LatestLoader *m_loadLoader;
    LatestLoader *m_previewLoader;

    AppBar *m_bar = nullptr;
    LoadStateStack *m_stack = nullptr;
    QToolButton *m_optionsButton = nullptr;
    QToolButton *m_printButton = nullptr;
    QToolButton *m_previewPrint = nullptr;
    QToolButton *m_previewShare = nullptr;
    QWidget *m_monedaRow = nullptr;
    QComboBox *m_combo = nullptr;
    PdfPreviewWidget *m_preview = nullptr;
    QPointer<PrintOptionsSheet> m_sheet;
};
