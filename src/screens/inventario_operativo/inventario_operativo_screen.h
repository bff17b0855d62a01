// The operative inventory ("/inventario-operativo"): the items the business
// keeps for its own operation, page by page under a search (on Enter), a
// category and a branch filter and "Solo alertas"; each row's backend alert,
// and its entry, exit, movements, edit and deletion by permission; "Nuevo"
// above the list. The dialogs reload the page they changed.
#pragma once

#include "data/json.h"

#include <QWidget>

#include <memory>
#include <optional>

class AppBar;
class AuthService;
class InventarioOperativoService;
class PagedListView;
class QAction;
class QComboBox;
class QPushButton;

class InventarioOperativoScreen : public QWidget {
    Q_OBJECT
public:
    InventarioOperativoScreen(
        std::shared_ptr<InventarioOperativoService> service, const AuthService *session, QWidget *parent = nullptr);

    AppBar *appBar() const { return m_bar; }
    PagedListView *list() const { return m_list; }
    QComboBox *categoriaBox() const { return m_categoria; }
    QComboBox *sucursalBox() const { return m_sucursal; }
    QPushButton *alertasChip() const { return m_alertas; }
    QAction *nuevoAction() const { return m_nuevo; }
    const Json &foraneas() const { return m_foraneas; }

    // The item form (none: a new item), the entry or exit, the movements and
    // the deletion of one row; each ends in a signal once it is over.
    void abrirFormulario(std::optional<Json> item);
    void abrirAjuste(const Json &item, const QString &tipo);
    void verMovimientos(const Json &item);
    void eliminar(const Json &item);

signals:
    void foraneasLoaded();
    void actionFinished();

private:
    void cargarForaneas(std::function<void()> then = {});
    void fillChoice(QComboBox *box, const char *key);
    void setFiltro(const QString &key, QComboBox *box);
    void reloadThenTell(const QString &success);

    std::shared_ptr<InventarioOperativoService> m_service;
    Json m_foraneas = Json::object();
    bool m_busy = false; // a dialog or a deletion of a row is open
    AppBar *m_bar;
    PagedListView *m_list;
    QComboBox *m_categoria;
    QComboBox *m_sucursal;
    QPushButton *m_alertas;
    QAction *m_nuevo;
};
