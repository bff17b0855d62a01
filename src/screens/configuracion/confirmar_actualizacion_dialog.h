// The question before an update is installed: the version offered, its
// changes and what will happen, with "Cancelar" and "Actualizar".
#pragma once

#include "services/update_service.h"

#include <QDialog>

#include <QCoro/QCoroTask>

class QPushButton;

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
