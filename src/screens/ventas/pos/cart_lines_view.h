// The cart's line cards: picture, name, unit price (the struck list price
// under it when they differ), the − and + buttons around the quantity, the
// line total and the delete icon; for an administrator an edit icon beside
// the price. The Menu key, Shift+F10 and a right click offer the same
// commands for the current card. The cards are painted by a delegate over a
// list model of the sale's lines, so a long cart costs one paint of the
// visible cards per change, not a rebuild of its widgets. Every change goes
// through the SaleModel; the quantity and price dialogs answer through the
// guarded launcher, the latest only.
#pragma once

#include "core/guarded_launch.h"

#include <QListView>
#include <QPointer>

#include <memory>

class CartLinesModel;
class QMenu;
class ImageLoader;
class SaleModel;

class CartLinesView : public QListView {
    Q_OBJECT
public:
    // The places on a card that answer a click.
    enum class Part { None, Minus, Cantidad, Plus, Precio, Remove };

    explicit CartLinesView(SaleModel *model, QWidget *parent = nullptr);
    ~CartLinesView() override;

    // The role "Admin": the edit icon and the price dialog.
    void setEsAdmin(bool esAdmin);
    bool esAdmin() const { return m_esAdmin; }
    // Whether the editor's price dialog offers the percentage section.
    void setPuedeDarDescuento(bool puede);
    // The pictures' loader (none: the placeholder only).
    void setImages(std::shared_ptr<ImageLoader> images);

    // Where a part of the card at `row` sits, in the viewport's coordinates;
    // empty when the card shows no such part (the edit icon for a cashier).
    QRect partRect(int row, Part part) const;
    Part partAt(const QPoint &viewportPos, int *row = nullptr) const;

    // The operations of a card, as its buttons run them.
    void increment(int row);
    void decrement(int row);
    void remove(int row);
    void editarCantidad(int row);
    void editarPrecio(int row);
    // The commands of the card at `row` in a menu at `viewportPos`: what its
    // buttons do, for the keyboard (the Menu key, Shift+F10) and a right
    // click. By a key the first command is ready for the arrows and Enter.
    QMenu *openLineMenu(int row, const QPoint &viewportPos, bool byKey);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    friend class CartLineDelegate;
    // The menu of the current card (the first when none is), by a key.
    QMenu *openCurrentLineMenu();

    QPointer<SaleModel> m_model;
    CartLinesModel *m_lines = nullptr;
    bool m_esAdmin = false;
    bool m_puedeDarDescuento = false;
    std::shared_ptr<ImageLoader> m_images;
    LatestRequest m_dialog;
    // Where the left button went down: a release acts only on the same part of the same card.
    Part m_pressedPart = Part::None;
    int m_pressedRow = -1;
};
