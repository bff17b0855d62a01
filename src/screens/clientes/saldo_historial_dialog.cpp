/*
 * Opens a dialog whose list starts with a placeholder and is refilled once the given task
 * finishes. The result ends up as one of three things: an error line, a line saying there are no
 * changes, or one item per entry.
 */
#include "screens/clientes/saldo_historial_dialog.h"

#include "core/guarded_launch.h"
#include "data/app_error.h"
#include "data/json.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

void showSaldoHistorial(QWidget *parent, QCoro::Task<QList<HistoryEntry>> pending, const QString &title)
{
    auto *dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("saldoHistorialDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(title);
    dialog->resize(520, 420);
    auto *layout = new QVBoxLayout(dialog);
    auto *heading = new QLabel(title);
    heading->setStyleSheet(QStringLiteral("font-weight: bold;"));
    layout->addWidget(heading);
    auto *list = new QListWidget;
    list->setObjectName(QStringLiteral("historialList"));
    list->addItem(QStringLiteral("Cargando..."));
    layout->addWidget(list, 1);
    auto *buttons = new QDialogButtonBox;
    buttons->addButton(QStringLiteral("Cerrar"), QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(buttons);

    // The task is moved because a QCoro::Task cannot be copied; this function takes it over from
    // the caller.
    launchGuarded(list, std::move(pending), [list](Outcome<QList<HistoryEntry>> outcome) {
        // Removes the placeholder before the cases split, so none of them leaves it standing.
        list->clear();
        if (!outcome.ok()) {
            list->addItem(QStringLiteral("No se pudo cargar el historial: ") + printedText(outcome.error()));
            return;
        }
        if (outcome.get().isEmpty()) {
            list->addItem(QStringLiteral("Sin cambios registrados"));
            return;
        }
        for (const HistoryEntry &entry : outcome.get()) {
            // Each entry is a single item of two lines: time and, if known, author above, the
            // recorded changes as compact JSON below.
            QString text = entry.creadoEn.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
            if (!entry.modificadoPor.isEmpty())
                text += QStringLiteral(" · ") + entry.modificadoPor;
            text += QLatin1Char('\n') + toQString(entry.cambiosHechos.dump());
            list->addItem(text);
        }
    });
    dialog->open();
}
