// The attributes "Atributos": the list searched on every keystroke (the
// first page of 25, no pager, "Total registrados"), the create and rename
// dialog, the deletion after a question, and below them, for a user who
// holds "reportes.ver", the sales-by-attribute report, whose lookups load
// again after every change of the attributes.
#pragma once

#include "data/json.h"

#include <QWidget>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class AtributosService;
class AuthService;
class Clock;
class PagedListView;
class QAction;
class QLabel;
class ReporteAtributosCard;
class ReportesService;

class AtributosScreen : public QWidget {
    Q_OBJECT
public:
    AtributosScreen(std::shared_ptr<AtributosService> atributos, std::shared_ptr<ReportesService> reportes,
        const AuthService *session, std::shared_ptr<Clock> clock = {}, QWidget *parent = nullptr);

    PagedListView *list() const { return m_list; }
    // "Agregar atributo", hidden without "atributos.editar".
    QAction *addAction() const { return m_add; }
    QLabel *totalLabel() const { return m_total; }
    // None without "reportes.ver".
    ReporteAtributosCard *reporte() const { return m_reporte; }

    // The create (no record) or rename dialog and its save; ends once told.
    QCoro::Task<void> abrirDialogo(std::optional<Json> atributo = std::nullopt);
    // Asks, then deletes a record with a readable id; ends once told.
    QCoro::Task<void> eliminar(qint64 id);

private:
    void afterChange();

    std::shared_ptr<AtributosService> m_service;
    PagedListView *m_list = nullptr;
    QAction *m_add = nullptr;
    QLabel *m_total = nullptr;
    ReporteAtributosCard *m_reporte = nullptr;
};
