// The PDF previewer every preview screen embeds: shows a document given as
// bytes, fitted to the width, with page navigation and zoom, and nothing else
// (no print, share, page-format or orientation controls). While the screen
// builds its document it shows a spinner text; a failed build shows the
// error in place of the pages. The pages are QtPdf's view, from the PDF
// module opened with the first previewer.
#pragma once

#include <QByteArray>
#include <QString>
#include <QWidget>

class QLabel;
class QStackedWidget;
class QToolButton;

namespace pdf_module {
class PageView;
}

class PdfPreviewWidget : public QWidget {
    Q_OBJECT
public:
    explicit PdfPreviewWidget(QWidget *parent = nullptr);
    ~PdfPreviewWidget() override;

    // Shows `pdf` from its first page, fitted to the width. A document that
    // cannot be read shows "No se pudo mostrar el documento" as an error.
    void setPdf(const QByteArray &pdf);
    // The name the document is known by ("factura_12.pdf"); shown nowhere in
    // the previewer itself, kept for the screen's own use.
    void setDocumentName(const QString &name) { m_documentName = name; }
    QString documentName() const { return m_documentName; }
    // "Generando vista previa..." until setPdf or setError.
    void showLoading();
    // The preview's own error display, e.g. when building the document failed.
    void setError(const QString &message);
    // Back to nothing shown.
    void clear();

    enum class State { Empty, Loading, Ready, Failed };
    State state() const { return m_state; }
    QString errorText() const;
    // The document's bytes as last given to setPdf.
    QByteArray pdf() const { return m_bytes; }

    int pageCount() const;
    // 0-based; 0 without a document.
    int currentPage() const;
    void goToPage(int page);
    void nextPage();
    void previousPage();

    // Fit-to-width is the start; zoomIn/zoomOut leave it and step by 25 %
    // between 25 % and 400 % of the document's own size (zoomFactor 1.0).
    bool fitsWidth() const;
    void fitToWidth();
    void zoomIn();
    void zoomOut();
    double zoomFactor() const;

    // The widget that shows the pages (none when the PDF module could not be
    // opened), for tests and screens that want to look inside.
    QWidget *view() const;

signals:
    // After a document was loaded (pageCount() is known) or failed.
    void documentChanged();
    void currentPageChanged(int page);

private:
    void updateControls();
    void setZoom(double factor);

    QStackedWidget *m_stack = nullptr;
    QLabel *m_message = nullptr;
    pdf_module::PageView *m_pages = nullptr; // a child of the stack
    QString m_missing; // why the module could not be opened
    QToolButton *m_previous = nullptr;
    QToolButton *m_next = nullptr;
    QLabel *m_pageLabel = nullptr;
    QToolButton *m_zoomOut = nullptr;
    QToolButton *m_zoomIn = nullptr;
    QToolButton *m_fitWidth = nullptr;
    QByteArray m_bytes;
    QString m_documentName;
    State m_state = State::Empty;
};
