// The product detail ("/productos/ver/<id>"): the photo, name and
// description, fifteen data rows, the stock of each branch, the recipe of a
// composed product, and the shelf labels with their preview and print. From
// here the user duplicates the product, transfers its stock (with the right
// to create transfers), and goes to its sales and movements; the way back
// rebuilds the list's location it came from.
#pragma once

#include "core/guarded_launch.h"
#include "data/json.h"
#include "documents/etiqueta_producto_pdf.h"
#include "ui/navigator.h"

#include <QUrlQuery>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class AppBar;
class AuthService;
class EmpresaService;
class PdfPreviewWidget;
class PrintPlatform;
class ProductosService;
class QAction;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

class VerProductoScreen : public QWidget {
    Q_OBJECT
public:
    struct Deps {
        std::shared_ptr<ProductosService> productos;
        std::shared_ptr<EmpresaService> empresa; // on the same client
        AuthService *session = nullptr;
        Navigator nav;
        std::shared_ptr<PrintPlatform> print;
    };

    VerProductoScreen(Deps deps, qint64 id, const QUrlQuery &link = {}, QWidget *parent = nullptr);

    AppBar *appBar() const { return m_bar; }
    QAction *duplicarAction() const { return m_duplicar; }
    QAction *imprimirAction() const { return m_imprimir; }
    bool isLoading() const { return m_loading; }
    // "cargando", "vacio" (no product) or "producto".
    QString showing() const;
    const std::optional<Json> &producto() const { return m_producto; }
    const Json &sucursales() const { return m_sucursales; }
    std::optional<QString> logoUrl() const { return m_logoUrl; }
    QLineEdit *etiquetasField() const { return m_etiquetas; }
    PdfPreviewWidget *preview() const { return m_preview; }
    QString backUri() const;
    // The texts of the data rows, "Label: value", in order.
    QStringList rowTexts() const;
    QStringList stockTexts() const;
    QStringList ingredienteTexts() const;
    QPushButton *button(const QString &objectName) const;

    void cargar();
    // The labels of the count field, built afresh each time (for the
    // preview and the print dialog).
    QCoro::Task<QByteArray> buildEtiquetaPdf(int count);
    QCoro::Task<void> imprimirEtiqueta();
    void transferir();

private:
    void mostrar();
    void refreshPreview();
    etiqueta_producto::Etiqueta etiqueta() const;

    Deps m_deps;
    qint64 m_id;
    QUrlQuery m_link;
    bool m_loading = true;
    std::optional<Json> m_producto;
    Json m_ingredientes = Json::array();
    Json m_stocks = Json::array();
    Json m_sucursales = Json::array();
    std::optional<QString> m_logoUrl;
    LatestRequest m_load;
    LatestRequest m_previewLoad;
    AppBar *m_bar;
    QAction *m_duplicar;
    QAction *m_imprimir;
    QStackedWidget *m_pages;
    QLabel *m_vacio;
    QWidget *m_content;
    QVBoxLayout *m_column;
    QLineEdit *m_etiquetas;
    PdfPreviewWidget *m_preview = nullptr;
};
