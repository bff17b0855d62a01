// The point of sale's product grid: one table view over the filtered
// catalogue, a delegate painting each card (photo, barcode badge, name,
// price for the current customer, category and stock badge), so a
// catalogue of thousands of products costs only the cards on screen. The
// search compares precomputed lower-case names and barcodes, and a longer
// search narrows the products already shown instead of the whole catalogue.
#pragma once

#include "models/producto.h"

#include <QAbstractTableModel>
#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QImage>
#include <QPointer>
#include <QSet>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QUrl>

#include <memory>
#include <optional>

class ImageLoader;
class SaleModel;

// The cards' photos: the placeholder, or the backend's "/imagenes/" + name
// through the shared loader. Asked for only when a card comes into view,
// once per name; painting reads what is known and never asks.
class CatalogoPhotos : public QObject {
    Q_OBJECT
public:
    CatalogoPhotos(std::shared_ptr<ImageLoader> images, QUrl origin, QObject *parent = nullptr);

    // The address of the product's photo; none for the placeholder.
    std::optional<QUrl> urlFor(const Producto &producto) const;
    // Starts the load of the product's photo unless the loader knows it
    // (kept, or failed a moment ago) or it is on its way.
    void request(const Producto &producto);
    // The picture to paint now: the photo when it has arrived, else the placeholder.
    QImage imageFor(const Producto &producto) const;
    bool isLoaded(const Producto &producto) const;
    // How many loads were started.
    int requestsStarted() const { return m_started; }

signals:
    void arrived(const QString &imagen);

private:
    std::shared_ptr<ImageLoader> m_images;
    QString m_origin;
    QSet<QString> m_inFlight;
    int m_started = 0;
};

class QLabel;

class CatalogoGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // What a card shows, besides its name (DisplayRole) and photo.
    enum Role {
        ProductIndexRole = Qt::UserRole + 1, // the catalogue position
        PriceTextRole, // "L. 12.50" for the selected customer
        CategoryRole,
        BarcodeRole, // trimmed; empty: no badge
        StockTextRole,
        StockColorRole, // a pos_catalogo::StockColor as int
    };

    explicit CatalogoGridModel(SaleModel *model, QObject *parent = nullptr);

    void setProductos(QList<Producto> productos);
    const QList<Producto> &productos() const { return m_productos; }
    // The search (as typed) and the category (none: every category).
    void setFilter(const QString &search, std::optional<qint64> categoria);
    void setColumns(int columns);
    int columns() const { return m_columns; }

    // The catalogue positions of the products shown, in catalogue order.
    const QList<int> &shown() const { return m_shown; }
    // The catalogue position behind a cell; none for an empty cell.
    std::optional<int> productAt(const QModelIndex &index) const;
    QModelIndex indexOfShown(int position) const;
    // Every cell showing a product with this photo name, to repaint them.
    void photoArrived(const QString &imagen);
    // The prices follow the customer: every card repaints.
    void pricesChanged();

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    // The catalogue positions passing the filter; `narrowOnly` looks only at those shown now.
    QList<int> passing(const QString &key, std::optional<qint64> categoria, bool narrowOnly) const;

    QPointer<SaleModel> m_model;
    QList<Producto> m_productos;
    QList<QString> m_nombres; // lower case
    QList<QString> m_codigos; // lower case
    QList<int> m_shown;
    QString m_key;
    std::optional<qint64> m_categoria;
    int m_columns = 2;
};

class CatalogoCardDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    CatalogoCardDelegate(CatalogoGridModel *grid, CatalogoPhotos *photos, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    static constexpr int gap = 12;
    // The height of the text below the photo (a name of two lines, the price, the category).
    static int textHeight(const QFont &font);

private:
    // The card's fonts and their metrics, made once per view font.
    struct Fonts {
        QFont base, bold, small, badge;
        QFontMetrics baseMetrics, boldMetrics, smallMetrics, badgeMetrics;
    };
    const Fonts &fontsFor(const QFont &base) const;
    // The name on at most two lines, the second cut with an ellipsis.
    const QStringList &nameLines(int productIndex, const QString &nombre, int width) const;

    CatalogoGridModel *m_grid;
    CatalogoPhotos *m_photos;
    mutable std::optional<Fonts> m_fonts;
    // By catalogue position, with the name they were made of, at m_namesWidth.
    mutable QHash<int, std::pair<QString, QStringList>> m_names;
    mutable int m_namesWidth = -1;
};

// Worked from the keyboard as with the pointer: Tab reaches the grid (a
// click leaves the focus where it was, in the search for a scanner), the
// arrows move among the cards, Enter or Space taps the focused one, Up
// from the first row gives the focus back (`leftAtTop`), and letters typed
// on a card go to the search (`typed`).
class CatalogoGrid : public QTableView {
    Q_OBJECT
public:
    CatalogoGrid(SaleModel *model, std::shared_ptr<ImageLoader> images, QUrl origin, QWidget *parent = nullptr);

    CatalogoGridModel *gridModel() const { return m_gridModel; }
    CatalogoPhotos *photos() const { return m_photos; }
    void setProductos(QList<Producto> productos);
    void setFilter(const QString &search, std::optional<qint64> categoria);
    void setColumns(int columns);
    int columns() const { return m_gridModel->columns(); }
    // The cell of the n-th product shown (for a click).
    QRect cardRect(int position) const;
    // Room left empty under the cards (for a button floating over the
    // grid's bottom): the last row scrolls clear of it.
    void setBottomRoom(int pixels);
    int bottomRoom() const { return m_bottomRoom; }
    // The line shown over an empty grid when the filter leaves nothing.
    QLabel *emptyNotice() const { return m_empty; }
    // The position (among those shown) of the card with the focus; none
    // while the grid shows no card.
    std::optional<int> focusedPosition() const;
    // Gives the grid the focus on its first card (from the search's Down).
    void enterFromAbove();

signals:
    // A card was clicked, or Enter or Space pressed on it: its product's catalogue position.
    void tapped(int productIndex);
    // Up on the first row of cards.
    void leftAtTop();
    // Text typed while a card has the focus (a scanner's code, a name).
    void typed(const QString &text);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    // The arrows move by whole cards and never onto an empty cell.
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    // The table sets its margins for its headers: the room under the cards
    // is added again each time.
    void updateGeometries() override;

private:
    void updateCellSizes();
    void requestVisiblePhotos();
    void updateEmptyNotice();
    // A card for the focus to stand on: the current one when it still shows
    // a product, else the first.
    void keepCurrentOnACard();

    CatalogoGridModel *m_gridModel;
    CatalogoPhotos *m_photos;
    QLabel *m_empty = nullptr;
    QString m_search;
    std::optional<qint64> m_categoria;
    int m_bottomRoom = 0;
};
