// One ingredient read-only ("/ingredientes/ver/<id>"): its name, id, unit
// and type, its stock in each branch with a transfer from each, and the
// components of a composed ingredient; from here its duplicate and its
// movements are opened.
#pragma once

#include "data/json.h"
#include "ui/navigator.h"

#include <QWidget>

#include <memory>
#include <optional>

class AppBar;
class AuthService;
class IngredientesService;
class LoadStateStack;
class ProductosService;
class QAction;
class QVBoxLayout;

class VerIngredienteScreen : public QWidget {
    Q_OBJECT
public:
    VerIngredienteScreen(std::shared_ptr<IngredientesService> ingredientes, std::shared_ptr<ProductosService> productos,
        AuthService *session, qint64 id, Navigator nav, QWidget *parent = nullptr);

    AppBar *appBar() const { return m_bar; }
    LoadStateStack *stack() const { return m_stack; }
    QAction *duplicarAction() const { return m_duplicar; }
    const std::optional<Json> &record() const { return m_record; }
    const Json &sucursales() const { return m_sucursales; }
    QWidget *content() const { return m_content; }
    // Reads the ingredient again (after a transfer), keeping what is shown meanwhile.
    void cargar();
    // The transfer of a stock line, as its button does.
    void transferir(int line);

private:
    void mostrar(const Json &record);

    std::shared_ptr<IngredientesService> m_service;
    std::shared_ptr<ProductosService> m_productos;
    AuthService *m_session;
    qint64 m_id;
    Navigator m_nav;
    std::optional<Json> m_record;
    Json m_stocks = Json::array();
    Json m_sucursales = Json::array();
    bool m_firstDone = false;
    AppBar *m_bar;
    QAction *m_duplicar;
    LoadStateStack *m_stack;
    QWidget *m_content;
    QVBoxLayout *m_column;
};
