/*
 * Holds the first and last day of a report and moves the other end along when a pick would invert
 * them; its texts come from the report_pdf date helpers, fed with the same two days.
 */
#include "screens/reportes/report_range_state.h"

#include "documents/report_pdf_parts.h"

ReportRangeState::ReportRangeState(ReportStart start, QDate today)
    : m_hasta(today)
{
    switch (start) {
    case ReportStart::LastSevenDays:
        // Both ends count: for 07/03/2025 this gives 01/03/2025, seven days in all.
        m_desde = today.addDays(-6);
        break;
    case ReportStart::MonthToDate:
        m_desde = QDate(today.year(), today.month(), 1);
        break;
    case ReportStart::LastThirtyDays:
        m_desde = today.addDays(-29);
        break;
    }
}

void ReportRangeState::setDesde(QDate day)
{
    // An invalid day leaves both ends as they were.
    if (!day.isValid())
        return;
    m_desde = day;
    // With 1 to 7 March, picking the 10th here leaves a range of that one day, 10 to 10 March.
    if (m_desde > m_hasta)
        m_hasta = day;
}

void ReportRangeState::setHasta(QDate day)
{
    if (!day.isValid())
        return;
    m_hasta = day;
    if (m_hasta < m_desde)
        m_desde = day;
}

QString ReportRangeState::apiDesde() const
{
    return report_pdf::apiDate(m_desde);
}

QString ReportRangeState::apiHasta() const
{
    return report_pdf::apiDate(m_hasta);
}

QString ReportRangeState::shownDesde() const
{
    return report_pdf::shownDate(m_desde);
}

QString ReportRangeState::shownHasta() const
{
    return report_pdf::shownDate(m_hasta);
}

QString ReportRangeState::labelRange() const
{
    return report_pdf::rangeLabel(m_desde, m_hasta);
}

QString ReportRangeState::fileName(const QString &prefix, const QString &extension) const
{
    return prefix + apiDesde() + QStringLiteral("_") + apiHasta() + extension;
}
