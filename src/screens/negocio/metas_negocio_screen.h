// "Metas de Negocio": the company's business goals, one card each with its
// progress, and by the user's permissions the creation, the editing (one
// dialog form) and the deletion of goals.
#pragma once

#include "data/json.h"
#include "ui/frames/latest_loader.h"

#include <QWidget>

#include <memory>
#include <optional>

class AuthService;
class EmpleadosService;
class MetaFormDialog;
class NegocioInteligenteService;
class QAction;
class QStackedWidget;
class QVBoxLayout;

class MetasNegocioScreen : public QWidget {
    Q_OBJECT
public:
    MetasNegocioScreen(std::shared_ptr<NegocioInteligenteService> service, std::shared_ptr<EmpleadosService> empleados,
        const AuthService *auth, QWidget *parent = nullptr);

    // Reads the goals again; a load started meanwhile replaces the running one.
    void cargarMetas();
    // Opens the goal form, after its branches (and the assigned employee's
    // branch and colleagues) are loaded; without a goal it creates one.
    void abrirFormularioMeta(std::optional<Json> meta = std::nullopt);
    // Asks, then deletes the goal; a press while one is asked or sent does nothing.
    void eliminarMeta(const Json &meta);

    const Json &metas() const { return m_metas; }
    bool loading() const { return m_loader.isBusy(); }
    bool preparingForm() const { return m_prepare.isBusy(); }
    QAction *nuevaAction() const { return m_nueva; }
    QAction *refreshAction() const { return m_refresh; }
    QWidget *body() const;
    // The cards on screen, in order.
    QList<QWidget *> cards() const;
    MetaFormDialog *openForm() const;

signals:
    void metasShown();
    void formOpened(MetaFormDialog *dialog);

private:
    void render();
    QWidget *cardOf(const Json &meta);

    std::shared_ptr<NegocioInteligenteService> m_service;
    std::shared_ptr<EmpleadosService> m_empleados;
    bool m_canCreate = false;
    bool m_canEdit = false;
    bool m_canDelete = false;
    bool m_deleting = false;
    Json m_metas = Json::array();
    LatestLoader m_loader;
    LatestLoader m_prepare;
    QAction *m_nueva = nullptr;
    QAction *m_refresh = nullptr;
    QStackedWidget *m_stack = nullptr;
    QWidget *m_spinner = nullptr;
    QWidget *m_emptyPage = nullptr;
    QWidget *m_listPage = nullptr;
    QVBoxLayout *m_list = nullptr;
};
