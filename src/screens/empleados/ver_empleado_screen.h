// One employee, read-only: the photo, the quick links to the employee's
// contracts, attendance and vacations (and to new ones), the header with the
// name, identity, branch, user and state, and the contact, salary and date
// details. Read once when opened; no edit or delete of its own.
#pragma once

#include "data/json.h"
#include "ui/navigator.h"

#include <QList>
#include <QWidget>

#include <memory>

class DetailCard;
class EmpleadosService;
class EstadoChip;
class LoadStateStack;
class NetworkImage;
class QLabel;
class QPushButton;
class QStackedWidget;

class VerEmpleadoScreen : public QWidget {
    Q_OBJECT
public:
    VerEmpleadoScreen(std::shared_ptr<EmpleadosService> service, qint64 id, Navigator nav, QWidget *parent = nullptr);

    LoadStateStack *stack() const { return m_stack; }
    bool found() const;
    QLabel *notFoundLabel() const { return m_notFound; }
    NetworkImage *foto() const { return m_foto; }
    QLabel *nombreLabel() const { return m_nombre; }
    // "Identidad: …", "Sucursal: …" and "Usuario: …".
    QList<QLabel *> headerLines() const { return m_lines; }
    EstadoChip *estadoChip() const { return m_estado; }
    DetailCard *card() const { return m_card; }
    const QList<QPushButton *> &linkButtons() const { return m_links; }

private:
    void load();
    void display(const Json &record);

    std::shared_ptr<EmpleadosService> m_service;
    qint64 m_id;
    Navigator m_nav;
    LoadStateStack *m_stack = nullptr;
    QStackedWidget *m_pages = nullptr;
    QLabel *m_notFound = nullptr;
    NetworkImage *m_foto = nullptr;
    QLabel *m_nombre = nullptr;
    QList<QLabel *> m_lines;
    EstadoChip *m_estado = nullptr;
    DetailCard *m_card = nullptr;
    QList<QPushButton *> m_links;
};
