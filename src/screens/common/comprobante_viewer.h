// ComprobanteViewer: one stored file (a payment proof, a receipt, a photo)
// shown in a large modal dialog, a PDF in the previewer or a picture that can
// be zoomed and moved, with "Compartir" and "Descargar/Guardar" (both save
// where the user picks). Screens open it with showComprobanteViewerDialog,
// giving the stored name or address and the title.
//
// The bytes go through the caller's configured client, with the session's
// headers, only when the address is on the backend's own origin; any other
// address is fetched by a client that carries no session at all. Where a
// stored name points, and the name a saved copy gets: stored_file_address.h.
#pragma once

#include "services/stored_file_address.h"

#include <QByteArray>
#include <QDialog>
#include <QSize>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class ApiClient;
class ComprobanteImageView;
class PdfPreviewWidget;
class PrintPlatform;
class QLabel;
class QStackedWidget;
class QToolButton;

namespace comprobante {

// The dialog's content for a window of this size: 95 % of its width (at
// most 1000) by 90 % of its height (at most 800).
QSize contentSize(const QSize &window);

// GET of `url` as raw bytes: through `client` when carriesSession holds for
// the client's base address, else through a client without any session.
// Raises the request's failure (a status outside 2xx included).
QCoro::Task<QByteArray> fetchBytes(std::shared_ptr<ApiClient> client, QUrl url);

} // namespace comprobante

class ComprobanteViewer : public QDialog {
    Q_OBJECT
public:
    // `client`: the caller's configured client; `platform`: where "Compartir",
    // "Descargar/Guardar" and the PDF's printing go (their buttons are
    // disabled without one).
    ComprobanteViewer(std::shared_ptr<ApiClient> client, QString stored, QString title,
        std::shared_ptr<PrintPlatform> platform, QWidget *parent = nullptr);
    ~ComprobanteViewer() override;

    const QString &url() const { return m_url; }
    bool isPdf() const { return m_isPdf; }
    bool isFetching() const { return m_fetching; }
    // The bytes once a fetch succeeded.
    const std::optional<QByteArray> &bytes() const { return *m_bytes; }

    enum class Shown { Loading, Pdf, Image, Failed };
    Shown shown() const { return m_shown; }
    // The sentence in place of the file after a failure.
    QString failureText() const;

    QToolButton *shareButton() const { return m_share; }
    QToolButton *saveButton() const { return m_save; }
    QToolButton *closeButton() const { return m_close; }
    QToolButton *printButton() const { return m_print; }
    PdfPreviewWidget *pdfPreview() const { return m_pdf; }

    void share();
    void download();
    void print();

signals:
    // The file is on screen, or its failure is.
    void settled();

private:
    void startFetch();
    void showBytes(const QByteArray &bytes);
    void showFailure(const QString &text);
    // Saves the bytes where the user picks; `prefix` words a failure.
    void save(const QString &prefix);
    void updateButtons();

    std::shared_ptr<ApiClient> m_client;
    std::shared_ptr<PrintPlatform> m_platform;
    QString m_url;
    bool m_isPdf = false;
    std::shared_ptr<std::optional<QByteArray>> m_bytes = std::make_shared<std::optional<QByteArray>>();
    bool m_fetching = false;
    bool m_saving = false;
    Shown m_shown = Shown::Loading;
    QStackedWidget *m_stack = nullptr;
    QLabel *m_failure = nullptr;
    PdfPreviewWidget *m_pdf = nullptr;
    ComprobanteImageView *m_image = nullptr;
    QToolButton *m_share = nullptr;
    QToolButton *m_save = nullptr;
    QToolButton *m_close = nullptr;
    QToolButton *m_print = nullptr;
};

// Opens the viewer over `context` and ends once it is closed. The context is
// read only before the first wait.
QCoro::Task<void> showComprobanteViewerDialog(QWidget *context, std::shared_ptr<ApiClient> client, QString stored,
    QString title, std::shared_ptr<PrintPlatform> platform);
