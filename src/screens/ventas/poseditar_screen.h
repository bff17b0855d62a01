// The sale editor: a new layaway ("/apartados/nuevo"), a stored sale or
// layaway ("/ventas/pos/editar/:id", "/apartados/editar/:id") and the quick
// sale (which, once its sale was invoiced, starts a new one when shown
// again). It holds the sale model, the stored sale's edit lock, the loaders
// started on opening, the saver, the catalogue pane and the cart pane; while
// the sale is stored its bar offers the letter-size quotation. Closing it
// stops the heartbeat and gives the lock up without waiting.
#pragma once

#include "screens/ventas/pos_screen_deps.h"

#include <QPointer>
#include <QWidget>

class AppBar;
class CartPanel;
class CatalogoPane;
class CombosCache;
class LoadStateStack;
class PosFrame;
class QAction;
class SaleEditLock;
class SaleEditorLoader;
class SaleModel;
class SaleSaver;

class PosEditarScreen : public QWidget {
    Q_OBJECT
public:
    struct Flags {
        bool esVentaRapida = false;
        bool esApartado = false;
    };

    // `ventaId` 0: a sale or layaway not stored yet.
    PosEditarScreen(PosScreenDeps deps, qint64 ventaId, Flags flags, QWidget *parent = nullptr);
    ~PosEditarScreen() override;

    SaleModel *model() const { return m_model; }
    SaleEditLock *lock() const { return m_lock; }
    SaleEditorLoader *loader() const { return m_loader; }
    SaleSaver *saver() const { return m_saver; }
    AppBar *appBar() const { return m_bar; }
    PosFrame *frame() const { return m_frame; }
    CartPanel *cartPanel() const { return m_cart; }
    CatalogoPane *catalogo() const { return m_catalogo; }
    LoadStateStack *loadState() const { return m_stack; }
    // "Imprimir cotización (carta)", visible while the sale is stored.
    QAction *quotationAction() const { return m_cotizacion; }
    const Flags &flags() const { return m_flags; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refreshBar();
    void refreshLoadState();
    void abrirCotizacion();
    void leave();
    void reintentarCarga();
    void agregarPago();

    PosScreenDeps m_deps;
    Flags m_flags;
    SaleModel *m_model = nullptr;
    SaleEditLock *m_lock = nullptr;
    SaleEditorLoader *m_loader = nullptr;
    SaleSaver *m_saver = nullptr;
    AppBar *m_bar = nullptr;
    QAction *m_cotizacion = nullptr;
    LoadStateStack *m_stack = nullptr;
    PosFrame *m_frame = nullptr;
    CatalogoPane *m_catalogo = nullptr;
    CombosCache *m_combos = nullptr;
    CartPanel *m_cart = nullptr;
    bool m_closing = false;
    // The lines, payments and amounts as last read or saved: leaving with
    // other ones asks first.
    QString m_cleanSale;
    // The same at the press that is on its way.
    QString m_sentSale;
};
