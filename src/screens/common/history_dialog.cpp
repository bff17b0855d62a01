/*
 * Waits for a list of history entries and shows how that went on a stack of three pages: 0 is the
 * progress, 1 a message, 2 the table. The constructor adds the pages in that order, which the
 * indexes used elsewhere rely on, and then launches the task it was given. Its callback goes to
 * page 1 on a failure, or calls showEntries, which picks page 1 for an empty list and page 2
 * otherwise. shownState reads the state back from the stack.
 */
#include "screens/common/history_dialog.h"

#include "core/guarded_launch.h"
#include "screens/common/history_lines.h"
#include "ui/busy_indicator.h"
#include "ui/dialog_wait.h"
#include "ui/frames/failure_report.h"
#include "ui/key_rules.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

HistoryDialog::HistoryDialog(QCoro::Task<QList<HistoryEntry>> entries, const QString &title, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("historyDialog"));
    setWindowTitle(title);
    // Closing deletes the dialog, so it has to be created with new, as show does, and no pointer
    // to it may be used afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedWidth(920);
    auto *outer = new QVBoxLayout(this);
    auto *heading = new QLabel(title, this);
    QFont font = heading->font();
    font.setBold(true);
    heading->setFont(font);
    outer->addWidget(heading);

    m_stack = new QStackedWidget(this);
    m_stack->addWidget(busy_indicator::page(QStringLiteral("loading"), 200, m_stack));
    m_message = new QLabel(m_stack);
    m_message->setObjectName(QStringLiteral("message"));
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    m_message->setFixedHeight(200);
    m_stack->addWidget(m_message);
    m_table = new QTableWidget(0, 3, m_stack);
    m_table->setObjectName(QStringLiteral("historyTable"));
    m_table->setHorizontalHeaderLabels(
        { QStringLiteral("Fecha"), QStringLiteral("Usuario"), QStringLiteral("Cambios") });
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setMinimumHeight(420);
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_table->setColumnWidth(2, 520);
    m_table->verticalHeader()->setMinimumSectionSize(52);
    // Rows grow with the line breaks of their "Cambios" cell, and the minimum of 52 keeps short
    // ones from collapsing. The hidden header still governs the row heights.
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_table->verticalHeader()->hide();
    m_stack->addWidget(m_table);
    outer->addWidget(m_stack);

    auto *buttons = new QHBoxLayout;
    auto *close = new QPushButton(QStringLiteral("Cerrar"), this);
    close->setObjectName(QStringLiteral("cerrar"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    key_rules::bindDialog(this, close, close);
    buttons->addStretch();
    buttons->addWidget(close);
    outer->addLayout(buttons);

    m_stack->setCurrentIndex(0);
    // Launched last: the callback uses the message, the table and the stack, and choosing page 0
    // after it could cover a result that is already there. The task is moved from, so `entries` is
    // spent here.
    launchGuarded(this, std::move(entries), [this](Outcome<QList<HistoryEntry>> outcome) {
        if (!outcome.ok()) {
            m_message->setText(failure_report::prefixed(QStringLiteral("Error cargando historial: "), outcome.error()));
            m_stack->setCurrentIndex(1);
            return;
        }
        showEntries(outcome.get());
    });
}

void HistoryDialog::showEntries(const QList<HistoryEntry> &entries)
{
    if (entries.isEmpty()) {
        m_message->setText(QStringLiteral("Sin historial"));
        m_stack->setCurrentIndex(1);
        return;
    }
    // The rows must exist before setItem can place anything in them; the table then owns the
    // items.
    m_table->setRowCount(static_cast<int>(entries.size()));
    for (int row = 0; row < entries.size(); ++row) {
        const HistoryEntry &entry = entries.at(row);
        m_table->setItem(row, 0, new QTableWidgetItem(history_lines::fecha(entry)));
        m_table->setItem(row, 1, new QTableWidgetItem(history_lines::usuario(entry)));
        // All changes of an entry share one cell, one line of text for each.
        m_table->setItem(
            row, 2, new QTableWidgetItem(history_lines::linesFromCambios(entry.cambiosHechos).join(QLatin1Char('\n'))));
    }
    // The first two columns can be fitted only now that they have contents. The third keeps a set
    // width, so that one long change does not stretch it.
    m_table->resizeColumnToContents(0);
    m_table->resizeColumnToContents(1);
    m_table->setColumnWidth(2, 520);
    m_stack->setCurrentIndex(2);
}

QString HistoryDialog::shownState() const
{
    switch (m_stack->currentIndex()) {
    case 0:
        return QStringLiteral("loading");
    case 1:
        // Page 1 serves both the empty list and the failure, and only the text tells them apart.
        // This literal must stay equal to the one showEntries sets.
        return m_message->text() == QLatin1String("Sin historial") ? QStringLiteral("empty") : QStringLiteral("failed");
    default:
        return QStringLiteral("table");
    }
}

// `entries` and `title` are taken by value so that the coroutine's frame keeps them; a reference
// could dangle once the caller has moved on.
QCoro::Task<void> HistoryDialog::show(QWidget *context, QCoro::Task<QList<HistoryEntry>> entries, QString title)
{
    co_await openAndWait(new HistoryDialog(std::move(entries), title, context));
}
