// Sends the sale of a SaleModel to the backend: the editor's save and
// invoice (store or update, the edit lock of a newly stored sale, the
// invoice, the release, then the invoice view) and the new-sale screen's
// creation. Each action runs once per press: while one is on its way the
// saver is busy and every further press is ignored. A write is never sent
// again on its own; when its outcome is unknown the cashier is told so and
// the cart stays as it is, and the next press that would store a new sale
// or invoice again asks first (the first one may be done). Once invoiced
// (SaleModel::facturada) a sale is neither stored nor invoiced again: each
// press sends nothing and says so. The cart is emptied only after the
// backend confirmed the sale.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class SaleEditLock;
class SaleModel;
class VentasService;

class SaleSaver : public QObject {
    Q_OBJECT
public:
    // Unknown: the write may or may not have reached the backend.
    enum class Tone { Error, Success, Unknown };
    // The confirmation dialog: title, text, cancel and confirm labels; true when confirmed.
    using Confirmer = std::function<QCoro::Task<bool>(QString, QString, QString, QString)>;

    // The editor gives its lock; the new-sale screen none (it takes no lock).
    SaleSaver(SaleModel *model, SaleEditLock *lock, std::shared_ptr<VentasService> ventas, bool esApartado,
        QObject *parent = nullptr);

    void setConfirmer(Confirmer confirmer) { m_confirmer = std::move(confirmer); }
    bool busy() const { return m_busy; }
    // The screen has closed: no further message or navigation.
    void close() { m_closed = true; }

    // The save button: the id of the stored sale, none when nothing was stored.
    QCoro::Task<std::optional<qint64>> actualizarVenta();
    // The invoice button.
    QCoro::Task<void> facturar();
    // The new-sale screen's "Guardar".
    QCoro::Task<void> crearVenta();

signals:
    void busyChanged(bool busy);
    void message(const QString &text, SaleSaver::Tone tone);
    // The backend confirmed a store or an update: the sale as it was sent is now the stored one.
    void stored();
    // A route to push on top of the screen.
    void navigate(const QString &route);

private:
    static QCoro::Task<std::optional<qint64>> guardarFlow(QPointer<SaleSaver> self, bool soloActualizar);
    static QCoro::Task<std::optional<qint64>> guardarEntry(QPointer<SaleSaver> self);
    static QCoro::Task<void> facturarFlow(QPointer<SaleSaver> self);
    static QCoro::Task<void> facturarEntry(QPointer<SaleSaver> self);
    static QCoro::Task<void> crearEntry(QPointer<SaleSaver> self);
    // True when a new sale may be stored (an invoice sent): always, unless
    // the last one's outcome was unknown and the cashier does not confirm
    // another.
    static QCoro::Task<bool> mayRepeat(QPointer<SaleSaver> self, bool invoice);
    void setBusy(bool busy);
    void tell(const QString &text, Tone tone);

    QPointer<SaleModel> m_model;
    QPointer<SaleEditLock> m_lock;
    std::shared_ptr<VentasService> m_ventas;
    bool m_esApartado = false;
    Confirmer m_confirmer;
    bool m_busy = false;
    bool m_closed = false;
    // A stored sale whose id could not be read: another save would store it twice.
    bool m_storedWithoutId = false;
    // The last store of a new sale, or the last invoice, has an unknown outcome.
    bool m_unknownStore = false;
    bool m_unknownInvoice = false;
};
