// The body that both point-of-sale screens share: the catalogue pane and the
// cart pane side by side when the width inside the 12-pixel padding reaches
// 800, otherwise the catalogue over a summary card ("Artículos", "Total a
// cobrar") with the "Carrito (n)" button before it, at the start of that
// row (in room of its own, so it covers no card), which opens the cart pane
// in a bottom sheet. The one cart pane moves into the sheet and back, so a sale
// is never drawn by two cart panes at once.
#pragma once

#include <QPointer>
#include <QWidget>

class BottomSheet;
class CartPanel;
class CatalogoPane;
class QLabel;
class QPushButton;
class QScrollArea;
class SaleModel;
class WidthSwitch;

class PosFrame : public QWidget {
    Q_OBJECT
public:
    // Takes both panes as its own children.
    PosFrame(SaleModel *model, CatalogoPane *catalogo, CartPanel *cart, QWidget *parent = nullptr);
    ~PosFrame() override;

    bool sideBySide() const;
    // The width inside the padding that decides the arrangement.
    int availableWidth() const;
    CatalogoPane *catalogo() const { return m_catalogo; }
    CartPanel *cart() const { return m_cart; }
    QPushButton *cartButton() const { return m_cartButton; }
    QWidget *summaryCard() const { return m_summary; }
    QLabel *summaryUnits() const { return m_units; }
    QLabel *summaryTotal() const { return m_total; }
    // The sheet holding the cart pane while it is open.
    BottomSheet *cartSheet() const;

    // What the floating button does.
    void openCartSheet();
    void closeCartSheet();
    // The page's keyboard commands (its standard actions) also work while
    // the focus is in the cart's sheet, a window of its own.
    void shareShortcuts(QWidget *page);

signals:
    // The window's width, which decides the catalogue's columns.
    void windowWidthChanged(int width);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void applyArrangement();
    void placePanes();
    void placeCartButton();
    int bottomRowHeight() const;
    void takeCartBack();
    // The cart's buttons, under `column`, in line with the rows it scrolls.
    void alignActions(QScrollArea *column);
    void refreshSummary();
    // Tab goes from the catalogue to the cart in reading order (in the sheet, around the cart).
    void chainTabOrder();
    void watchWindow();
    void tellWindowWidth();

    QPointer<SaleModel> m_model;
    QWidget *m_area = nullptr;
    WidthSwitch *m_switch = nullptr;
    CatalogoPane *m_catalogo = nullptr;
    QPointer<CartPanel> m_cart;
    QWidget *m_cartColumn = nullptr;
    QScrollArea *m_cartScroll = nullptr;
    QWidget *m_summary = nullptr;
    QLabel *m_units = nullptr;
    QLabel *m_total = nullptr;
    QPushButton *m_cartButton = nullptr;
    QPointer<BottomSheet> m_sheet;
    QPointer<QWidget> m_window; // whose width decides the catalogue's columns
    QPointer<QWidget> m_page; // whose actions the sheet shares
    int m_lastWindowWidth = -1;
};
