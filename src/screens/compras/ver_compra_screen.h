// One purchase, "Detalle de la Compra": its number, date, supplier, branch
// and total, its proof, and its void for a user who may void purchases
// (offered only on a purchase that is not voided yet). A purchase of
// ingredients reads as well as one of products.
#pragma once

#include "screens/compras/compras_state.h"
#include "ui/frames/latest_loader.h"
#include "ui/navigator.h"

#include <QWidget>

#include <memory>
#include <optional>

class ApiClient;
class AppBar;
class AuthService;
class ComprasService;
class DetailCard;
class LoadStateStack;
class PrintPlatform;
class QAction;
class QLabel;
class QPushButton;
class VentaAccionDialog;

class VerCompraScreen : public QWidget {
    Q_OBJECT
public:
    VerCompraScreen(std::shared_ptr<ComprasService> service, std::shared_ptr<ApiClient> client,
        const AuthService *session, qint64 id, Navigator nav, std::shared_ptr<PrintPlatform> platform = nullptr,
        QWidget *parent = nullptr);

    AppBar *appBar() const { return m_bar; }
    LoadStateStack *stack() const { return m_stack; }
    QLabel *heading() const { return m_heading; }
    DetailCard *card() const { return m_card; }
    QPushButton *comprobanteButton() const { return m_comprobante; }
    // "Anular compra": hidden without the right or before the purchase was
    // read, disabled on a voided purchase.
    QAction *anularAction() const { return m_anular; }
    const std::optional<compras::Detalle> &compra() const { return m_compra; }
    VentaAccionDialog *showAnularModal();
    void load();

private:
    void display(const compras::Detalle &compra);

    std::shared_ptr<ComprasService> m_service;
    std::shared_ptr<ApiClient> m_client;
    std::shared_ptr<PrintPlatform> m_platform;
    qint64 m_id;
    Navigator m_nav;
    bool m_mayAnular = false;
    LatestLoader m_loader;
    std::optional<compras::Detalle> m_compra;
    AppBar *m_bar = nullptr;
    LoadStateStack *m_stack = nullptr;
    QLabel *m_heading = nullptr;
    DetailCard *m_card = nullptr;
    QPushButton *m_comprobante = nullptr;
    QAction *m_anular = nullptr;
};
