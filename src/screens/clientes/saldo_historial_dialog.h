// The customer's balance log: the backend's recorded changes, shown as they
// arrive from a request already under way, or the failure's text.
#pragma once

#include "models/history_entry.h"

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

class QWidget;

// Opens the dialog (not modal to the awaiting code) and returns at once.
void showSaldoHistorial(QWidget *parent, QCoro::Task<QList<HistoryEntry>> pending, const QString &title);
