// The dialogs of a quarantine record: its detail, and the edit of an open
// record's stage and notes. The edit sends one request per press and closes
// only once the backend accepted it, so typed notes are never lost to a
// refusal or an unknown outcome.
#pragma once

#include "models/damaged_stock.h"
#include "ui/resend_guard.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <optional>

class DamagedStockService;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

class DamagedStockDetailDialog : public QDialog {
    Q_OBJECT
public:
    DamagedStockDetailDialog(const DamagedStock &record, QWidget *parent = nullptr);
};

class DamagedStockEditDialog : public QDialog {
    Q_OBJECT
public:
    // `onSaved` gets the backend's message (none when it sent none) after an accepted change.
    DamagedStockEditDialog(const DamagedStock &record, std::shared_ptr<DamagedStockService> service,
        std::function<void(std::optional<QString>)> onSaved, QWidget *parent = nullptr);

    QComboBox *etapaBox() const { return m_etapa; }
    QPlainTextEdit *notasField() const { return m_notas; }
    QPushButton *saveButton() const { return m_save; }
    QLabel *errorLabel() const { return m_error; }
    // {"etapa", "notas" trimmed}.
    Json cambios() const;
    void guardar();

signals:
    void saveFinished();

private:
    qint64 m_id;
    std::shared_ptr<DamagedStockService> m_service;
    std::function<void(std::optional<QString>)> m_onSaved;
    ResendGuard m_resend;
    QComboBox *m_etapa;
    QPlainTextEdit *m_notas;
    QPushButton *m_save;
    QLabel *m_error;
};
