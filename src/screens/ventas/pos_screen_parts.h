// What both point-of-sale screens build the same way: the catalogue
// pane fed by the loaders, the saver's and loaders' messages as toasts, the
// saver's moves through the router, and the new-sale screen's variant of
// the cart pane.
#pragma once

#include "screens/ventas/pos/sale_model.h"
#include "screens/ventas/pos_screen_deps.h"

class CartPanel;
class CatalogoPane;
class CombosCache;
class InsumosService;
class SaleEditLock;
class PosFrame;
class QWidget;
class SaleEditorLoader;
class SaleSaver;

namespace pos_screen {

// What the cashier types into a sale: its lines, its payments and the
// amounts of its own. The customer and the prices are left out, as the
// screens set them themselves while they load. Two equal texts: nothing
// typed in between.
QString typedSale(const SaleModel &model);

// The catalogue pane over `model`, in the order of `screen`.
CatalogoPane *makeCatalogo(SaleModel *model, SalePolicy::Screen screen, const PosScreenDeps &deps, QWidget *parent);
// Hands the loaded lists to the catalogue whenever one of them changed,
// and the window's width whenever the frame's window is resized.
void feedCatalogo(CatalogoPane *catalogo, SaleEditorLoader *loader, PosFrame *frame);
// The cart keeps room for as many tax rows as the loaded catalogue's taxes,
// so adding a product of another tax moves nothing under the totals.
void reserveTaxRows(CartPanel *cart, SaleEditorLoader *loader);
// Loader, saver and catalogue messages shown as toasts over `screen`.
void showMessages(QWidget *screen, SaleEditorLoader *loader, SaleSaver *saver, CatalogoPane *catalogo);
// The cart pane as the new-sale screen has it: "Guardar" stores a new
// sale (crearVenta); there is no invoice, payment or supplies button.
void useForNewSale(CartPanel *cart, SaleSaver *saver);
// The catalogue's "Buscar Cliente", "Nuevo Cliente" and "Agregar combo"
// open their dialogs over `screen`; the combo list is kept by `combos`,
// whose loading shows on the catalogue's button.
void openDialogs(QWidget *screen, SaleModel *model, CatalogoPane *catalogo, SaleEditorLoader *loader,
    CombosCache *combos, const PosScreenDeps &deps);
// The cart pane's "Agregar Insumos a la Venta" of the editor: the supply
// picker for the stored sale, then the delivered list read again.
void openSupplies(QWidget *screen, CartPanel *cart, SaleEditorLoader *loader, SaleEditLock *lock,
    std::shared_ptr<InsumosService> insumos);
// The saver's moves pushed on top of the screen; the cart's sheet closes
// first, so that it does not stay over the page pushed.
void followSaver(QWidget *screen, SaleSaver *saver, Router *router, PosFrame *frame);
// The standard commands' keys on `screen` (also in the cart's sheet):
// "Buscar" (Ctrl+F) opens the parameters on the search, "Guardar" (Ctrl+S)
// presses the cart's "Guardar" while it may be pressed.
void bindCommands(QWidget *screen, PosFrame *frame, CatalogoPane *catalogo, CartPanel *cart);

} // namespace pos_screen
