// What the report PDFs lay out alike: the loose readers of the backend's
// figures, the money and date texts, the page formats, the KPI card, the
// section title, the report heading and closing lines of the summary reports
// and the fiscal heading and listing table of the tax listings. Every report
// reads its theme colours afresh from the preferences at each build.
#pragma once

#include "core/preferences.h"
#include "data/json.h"
#include "documents/pdf/pdf_document.h"

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <memory>

namespace report_pdf {

// What every report build is given besides its reply: the first and last
// day, the stored colours and the moment the document says it was made.
struct ReportInputs {
    QDate desde;
    QDate hasta;
    std::shared_ptr<Preferences> prefs; // none: the documents' default colours
    QDateTime generatedAt; // invalid: now
};

// 0xFFE0E0E0, 0xFFBDBDBD, 0xFF616161.
QColor lightGrey();
QColor midGrey();
QColor darkGrey();

// A loose number: a number is itself; a text is read after every "," became
// "." (0 when it does not read); anything else, a missing value too, is 0.
double looseNumber(const Json &value);
// A loose count: an integer as it is, another number cut toward zero, any
// other value's text read as a whole number; 0 when none of that works.
qint64 looseInt(const Json &value);
// "#,##0.00" of a double (1,234.50; -0.01).
QString money(double value);
// "#,##0.00" of a listing's amount: a number directly, a text read as a
// decimal number without any comma ("1,234.50" is 0.00), 0.00 otherwise.
QString amountText(const Json &value);

// "dd/MM/yyyy" and "yyyy-MM-dd".
QString shownDate(const QDate &day);
QString apiDate(const QDate &day);
// "01/03/2025 - 07/03/2025".
QString rangeLabel(const QDate &desde, const QDate &hasta);
// "dd/MM/yyyy hh:mm AM".
QString generatedText(const QDateTime &at);

// The summary reports' base text: Noto Sans 12 when its regular and bold
// files are there, else Helvetica 12.
pdf::TextStyle summaryBase();
// The listings' base text: Helvetica 12.
pdf::TextStyle listingBase();

// A box with the light-grey border of 0.6, corners of 6 and 10 inside: the
// label (12, dark grey), 6 points, the value (14, bold, `valueColor`).
pdf::Block kpiCard(
    const QString &label, const QString &value, const QColor &valueColor, const pdf::TextStyle &base, double width = 0);
// The title in white, 14 bold, on a box of `fill` with corners of 4.
pdf::Block sectionTitle(const QString &title, const QColor &fill, const pdf::TextStyle &base);
// Title (16, bold, `accent`), 4 points, "Rango: " and the range, 10 points.
QList<pdf::Block> reportHeading(
    const QString &title, const QColor &accent, const ReportInputs &in, const pdf::TextStyle &base);
// 18 points, a light-grey rule, "Generado: " and "Filtro API: " in dark grey.
QList<pdf::Block> closingLines(const ReportInputs &in, const pdf::TextStyle &base);

// The company's "empresa" of a reply (an empty map when it is not a map).
Json empresaOf(const Json &reply);
// Company name, RTN and address lines, 6 points, the title (12, bold,
// primary), "Período: " with the days joined by " al ".
QList<pdf::Block> listingHeading(
    const Json &empresa, const QString &title, const QColor &primary, const ReportInputs &in);

// One column of a listing: its title, relative width, whether it holds
// amounts (right-aligned, "#,##0.00") and the key it shows.
struct ListingColumn {
    QString header;
    double flex = 1;
    bool amount = false;
    const char *key = "";
};
// The listing table of the rows of `rows` (a list of maps; missing: no
// rows): grid 0.5 mid grey, header in white on the primary colour, 8-point
// texts, the header row only on the page the table starts. Raises
// PlainError "Respuesta inválida del reporte" when `rows` is present but not
// a list, or one of its entries is not a map.
pdf::Block listingTable(const QList<ListingColumn> &columns, const Json &rows, const QColor &primary);

// A map under `key` of the reply; an empty map when missing or not a map.
Json mapAt(const Json &reply, const char *key);

} // namespace report_pdf
