// The three screens of a module described by a ModuleDescription
// (module_frame.h): the paged list with its search, "Nuevo" and the row
// actions; the create and edit form; the read-only detail. A module's named
// screens derive from these, handing over the description made with its
// service; they add nothing of their own.
#pragma once

#include "ui/frames/latest_loader.h"
#include "ui/frames/module_frame.h"
#include "ui/navigator.h"

#include <QWidget>

#include <memory>

class AppBar;
class AuthService;
class DetailCard;
class FormView;
class LoadStateStack;
class QAction;
class QLabel;
class QPushButton;
class QVBoxLayout;

class ModuleListScreen : public QWidget {
    Q_OBJECT
public:
    // `extra` is the route's extra value: after a create it carries the new
    // record, which the list shows on its first page until the next load.
    ModuleListScreen(ModuleDescription module, const AuthService *session, Navigator navigator,
        const QVariant &extra = {}, QWidget *parent = nullptr);

    PagedListView *list() const { return m_list; }
    // "Nuevo", with the module's text; hidden without the create permission.
    QAction *addAction() const { return m_add; }
    QAction *refreshAction() const;
    // The row commands the user's permissions left, in their order.
    QStringList rowActionTexts() const { return m_actionTexts; }
    // Asks, then deletes once; the task ends once the outcome was shown.
    QCoro::Task<void> eliminar(qint64 id);
    QCoro::Task<void> eliminar(qint64 id, const QString &question);

private:
    QString questionFor(const Json &record) const;

    std::shared_ptr<const ModuleDescription> m_module;
    Navigator m_nav;
    PagedListView *m_list;
    QAction *m_add;
    QStringList m_actionTexts;
    bool m_deleting = false;
};

class ModuleFormScreen : public QWidget {
    Q_OBJECT
public:
    // Without an id the create form, shown at once; with one the edit form,
    // which reads its record first and saves nothing until it was read.
    ModuleFormScreen(
        ModuleDescription module, std::optional<qint64> id, Navigator navigator, QWidget *parent = nullptr);

    bool isEdit() const { return m_id.has_value(); }
    ModuleValues values() const;
    void setValues(const ModuleValues &values);

    AppBar *appBar() const { return m_bar; }
    LoadStateStack *stack() const { return m_stack; }
    FormView *form() const { return m_form; }
    // The field of a key, as made for its kind (QLineEdit, QPlainTextEdit, QCheckBox, QComboBox).
    QWidget *field(const QString &key) const;
    QPushButton *leaveButton() const { return m_leave; }

    // Reads the record again (edit form).
    QCoro::Task<void> cargar();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void guardar();
    void leave();
    // Fills the choices that take their entries from the lookups, keeping what each holds.
    void fillChoices(const Json &lookups);

    std::shared_ptr<const ModuleDescription> m_module;
    std::optional<qint64> m_id;
    Navigator m_nav;
    LatestLoader m_loader;
    LatestLoader m_lookups;
    ModuleValues m_stored; // the record's values as read: a choice outside the list stays
    AppBar *m_bar;
    LoadStateStack *m_stack;
    FormView *m_form;
    QPushButton *m_leave;
    bool m_focused = false;
};

class ModuleDetailScreen : public QWidget {
    Q_OBJECT
public:
    ModuleDetailScreen(ModuleDescription module, const AuthService *session, qint64 id, Navigator navigator,
        QWidget *parent = nullptr);

    AppBar *appBar() const { return m_bar; }
    LoadStateStack *stack() const { return m_stack; }
    QLabel *heading() const { return m_heading; }
    DetailCard *card() const { return m_card; }
    // The note under the card (none without one in the description).
    QLabel *noteTitle() const { return m_noteTitle; }
    QLabel *note() const { return m_note; }
    // The module's own part under the card, as made from the record shown (none before).
    QWidget *below() const { return m_belowPart; }
    QAction *editAction() const { return m_edit; }
    QCoro::Task<void> cargar();

private:
    std::shared_ptr<const ModuleDescription> m_module;
    qint64 m_id;
    Navigator m_nav;
    LatestLoader m_loader;
    AppBar *m_bar;
    LoadStateStack *m_stack;
    QLabel *m_heading;
    DetailCard *m_card;
    QLabel *m_noteTitle = nullptr;
    QLabel *m_note = nullptr;
    QVBoxLayout *m_below = nullptr;
    QWidget *m_belowPart = nullptr;
    QAction *m_edit = nullptr;
    std::optional<qint64> m_editId;
};

// A module's named screens in one line each, from the function that
// describes the module with its service:
//   class MarcasScreen : public ModuleList<MarcasService, marcasModulo> { using ModuleList::ModuleList; };
template<typename Service, ModuleDescription (*Describe)(std::shared_ptr<Service>)>
class ModuleList : public ModuleListScreen {
public:
    ModuleList(std::shared_ptr<Service> service, const AuthService *session, Navigator navigator,
        const QVariant &extra = {}, QWidget *parent = nullptr)
        : ModuleListScreen(Describe(std::move(service)), session, std::move(navigator), extra, parent)
    {
    }
};

template<typename Service, ModuleDescription (*Describe)(std::shared_ptr<Service>)>
class ModuleCreate : public ModuleFormScreen {
public:
    ModuleCreate(std::shared_ptr<Service> service, Navigator navigator, QWidget *parent = nullptr)
        : ModuleFormScreen(Describe(std::move(service)), std::nullopt, std::move(navigator), parent)
    {
    }
};

template<typename Service, ModuleDescription (*Describe)(std::shared_ptr<Service>)>
class ModuleEdit : public ModuleFormScreen {
public:
    ModuleEdit(std::shared_ptr<Service> service, qint64 id, Navigator navigator, QWidget *parent = nullptr)
        : ModuleFormScreen(Describe(std::move(service)), id, std::move(navigator), parent)
    {
    }
};

template<typename Service, ModuleDescription (*Describe)(std::shared_ptr<Service>)>
class ModuleDetail : public ModuleDetailScreen {
public:
    ModuleDetail(std::shared_ptr<Service> service, const AuthService *session, qint64 id, Navigator navigator,
        QWidget *parent = nullptr)
        : ModuleDetailScreen(Describe(std::move(service)), session, id, std::move(navigator), parent)
    {
    }
};
