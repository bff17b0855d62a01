// The sale being built at the point of sale, without widgets: cart lines,
// customer, seller, table, document type, discount, tip, shipping, the
// combos the cart completes, payment condition, due date, payments and their
// receipts, and every amount worked out from them in whole cents. Both POS
// screens (the sale editor and the new-sale screen) bind their widgets to
// one of these; where their rules differ, the model follows its SalePolicy.
#pragma once

#include "core/guarded_launch.h"
#include "data/json.h"
#include "models/cart_item.h"
#include "models/cliente.h"
#include "models/pago.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class VentasService;

// A stored sale as the editor reads it back (see sale_loaders.h).
struct StoredSale {
    std::optional<Cliente> cliente;
    std::optional<qint64> mesaId;
    std::optional<qint64> vendedorId; // none: the stored sale names no seller
    QString tipoDocumento = QStringLiteral("Recibo");
    QString condicionPago = QStringLiteral("Contado");
    enum class Due { Keep, Clear, Set };
    Due due = Due::Keep;
    QDate fechaVencimiento;
    double propina = 0;
    bool hasLines = false; // "detalles" was a list: the cart and the shipping are replaced
    QList<CartItem> items; // their manual-price flags are worked out when applied
    double costoEnvio = 0;
    QList<Pago> pagos;
    bool facturada = false; // "estado" reads "Facturada": an invoice was issued for it
};

// The rules in which the two POS screens differ.
struct SalePolicy {
    enum class Screen { Editor, NewSale };
    Screen screen = Screen::Editor;
    // The editor taxes only a "Factura"; the new-sale screen every document but a "Recibo".
    bool taxesEveryDocumentButRecibo = false;
    // On a "Recibo" the new-sale screen's tax groups still show what each
    // line would carry; the editor's groups show 0.
    bool reciboGroupsShowLineTax = false;
    // Shipping and payments belong to the editor only.
    bool hasShipping = true;
    bool hasPayments = true;

    static SalePolicy editor();
    static SalePolicy newSale();
};

class SaleModel : public QObject {
    Q_OBJECT
public:
    // Whether the stored sale behind the editor has been read.
    enum class SaleLoad { NotNeeded, Loading, Loaded, Failed };

    // Without a sales service the combo check never asks the backend (a cart
    // with lines keeps its combo discount as it is).
    explicit SaleModel(SalePolicy policy, std::shared_ptr<VentasService> ventas = {}, QObject *parent = nullptr);
    ~SaleModel() override;

    const SalePolicy &policy() const { return m_policy; }

    // ---- cart ---------------------------------------------------------
    const QList<CartItem> &items() const { return m_items; }
    // Replaces the lines and runs the combo check.
    void setItems(QList<CartItem> items);
    // One line's quantity; a quantity below 1 removes the line. Runs the combo check.
    void setCantidad(int index, int cantidad);
    void remove(int index);
    // Empties the lines and the combos, sets the global, shipping and combo
    // discounts to 0; keeps the tip. A combo check still on its way is dropped.
    void clearCart();

    // ---- payments and their receipts (kept parallel to the payments) ---
    const QList<Pago> &pagos() const { return m_pagos; }
    const QList<std::optional<QByteArray>> &comprobantesBytes() const { return m_comprobantesBytes; }
    const QList<std::optional<QString>> &comprobantesNombres() const { return m_comprobantesNombres; }
    void addPago(
        Pago pago, std::optional<QByteArray> bytes = std::nullopt, std::optional<QString> nombre = std::nullopt);
    void removePago(int index);
    // The payments of a stored sale: no receipt picked for any of them.
    void setPagos(QList<Pago> pagos);

    // ---- amounts typed by the cashier ----------------------------------
    double descuentoGlobal() const { return m_descuentoGlobal; } // a fraction, 0.1 is 10 %
    void setDescuentoGlobal(double fraction);
    double costoEnvio() const { return m_costoEnvio; }
    void setCostoEnvio(double lempiras);
    double propina() const { return m_propina; }
    void setPropina(double lempiras);

    // ---- combos ---------------------------------------------------------
    qint64 comboDiscountCents() const { return m_comboDiscountCents; }
    const Json &combosApplied() const { return m_combosApplied; }
    // The combo check of the whole cart: an empty cart clears the combos at
    // once; otherwise the backend's answer sets them, unless a newer check
    // has started meanwhile; a failed check clears them. Awaiting the task is
    // optional.
    QCoro::Task<void> refreshCombos();
    // One map per line, {"product_id", "quantity"}, in cart order.
    Json comboCheckItems() const;
    // Applies a check's reply: TypeFailure-free; "combos_applied" absent or
    // null is an empty list, any other non-list is a failure (combos cleared).
    void applyComboReply(const Json &reply);

    // ---- sale settings ----------------------------------------------------
    const QString &tipoDocumento() const { return m_tipoDocumento; }
    void setTipoDocumento(const QString &tipo);
    const QString &condicionPago() const { return m_condicionPago; }
    void setCondicionPago(const QString &condicion);
    const std::optional<QDate> &fechaVencimiento() const { return m_fechaVencimiento; }
    void setFechaVencimiento(std::optional<QDate> fecha);
    const QString &modoIsv() const { return m_modoIsv; }
    const std::optional<qint64> &mesaId() const { return m_mesaId; }
    void setMesaId(std::optional<qint64> id);
    const std::optional<qint64> &vendedorId() const { return m_vendedorId; }
    void setVendedorId(std::optional<qint64> id);

    // The company settings read when the screen opens.
    void applyCompanySettings(const QString &actividad, bool propinasHabilitadas, const QString &modoIsv);
    bool companyKnown() const { return m_companyKnown; }
    const QString &actividadEconomica() const { return m_actividadEconomica; }
    bool propinasHabilitadas() const { return m_propinasHabilitadas; }
    bool esRestaurante() const;
    double valorPunto() const { return m_valorPunto; }
    void setValorPunto(double value);

    // ---- customer and prices ---------------------------------------------
    const QList<Cliente> &clientes() const { return m_clientes; }
    const std::optional<qint64> &clienteId() const { return m_clienteId; }
    const std::optional<Cliente> &keptCliente() const { return m_keptCliente; }
    // The customers list arrived: the kept customer goes first when the list
    // lacks it; the selection becomes the kept customer, else the first of
    // the list (unchanged for an empty list). Then the price rule runs.
    void applyClientes(QList<Cliente> clientes);
    // A customer chosen by the cashier (or read with the stored sale): kept,
    // put first in the list when missing from it, selected; the price rule runs.
    void seleccionarCliente(const Cliente &cliente);
    // The loaded customer whose id is the selected one; none otherwise.
    std::optional<Cliente> clienteSeleccionadoObj() const;
    // The selected customer's points and balance in favour, 0 without one.
    double puntosClienteBase() const;
    double saldoClienteBase() const;
    // What is left of them after the payments already recorded in points or
    // in balance (those read with a stored sale too), to two decimals. A
    // method is recognised trimmed and in any case.
    double puntosDisponibles() const;
    double saldoDisponible() const;
    // The wholesale price for a wholesale customer when above 0, else the list price.
    double precioBaseProducto(const Producto &producto) const;
    // Reprices the lines without a manual price to their base price (through
    // cents) where they differ by more than 0.001; true when a line changed,
    // and then the combo check runs.
    bool aplicarPrecioCliente();

    // ---- the stored sale's reading ----------------------------------------
    // Puts a stored sale into the editor at once: customer (kept, first in
    // the list when missing), table, seller, document, condition, due date,
    // tip, lines (a line priced more than 0.001 away from its base price for
    // that customer carries a manual price) and shipping, payments without
    // receipts; then the combo check runs and the sale counts as loaded.
    void applyStoredSale(const StoredSale &sale);
    SaleLoad saleLoad() const { return m_saleLoad; }
    const QString &saleLoadError() const { return m_saleLoadError; }
    void setSaleLoad(SaleLoad state, const QString &error = QString());
    // Saving and invoicing may go on: a sale that needs no reading, or one
    // read completely, and not invoiced yet.
    bool mayWrite() const;
    // An invoice was issued for the sale (read so, or just invoiced here):
    // it took a fiscal number, so the sale is never stored or invoiced again.
    bool facturada() const { return m_facturada; }
    void setFacturada();

    // ---- amounts in cents ---------------------------------------------------
    qint64 subtotalProductosCents() const;
    qint64 subtotalProductosListaCents() const;
    qint64 costoEnvioCents() const;
    // Whether the document type carries tax under this screen's rules.
    bool documentoGravado() const;
    // "Factura" in "inclusivo" mode: the tax is inside the prices.
    bool isvInclusivo() const;
    qint64 lineTaxCents(const CartItem &line) const;
    qint64 taxCents() const;
    qint64 subtotalCents() const;
    qint64 discountCents() const;
    qint64 overrideDiscountCents() const;
    qint64 overrideExtraCents() const;
    qint64 discountTotalCents() const;
    qint64 totalCents() const;
    qint64 propinaCents() const;
    qint64 totalCobroCents() const;
    qint64 totalPagosCents() const;
    // What the payments still lack (negative when they exceed the amount to collect).
    qint64 faltanteCents() const;

    // The same in lempiras.
    double subtotal() const;
    double total() const;
    double totalCobro() const;
    double totalPagos() const;
    double faltante() const;
    double extraAmount() const;
    double comboDiscountAmount() const;
    double discountTotalAmount() const;
    double avgTicket() const;
    int itemsCount() const;
    // The tax groups: {"nombre", "porcentaje", "total"} in the order of their first line.
    Json impuestosDetalle() const;

    // ---- what the backend receives ------------------------------------------
    // The "items" of a stored sale: {"producto_id", "cantidad", "precio"} per
    // line. The backend has no field for the global discount, so it travels
    // inside the unit prices: each line takes its share of the discount in
    // whole cents, and a line whose share does not divide by its quantity is
    // split in two lines of the same product (one cent apart), so that the
    // lines as sent total exactly what the cashier collects. Without a
    // discount every line goes as it is, its price rounded to two decimals.
    Json requestItems() const;
    // The lines' part of the stored total worked out from requestItems() by
    // this model's own arithmetic (lines, plus the tax added on top), and the
    // same part as the cashier sees it; the two are equal.
    qint64 requestLinesTotalCents() const;
    qint64 collectedLinesTotalCents() const;

signals:
    void itemsChanged();
    void pagosChanged();
    void customerChanged();
    void combosChanged();
    // After any change of the sale (the amounts may have moved).
    void changed();

private:
    bool taxesOnTop() const;
    qint64 taxOnTopCents(const Producto &producto, qint64 unitCents, qint64 cantidad) const;
    void setCombos(qint64 cents, Json applied);
    void touchItems();

    SalePolicy m_policy;
    std::shared_ptr<VentasService> m_ventas;
    LatestRequest m_comboCheck;

    QList<CartItem> m_items;
    QList<Pago> m_pagos;
    QList<std::optional<QByteArray>> m_comprobantesBytes;
    QList<std::optional<QString>> m_comprobantesNombres;
    double m_descuentoGlobal = 0;
    double m_costoEnvio = 0;
    double m_propina = 0;
    qint64 m_comboDiscountCents = 0;
    Json m_combosApplied = Json::array();
    QString m_tipoDocumento = QStringLiteral("Recibo");
    QString m_condicionPago = QStringLiteral("Contado");
    std::optional<QDate> m_fechaVencimiento;
    QString m_modoIsv = QStringLiteral("exclusivo");
    std::optional<qint64> m_mesaId;
    std::optional<qint64> m_vendedorId;
    bool m_companyKnown = false;
    QString m_actividadEconomica;
    bool m_propinasHabilitadas = false;
    double m_valorPunto = 0;
    QList<Cliente> m_clientes;
    std::optional<qint64> m_clienteId;
    std::optional<Cliente> m_keptCliente;
    SaleLoad m_saleLoad = SaleLoad::NotNeeded;
    QString m_saleLoadError;
    bool m_facturada = false;
};
