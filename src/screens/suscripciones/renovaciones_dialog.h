// The renewals already recorded for one subscription, as the backend gave
// its first page: the due and payment dates, the total charged and the late
// fee, and the renewal's state. Read only; it closes with "Cerrar".
#pragma once

#include "data/json.h"

#include <QDialog>

#include <QCoro/QCoroTask>

class QListWidget;
class QLabel;

class RenovacionesDialog : public QDialog {
    Q_OBJECT
public:
    // `renovaciones`: a list of renewal records.
    RenovacionesDialog(const Json &renovaciones, QWidget *parent);
    static QCoro::Task<void> mostrar(QWidget *parent, Json renovaciones);

    QListWidget *list() const { return m_list; }
    QLabel *emptyLabel() const { return m_empty; }

private:
    QListWidget *m_list;
    QLabel *m_empty;
};
