// The table detail "Detalle de Mesa": the name and the capacity, state and
// comments of one table, with an edit command for a user who may edit.
#pragma once

#include <QWidget>

#include <memory>

class AuthService;
class DetailCard;
class LatestLoader;
class LoadStateStack;
class MesasService;
class QAction;
class QLabel;
class Router;

class VerMesaScreen : public QWidget {
    Q_OBJECT
public:
    VerMesaScreen(std::shared_ptr<MesasService> service, AuthService *session, Router *router, qint64 id,
        QWidget *parent = nullptr);

    LoadStateStack *stack() const { return m_stack; }
    DetailCard *card() const { return m_card; }
    QLabel *notFound() const { return m_notFound; }
    QLabel *title() const { return m_title; }
    QAction *editAction() const { return m_edit; }

private:
    std::shared_ptr<MesasService> m_service;
    LatestLoader *m_loader;
    LoadStateStack *m_stack;
    DetailCard *m_card;
    QLabel *m_notFound;
    QLabel *m_title;
    QAction *m_edit;
    qint64 m_editId = 0;
};
