// The delivery route sheet of one stored sale on screen
// ("/ventas/factura/ruta/:id"): loads the sale, shows the sheet in a card,
// prints the letter-size PDF through the print dialog and shares the sheet
// as a PNG picture ("Compartir" saves it where the user picks).
#pragma once

#include "core/guarded_launch.h"
#include "data/json.h"
#include "documents/factura_carta_pdf.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

class AppBar;
class LatestLoader;
class LoadStateStack;
class PrintPlatform;
class QAction;
class QLabel;
class QToolButton;
class VentasService;

struct RutaDeliveryScreenDeps {
    std::shared_ptr<VentasService> ventas; // the sheet's sale
    // The stored theme colours and the company logo (the PDF and the
    // on-screen sheet fetch it the same way).
    CartaPdfSources sources;
    std::shared_ptr<PrintPlatform> platform;
    // The backend's base address the logo's location is built on; empty:
    // the configured client's.
    QString logoBaseUrl;
};

class RutaDeliveryScreen : public QWidget {
    Q_OBJECT
public:
    RutaDeliveryScreen(qint64 ventaId, RutaDeliveryScreenDeps deps, QWidget *parent = nullptr);
    ~RutaDeliveryScreen() override;

    qint64 ventaId() const { return m_ventaId; }
    bool isLoading() const { return m_loading; }
    bool hasFailed() const { return m_error; }
    bool isLoaded() const { return !m_loading && !m_error && m_venta.has_value(); }
    Json venta() const { return m_venta.value_or(Json()); }
    Json empresa() const { return m_empresa.value_or(Json()); }
    std::optional<QUrl> logoUrl() const { return m_logoUrl; }
    // The title of the page on show ("Ruta delivery #5", "Hoja de ruta").
    QString titleText() const;
    // The sheet inside the card (logo to address box): what is shared.
    QWidget *sheet() const { return m_sheet; }
    AppBar *appBar() const { return m_bar; }
    QToolButton *printButton() const { return m_printButton; }
    QToolButton *shareButton() const { return m_shareButton; }
    // The file name of the shared picture; always from the route's id.
    QString shareFileName() const;

    // Loads the sale again; the failure view's "Reintentar" calls it. An
    // earlier load that answers after a later one is dropped.
    QCoro::Task<void> loadVenta();
    // The letter-size PDF of what is loaded; raises before a sale is loaded.
    // The build works on copies: it may outlive the screen.
    QCoro::Task<QByteArray> buildPdfCarta() const;
    // The actions; each reports its own failure in a message and never
    // raises. The tasks end once the outcome is shown (or the screen is gone).
    QCoro::Task<void> print();
    QCoro::Task<void> shareImage();
    // The sheet drawn at 3 device pixels per logical pixel, as PNG bytes.
    QByteArray captureSheetPng() const;

signals:
    // After a load ended (loaded or failed); after the logo was shown or
    // given up; after any task the screen started ended (the load and the
    // logo included).
    void loadFinished();
    void logoFinished();
    void actionFinished();

private:
    void showState();
    void buildLoadedPage();
    void addCommands();
    QCoro::Task<void> loadLogo();
    // Tells the failure of an action, then that the action ended.
    void actionFailed(const QString &prefix, const std::exception_ptr &error);

    qint64 m_ventaId;
    RutaDeliveryScreenDeps m_deps;
    bool m_loading = true;
    bool m_error = false;
    std::optional<Json> m_venta;
    std::optional<Json> m_empresa;
    std::optional<QUrl> m_logoUrl;
    LatestLoader *m_loadLoader;
    // A new load makes the logo of the earlier one stale as well.
    LatestLoader *m_logoLoader;

    AppBar *m_bar = nullptr;
    LoadStateStack *m_stack = nullptr;
    QString m_loadedTitle;
    QWidget *m_sheet = nullptr;
    QLabel *m_logo = nullptr;
    QAction *m_printAction = nullptr;
    QAction *m_shareAction = nullptr;
    QToolButton *m_printButton = nullptr;
    QToolButton *m_shareButton = nullptr;
};
