#include "ui/file_dialog_picker.h"

#include "data/app_error.h"
#include "ui/dialog_wait.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QStandardPaths>

FileDialogPicker::FileDialogPicker(QWidget *parent)
    : m_parent(parent)
{
}

bool FileDialogPicker::offers(PickSource source) const
{
    return source == PickSource::File;
}

QCoro::Task<std::optional<PickedFile>> FileDialogPicker::pickOne(PickSource source, QStringList extensions)
{
    if (!offers(source))
        co_return std::nullopt;
    // This picker may be gone once the dialog answers: nothing of it is read
    // after the wait.
    const QPointer<QWidget> parent = m_parent;

    QStringList patterns;
    for (const QString &extension : extensions) {
        patterns << QStringLiteral("*.") + extension.toLower() << QStringLiteral("*.") + extension.toUpper();
    }
    // The dialog is on the heap and watched: if its parent closes while it is
    // open, the parent deletes it and we must not touch it again. Opened with
    // open(), it is modal to its parent's window only, so without a parent of
    // its own it goes over the active window.
    QPointer<QFileDialog> dialog = new QFileDialog(parent ? parent.data() : QApplication::activeWindow(),
        QStringLiteral("Seleccionar archivo"), QStandardPaths::writableLocation(QStandardPaths::PicturesLocation));
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    if (!patterns.isEmpty())
        dialog->setNameFilter(QStringLiteral("Archivos permitidos (%1)").arg(patterns.join(QLatin1Char(' '))));
    const int result = co_await openAndWait(dialog.data());
    if (!dialog)
        co_return std::nullopt;
    const QStringList chosen = dialog->selectedFiles();
    delete dialog.data();
    if (result != QDialog::Accepted || chosen.isEmpty())
        co_return std::nullopt;

    QFile file(chosen.first());
    if (!file.open(QIODevice::ReadOnly))
        throw PlainError(QStringLiteral("No se pudo leer el archivo seleccionado: ") + file.errorString());
    PickedFile picked { chosen.first(), file.readAll() };
    if (picked.bytes.isEmpty())
        co_return std::nullopt;
    co_return picked;
}
