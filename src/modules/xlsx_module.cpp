// The spreadsheet module (see xlsx_module_api.h): a sheet written with
// libxlsxwriter. Built as a library of its own; it uses nothing of the
// program but the interface.
#include "modules/xlsx_module_api.h"

#include <xlsxwriter.h>

namespace {

class ModuleImpl : public xlsx_module::Module {
public:
    xlsx_module::Outcome write(const QByteArray &path, const xlsx_module::Sheet &sheet, QString *failure) override
    {
        lxw_workbook *workbook = workbook_new(path.constData());
        if (!workbook)
            return xlsx_module::Outcome::NotCreated;
        // A null name lets the library give the sheet its default one.
        lxw_worksheet *worksheet = workbook_add_worksheet(workbook, nullptr);
        lxw_format *bold = workbook_add_format(workbook);
        bool written = worksheet && bold;
        if (written) {
            format_set_bold(bold);
            // The column is passed as both first and last, so an entry sets a single column. Once
            // `written` is false, the && skips the remaining library calls here and in the cell
            // loop.
            for (const auto &[column, width] : sheet.widths)
                written = written
                    && worksheet_set_column(worksheet, lxw_col_t(column), lxw_col_t(column), width, nullptr)
                        == LXW_NO_ERROR;
            for (const xlsx_module::Cell &cell : sheet.cells)
                written = written
                    && worksheet_write_string(worksheet, lxw_row_t(cell.row), lxw_col_t(cell.column),
                           cell.text.constData(), cell.bold ? bold : nullptr)
                        == LXW_NO_ERROR;
        }
        // Closing is what writes the file, and it also frees the workbook with its sheet and
        // format. It therefore runs even after a failed cell, and none of those pointers may be
        // used after it.
        const lxw_error closed = workbook_close(workbook);
        if (written && closed == LXW_NO_ERROR)
            return xlsx_module::Outcome::Written;
        if (failure)
            *failure = QString::fromUtf8(lxw_strerror(closed));
        return xlsx_module::Outcome::NotWritten;
    }
};

} // namespace

extern "C" Q_DECL_EXPORT xlsx_module::Module *marva_xlsx_module()
{
    // A single instance, made on the first call and owned by the library; callers must not delete
    // it.
    static ModuleImpl module;
    return &module;
}
