// The quote list ("/cotizaciones"): one page of quotes as the backend pages
// them, searched by customer at each keystroke, narrowed by state, with the
// way to each quote's detail, edit form and print screen, and to a new quote.
#pragma once

#include "data/json.h"
#include "ui/navigator.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>

class AuthService;
class CotizacionesService;
class PagedListView;
class QAction;
class QComboBox;

namespace cotizaciones {
// The "Total" cell: the quote's own currency symbol (its "moneda"'s
// non-empty "simbolo", else "L."), a blank and the total in the money format.
QString totalCelda(const Json &cotizacion);
// The selector's states from the lookups' "estados", each as its text;
// empty without a list there.
QStringList estadosDe(const Json &foraneas);
} // namespace cotizaciones

class CotizacionesScreen : public QWidget {
    Q_OBJECT
public:
    CotizacionesScreen(std::shared_ptr<CotizacionesService> service, const AuthService *session, Navigator navigator,
        QWidget *parent = nullptr);

    PagedListView *list() const { return m_list; }
    QComboBox *estadoField() const { return m_estado; }
    // "Agregar Cotización": hidden without "cotizaciones.crear".
    QAction *addAction() const { return m_add; }

private:
    void cargarEstados();

    std::shared_ptr<CotizacionesService> m_service;
    Navigator m_nav;
    PagedListView *m_list;
    QComboBox *m_estado;
    QAction *m_add;
};
