/*
 * Works the discount, tip and shipping dialogs the way a cashier would: click the row's button,
 * fill the field, save, cancel or remove, then read the model, the rows and the toast. Each test
 * builds its own Pane from a sale policy and a set of permissions, and fill() gives it the same L.
 * 250.00 of products; the signed-in Testbed is shared by the class. An accepted answer reaches the
 * model through the event loop, so those checks wait with QTRY_ macros or a signal spy. A refusal
 * shows at once, with the dialog still open. After a dialog has closed, its pointer must be
 * fetched again.
 */
#include "cart_pane_fixture.h"
#include "screens/ventas/pos/descuento_dialog.h"
#include "screens/ventas/pos/envio_dialog.h"
#include "screens/ventas/pos/propina_dialog.h"
#include "screens/ventas/pos/propina_venta_dialog.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// Two lines, L. 250.00 of products.
void fill(SaleModel &model)
{
    // 2 x 100 + 1 x 50 = 250. The amounts expected further down, such as 25.00, 262.50 and 265.50,
    // all rest on this sum.
    model.setItems({ CartItem { stocked(1, 100, 10), 2, 100, false }, CartItem { stocked(2, 50, 10), 1, 50, false } });
}

QString buttonText(const Pane &pane, const char *name)
{
    // A row without its button gives an empty text, so a comparison fails with a message instead
    // of the test crashing on null.
    QPushButton *button = pane.panel->rowButton(QString::fromLatin1(name));
    return button ? button->text() : QString();
}

} // namespace

class CartTotalsDialogsTest : public QObject {
    Q_OBJECT
private slots:
    // Runs once, before the tests. If the sign-in fails, Qt Test runs none of them.
    void initTestCase() { QVERIFY(bed.signInAs("admin")); }

    void aSavedDiscountReopensAsItWasSaved()
    {
        Pane pane(bed, SalePolicy::editor(), admin());
        fill(pane.model);
        QCOMPARE(buttonText(pane, "descuentoButton"), QStringLiteral("Agregar %"));
        QTest::mouseClick(pane.panel->rowButton(QStringLiteral("descuentoButton")), Qt::LeftButton);
        auto *dialog = pane.dialog<DescuentoDialog>();
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Descuento global"));
        QCOMPARE(labelText(dialog, "subtotal"), QStringLiteral("Subtotal productos: L. 250.00"));
        QCOMPARE(fieldText(dialog, "porcentaje"), QString());
        // "Quitar" is offered only while a discount is set; here it is still 0.
        QVERIFY(!dialog->findChild<QPushButton *>(QStringLiteral("quitar")));

        // A chip only fills the field.
        press(dialog, "chip10");
        QCOMPARE(fieldText(dialog, "porcentaje"), QStringLiteral("10"));
        QCOMPARE(pane.model.descuentoGlobal(), 0.0);
        press(dialog, "guardar");
        QTRY_COMPARE(pane.model.descuentoGlobal(), 0.1);
        QTRY_VERIFY(!pane.dialog<DescuentoDialog>());
        QCOMPARE(buttonText(pane, "descuentoButton"), QStringLiteral("Editar (10.00%)"));
        // The model keeps the fraction 0.1, the button shows it as 10.00 %, and the row shows the
        // amount: 10 % of 250.00 is 25.00.
        QVERIFY(pane.panel->shownRows().contains(QStringLiteral("Descuento: - L. 25.00")));

        QTest::mouseClick(pane.panel->rowButton(QStringLiteral("descuentoButton")), Qt::LeftButton);
        dialog = pane.dialog<DescuentoDialog>();
        QVERIFY(dialog);
        QCOMPARE(fieldText(dialog, "porcentaje"), QStringLiteral("10.00"));
        // Saving 0.1 over 0.1 leaves no trace in the value, so the signal is what tells that the
        // answer arrived. The spy starts after the first save and counts this one alone.
        QSignalSpy changed(&pane.model, &SaleModel::changed);
        press(dialog, "guardar");
        QTRY_COMPARE(changed.count(), 1);
        QCOMPARE(pane.model.descuentoGlobal(), 0.1);

        // "Quitar" takes it away.
        QTest::mouseClick(pane.panel->rowButton(QStringLiteral("descuentoButton")), Qt::LeftButton);
        dialog = pane.dialog<DescuentoDialog>();
        QVERIFY(dialog);
        press(dialog, "quitar");
        QTRY_COMPARE(pane.model.descuentoGlobal(), 0.0);
        QCOMPARE(buttonText(pane, "descuentoButton"), QStringLiteral("Agregar %"));
    }

    void discountTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("fraction"); // -1: refused
        QTest::newRow("two decimals") << "12.345" << 0.1235;
        QTest::newRow("all") << "100" << 1.0;
        QTest::newRow("above 100") << "100.01" << -1.0;
        QTest::newRow("negative") << "-1" << -1.0;
        QTest::newRow("empty") << "" << -1.0;
        QTest::newRow("letters") << "abc" << -1.0;
    }
    void discountTexts()
    {
        QFETCH(QString, text);
        QFETCH(double, fraction);
        Pane pane(bed, SalePolicy::newSale(), admin());
        fill(pane.model);
        // Starting from 5 % rather than 0 tells "left alone" apart from "reset to zero" when the
        // text is refused.
        pane.model.setDescuentoGlobal(0.05);
        QTest::mouseClick(pane.panel->rowButton(QStringLiteral("descuentoButton")), Qt::LeftButton);
        auto *dialog = pane.dialog<DescuentoDialog>();
        QVERIFY(dialog);
        QCOMPARE(labelText(dialog, "subtotal"), QStringLiteral("Subtotal: L. 250.00"));
        type(dialog, "porcentaje", text);
        press(dialog, "guardar");
        if (fraction >= 0) {
            QTRY_COMPARE(pane.model.descuentoGlobal(), fraction);
            QVERIFY(!pane.dialog<DescuentoDialog>());
            // The dialog is gone at this point, and the checks below still use its pointer.
            return;
        }
        QCOMPARE(toastText(), QStringLiteral("Ingrese un porcentaje entre 0 y 100"));
        QCOMPARE(ToastService::current()->kind, ToastKind::Error);
        QVERIFY(dialog->isVisible());
        // The refused text stays in the field, so it can be corrected rather than typed again.
        QCOMPARE(fieldText(dialog, "porcentaje"), text);
        QCOMPARE(pane.model.descuentoGlobal(), 0.05);
        press(dialog, "cancelar");
        QVERIFY(pane.gone<DescuentoDialog>());
        QCOMPARE(pane.model.descuentoGlobal(), 0.05);
    }

    void withoutTheRightThereIsNoDiscountDialog()
    {
        Pane pane(bed, SalePolicy::editor(), cashier());
        fill(pane.model);
        QVERIFY(!pane.panel->rowButton(QStringLiteral("descuentoButton")));
        QVERIFY(pane.panel->shownRows().contains(QStringLiteral("Descuento: L. 0.00")));
        // Calls the panel directly, past the missing button: the method has to check the right
        // itself.
        pane.panel->abrirModalDescuento();
        QCOMPARE(toastText(), QStringLiteral("No tiene permisos para aplicar descuentos"));
        // One turn of the event loop, so that a dialog opened with a delay would exist before the
        // check.
        QTest::qWait(0);
        QVERIFY(!pane.dialog<DescuentoDialog>());

        // The right to give discounts without the role: the button, no price dialog.
        cart_panel::Flags flags;
        // Just this flag is set. The right to discount must bring the button without also bringing
        // the price icon on the cards, whose empty rectangle means it is not there.
        flags.puedeDarDescuento = true;
        Pane permitted(bed, SalePolicy::editor(), flags);
        fill(permitted.model);
        QCOMPARE(buttonText(permitted, "descuentoButton"), QStringLiteral("Agregar %"));
        QVERIFY(permitted.lines()->partRect(0, CartLinesView::Part::Precio).isEmpty());
    }

    void theNewSaleTipNeverRefuses_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("propina");
        QTest::newRow("comma") << "12,5" << 12.5;
        QTest::newRow("letters") << "abc" << 0.0;
        QTest::newRow("negative") << "-5" << 0.0;
        QTest::newRow("empty") << "" << 0.0;
    }
    void theNewSaleTipNeverRefuses()
    {
        QFETCH(QString, text);
        QFETCH(double, propina);
        Pane pane(bed, SalePolicy::newSale(), cashier());
        fill(pane.model);
        QVERIFY(!pane.panel->rowButton(QStringLiteral("propinaButton"))); // tips off, none set
        // Turns tips on for the company, which is what makes the button appear.
        pane.model.applyCompanySettings(QStringLiteral("restaurante"), true, QStringLiteral("exclusivo"));
        QCOMPARE(buttonText(pane, "propinaButton"), QStringLiteral("Agregar"));
        QTest::mouseClick(pane.panel->rowButton(QStringLiteral("propinaButton")), Qt::LeftButton);
        auto *dialog = pane.dialog<PropinaVentaDialog>();
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Propina"));
        QCOMPARE(dialog->findChild<QLineEdit *>(QStringLiteral("monto"))->placeholderText(),
            QStringLiteral("Monto de propina"));
        QVERIFY(!dialog->findChild<QPushButton *>(QStringLiteral("quitar")));
        type(dialog, "monto", text);
        // For "abc", "-5" and the empty text the tip is 0 before and after, so the value cannot
        // show that the answer came in. The signal does.
        QSignalSpy changed(&pane.model, &SaleModel::changed);
        press(dialog, "guardar");
        QTRY_COMPARE(changed.count(), 1); // the answer arrives from the event loop
        QCOMPARE(pane.model.propina(), propina);
        QVERIFY(!pane.dialog<PropinaVentaDialog>());
        QVERIFY(toastText().isEmpty());
    }

    void aSetTipReopensAndCanBeTakenAway()
    {
        Pane pane(bed, SalePolicy::newSale(), cashier());
        fill(pane.model);
        pane.model.setPropina(12.5); // shown although tips are off, since one is set
        QCOMPARE(buttonText(pane, "propinaButton"), QStringLiteral("Editar"));
        // 250.00 of products plus the tip of 12.50.
        QVERIFY(pane.panel->shownRows().contains(QStringLiteral("Total a cobrar: L. 262.50")));
        QTest::mouseClick(pane.panel->rowButton(QStringLiteral("propinaButton")), Qt::LeftButton);
        auto *dialog = pane.dialog<PropinaVentaDialog>();
        QVERIFY(dialog);
        QCOMPARE(fieldText(dialog, "monto"), QStringLiteral("12.50"));
        type(dialog, "monto", QStringLiteral("99"));
        press(dialog, "cancelar");
        QVERIFY(pane.gone<PropinaVentaDialog>());
        QCOMPARE(pane.model.propina(), 12.5);

        QTest::mouseClick(pane.panel->rowButton(QStringLiteral("propinaButton")), Qt::LeftButton);
        dialog = pane.dialog<PropinaVentaDialog>();
        QVERIFY(dialog);
        press(dialog, "quitar");
        QTRY_COMPARE(pane.model.propina(), 0.0);
        // With tips off, the row had its button just because a tip was set; once that is 0, the
        // button goes.
        QVERIFY(!pane.panel->rowButton(QStringLiteral("propinaButton")));
    }

    void theEditorsTipRefusesWhatIsNotAnAmount()
    {
        Pane pane(bed, SalePolicy::editor(), cashier());
        fill(pane.model);
        pane.model.applyCompanySettings(QString(), true, QStringLiteral("exclusivo"));
        QTest::mouseClick(pane.panel->rowButton(QStringLiteral("propinaButton")), Qt::LeftButton);
        auto *dialog = pane.dialog<PropinaDialog>();
        QVERIFY(dialog);
        // The policy picks the dialog: the editor has one that refuses bad text, the new sale one
        // that reads it as 0.
        QVERIFY(!pane.dialog<PropinaVentaDialog>());
        type(dialog, "monto", QStringLiteral("abc"));
        press(dialog, "guardar");
        QCOMPARE(toastText(), QStringLiteral("Ingrese un monto válido"));
        QVERIFY(dialog->isVisible());
        type(dialog, "monto", QStringLiteral("20"));
        press(dialog, "guardar");
        QTRY_COMPARE(pane.model.propina(), 20.0);
    }

    void shippingBelongsToTheEditor()
    {
        Pane sale(bed, SalePolicy::newSale(), admin());
        fill(sale.model);
        // Even an admin gets no shipping in a new sale, while a cashier has it in the editor
        // below: the policy decides, not the role.
        QVERIFY(!sale.panel->rowButton(QStringLiteral("envioButton")));

        Pane pane(bed, SalePolicy::editor(), cashier());
        fill(pane.model);
        QCOMPARE(buttonText(pane, "envioButton"), QStringLiteral("Agregar"));
        QTest::mouseClick(pane.panel->rowButton(QStringLiteral("envioButton")), Qt::LeftButton);
        auto *dialog = pane.dialog<EnvioDialog>();
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Costo de envío"));
        QVERIFY(!dialog->findChild<QPushButton *>(QStringLiteral("quitar")));
        for (const QString &bad : { QStringLiteral("-1"), QStringLiteral("abc"), QString() }) {
            type(dialog, "monto", bad);
            press(dialog, "guardar");
            QCOMPARE(toastText(), QStringLiteral("Ingrese un monto válido"));
            QVERIFY(dialog->isVisible());
            QCOMPARE(pane.model.costoEnvio(), 0.0);
            // Without this the next round could pass on the toast left by the previous one.
            ToastService::dismiss();
        }
        type(dialog, "monto", QStringLiteral("15,5"));
        press(dialog, "guardar");
        QTRY_COMPARE(pane.model.costoEnvio(), 15.5);
        QCOMPARE(buttonText(pane, "envioButton"), QStringLiteral("Editar"));
        QVERIFY(pane.panel->shownRows().contains(QStringLiteral("Envío: L. 15.50")));
        // Shipping is part of this subtotal: 250.00 + 15.50.
        QVERIFY(pane.panel->shownRows().contains(QStringLiteral("Subtotal: L. 265.50")));

        QTest::mouseClick(pane.panel->rowButton(QStringLiteral("envioButton")), Qt::LeftButton);
        dialog = pane.dialog<EnvioDialog>();
        QVERIFY(dialog);
        QCOMPARE(fieldText(dialog, "monto"), QStringLiteral("15.50"));
        press(dialog, "quitar");
        QTRY_COMPARE(pane.model.costoEnvio(), 0.0);
    }

private:
    // Shared by all tests of the class, so the sign-in from initTestCase lasts for the whole run.
    Testbed bed;
};

#include "runner/test_registry.h"
MARVA_TEST_MAIN(CartTotalsDialogsTest)
#include "test_cart_lines_totals.moc"
