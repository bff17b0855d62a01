// One customer read-only: photo, identity, contact, points, balance and
// default address, with the balance log and, for editors, the edit form.
#pragma once

#include "ui/navigator.h"

#include "data/json.h"

#include <QWidget>

#include <memory>

class AuthService;
class ClientesService;
class DetailCard;
class LoadStateStack;
class NetworkImage;
class PrintPlatform;
class QAction;
class QLabel;

class VerClienteScreen : public QWidget {
    Q_OBJECT
public:
    VerClienteScreen(std::shared_ptr<ClientesService> service, AuthService *session, qint64 id, Navigator nav,
        QWidget *parent = nullptr);

    DetailCard *card() const { return m_card; }
    LoadStateStack *stack() const { return m_stack; }
    QAction *bitacoraAction() const { return m_bitacora; }
    QAction *editarAction() const { return m_editar; }
    QAction *verFotoAction() const { return m_verFoto; }
    // Where the photo viewer's "Compartir" and "Descargar/Guardar" save.
    void setPrintPlatform(std::shared_ptr<PrintPlatform> platform) { m_platform = std::move(platform); }
    QLabel *notFoundLabel() const { return m_notFound; }
    QLabel *heading() const { return m_heading; }

private:
    void load();
    void display(const Json &cliente);

    std::shared_ptr<ClientesService> m_service;
    AuthService *m_session;
    qint64 m_id;
    Navigator m_nav;
    std::shared_ptr<PrintPlatform> m_platform;
    Json m_cliente;
    LoadStateStack *m_stack;
    DetailCard *m_card;
    NetworkImage *m_foto;
    QLabel *m_notFound;
    QLabel *m_heading;
    QAction *m_bitacora;
    QAction *m_editar;
    QAction *m_verFoto;
};
