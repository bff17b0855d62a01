// The change log of one record as a modal dialog: a title and a table with
// when each entry was made, by whom and what it changed. The caller starts
// the request and hands over the pending list; the dialog shows its progress,
// its failure or its entries, and never asks again.
#pragma once

#include "models/history_entry.h"

#include <QDialog>
#include <QList>

#include <QCoro/QCoroTask>

class QLabel;
class QStackedWidget;
class QTableWidget;

class HistoryDialog : public QDialog {
    Q_OBJECT
public:
    HistoryDialog(QCoro::Task<QList<HistoryEntry>> entries, const QString &title, QWidget *parent);

    // Opens the dialog over `context` and ends when it closes.
    static QCoro::Task<void> show(QWidget *context, QCoro::Task<QList<HistoryEntry>> entries, QString title);

    // "loading", "failed", "empty" or "table".
    QString shownState() const;
    QLabel *messageLabel() const { return m_message; }
    QTableWidget *table() const { return m_table; }

private:
    void showEntries(const QList<HistoryEntry> &entries);

    QStackedWidget *m_stack;
    QLabel *m_message;
    QTableWidget *m_table;
};
