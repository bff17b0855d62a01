// The unit screens: the list (with a view action), the create and edit
// forms, and the read-only detail of one unit.
#pragma once

#include "screens/catalogo/catalogo_form_screen.h"
#include "screens/catalogo/catalogo_list_screen.h"
#include "ui/frames/latest_loader.h"

#include <memory>

class DetailCard;
class LoadStateStack;
class QLabel;
class UnidadesService;

class UnidadesScreen : public CatalogoListScreen {
public:
    UnidadesScreen(
        std::shared_ptr<UnidadesService> service, const AuthService *session, Navigate go, QWidget *parent = nullptr);
};

class CrearUnidadScreen : public CatalogoFormScreen {
public:
    CrearUnidadScreen(std::shared_ptr<UnidadesService> service, Navigate go, QWidget *parent = nullptr);
};

class EditarUnidadScreen : public CatalogoFormScreen {
public:
    EditarUnidadScreen(std::shared_ptr<UnidadesService> service, qint64 id, Navigate go, QWidget *parent = nullptr);
};

// The unit's name, id and symbol; "No se encontró la unidad" when it cannot
// be read.
class VerUnidadScreen : public QWidget {
    Q_OBJECT
public:
    VerUnidadScreen(std::shared_ptr<UnidadesService> service, qint64 id, Navigate go, QWidget *parent = nullptr);

    LoadStateStack *stack() const { return m_stack; }
    QLabel *nombreLabel() const { return m_nombre; }
    DetailCard *card() const { return m_card; }
    QCoro::Task<void> cargar();

private:
    std::shared_ptr<UnidadesService> m_service;
    qint64 m_id;
    LatestLoader m_loader;
    LoadStateStack *m_stack;
    QLabel *m_nombre;
    DetailCard *m_card;
};
