// One stored quote read-only ("/cotizaciones/ver/:id"): its customer, date,
// validity, state, user, currency with the exchange rate stored with it,
// total, notes and lines, with the way to its print screen and back to the
// quote list.
#pragma once

#include "data/json.h"
#include "ui/frames/latest_loader.h"
#include "ui/navigator.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <memory>

class AppBar;
class CotizacionesService;
class DetailCard;
class LoadStateStack;
class QAction;
class QLabel;
class QVBoxLayout;

namespace cotizaciones {
// The summary rows of the detail in their order: label and value ("-" for
// an absent value, an empty text as it is).
QList<QPair<QString, QString>> filasResumen(const Json &cotizacion);
// A line's four cells: product, "x" and the quantity as received, price and
// quantity × price in the quote's currency.
QStringList celdasLinea(const Json &linea, const QString &simbolo);
} // namespace cotizaciones

class VerCotizacionesScreen : public QWidget {
    Q_OBJECT
public:
    VerCotizacionesScreen(
        std::shared_ptr<CotizacionesService> service, qint64 id, Navigator navigator, QWidget *parent = nullptr);

    AppBar *appBar() const { return m_bar; }
    LoadStateStack *stack() const { return m_stack; }
    QLabel *heading() const { return m_heading; }
    DetailCard *card() const { return m_card; }
    // The notes' title and text; hidden without notes.
    QLabel *notasTitle() const { return m_notasTitle; }
    QLabel *notas() const { return m_notas; }
    // The lines' rows, "Sin detalles" when there are none.
    QWidget *lineas() const { return m_lineas; }
    QAction *printAction() const { return m_print; }

    QCoro::Task<void> cargar();

private:
    void mostrar(const Json &cotizacion);

    std::shared_ptr<CotizacionesService> m_service;
    qint64 m_id;
    Navigator m_nav;
    LatestLoader m_loader;
    AppBar *m_bar;
    LoadStateStack *m_stack;
    QLabel *m_heading;
    DetailCard *m_card;
    QLabel *m_notasTitle;
    QLabel *m_notas;
    QWidget *m_lineas;
    QVBoxLayout *m_lineasLayout;
    QAction *m_print;
};
