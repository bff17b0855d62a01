// The cash-flow ticket: its opening, closing and count lines, the times it
// prints (the backend's UTC stamps in Honduras time, around midnight too),
// the administrator's sections and the PDF read back.
#include "documents/flujo_caja_ticket.h"

#include "pdf_support/pdf_read.h"

#include <QTest>

using namespace flujo_ticket;

namespace flujo_ticket_test {

// Flattens ticket items into plain strings so that a whole ticket can be compared in one go. Bold
// text gets a leading "*", a label and its value are joined by " = ", a divider is "---" and a
// spacer "_". Labels bring their own colon, hence "Saldo inicial: = L. 1,000.00" in the expected
// lists.
QStringList linesOf(const QList<cash_ticket::TicketLine> &lines)
{
    QStringList out;
    for (const cash_ticket::TicketLine &l : lines) {
        switch (l.type) {
        case cash_ticket::TicketLineType::text:
            out << (l.bold ? QStringLiteral("*") : QString()) + l.text;
            break;
        case cash_ticket::TicketLineType::kv:
            out << l.label + QStringLiteral(" = ") + l.value;
            break;
        case cash_ticket::TicketLineType::divider:
            out << QStringLiteral("---");
            break;
        case cash_ticket::TicketLineType::spacer:
            out << QStringLiteral("_");
            break;
        }
    }
    return out;
}

Json parse(const char *text)
{
    return Json::parse(text);
}

// 11:59 PM on 1 May 2024, Honduras (the tests run in America/Tegucigalpa).
const QDateTime kCountTime(QDate(2024, 5, 1), QTime(23, 59), Qt::LocalTime);

} // namespace flujo_ticket_test

using namespace flujo_ticket_test;

// The first tests check the times, the next ones the items that buildItems produces, and the last
// two the PDF that buildPdf makes from those items. Where a time of "now" is needed, kCountTime is
// passed in, so the results don't depend on the clock.
class TestFlujoCajaTicket : public QObject {
    Q_OBJECT
private slots:
    void opensAndClosesAtHondurasTime_data()
    {
        QTest::addColumn<QString>("flujo");
        QTest::addColumn<QString>("apertura");
        QTest::addColumn<QString>("cierre");
        // The opening joins fecha and hora_apertura. With no closing time or stamp, the closing
        // falls back to fecha alone, which prints as midnight.
        QTest::newRow("date and time of opening") << R"({"fecha": "2024-05-01", "hora_apertura": "08:15:00"})"
                                                  << "01/05/2024 08:15 AM"
                                                  << "01/05/2024 12:00 AM";
        QTest::newRow("UTC stamp with microseconds") << R"({"created_at": "2024-05-01T14:30:00.000000Z"})"
                                                     << "01/05/2024 08:30 AM"
                                                     << "";
        // A stamp without a zone is still read as UTC, so 14:30 prints as 08:30 AM, six hours
        // earlier.
        QTest::newRow("UTC stamp without zone") << R"({"created_at": "2024-05-01 14:30:00"})"
                                                << "01/05/2024 08:30 AM"
                                                << "";
        // Shifting a bare date by six hours would print the evening of 30 April.
        QTest::newRow("a date alone is not shifted") << R"({"created_at": "2024-05-01"})"
                                                     << "01/05/2024 12:00 AM"
                                                     << "";
        QTest::newRow("UTC after midnight is the evening before")
            << R"({"created_at": "2024-05-02T03:30:00Z", "updated_at": "2024-05-02T05:59:00Z"})"
            << "01/05/2024 09:30 PM"
            << "01/05/2024 11:59 PM";
        QTest::newRow("six in the morning UTC is midnight") << R"({"created_at": "2024-05-02T06:00:00Z"})"
                                                            << "02/05/2024 12:00 AM"
                                                            << "";
        // fecha wins over created_at, even though the stamp alone would give 02:00 PM.
        QTest::newRow("a date without opening time is midnight, not the stamp")
            << R"({"fecha": "2024-05-01", "created_at": "2024-05-01T20:00:00Z"})"
            << "01/05/2024 12:00 AM"
            << "01/05/2024 12:00 AM";
        // closed_at is already on 2 May in UTC while the till closed at 19:30 on 1 May. Pairing
        // the stamp's UTC date with hora_cierre would print the wrong day.
        QTest::newRow("closing on the evening's own day")
            << R"({"fecha": "2024-05-01", "hora_apertura": "07:45:00", "closed_at": "2024-05-02T01:30:00.000000Z",
                   "hora_cierre": "19:30:00"})"
            << "01/05/2024 07:45 AM"
            << "01/05/2024 07:30 PM";
        QTest::newRow("closing just before midnight")
            << R"({"fecha": "2024-05-01", "hora_apertura": "18:00", "hora_cierre": "23:59:00"})"
            << "01/05/2024 06:00 PM"
            << "01/05/2024 11:59 PM";
        // With neither fecha nor a closing field, updated_at serves as the closing: 04:00 UTC on 2
        // May is 10:00 PM on 1 May.
        QTest::newRow("closing from the last update")
            << R"({"created_at": "2024-05-01T12:00:00Z", "updated_at": "2024-05-02T04:00:00.000000Z"})"
            << "01/05/2024 06:00 AM"
            << "01/05/2024 10:00 PM";
        // When fecha holds a full stamp, just its date part is used. Converting it would have
        // printed 05:30 PM.
        QTest::newRow("a stamp with an offset") << R"({"fecha": "2024-05-01T23:30:00+00:00"})"
                                                << "01/05/2024 12:00 AM"
                                                << "01/05/2024 12:00 AM";
        QTest::newRow("an unreadable stamp prints as received") << R"({"created_at": "ayer", "updated_at": "hoy"})"
                                                                << "ayer"
                                                                << "hoy";
        QTest::newRow("nothing to tell") << R"({})"
                                         << ""
                                         << "";
        // Previewed before closing: the closing is as of now (the count time).
        QTest::newRow("a flow still open closes now")
            << R"({"estado": "Abierta", "fecha": "2024-05-01", "hora_apertura": "08:15:00", "hora_cierre": null,
                   "closed_at": null, "updated_at": "2024-05-01T14:15:00Z"})"
            << "01/05/2024 08:15 AM"
            << "01/05/2024 11:59 PM";
        // updated_at is ignored while the flow is open; it would have printed 09:00 AM as the
        // closing.
        QTest::newRow("a flow still open known by its stamps alone")
            << R"({"estado": "Abierta", "created_at": "2024-05-01T14:30:00Z", "updated_at": "2024-05-01T15:00:00Z"})"
            << "01/05/2024 08:30 AM"
            << "01/05/2024 11:59 PM";
        QTest::newRow("a closed flow keeps its own closing")
            << R"({"estado": "Cerrada", "fecha": "2024-05-01", "hora_apertura": "08:15:00", "hora_cierre": "17:40:00",
                   "closed_at": null})"
            << "01/05/2024 08:15 AM"
            << "01/05/2024 05:40 PM";
    }
    void opensAndClosesAtHondurasTime()
    {
        QFETCH(QString, flujo);
        QFETCH(QString, apertura);
        QFETCH(QString, cierre);
        const Json f = Json::parse(flujo.toStdString());
        QCOMPARE(aperturaDe(f), apertura);
        QCOMPARE(cierreDe(f, kCountTime), cierre);
    }

    void readsStampsAsTheTicketDoes()
    {
        QCOMPARE(fmtDate(QStringLiteral("2024-05-01T23:30:00-06:00")), QStringLiteral("01/05/2024 11:30 PM"));
        QCOMPARE(fmtDate(QStringLiteral("2024-05-01 12:05")), QStringLiteral("01/05/2024 12:05 PM"));
        QCOMPARE(fmtDate(QStringLiteral("2024-13-01")), QStringLiteral("2024-13-01"));
        QCOMPARE(extractYmd(Json("2024-05-01T10:00:00Z")), QStringLiteral("2024-05-01"));
        QCOMPARE(extractYmd(Json("01/05/2024 10:00")), QStringLiteral("01/05/2024"));
        QCOMPARE(extractYmd(Json()), QString());
        QCOMPARE(fmtUtcHonduras(Json("2024-05-01T05:00:00+02:00")), QStringLiteral("30/04/2024 09:00 PM"));
    }

    void buildsEachKindOfTicket_data()
    {
        QTest::addColumn<QString>("flujo");
        QTest::addColumn<int>("tipo");
        QTest::addColumn<bool>("admin");
        QTest::addColumn<QString>("monto"); // "-" for none
        QTest::addColumn<QStringList>("expected");
        const char *abierta = R"({"fecha": "2024-05-01", "hora_apertura": "08:15:00", "caja": {"nombre": " Caja 1 "},
            "saldo_inicial": "1000", "saldo_final": null})";
        QTest::newRow("opening") << abierta << int(FlujoCajaTicketTipo::apertura) << false << "-"
                                 << QStringList { "*APERTURA DE CAJA", "Flujo #7", "01/05/2024 08:15 AM",
                                        "Caja: Caja 1", "---", "Saldo inicial: = L. 1,000.00", "_" };
        // A caja that is plain text instead of an object gives no register line, and a null
        // balance gives no balance line.
        QTest::newRow("opening without register or balance")
            << R"({"created_at": "2024-05-01T14:30:00Z", "caja": "Caja 1", "saldo_inicial": null})"
            << int(FlujoCajaTicketTipo::apertura) << true << "-"
            << QStringList { "*APERTURA DE CAJA", "Flujo #7", "01/05/2024 08:30 AM", "---", "_" };
        // A blank text is not the same as null: the balance line is printed, with 0.00. With no
        // date at all, the date line is left out.
        QTest::newRow("a blank opening balance still prints")
            << R"({"saldo_inicial": " "})" << int(FlujoCajaTicketTipo::apertura) << false << "-"
            << QStringList { "*APERTURA DE CAJA", "Flujo #7", "---", "Saldo inicial: = L. 0.00", "_" };
        // The amount typed for the closing is trimmed and replaces the stored saldo_final of 900.
        // The cashier sees the expected cash and the difference, but not efectivo_total, which
        // belongs to the administrator's sections.
        QTest::newRow("cashier's closing with the typed balance")
            << R"({"fecha": "2024-05-01", "hora_apertura": "08:00:00", "hora_cierre": "20:05:00",
                   "saldo_inicial": 1000, "saldo_final": 900,
                   "resumen": {"efectivo_esperado": "1,250.50", "diferencia_efectivo": -0.5, "efectivo_total": 250.5}})"
            << int(FlujoCajaTicketTipo::cierre) << false << " 1250.00 "
            << QStringList { "*CIERRE DE CAJA", "Flujo #7", "Apertura: 01/05/2024 08:00 AM",
                   "Cierre: 01/05/2024 08:05 PM", "---", "Saldo inicial: = L. 1,000.00", "Saldo final: = L. 1,250.00",
                   "---", "*CUADRE FINAL", "Debe tener en caja: = L. 1,250.50", "Diferencia: = L. -0.50", "_" };
        // No difference is stored, and no such line appears although the typed and expected
        // amounts are both there. A closing prints the stored difference and, unlike a count,
        // doesn't work one out.
        QTest::newRow("closing previewed while the flow is open")
            << R"({"estado": "Abierta", "fecha": "2024-05-01", "hora_apertura": "08:00:00", "hora_cierre": null,
                   "closed_at": null, "saldo_inicial": "1000.00", "saldo_final": null,
                   "resumen": {"efectivo_esperado": "1250.00"}})"
            << int(FlujoCajaTicketTipo::cierre) << false << "1250"
            << QStringList { "*CIERRE DE CAJA", "Flujo #7", "Apertura: 01/05/2024 08:00 AM",
                   "Cierre: 01/05/2024 11:59 PM", "---", "Saldo inicial: = L. 1,000.00", "Saldo final: = L. 1,250.00",
                   "---", "*CUADRE FINAL", "Debe tener en caja: = L. 1,250.00", "_" };
        QTest::newRow("closing from the stored balance, nothing expected")
            << R"({"saldo_final": "900.5"})" << int(FlujoCajaTicketTipo::cierre) << false << "-"
            << QStringList { "*CIERRE DE CAJA", "Flujo #7", "---", "Saldo final: = L. 900.50", "---", "*CUADRE FINAL",
                   "_" };
        // An empty saldo_final prints no line. The section headings and their dividers come out
        // even with nothing under them, followed by the note that there are no totals.
        QTest::newRow("administrator's closing without any totals")
            << R"({"saldo_final": ""})" << int(FlujoCajaTicketTipo::cierre) << true << "-"
            << QStringList { "*CIERRE DE CAJA", "Flujo #7", "---", "---", "*CUADRE EFECTIVO", "---", "*COBROS", "---",
                   "*VENTAS (REFERENCIA)", "---", "*EGRESOS (SI APLICA)", "_", "Totales: (no disponibles)", "_" };
        // An amount missing from resumen is taken from the top level of the flow, which fills the
        // Efectivo line. The note still prints, because the only amount inside resumen is blank.
        QTest::newRow("administrator's closing, a top-level cash total only")
            << R"({"efectivo_total": 300, "resumen": {"tarjeta_total": ""}})" << int(FlujoCajaTicketTipo::cierre)
            << true << "-"
            << QStringList { "*CIERRE DE CAJA", "Flujo #7", "---", "---", "*CUADRE EFECTIVO", "---", "*COBROS",
                   "Efectivo: = L. 300.00", "---", "*VENTAS (REFERENCIA)", "---", "*EGRESOS (SI APLICA)", "_",
                   "Totales: (no disponibles)", "_" };
        // resumen comes first: its total_ingresos of 620.25 is printed, not the top-level 99.
        // Zeros count as amounts, so the difference and the expenses print as 0.00, while fields
        // that are absent print nothing.
        QTest::newRow("administrator's closing with the summary")
            << R"({"saldo_inicial": 1000, "total_ingresos": 99, "resumen": {"efectivo_esperado": 1500,
                   "diferencia_efectivo": 0, "efectivo_total": 500, "transferencia_total": 120.25,
                   "total_ingresos": 620.25, "ventas_total": 700, "ventas_contado_total": 620.25,
                   "ventas_credito_total": 79.75, "total_gastos": 0, "compras_efectivo": 10}})"
            << int(FlujoCajaTicketTipo::cierre) << true << "1500"
            << QStringList { "*CIERRE DE CAJA", "Flujo #7", "---", "Saldo inicial: = L. 1,000.00",
                   "Saldo final: = L. 1,500.00", "---", "*CUADRE EFECTIVO", "Efectivo esperado: = L. 1,500.00",
                   "Diferencia: = L. 0.00", "---", "*COBROS", "Efectivo: = L. 500.00", "Transferencia: = L. 120.25",
                   "Total cobrado: = L. 620.25", "---", "*VENTAS (REFERENCIA)", "Total ventas: = L. 700.00",
                   "Ventas contado: = L. 620.25", "Ventas crédito: = L. 79.75", "---", "*EGRESOS (SI APLICA)",
                   "Gastos: = L. 0.00", "Compras efectivo: = L. 10.00", "_" };
        // In a count, the typed amount gives the difference: 1,490 - 1,500 = -10. The stored 99 is
        // ignored.
        QTest::newRow("cashier's count: the difference is worked out")
            << R"({"created_at": "2024-05-01T13:00:00Z", "resumen": {"efectivo_esperado": 1500,
                   "diferencia_efectivo": 99}})"
            << int(FlujoCajaTicketTipo::conteo) << false << "1490.00"
            << QStringList { "*CONTEO / CUADRE DE CAJA", "Flujo #7", "Apertura: 01/05/2024 07:00 AM",
                   "Conteo: 01/05/2024 11:59 PM", "---", "Efectivo contado: = L. 1,490.00", "---", "*CUADRE FINAL",
                   "Debe tener en caja: = L. 1,500.00", "Diferencia: = L. -10.00", "_",
                   "Nota: Conteo de dinero (no cierra caja).", "_" };
        // With nothing typed there is no Efectivo contado line, so its divider is followed
        // directly by the next one, and the stored difference is used.
        QTest::newRow("count without an amount takes the stored difference")
            << R"({"resumen": {"diferencia_efectivo": "-2.5"}})" << int(FlujoCajaTicketTipo::conteo) << false << "-"
            << QStringList { "*CONTEO / CUADRE DE CAJA", "Flujo #7", "Conteo: 01/05/2024 11:59 PM", "---", "---",
                   "*CUADRE FINAL", "Diferencia: = L. -2.50", "_", "Nota: Conteo de dinero (no cierra caja).", "_" };
    }
    // The "-" leaves montoContado unset, which differs from setting it to an empty text. The
    // ticket type is kept in the table as an int and turned back into the enum here.
    void buildsEachKindOfTicket()
    {
        QFETCH(QString, flujo);
        QFETCH(int, tipo);
        QFETCH(bool, admin);
        QFETCH(QString, monto);
        QFETCH(QStringList, expected);
        Params params;
        params.flujoId = 7;
        params.tipo = FlujoCajaTicketTipo(tipo);
        params.isAdmin = admin;
        if (monto != QLatin1String("-"))
            params.montoContado = monto;
        QCOMPARE(linesOf(buildItems(Json::parse(flujo.toStdString()), params, kCountTime)), expected);
    }

    void detailsTheAdministratorsCount()
    {
        Params params;
        params.flujoId = 3;
        params.tipo = FlujoCajaTicketTipo::conteo;
        params.isAdmin = true;
        params.montoContado = QStringLiteral("1001.50");
        // The rows with a count of 0 or -1 must not appear on the ticket. The other two add up to
        // 2 x 500 + 3 x 0.50 = 1001.50, the same as the amount counted and the amount expected.
        params.cantidades = QList<QPair<QString, qint64>> { { "500", 2 }, { "0.50", 3 }, { "100", 0 }, { "1", -1 } };
        const Json flujo = parse(R"({"resumen": {"efectivo_esperado": 1001.5}})");
        const QStringList lines = linesOf(buildItems(flujo, params, kCountTime));
        const qsizetype detail = lines.indexOf(QStringLiteral("*DETALLE CONTEO"));
        QVERIFY(detail > 0);
        // The five lines are the heading, the notes, a divider, the coins and a divider. Comparing
        // them as a block also proves that the dropped rows left nothing between them.
        QCOMPARE(lines.mid(detail, 5),
            (QStringList { "*DETALLE CONTEO", "L. 500 x 2: = L. 1,000.00", "---", "L. 0.50 x 3: = L. 1.50", "---" }));
        QVERIFY(lines.contains(QStringLiteral("Diferencia: = L. 0.00")));

        // A list with nothing but zeros still prints the section, with a placeholder for both
        // notes and coins. Further down, no list at all removes the section.
        params.cantidades = QList<QPair<QString, qint64>> { { "500", 0 } };
        const QStringList zeros = linesOf(buildItems(flujo, params, kCountTime));
        QVERIFY(zeros.contains(QStringLiteral("Billetes: (sin conteo)")));
        QVERIFY(zeros.contains(QStringLiteral("Monedas: (sin conteo)")));

        params.cantidades.reset();
        QVERIFY(!linesOf(buildItems(flujo, params, kCountTime)).contains(QStringLiteral("*DETALLE CONTEO")));
        // The detail is for administrators: a cashier doesn't get it even with real quantities in
        // the list.
        params.isAdmin = false;
        params.cantidades = QList<QPair<QString, qint64>> { { "500", 2 } };
        QVERIFY(!linesOf(buildItems(flujo, params, kCountTime)).contains(QStringLiteral("*DETALLE CONTEO")));
    }

    // The cashier's closing ticket: a label longer than its share of the
    // roll wraps onto a second line and a large amount keeps all its digits,
    // on the label's first line.
    void neverCutsALabelOrItsAmount()
    {
        Params params;
        params.flujoId = 9;
        params.tipo = FlujoCajaTicketTipo::cierre;
        params.montoContado = QStringLiteral("123456.75");
        const Json flujo = parse(R"({"estado": "Cerrada", "fecha": "2024-05-01", "hora_apertura": "08:00:00",
            "hora_cierre": "18:00:00", "saldo_inicial": 1000,
            "resumen": {"efectivo_esperado": "123456.78", "diferencia_efectivo": "-0.03"}})");
        const QByteArray pdf = buildPdf(buildItems(flujo, params, kCountTime));
        const QString text = pdftest::pdfPlainText(pdf);
        // The label is looked for in two parts because it wraps after "en", so the full phrase may
        // not be in the extracted text. Both amounts must be there with all their digits.
        for (const char *phrase : { "Debe tener en", "caja:", "L. 123,456.78", "L. 123,456.75", "Diferencia:" })
            QVERIFY2(text.contains(QLatin1String(phrase)), phrase);
        // Where a line breaks can be seen in pdftotext's layout but not in the plain text. Without
        // that tool the test is reported as skipped, after the checks on the text have already
        // run.
        const QStringList layout = pdftest::pdftotextPages(pdf);
        if (layout.isEmpty())
            QSKIP("pdftotext is not installed");
        // The pattern wants the amount right after the first part of the label, then a line break,
        // then "caja:". An amount pushed down beside the second part would not match.
        QVERIFY2(layout.first().contains(
                     QRegularExpression(QStringLiteral("Debe tener en\\s+L\\. 123,456\\.78\\s*\\n\\s*caja:"))),
            qPrintable(layout.first()));
        QVERIFY(layout.first().contains(QRegularExpression(QStringLiteral("Saldo final:\\s+L\\. 123,456\\.75"))));
    }

    void printsOnACourierRollPage()
    {
        Params params;
        params.flujoId = 12;
        params.tipo = FlujoCajaTicketTipo::conteo;
        params.isAdmin = true;
        params.montoContado = QStringLiteral("1001.50");
        params.cantidades = QList<QPair<QString, qint64>> { { "500", 2 }, { "0.50", 3 } };
        const Json flujo = parse(R"({"caja": {"nombre": "Caja 2"}, "saldo_inicial": 1000,
            "resumen": {"efectivo_esperado": 1001.5, "efectivo_total": 1.5}})");
        // The items are kept because the page height checked below depends on how many there are.
        const auto items = buildItems(flujo, params, kCountTime);
        const QByteArray pdf = buildPdf(items);
        QCOMPARE(pdftest::pdfPageCount(pdf), 1);
        const QSizeF size = pdftest::pdfPageSizePt(pdf, 0);
        QCOMPARE(qRound(size.width()), 213); // 75 mm, in whole points
        // The roll page grows by 18 points per item on top of 360, within 520 and 1400. So 5 items
        // (450) get 520, 10 items get 540 and 60 items (1440) get 1400.
        QCOMPARE(size.height(), std::clamp(double(items.size()) * 18 + 360, 520.0, 1400.0));
        const QString text = pdftest::pdfPlainText(pdf);
        for (const char *phrase : { "CONTEO / CUADRE DE CAJA", "Flujo #12", "Caja: Caja 2", "L. 500 x 2:",
                 "L. 1,000.00", "Efectivo contado:", "L. 1,001.50", "Nota: Conteo de dinero (no cierra caja)." })
            QVERIFY2(text.contains(QLatin1String(phrase)), phrase);
        const QList<pdftest::PdfFontInfo> fonts = pdftest::pdfFonts(pdf);
        // A fixed-width face gives each character the same advance, which the ticket's columns
        // rely on.
        for (const auto &font : fonts)
            QVERIFY2(font.name.contains(QStringLiteral("Mono")), qPrintable(font.name));
        // A label and its amount on one row, the amount at the right edge.
        const QStringList layout = pdftest::pdftotextPages(pdf);
        // Unlike the wrapping test, this one doesn't skip when pdftotext is absent, because the
        // check of the drawn page below can still run.
        if (!layout.isEmpty())
            QVERIFY(layout.first().contains(QRegularExpression(QStringLiteral("L\\. 500 x 2:\\s+L\\. 1,000\\.00"))));
        // Text can be extracted from a page that shows nothing, so the page is also drawn, and
        // more than 1 % of it has to be dark.
        const QImage page = pdftest::renderPdfPage(pdf, 0, 72);
        QVERIFY(pdftest::darkFraction(page, page.rect()) > 0.01);
    }
};

#include "runner/test_registry.h"
// This test lays out and draws text, and Qt's fonts need a GUI application, so it can't use the
// GUILESS macro.
MARVA_TEST_MAIN(TestFlujoCajaTicket)
#include "test_flujo_caja_ticket.moc"
