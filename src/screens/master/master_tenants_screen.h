// The operator's list of every tenant of the platform: found by text and
// state, each with its state choice (a change is sent at once), and the
// dialog that creates a new tenant.
#pragma once

#include "core/guarded_launch.h"
#include "data/json.h"

#include <QWidget>

#include <memory>

class AppBar;
class MasterTenantsService;
class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

class MasterTenantsScreen : public QWidget {
    Q_OBJECT
public:
    explicit MasterTenantsScreen(std::shared_ptr<MasterTenantsService> service, QWidget *parent = nullptr);

    QLineEdit *searchField() const { return m_search; }
    QComboBox *stateFilter() const { return m_stateFilter; }
    QAction *createAction() const { return m_create; }
    bool isLoading() const { return m_loading; }
    Json tenants() const { return m_tenants; }
    Json plans() const { return m_plans; }
    // The state choice of the tenant with this id, null when not listed.
    QComboBox *stateChoiceOf(qint64 id) const;

    void reload();
    void search();
    void clearFilters();
    // Opens the create dialog (after loading the plans when there are none).
    void openCreateDialog();

signals:
    void loaded();
    void writeFinished();
    void createDialogOpened(QWidget *dialog);

private:
    void loadTenants();
    void loadPlans(std::function<void()> then = nullptr);
    void showTenants();
    void changeState(qint64 id, const QString &current, QComboBox *choice);
    void create(const QString &name, const QString &email, const QString &phone, const QString &domain, qint64 planId);
    void toast(const QString &text, bool error);

    std::shared_ptr<MasterTenantsService> m_service;
    AppBar *m_bar;
    QAction *m_create;
    QAction *m_refresh;
    QLineEdit *m_search;
    QComboBox *m_stateFilter;
    QPushButton *m_clear;
    QProgressBar *m_progress;
    QLabel *m_empty;
    QWidget *m_listBody;
    QVBoxLayout *m_listLayout;
    Json m_tenants = Json::array();
    Json m_plans = Json::array();
    QString m_searchText;
    QString m_filter = QStringLiteral("all");
    bool m_loading = false;
    bool m_creating = false;
    LatestRequest m_loads;
    LatestRequest m_planLoads;
};
