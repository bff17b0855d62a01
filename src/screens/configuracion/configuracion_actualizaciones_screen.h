// "/configuracion/actualizaciones": the running version, the check for a
// newer one on the download host, and its installation on request (the
// tenant's preparation, the download with its progress, the installer).
// An install goes on when the screen is closed; only one runs at a time.
#pragma once

#include "core/guarded_launch.h"
#include "screens/configuracion/actualizaciones_state.h"

#include <QWidget>

#include <memory>

class AppBar;
class QAction;
class QLabel;
class QProgressBar;
class QPushButton;
class QToolButton;
class UpdateService;

class ConfiguracionActualizacionesScreen : public QWidget {
    Q_OBJECT
public:
    ConfiguracionActualizacionesScreen(
        QString updateBaseUrl, std::shared_ptr<UpdateService> service, QWidget *parent = nullptr);

    const ActualizacionesState &state() const { return m_state; }
    AppBar *appBar() const { return m_bar; }
    // "Verificar" (F5) and "Descargar e Instalar".
    QAction *checkAction() const { return m_checkAction; }
    QAction *installAction() const { return m_installAction; }
    // The status card on show: "checkingCard", "availableCard" or "upToDateCard".
    QWidget *currentCard() const;

signals:
    // After each check, whatever its end, and after each install that ended
    // while the screen was open (for tests).
    void checkEnded();
    void installEnded();

protected:
    void changeEvent(QEvent *event) override;

private:
    void checkForUpdates();
    void handleUpdate();
    void startInstall(std::shared_ptr<UpdateService::InstallTicket> ticket);
    void notify(const UpdateNotice &notice);
    void refresh();
    void applyTones();
    QWidget *buildVersionCard();
    QWidget *buildAvailableCard();
    QWidget *buildUpToDateCard();
    QWidget *buildInformationCard(const QString &updateBaseUrl);

    std::shared_ptr<UpdateService> m_service;
    ActualizacionesState m_state;
    LatestRequest m_checks;

    AppBar *m_bar = nullptr;
    QAction *m_checkAction = nullptr;
    QAction *m_installAction = nullptr;
    QLabel *m_version = nullptr;
    QToolButton *m_checkButton = nullptr;
    QWidget *m_cards = nullptr;
    QWidget *m_checkingCard = nullptr;
    QWidget *m_availableCard = nullptr;
    QWidget *m_upToDateCard = nullptr;
    QLabel *m_availableIcon = nullptr;
    QLabel *m_availableTitle = nullptr;
    QLabel *m_availableVersion = nullptr;
    QLabel *m_releaseDate = nullptr;
    QLabel *m_changesHeading = nullptr;
    QLabel *m_changelog = nullptr;
    QWidget *m_progressRow = nullptr;
    QLabel *m_percent = nullptr;
    QProgressBar *m_progress = nullptr;
    QPushButton *m_installButton = nullptr;
    QLabel *m_upToDateIcon = nullptr;
    QLabel *m_upToDateText = nullptr;
};
