// The transfer batches the backend recorded ("/inventario/transferencias"),
// 20 a page, searched by lot or branch on Enter, each leading to its PDF;
// "Nueva transferencia" leads to the bulk transfer. It only reads.
#pragma once

#include "data/json.h"
#include "ui/navigator.h"

#include <QString>
#include <QWidget>

#include <memory>

class AppBar;
class PagedListView;
class QAction;
class TransferenciaInventarioService;

namespace transferencias {
// A page of the list as the frame reads it: "data" (an array, or none) and
// "meta" (an object, or none) with its paging read as whole numbers, 1, 1
// and 0 when missing. Raises for a reply of another shape.
Json paginaLotes(const Json &reply);
// A batch's "fecha" as day/month/year (a zoned time by its day in UTC); "-".
QString fechaLote(const Json &value);
// "/inventario/transferencias/" + the lot code as one path segment + "/pdf".
QString pdfPath(const QString &lote);
} // namespace transferencias

class TransferenciasInventarioScreen : public QWidget {
    Q_OBJECT
public:
    TransferenciasInventarioScreen(
        std::shared_ptr<TransferenciaInventarioService> service, Navigator nav, QWidget *parent = nullptr);

    AppBar *appBar() const { return m_bar; }
    PagedListView *list() const { return m_list; }
    QAction *newAction() const { return m_new; }

private:
    AppBar *m_bar;
    PagedListView *m_list;
    QAction *m_new;
};
