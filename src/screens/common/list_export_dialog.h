// The export of a filtered list to a spreadsheet: a dialog asks the format,
// then the whole list comes in one request and is written to a file in the
// downloads folder that is handed to the system to open (or shown where it
// lies when nothing opens it). The products' and the ingredients' exports
// are this dialog with their own texts and their own request.
#pragma once

#include <QDialog>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class QPushButton;
class UrlOpener;

namespace list_export {

// What one export wrote: nothing for an empty list, else the file's path
// (none or empty when the file could not be written).
struct Written {
    bool empty = false;
    std::optional<QString> path;
};

struct Spec {
    QString objectName; // the dialog's
    QString title; // "Exportar Productos"
    QString question; // the dialog's text
    QString emptyText; // "No hay productos para exportar"
    // The file's name for the format, then the request and the writing.
    std::function<QString(bool excel)> fileName;
    std::function<QCoro::Task<Written>(bool excel, QString fileName)> write;
    std::shared_ptr<UrlOpener> opener;
};

// One export in the format, told on `context` while it exists; the
// returned task ends when it is over.
QCoro::Task<void> exportar(QWidget *context, Spec spec, bool excel);

} // namespace list_export

class ListExportDialog : public QDialog {
    Q_OBJECT
public:
    ListExportDialog(list_export::Spec spec, QWidget *context);

    QPushButton *excelButton() const { return m_excel; }
    QPushButton *csvButton() const { return m_csv; }

private:
    QPushButton *m_excel;
    QPushButton *m_csv;
};
