// The question before an update is installed: the version offered, its
// changes and what will happen, with "Cancelar" and "Actualizar".
#pragma once

#include "services/update_service.h"

#include <QDialog>

#include <QCoro/QCoroTask>

class QPushButton;

namespace actualizacion_texts {
// What the update will do on this machine: on macOS the installer runs
// after one administrator prompt; elsewhere it is downloaded and verified
// only, and nothing here asks for a password.
#ifdef Q_OS_MACOS
inline const QString nota = QStringLiteral(
    "Se descargará el instalador y se actualizará automáticamente (solo pedirá tu contraseña de Mac una vez).");
#else
inline const QString nota = QStringLiteral("Se descargará y verificará el instalador. En este sistema la "
                                           "instalación automática no está disponible: no se ejecutará.");
#endif
}

class ConfirmarActualizacionDialog : public QDialog {
    Q_OBJECT
public:
    ConfirmarActualizacionDialog(const VersionInfo &manifest, QWidget *parent);

    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *updateButton() const { return m_update; }

private:
    QPushButton *m_cancel;
    QPushButton *m_update;
};

// True only when the user pressed "Actualizar"; closing the dialog, Escape
// or the parent going away answer no.
QCoro::Task<bool> confirmarActualizacion(QWidget *parent, VersionInfo manifest);
