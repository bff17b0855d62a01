// One transfer batch as its letter PDF ("/inventario/transferencias/:loteId/pdf"):
// the batch and the company are read once, the document is built from them
// for the preview and again for each print or share. A failed read offers
// "Reintentar".
#pragma once

#include "data/json.h"

#include <QImage>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class AppBar;
class LatestLoader;
class LoadStateStack;
class PdfPreviewWidget;
class PrintPlatform;
class QAction;
class QToolButton;
class TransferenciaInventarioService;

class TransferenciaInventarioPdfScreen : public QWidget {
    Q_OBJECT
public:
    // `baseUrl`: the backend's address the logo is asked at.
    TransferenciaInventarioPdfScreen(QString loteId, std::shared_ptr<TransferenciaInventarioService> service,
        std::shared_ptr<PrintPlatform> platform, QString baseUrl, QWidget *parent = nullptr);

    AppBar *appBar() const { return m_bar; }
    LoadStateStack *stack() const { return m_stack; }
    PdfPreviewWidget *preview() const { return m_preview; }
    QAction *printAction() const { return m_print; }
    QToolButton *shareButton() const { return m_shareButton; }
    bool isLoading() const { return m_loading; }

    void load();
    void print();
    void share();

signals:
    void loaded();
    void printFinished();
    void shareFinished();

private:
    // The document of what was read; none (the preview shows why) when it cannot be laid out.
    std::optional<QByteArray> build();

    QString m_loteId;
    std::shared_ptr<TransferenciaInventarioService> m_service;
    std::shared_ptr<PrintPlatform> m_platform;
    QString m_baseUrl;
    LatestLoader *m_loader;
    bool m_loading = true;
    bool m_busy = false;
    Json m_lote;
    Json m_empresa;
    QImage m_logo;
    AppBar *m_bar;
    LoadStateStack *m_stack;
    PdfPreviewWidget *m_preview;
    QAction *m_print;
    QToolButton *m_printButton;
    QToolButton *m_shareButton;
};
