// The date range of a report screen, without widgets: its default on
// opening, the pickers' rule that it never inverts (a pick past the other
// end moves that end to the picked day), the texts it is sent and shown as,
// and the file name of the document saved for it.
#pragma once

#include <QDate>
#include <QString>

enum class ReportStart {
    LastSevenDays, // today and the six days before
    MonthToDate, // the first of the month to today
    LastThirtyDays, // today and the 29 days before
};

class ReportRangeState {
public:
    // The default range for `today` (the machine's local date).
    ReportRangeState(ReportStart start, QDate today);

    QDate desde() const { return m_desde; }
    QDate hasta() const { return m_hasta; }

    // A confirmed pick: stored as the day; the other end follows when the
    // range would invert.
    void setDesde(QDate day);
    void setHasta(QDate day);

    // "yyyy-MM-dd", as the request and the file name carry them.
    QString apiDesde() const;
    QString apiHasta() const;
    // "dd/MM/yyyy", as the fields show them.
    QString shownDesde() const;
    QString shownHasta() const;
    // "01/03/2025 - 07/03/2025".
    QString labelRange() const;
    // prefix + first day + "_" + last day + ".pdf".
    QString fileName(const QString &prefix, const QString &extension = QStringLiteral(".pdf")) const;

    // The days a picker offers: 1 January 2000 to today.
    static QDate firstPickable() { return QDate(2000, 1, 1); }

private:
    QDate m_desde;
    QDate m_hasta;
};
