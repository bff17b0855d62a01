// The new-sale point of sale ("/ventas/pos"): the catalogue pane and the
// cart pane over one sale model with the new-sale rules. It takes no edit
// lock; "Guardar" stores the cart as a new sale and the cart starts over,
// keeping the customer, table, seller, document type and tip. The route's
// extra value may hand it a customer and lines to start with.
#pragma once

#include "data/json.h"
#include "screens/ventas/pos_screen_deps.h"

#include <QWidget>

#include <optional>

class AppBar;
class CartPanel;
class CatalogoPane;
class CombosCache;
class PosFrame;
class SaleEditLock;
class SaleEditorLoader;
class SaleModel;
class SaleSaver;

class PosScreen : public QWidget {
    Q_OBJECT
public:
    struct Start {
        std::optional<qint64> clienteId;
        Json items; // null: none
    };

    PosScreen(PosScreenDeps deps, Start start = {}, QWidget *parent = nullptr);
    ~PosScreen() override;

    SaleModel *model() const { return m_model; }
    SaleEditorLoader *loader() const { return m_loader; }
    SaleSaver *saver() const { return m_saver; }
    AppBar *appBar() const { return m_bar; }
    PosFrame *frame() const { return m_frame; }
    CartPanel *cartPanel() const { return m_cart; }
    CatalogoPane *catalogo() const { return m_catalogo; }

private:
    PosScreenDeps m_deps;
    SaleModel *m_model = nullptr;
    // Never taken: the cart pane reads it as "no lock needed".
    SaleEditLock *m_noLock = nullptr;
    SaleEditorLoader *m_loader = nullptr;
    SaleSaver *m_saver = nullptr;
    AppBar *m_bar = nullptr;
    PosFrame *m_frame = nullptr;
    CatalogoPane *m_catalogo = nullptr;
    CombosCache *m_combos = nullptr;
    CartPanel *m_cart = nullptr;
};
