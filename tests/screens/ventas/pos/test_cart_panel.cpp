/*
 * Drives a real CartPanel with simulated clicks and model changes, then checks what it shows, what
 * reaches the sale model and which requests reach the scripted backend. Model edits flow to the
 * panel's rows and buttons, while clicks on the panel flow back to the model, the saver or a
 * signal. The tests share one signed-in test bed that is reset before each of them, and build
 * their own model, lock and panel, directly or through Pane. Replies, dialogs and relayouts arrive
 * through the event loop, so checks that depend on them poll instead of reading once.
 */
#include "cart_pane_fixture.h"
#include "core/run_task.h"
#include "pos_replies.h"
#include "screens/ventas/pos/sale_saver.h"
#include "support/json_text.h"
#include "ui/date_fields.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QMap>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QTimeZone>
#include <QToolButton>

namespace {

// Stands in for the confirmation dialog: it answers yes at once, so a save started by a click runs
// on without a window to dismiss.
QCoro::Task<bool> confirmed(QString, QString, QString, QString)
{
    co_return true;
}

// Builds a payment for the model; without a reference, that field keeps its default, so the row
// shows no "Ref:" part.
Pago pago(const char *metodo, double monto, const char *referencia = nullptr)
{
    Pago p;
    p.metodo = QString::fromLatin1(metodo);
    p.monto = monto;
    if (referencia)
        p.referencia = QString::fromLatin1(referencia);
    return p;
}

// Whether one of the panel's total rows starts with `label`.
bool shows(const CartPanel *panel, const QString &label)
{
    const QStringList rows = panel->shownRows();
    return std::any_of(rows.cbegin(), rows.cend(), [&label](const QString &row) { return row.startsWith(label); });
}

// The condition menu as a cashier picks it.
void chooseCondicion(CartPanel *panel, const char *value)
{
    // Takes the first combo box found under the panel, so another one placed ahead of it would
    // break this helper. A failed QVERIFY leaves only the helper, not the calling test.
    auto *box = panel->findChild<QComboBox *>();
    QVERIFY(box);
    // The lookup goes by the item's data, not its visible text. Setting the index from code does
    // not emit activated(), which Qt keeps for user choices, so the signal is emitted by hand.
    box->setCurrentIndex(box->findData(QString::fromLatin1(value)));
    emit box->activated(box->currentIndex());
}

} // namespace

// Holds the tests that need a live widget; the rules behind labels and enabled states are checked
// without one in CartPanelStateTest.
class CartPanelTest : public QObject {
    Q_OBJECT

private slots:
    // Runs once, before the first test; if the sign-in fails, Qt Test runs none of the test
    // functions.
    void initTestCase() { QVERIFY(bed.signInAs("admin")); }
    // Runs before every test and every data row, so request counts and scripted replies start
    // afresh.
    void init()
    {
        bed.reset();
        pos_replies::scriptLoads(bed);
    }

    // Checks that a second click and a key press during a running invoice start nothing more.
    // Facturar on an unsaved sale makes two writes, storing the sale and then invoicing the id the
    // store returned, here 41.
    void aDoubleClickOnFacturarInvoicesOnce()
    {
        pos_replies::scriptSaleWrites(bed, 41);
        auto ventas = std::make_shared<VentasService>(bed.client);
        SaleModel model(SalePolicy::editor());
        // Id 0 means the sale is not stored yet. Model, lock and saver are declared before the
        // panel because it holds pointers to them and must be destroyed first.
        SaleEditLock lock(ventas, 0, std::make_shared<ManualLockClock>(QDateTime::currentDateTimeUtc()),
            std::make_unique<ManualHeartbeatTimer>());
        SaleSaver saver(&model, &lock, ventas, false);
        saver.setConfirmer(confirmed);
        QStringList told, routes;
        connect(&saver, &SaleSaver::message, this, [&told](const QString &t, SaleSaver::Tone) { told << t; });
        connect(&saver, &SaleSaver::navigate, this, [&routes](const QString &r) { routes << r; });
        CartPanel panel(&model, &lock, &saver, {});
        panel.show();

        // An empty cart can be neither saved nor invoiced, but its total row is there already, at
        // zero.
        QVERIFY(!panel.saveButton()->isEnabled());
        QVERIFY(!panel.invoiceButton()->isEnabled());
        QVERIFY(panel.shownRows().contains(QStringLiteral("Total: L. 0.00")));

        model.setItems({ CartItem { product(1, 25), 2, 25, false } });
        QVERIFY(panel.invoiceButton()->isEnabled());
        QVERIFY(panel.addPagoButton()->isEnabled());
        QVERIFY(!panel.suppliesButton()->isEnabled()); // not stored yet
        // The payment of 50 covers two units at 25, and a covered cash sale takes no further
        // payment.
        Pago efectivo;
        efectivo.metodo = QStringLiteral("Efectivo");
        efectivo.monto = 50;
        model.addPago(efectivo);
        QVERIFY(!panel.addPagoButton()->isEnabled()); // covered

        QTest::mouseClick(panel.invoiceButton(), Qt::LeftButton);
        // The buttons must be disabled before the click returns, without waiting for a reply. The
        // next click and the space key then land on a disabled button, which ignores them.
        QVERIFY(!panel.invoiceButton()->isEnabled());
        QVERIFY(!panel.saveButton()->isEnabled());
        QTest::mouseClick(panel.invoiceButton(), Qt::LeftButton);
        QTest::keyClick(panel.invoiceButton(), Qt::Key_Space);
        // Polling runs the event loop so that both replies can arrive. The checks below read once,
        // so both messages must have been given by the time a route is emitted.
        QTRY_VERIFY(!routes.isEmpty());
        QCOMPARE(bed.requestsTo("POST", "/api/ventas/store"), 1);
        QCOMPARE(told, QStringList({ "Venta creada", "Factura generada" }));
        QCOMPARE(bed.requestsTo("POST", "/api/ventas/facturar/41"), 1);
        QCOMPARE(routes[0], QStringLiteral("/ventas/factura/41"));
        QVERIFY(panel.suppliesButton()->isEnabled()); // stored now
    }

    // Each payment is a row of its own; its delete icon takes the payment and
    // the receipt at its position away at once, asking nothing and sending nothing.
    void aPaymentRowsDeleteIconRemovesThatPaymentOnly()
    {
        Pane pane(bed, SalePolicy::editor(), admin());
        pane.model.setItems({ CartItem { product(1, 100), 1, 100, false } });
        // The label for the empty list, found by its object name; it must show exactly while there
        // are no payments.
        auto *sinPagos = pane.panel->findChild<QLabel *>(QStringLiteral("sinPagos"));
        QVERIFY(sinPagos->isVisible());
        QVERIFY(pane.panel->shownPagos().isEmpty());
        pane.model.addPago(pago("Efectivo", 40));
        pane.model.addPago(pago("Tarjeta", 30, "R-1"), QByteArray("pdf"), QStringLiteral("comprobante_pago.pdf"));
        // The receipt's 20-character file name is shortened to its start, dots and its extension,
        // so a long name cannot widen the row.
        QCOMPARE(pane.panel->shownPagos(),
            QStringList({ "Efectivo — L. 40.00", "Tarjeta — L. 30.00\nRef: R-1 · Comp: comp.....pdf" }));
        QVERIFY(!sinPagos->isVisible());
        // Counted after the set-up, so that only requests caused by the deletions would make a
        // difference.
        const auto before = bed.backend.requests().size();

        // Removing position 0 moves the card payment from 1 to 0. Its receipt name and bytes are
        // kept in lists parallel to the payments and must move with it, or the card would end up
        // with the cash payment's missing receipt.
        QTest::mouseClick(pane.panel->pagoDeleteButton(0), Qt::LeftButton);
        QCOMPARE(pane.model.pagos().size(), 1);
        QCOMPARE(pane.model.pagos()[0].metodo, QStringLiteral("Tarjeta"));
        QCOMPARE(pane.model.comprobantesNombres()[0], std::optional(QStringLiteral("comprobante_pago.pdf")));
        QCOMPARE(pane.model.comprobantesBytes()[0], std::optional(QByteArray("pdf")));
        QCOMPARE(pane.panel->shownPagos(), QStringList({ "Tarjeta — L. 30.00\nRef: R-1 · Comp: comp.....pdf" }));
        QVERIFY(pane.window.findChildren<QDialog *>().isEmpty());

        // The same index now means the card payment, which shows that the delete buttons follow
        // the new positions.
        QTest::mouseClick(pane.panel->pagoDeleteButton(0), Qt::LeftButton);
        QVERIFY(pane.model.pagos().isEmpty());
        QVERIFY(pane.model.comprobantesNombres().isEmpty());
        QVERIFY(sinPagos->isVisible());
        QVERIFY(pane.panel->shownPagos().isEmpty());
        QCOMPARE(bed.backend.requests().size(), before);
    }

    // A credit sale's due date: the button with the picker from today to the
    // end of the fifth year, "Vence: " with the date and "Quitar vencimiento"
    // once set; "Contado" hides it and clears the date.
    void aCreditSaleTakesAndLosesItsDueDate()
    {
        Pane pane(bed, SalePolicy::editor(), admin());
        // Fixes "today" at 10 March 2026. The afternoon hour in UTC keeps that date even if it is
        // read in a zone several hours away.
        pane.panel->setClock(
            std::make_shared<FixedClock>(QDateTime(QDate(2026, 3, 10), QTime(15, 0), QTimeZone::utc())));
        DateField *field = pane.panel->vencimientoField();
        QVERIFY(!field->isVisible()); // "Contado"
        chooseCondicion(pane.panel, "Credito");
        QVERIFY(field->isVisible());
        QCOMPARE(field->button()->text(), QStringLiteral("Fecha vencimiento (opcional)"));
        QVERIFY(!field->clearButton()->isVisible());

        QTest::mouseClick(field->button(), Qt::LeftButton);
        // The first lookup may find nothing yet and mainly gives the pointer its type; the polled
        // assignment below waits for the dialog to open.
        auto *picker = pane.dialog<DatePickerDialog>();
        QTRY_VERIFY((picker = pane.dialog<DatePickerDialog>()));
        QCOMPARE(picker->calendar()->minimumDate(), QDate(2026, 3, 10));
        // The limit is the last day of the year five years on: 2026 + 5 gives 2031-12-31, not 10
        // March 2031.
        QCOMPARE(picker->calendar()->maximumDate(), QDate(2031, 12, 31));
        QCOMPARE(picker->calendar()->selectedDate(), QDate(2026, 3, 10));
        picker->calendar()->setSelectedDate(QDate(2027, 1, 31));
        QTest::mouseClick(picker->confirmButton(), Qt::LeftButton);
        // Polled because the picked date may reach the model after the click has returned; the
        // texts below are read once it has.
        QTRY_COMPARE(pane.model.fechaVencimiento(), std::optional(QDate(2027, 1, 31)));
        QCOMPARE(field->button()->text(), QStringLiteral("Vence: 2027-01-31"));
        QVERIFY(field->clearButton()->isVisible());
        QCOMPARE(field->clearButton()->toolTip(), QStringLiteral("Quitar vencimiento"));

        // A cancelled picker changes nothing; it opens on the date held.
        QTest::mouseClick(field->button(), Qt::LeftButton);
        // The assignment replaces the pointer to the first dialog before anything reads it.
        QTRY_VERIFY((picker = pane.dialog<DatePickerDialog>()));
        QCOMPARE(picker->calendar()->selectedDate(), QDate(2027, 1, 31));
        picker->reject();
        QVERIFY(pane.gone<DatePickerDialog>());
        QCOMPARE(pane.model.fechaVencimiento(), std::optional(QDate(2027, 1, 31)));

        QTest::mouseClick(field->clearButton(), Qt::LeftButton);
        QCOMPARE(pane.model.fechaVencimiento(), std::nullopt);
        QCOMPARE(field->button()->text(), QStringLiteral("Fecha vencimiento (opcional)"));

        // Sets the date straight on the model, so the next step shows that choosing "Contado"
        // clears it. Going back to "Credito" must then offer an empty field, not bring 1 May back.
        pane.model.setFechaVencimiento(QDate(2026, 5, 1));
        chooseCondicion(pane.panel, "Contado");
        QCOMPARE(pane.model.fechaVencimiento(), std::nullopt);
        QVERIFY(!field->isVisible());
        chooseCondicion(pane.panel, "Credito");
        QCOMPARE(field->button()->text(), QStringLiteral("Fecha vencimiento (opcional)"));
    }

    // The delivered supplies show under their heading, each with its delete
    // icon, which hands its entry on; none shows no heading.
    void listsTheDeliveredSuppliesWithTheirDeleteIcons()
    {
        Pane pane(bed, SalePolicy::editor(), admin());
        auto *box = pane.panel->findChild<QWidget *>(QStringLiteral("insumosEntregados"));
        QVERIFY(!box->isVisible());
        // The second entry covers the gaps: no name gives "Insumo", a null quantity counts as 0,
        // and an empty unit leaves nothing after the number.
        pane.panel->setInsumosEntregados(j(R"([{"id_insumo_venta": 3, "nombre": "Vaso", "cantidad": 2,
            "unidad_medida": "u"}, {"id_insumo_venta": 4, "cantidad": null, "unidad_medida": ""}])"));
        QVERIFY(box->isVisible());
        QCOMPARE(pane.panel->shownInsumos(), QStringList({ "Vaso\nCantidad: 2 u", "Insumo\nCantidad: 0" }));
        QList<Json> asked;
        connect(pane.panel, &CartPanel::eliminarInsumoRequested, this, [&asked](const Json &e) { asked << e; });
        // Index 1 is the second entry, so the signal must carry id 4. The panel only asks for the
        // deletion by handing on the entry's JSON.
        QTest::mouseClick(pane.panel->insumoDeleteButton(1), Qt::LeftButton);
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked[0]["id_insumo_venta"], Json(4));
        pane.panel->setInsumosEntregados(Json::array());
        QVERIFY(!box->isVisible());
    }

    // The quick summary's three boxes, and the colours of the rows that take
    // off (green) or charge on top (orange).
    void summarisesTheCartAndColoursSavingsAndSurcharges()
    {
        Pane pane(bed, SalePolicy::newSale(), admin());
        // With no articles the average must come out as 0.00 rather than a division by zero.
        QCOMPARE(pane.panel->shownSummary(), QStringList({ "Artículos: 0", "Promedio: L. 0.00", "Total: L. 0.00" }));
        // Two units at 80 against a list price of 100 give a saving, and three at 120 a surcharge,
        // so both rows appear together. The article count adds up quantities, 2 + 3 = 5, not
        // lines.
        pane.model.setItems({ CartItem { product(1, 100), 2, 80, true }, CartItem { product(2, 100), 3, 120, true } });
        pane.model.applyComboReply(j(R"({"combos_applied": [{"name": "Duo", "times": 1, "discount": 5}]})"));
        QCOMPARE(pane.panel->shownSummary().first(), QStringLiteral("Artículos: 5"));
        const QColor text = pane.panel->palette().color(QPalette::WindowText);
        const QColor green = pane.panel->valueColor(QStringLiteral("Descuento"));
        // Compares colour channels instead of exact shades, so a theme may change the tones as
        // long as green and orange stay recognisable and differ from the plain text.
        QVERIFY(green.green() > green.red() && green != text);
        QCOMPARE(pane.panel->valueColor(QStringLiteral("Combos/Promos")), green);
        const QColor orange = pane.panel->valueColor(QStringLiteral("Recargo"));
        QVERIFY(orange.red() > orange.green() && orange.green() > orange.blue());
        QCOMPARE(pane.panel->valueColor(QStringLiteral("Subtotal")), text);
        // A tip makes the amount to collect differ from the sale total, so the last box changes
        // its label from "Total:" to "Cobro:".
        pane.model.setPropina(5);
        QCOMPARE(pane.panel->shownSummary().last().left(6), QStringLiteral("Cobro:"));
    }

    // A row that comes or goes above a button (a tip's "Total a cobrar", a
    // credit sale's due date, the combos' and a surcharge's rows, the tax of
    // another kind of product) never moves a button or a field: a click
    // where it was still reaches it.
    void theButtonsStayPutAsRowsComeAndGo_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("rowShown"); // the row shown once changed, or "-" for one gone
        QTest::newRow("a tip given") << "tip given"
                                     << "Total a cobrar:";
        QTest::newRow("the tip taken away") << "tip taken away"
                                            << "-";
        QTest::newRow("credit chosen") << "credit"
                                       << "";
        QTest::newRow("a combo applied") << "combo applied"
                                         << "Combos/Promos:";
        QTest::newRow("the combo gone") << "combo gone"
                                        << "-";
        QTest::newRow("a price set above the list") << "surcharge"
                                                    << "Recargo:";
        QTest::newRow("a line of a second tax") << "second tax"
                                                << "ISV 18%:";
    }
    // Measures the buttons and fields, applies one change, waits until it shows and measures
    // again. Whatever is visible both times must have kept its exact position and size.
    void theButtonsStayPutAsRowsComeAndGo()
    {
        QFETCH(QString, change);
        QFETCH(QString, rowShown);
        auto ventas = std::make_shared<VentasService>(bed.client);
        SaleModel model(SalePolicy::editor());
        SaleEditLock lock(ventas, 0, std::make_shared<ManualLockClock>(QDateTime::currentDateTimeUtc()),
            std::make_unique<ManualHeartbeatTimer>());
        model.applyCompanySettings(
            QStringLiteral("Comercio"), /*propinasHabilitadas=*/true, QStringLiteral("exclusivo"));
        // A taxed line and one without tax; the second may take another tax.
        const CartItem line { product(1, 25, 15.0), 2, 25, false };
        const CartItem other { product(2, 10), 1, 10, false };
        model.setItems({ line, other });
        // The discount comes as text, "7.50", so this reply also passes through the model's
        // conversion of text amounts.
        const Json desayuno = j(R"({"combos_applied": [{"name": "Desayuno", "discount": "7.50", "times": 1}]})");
        // The two removal cases need their row in place before the panel is built, so that it
        // belongs to the first measurement.
        if (change == QLatin1String("tip taken away"))
            model.setPropina(5);
        if (change == QLatin1String("combo gone"))
            model.applyComboReply(desayuno);
        // As the screen holds it: a scrolling column as wide as the pane.
        QScrollArea area;
        area.setWidgetResizable(true);
        auto *panel = new CartPanel(&model, &lock, nullptr, admin());
        // The catalogue has products of two taxes.
        panel->setTaxRowsRoom(2);
        // The scroll area takes ownership of the panel. Being declared after the model and the
        // lock, it is destroyed before them, and the panel with it.
        area.setWidget(panel);
        area.resize(480, 500); // shorter than the pane: it scrolls, as at 800x600
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        // The places of the panel's buttons and fields once every pending
        // show and relayout has run.
        const auto places = [&] {
            QMap<const QWidget *, QRect> out, last;
            // Runs events until two measurements in a row agree, because one relayout can post
            // another. An empty result counts as unsettled, and the limit of 50 rounds keeps a
            // layout that goes on changing from hanging the test.
            for (int round = 0; round < 50 && (out.isEmpty() || out != last); ++round) {
                last = out;
                QCoreApplication::processEvents();
                QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
                out.clear();
                // Hidden fields are left out. Positions are relative to the panel, not the window,
                // so scrolling does not count as movement.
                for (const QWidget *stop : panel->tabStops()) {
                    if (stop->isVisible())
                        out.insert(stop, QRect(stop->mapTo(panel, QPoint(0, 0)), stop->size()));
                }
            }
            return out;
        };
        const QMap<const QWidget *, QRect> before = places();
        const QStringList rowsBefore = panel->shownRows();

        // Applies the change under test. For the surcharge, the price goes from 25 to 30 on two
        // units; for the second tax, the other line becomes a product taxed at 18%.
        if (change == QLatin1String("tip given"))
            model.setPropina(5);
        else if (change == QLatin1String("tip taken away"))
            model.setPropina(0);
        else if (change == QLatin1String("credit"))
            model.setCondicionPago(QStringLiteral("Credito"));
        else if (change == QLatin1String("combo applied"))
            model.applyComboReply(desayuno);
        else if (change == QLatin1String("combo gone"))
            model.applyComboReply(j(R"({"combos_applied": []})"));
        else if (change == QLatin1String("surcharge"))
            model.setItems({ line.copyWith(std::nullopt, 30.0, true), other });
        else if (change == QLatin1String("second tax"))
            model.setItems({ line, CartItem { product(2, 10, 18.0, true, 2), 1, 10, false } });

        // Waits until the change is visible. Without this, the second measurement could still see
        // the old layout and the comparison would pass without testing anything.
        if (change == QLatin1String("credit"))
            QTRY_VERIFY(panel->findChild<DateField *>()->isVisible());
        else if (rowShown == QLatin1String("-"))
            QTRY_VERIFY(panel->shownRows().size() < rowsBefore.size());
        else
            QTRY_VERIFY2(shows(panel, rowShown), qPrintable(panel->shownRows().join(" | ")));
        const QMap<const QWidget *, QRect> after = places();
        for (auto it = before.cbegin(); it != before.cend(); ++it) {
            // A field that only just appeared or went, such as the due date, has no second place
            // to compare.
            if (after.contains(it.key()))
                QVERIFY2(after.value(it.key()) == it.value(), qPrintable(it.key()->objectName()));
        }
        // The buttons that matter were among them.
        for (const QWidget *button :
            { static_cast<QWidget *>(panel->saveButton()), static_cast<QWidget *>(panel->addPagoButton()) })
            QVERIFY(before.contains(button) && after.contains(button));
    }

private:
    // Shared by the tests, so the sign-in done once serves them all.
    Testbed bed;
};

#include "runner/test_registry.h"
// The class with Q_OBJECT is defined in a .cpp, so its moc output has to be included after it.
MARVA_TEST_MAIN(CartPanelTest)
#include "test_cart_panel.moc"
