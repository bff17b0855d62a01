// The money count by denomination: what a quantity text counts and which it
// refuses, the sum and the result handed back, and the dialog and the page
// as a cashier uses them.
#include "screens/flujo_caja/contar_dinero_dialog.h"
#include "screens/flujo_caja/contar_dinero_rows.h"
#include "screens/flujo_caja/contar_dinero_screen.h"
#include "screens/flujo_caja/contar_dinero_state.h"
#include "ui/field_error_line.h"
#include "ui/focus_frame.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <QCoro/QCoroTask>

#include <cmath>
#include <functional>
#include <memory>

namespace contar_dinero_test {

// Finds a row by its key, such as "0.10", so the tests need no row numbers. A key that no
// denomination has gives -1, which callers pass on unchecked, so a key written here must match
// denomKey() to the letter.
int indexOf(const QString &key)
{
    const QList<double> &values = ContarDineroState::denominaciones();
    for (int i = 0; i < values.size(); ++i) {
        // Texts are compared, not doubles: 0.10 has no exact binary value, and the key is also
        // what the result files its quantities under.
        if (ContarDineroResult::denomKey(values[i]) == key)
            return i;
    }
    return -1;
}

// Whether `w` stands inside the viewport of the scroll area `rows`.
bool inView(const ContarDineroRows *rows, const QWidget *w)
{
    // The widget's corner is mapped into viewport coordinates, which already take in the scroll
    // offset. contains() asks for the whole rectangle, so a field cut by the edge is not in view.
    return rows->viewport()->rect().contains(QRect(w->mapTo(rows->viewport(), QPoint(0, 0)), w->size()));
}

// The dialog opened by show(), its answer and whether it ended.
struct OpenDialog {
    // Shared with the coroutine, which holds its own copy of the pointer and can still write its
    // answer when this struct is gone.
    std::shared_ptr<std::optional<ContarDineroResult>> result = std::make_shared<std::optional<ContarDineroResult>>();
    // Kept apart from the answer because an empty answer is also what a cancelled dialog gives;
    // this alone tells "cancelled" from "still open".
    std::shared_ptr<bool> done = std::make_shared<bool>(false);
    std::optional<QCoro::Task<void>> task;
    // Stays null when no dialog turns up in time, so a test checks it before use. The dialog is
    // found under the parent, not owned here.
    ContarDineroDialog *dialog = nullptr;

    // Starts show() and runs the event loop until the dialog exists. The search is by type under
    // `parent`, so the parent should hold no other count dialog.
    explicit OpenDialog(QWidget *parent)
    {
        // The lambda captures nothing and takes all it needs as parameters: those are copied into
        // the coroutine's frame, while captures would live in the temporary lambda, gone when this
        // statement ends and before the dialog answers.
        task.emplace([](QWidget *p, std::shared_ptr<std::optional<ContarDineroResult>> out,
                         std::shared_ptr<bool> finished) -> QCoro::Task<void> {
            *out = co_await ContarDineroDialog::show(p);
            *finished = true;
        }(parent, result, done));
        (void)QTest::qWaitFor([&] { return (dialog = parent->findChild<ContarDineroDialog *>()) != nullptr; });
    }
};

// Replaces a field's text through key events, as from a keyboard, where setText() would skip the
// field's own handling of input.
void type(QLineEdit *field, const QString &text)
{
    field->setFocus();
    field->selectAll();
    // Needed when `text` is empty: keyClicks() then sends no key at all, and only this Backspace
    // leaves the field blank.
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
}

} // namespace contar_dinero_test

using contar_dinero_test::indexOf;
using contar_dinero_test::inView;
using contar_dinero_test::OpenDialog;
using contar_dinero_test::type;

// Goes from the inside out: first the state alone, with no widgets, then the page with its moves
// recorded, then the dialog run through its coroutine. The last cases put refused quantities
// through both dialog and page.
class TestContarDinero : public QObject {
    Q_OBJECT
private slots:
    // A refused text expects 0 pieces in its row, so the table also fixes that nothing of it, such
    // as the 3 of "3x", slips into the sum.
    void countsWholePiecesOfAtLeastZeroOnly_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<qint64>("pieces");
        QTest::newRow("whole") << "4" << true << qint64(4);
        QTest::newRow("zero") << "0" << true << qint64(0);
        QTest::newRow("leading zeros") << "007" << true << qint64(7);
        QTest::newRow("blanks around") << "  12 " << true << qint64(12);
        // A blank field is a valid zero, not an error, so a cashier may empty a row to say there
        // are none.
        QTest::newRow("empty counts none") << "" << true << qint64(0);
        QTest::newRow("blanks count none") << "   " << true << qint64(0);
        QTest::newRow("negative") << "-2" << false << qint64(0);
        // Zero in value, yet refused: the sign itself rules it out, just as it does for "+3".
        QTest::newRow("minus zero") << "-0" << false << qint64(0);
        QTest::newRow("a sign") << "+3" << false << qint64(0);
        QTest::newRow("a fraction") << "2.5" << false << qint64(0);
        QTest::newRow("letters") << "abc" << false << qint64(0);
        QTest::newRow("letters after") << "3x" << false << qint64(0);
        // Blanks are dropped at the ends only; one between digits is not closed up to make 10.
        QTest::newRow("a blank inside") << "1 0" << false << qint64(0);
        // Stricter than the typed total, where "L. 1,250.50" is read as 1250.5.
        QTest::newRow("thousands comma") << "1,000" << false << qint64(0);
        // Twenty digits, past the largest qint64 (about 9.2 × 10^18). It must be refused, neither
        // wrapped round nor cut to the maximum.
        QTest::newRow("beyond any count") << "99999999999999999999" << false << qint64(0);
    }
    // Holds the three readings of one text together: the optional is empty exactly when there is a
    // message, and the plain count is then 0.
    void countsWholePiecesOfAtLeastZeroOnly()
    {
        QFETCH(QString, typed);
        QFETCH(bool, valid);
        QFETCH(qint64, pieces);
        QCOMPARE(ContarDineroState::cantidadValida(typed).has_value(), valid);
        // Gives 0 both for "0" and for a refused text, so it cannot serve as the check;
        // cantidadValida() tells them apart.
        QCOMPARE(ContarDineroState::cantidadDe(typed), pieces);
        QCOMPARE(ContarDineroState::cantidadError(typed),
            valid ? QString() : QStringLiteral("La cantidad debe ser un número entero de 0 o más."));
    }

    void aRefusedQuantityCountsNothingAndIsNamedFirstInOrder()
    {
        ContarDineroState state;
        QVERIFY(!state.primeraInvalida());
        state.setQtyText(indexOf("1"), "3");
        state.setQtyText(indexOf("500"), "2");
        state.setQtyText(indexOf("5"), "-2");
        state.setQtyText(indexOf("100"), "abc");
        // Blank and ahead of 5 in the list, this row must still not be named as refused.
        state.setQtyText(indexOf("2"), "");
        // 3 + 1,000: the refused rows add nothing, never -10.
        QCOMPARE(state.total(), 1003.0);
        QCOMPARE(ContarDineroState::amountText(state.rowAmount(indexOf("5"))), QStringLiteral("L. 0.00"));
        QCOMPARE(state.primeraInvalida(), std::optional(indexOf("5")));
        // What was typed stays as typed.
        QCOMPARE(state.qtyText(indexOf("5")), QStringLiteral("-2"));
        // Mending the first refused row moves the answer on to the next one, 100.
        state.setQtyText(indexOf("5"), "2");
        QCOMPARE(state.primeraInvalida(), std::optional(indexOf("100")));
        // Emptying a field is enough to mend it, since blank counts as none.
        state.setQtyText(indexOf("100"), "");
        QVERIFY(!state.primeraInvalida());
        // 3 × 1 + 2 × 5 + 2 × 500 = 1013; the blank rows for 2 and 100 add nothing.
        QCOMPARE(state.total(), 1013.0);
    }

    void sumsEveryDenominationAndHandsAllKeysBack()
    {
        // Nine whole amounts, 1 to 500, and six fractions, 0.01 to 0.50. A change to the list also
        // changes the key list expected below.
        QCOMPARE(ContarDineroState::denominaciones().size(), 15);
        ContarDineroState state;
        state.setQtyText(indexOf("500"), "2");
        state.setQtyText(indexOf("20"), "3");
        state.setQtyText(indexOf("0.10"), "3");
        // 1000 + 60 + 0.30 in binary floating point: not exactly 1060.30.
        QCOMPARE(state.total(), 1000.0 + 60.0 + (0.10 * 3));
        QCOMPARE(ContarDineroState::amountText(state.total()), QStringLiteral("L. 1060.30"));
        QCOMPARE(ContarDineroState::amountText(state.rowAmount(indexOf("20"))), QStringLiteral("L. 60.00"));

        // result() is given the total by its caller, which lets a typed total go out with the
        // counted quantities.
        const ContarDineroResult result = state.result(state.total());
        QStringList keys;
        for (const auto &[key, q] : result.cantidades)
            keys << key + '=' + QString::number(q);
        // Rows never touched are handed back as 0, so a reader finds each key present. The order
        // is that of the denominations, and fractions keep two decimals: "0.10", not "0.1".
        QCOMPARE(keys,
            (QStringList { "1=0", "2=0", "5=0", "10=0", "20=3", "50=0", "100=0", "200=0", "500=2", "0.01=0", "0.02=0",
                "0.05=0", "0.10=3", "0.20=0", "0.50=0" }));
        QCOMPARE(result.total, state.total());

        ContarDineroState coins;
        coins.setQtyText(indexOf("0.10"), "3");
        // Written with != because QCOMPARE takes doubles this close as equal: 0.10 × 3 gives
        // 0.30000000000000004. The text below still reads 0.30, as amountText() rounds to two
        // decimals.
        QVERIFY(coins.total() != 0.30);
        QCOMPARE(ContarDineroState::amountText(coins.total()), QStringLiteral("L. 0.30"));
    }

    // Steps through the typed total's states over a fixed count of 5 × 100, so each answer shows
    // which of the two was used.
    void typedTotalWinsWhileItHoldsText()
    {
        ContarDineroState state;
        state.setQtyText(indexOf("100"), "5");
        QCOMPARE(state.totalUsado(), 500.0);
        // Unreadable text still wins over the count and is worth 0: falling back to 500 would hide
        // that the typed total was not understood.
        state.setManualText(QStringLiteral("abc"));
        QCOMPARE(state.totalUsado(), 0.0);
        state.setManualText(QStringLiteral("L. 1,250.50"));
        QCOMPARE(state.totalUsado(), 1250.5);
        // Blanks alone are no typed total, so the count is used again.
        state.setManualText(QStringLiteral("  "));
        QCOMPARE(state.totalUsado(), 500.0);
        state.setManualText(QStringLiteral("99"));
        // Both are set before the call, so the 0 below needs both gone: a typed total left over
        // would give 99, a quantity left over 500.
        state.limpiar(true);
        QCOMPARE(state.qtyText(indexOf("100")), QStringLiteral("0"));
        QVERIFY(!state.hasManual());
        QCOMPARE(state.totalUsado(), 0.0);
    }

    void screenTakesATypedTotalAndOpensTheReceipt()
    {
        // Keeps each move as a text, such as "open /path", with the data sent along, so no page is
        // really opened. The test shares it with the screen in order to read it afterwards.
        auto moves = std::make_shared<RecordingNavigation>();
        ContarDineroScreen screen(nullptr, Navigator(moves));
        screen.show();
        // The receipt opens before anything is counted.
        screen.printAction()->trigger();
        // An empty count is no refusal: the receipt opens with a total of 0.
        QCOMPARE(moves->moves, QStringList { "open /flujo-caja/contar-dinero/recibo" });
        QCOMPARE(moves->lastExtra.toMap().value("total").toDouble(), 0.0);

        // setText() sends textChanged but not textEdited, so the total has to follow changes made
        // by code too, here 3 × 200 = 600.
        screen.rows()->quantityField(indexOf("200"))->setText(QStringLiteral("3"));
        QCOMPARE(screen.totalLabel()->text(), QStringLiteral("Total contado: L. 600.00"));
        QVERIFY(!screen.clearManualAction()->isVisible());
        screen.manualField()->setText(QStringLiteral("abc"));
        QCOMPARE(screen.totalLabel()->text(), QStringLiteral("Total contado: L. 0.00"));
        // The action to clear the typed total appears for unreadable text as well, the case where
        // a way back to the count matters most.
        QVERIFY(screen.clearManualAction()->isVisible());
        screen.manualField()->setText(QStringLiteral("L. 1,250"));
        screen.printAction()->trigger();
        const QVariantMap extra = moves->lastExtra.toMap();
        QCOMPARE(extra.value("total").toDouble(), 1250.0);
        // The quantities travel as JSON text and remain what was counted, 3 × 200, though the
        // typed total sent with them is 1250.
        QVERIFY(extra.value("cantidades").toString().contains(QStringLiteral("\"200\":3")));
        // Clearing the typed total leaves the quantities alone, so the 600 returns without
        // counting again.
        screen.clearManualAction()->trigger();
        QCOMPARE(screen.totalLabel()->text(), QStringLiteral("Total contado: L. 600.00"));
    }

    void dialogPrefillsAndHandsBackTheCount()
    {
        ContarDineroResult earlier;
        earlier.total = 12345; // plays no part
        // Only two quantities are given; rows without one open at "0".
        earlier.setCantidad(QStringLiteral("500"), 2);
        earlier.setCantidad(QStringLiteral("0.50"), 3);
        auto result = std::make_shared<std::optional<ContarDineroResult>>();
        auto done = std::make_shared<bool>(false);
        QWidget parent;
        parent.show();
        // Starts the coroutine itself instead of through OpenDialog, which has no way to pass an
        // earlier count. `initial` is taken by value, so the frame keeps its own copy.
        auto task = [](QWidget *p, ContarDineroResult initial, std::shared_ptr<std::optional<ContarDineroResult>> out,
                        std::shared_ptr<bool> finished) -> QCoro::Task<void> {
            *out = co_await ContarDineroDialog::show(p, initial);
            *finished = true;
        }(&parent, earlier, result, done);
        ContarDineroDialog *dialog = nullptr;
        // The inner parentheses make the assignment the value tested, so the pointer is set by the
        // try that finds the dialog.
        QTRY_VERIFY((dialog = parent.findChild<ContarDineroDialog *>()));
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Contar dinero"));
        QCOMPARE(dialog->rows()->quantityField(indexOf("500"))->text(), QStringLiteral("2"));
        QCOMPARE(dialog->rows()->quantityField(indexOf("100"))->text(), QStringLiteral("0"));
        // Summed afresh from the quantities: 2 × 500 + 3 × 0.50 = 1001.50, not the 12345 handed
        // in.
        QCOMPARE(dialog->totalLabel()->text(), QStringLiteral("Total contado: L. 1001.50"));

        QLineEdit *cien = dialog->rows()->quantityField(indexOf("100"));
        // Selects the prefilled "0" so that the key replaces it instead of being added to it.
        cien->selectAll();
        QTest::keyClicks(cien, QStringLiteral("3"));
        QCOMPARE(dialog->rows()->amountLabel(indexOf("100"))->text(), QStringLiteral("L. 300.00"));
        QCOMPARE(dialog->totalLabel()->text(), QStringLiteral("Total contado: L. 1301.50"));
        QTest::mouseClick(dialog->usarButton(), Qt::LeftButton);
        // The answer is written when the coroutine resumes, which may be after the click returns,
        // so `result` is read only once this is true.
        QTRY_VERIFY(*done);
        QVERIFY(result->has_value());
        QCOMPARE((*result)->total, 1301.5);
        QCOMPARE((*result)->cantidad(QStringLiteral("100")), 3);
        QCOMPARE((*result)->cantidades.size(), 15);
    }

    void dialogClearsToZerosAndCancelsWithNothing()
    {
        // Starts out holding a count, so that finding it empty at the end proves the coroutine
        // wrote "nothing" there.
        auto result = std::make_shared<std::optional<ContarDineroResult>>(ContarDineroResult {});
        auto done = std::make_shared<bool>(false);
        QWidget parent;
        parent.show();
        auto task = [](QWidget *p, std::shared_ptr<std::optional<ContarDineroResult>> out,
                        std::shared_ptr<bool> finished) -> QCoro::Task<void> {
            *out = co_await ContarDineroDialog::show(p);
            *finished = true;
        }(&parent, result, done);
        ContarDineroDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = parent.findChild<ContarDineroDialog *>()));
        QLineEdit *field = dialog->rows()->quantityField(indexOf("50"));
        field->setText(QStringLiteral("7"));
        QCOMPARE(dialog->totalLabel()->text(), QStringLiteral("Total contado: L. 350.00"));
        QTest::mouseClick(dialog->limpiarButton(), Qt::LeftButton);
        // Clearing is not an answer: the dialog stays open and the coroutine goes on waiting.
        QVERIFY(dialog->isVisible());
        QCOMPARE(field->text(), QStringLiteral("0"));
        QCOMPARE(dialog->totalLabel()->text(), QStringLiteral("Total contado: L. 0.00"));
        QTest::mouseClick(dialog->cancelarButton(), Qt::LeftButton);
        QTRY_VERIFY(*done);
        // Cancel gives no count at all, which a caller can tell from a count of zero.
        QVERIFY(!result->has_value());
    }

    void dialogOpensOnTheFirstQuantityWithRoomForItsRing()
    {
        QWidget parent;
        parent.show();
        OpenDialog open(&parent);
        QVERIFY(open.dialog);
        ContarDineroRows *rows = open.dialog->rows();
        // Retried because the keyboard focus arrives only once the window has become active, some
        // events after the dialog exists.
        QTRY_COMPARE(QApplication::focusWidget(), rows->quantityField(0));
        // Typed at once, it lands in the first quantity.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("4"));
        QCOMPARE(rows->quantityField(0)->text(), QStringLiteral("4"));
        // Each label's text stands clear of the list's edge and of its field,
        // where the ring is drawn.
        for (int i = 0; i < ContarDineroState::denominaciones().size(); ++i) {
            const QLineEdit *field = rows->quantityField(i);
            const QLabel *label = nullptr;
            for (const QLabel *candidate : rows->widget()->findChildren<QLabel *>()) {
                // Ties label to field through the buddy, the link the layout depends on, not
                // through text or position. A field without a labelled buddy fails just below.
                if (candidate->buddy() == field)
                    label = candidate;
            }
            QVERIFY2(label, qPrintable(QString::number(i)));
            // Measures the words themselves, as the label may be wider than its text. Its full
            // height is used, so only the horizontal distance can decide.
            const QRect text(label->mapTo(rows->viewport(), label->contentsRect().topLeft()),
                QSize(label->fontMetrics().horizontalAdvance(label->text()), label->height()));
            QVERIFY2(text.left() >= focus_frame::ringWidth + 2, qPrintable(label->text()));
            // ringRect() is in the field's own coordinates; it is moved into those of the
            // viewport, where `text` already is, before the two are compared.
            const QRect ring(field->mapTo(rows->viewport(), focus_frame::ringRect(field).topLeft()),
                focus_frame::ringRect(field).size());
            // The ring is widened to the left by one more ring width, so a text that only just
            // misses it fails too.
            QVERIFY2(!ring.adjusted(-focus_frame::ringWidth, 0, 0, 0).intersects(text), qPrintable(label->text()));
        }
        // Ends the dialog and waits for the coroutine while `parent` still lives, so nothing is
        // left waiting on a destroyed window.
        open.dialog->reject();
        QTRY_VERIFY(*open.done);
    }

    void dialogRefusesANegativeOrUnreadableCountKeepingWhatWasTyped()
    {
        QWidget parent;
        parent.resize(600, 500);
        parent.show();
        OpenDialog open(&parent);
        QVERIFY(open.dialog);
        ContarDineroDialog *dialog = open.dialog;
        ContarDineroRows *rows = dialog->rows();
        const QString refused = QStringLiteral("La cantidad debe ser un número entero de 0 o más.");
        type(rows->quantityField(indexOf("1")), QStringLiteral("3"));
        type(rows->quantityField(indexOf("2")), QString());
        type(rows->quantityField(indexOf("5")), QStringLiteral("-2"));
        type(rows->quantityField(indexOf("100")), QStringLiteral("abc"));
        type(rows->quantityField(indexOf("500")), QStringLiteral("2"));
        // Told under each refused field as it is typed; the sum leaves them out.
        QCOMPARE(rows->errorLine(indexOf("5"))->message(), refused);
        QCOMPARE(rows->errorLine(indexOf("100"))->message(), refused);
        QCOMPARE(rows->errorLine(indexOf("2"))->message(), QString());
        QCOMPARE(rows->errorLine(indexOf("1"))->message(), QString());
        QCOMPARE(rows->amountLabel(indexOf("5"))->text(), QStringLiteral("L. 0.00"));
        // 3 × 1 + 2 × 500 = 1003; "-2" and "abc" are worth 0.
        QCOMPARE(dialog->totalLabel()->text(), QStringLiteral("Total contado: L. 1003.00"));

        // From the list's end (as Tab leaves it), Enter in a field and the
        // button are refused alike: the first refused field takes the
        // keyboard, in view with its message, and nothing is handed back.
        QLineEdit *last = rows->quantityField(ContarDineroState::denominaciones().size() - 1);
        last->setFocus();
        // setFocus() does not scroll the list the way Tab does, so the scroll is made here.
        rows->ensureWidgetVisible(last);
        // Guards the setup: if the whole list fitted, the checks that the refused field comes into
        // view would prove nothing.
        QVERIFY(!inView(rows, rows->quantityField(indexOf("5"))));
        QTest::keyClick(last, Qt::Key_Return);
        QTRY_COMPARE(QApplication::focusWidget(), rows->quantityField(indexOf("5")));
        QVERIFY(inView(rows, rows->quantityField(indexOf("5"))));
        QVERIFY(inView(rows, rows->errorLine(indexOf("5"))));
        QVERIFY(dialog->isVisible());
        // Scrolls away once more, so the button's refusal has to bring the field and its message
        // back by itself.
        rows->verticalScrollBar()->setValue(rows->verticalScrollBar()->maximum());
        QTest::mouseClick(dialog->usarButton(), Qt::LeftButton);
        QTRY_COMPARE(QApplication::focusWidget(), rows->quantityField(indexOf("5")));
        QVERIFY(inView(rows, rows->errorLine(indexOf("5"))));
        QVERIFY(dialog->isVisible());
        // The coroutine has not ended, so neither refusal handed back even an empty answer.
        QVERIFY(!*open.done);
        QCOMPARE(rows->quantityField(indexOf("5"))->text(), QStringLiteral("-2"));
        QCOMPARE(rows->quantityField(indexOf("100"))->text(), QStringLiteral("abc"));

        // Mended, the next refusal names the one left; then the count goes.
        type(rows->quantityField(indexOf("5")), QStringLiteral("2"));
        QCOMPARE(rows->errorLine(indexOf("5"))->message(), QString());
        QTest::mouseClick(dialog->usarButton(), Qt::LeftButton);
        QTRY_COMPARE(QApplication::focusWidget(), rows->quantityField(indexOf("100")));
        type(rows->quantityField(indexOf("100")), QString());
        QTest::mouseClick(dialog->usarButton(), Qt::LeftButton);
        QTRY_VERIFY(*open.done);
        QVERIFY(open.result->has_value());
        // 3 × 1 + 2 × 5 + 2 × 500 = 1013, the emptied 100 counting as none.
        QCOMPARE((*open.result)->total, 1013.0);
        QCOMPARE((*open.result)->cantidad(QStringLiteral("2")), 0);
        QCOMPARE((*open.result)->cantidad(QStringLiteral("5")), 2);
    }

    void screenRefusesToUseOrPrintACountItCannotRead()
    {
        auto moves = std::make_shared<RecordingNavigation>();
        ContarDineroScreen screen(nullptr, Navigator(moves));
        screen.resize(520, 420);
        screen.show();
        ContarDineroRows *rows = screen.rows();
        type(rows->quantityField(indexOf("10")), QStringLiteral("-1"));
        QCOMPARE(rows->errorLine(indexOf("10"))->message(),
            QStringLiteral("La cantidad debe ser un número entero de 0 o más."));
        QCOMPARE(screen.totalLabel()->text(), QStringLiteral("Total contado: L. 0.00"));
        // Found by its object name, which therefore has to stay "usarTotal" on the page.
        auto *usar = screen.findChild<QPushButton *>(QStringLiteral("usarTotal"));
        QVERIFY(usar);
        // Wrapped in std::function because two lambdas have two types and could not share one
        // initializer list.
        for (const auto &press : { std::function<void()>([usar] { QTest::mouseClick(usar, Qt::LeftButton); }),
                 std::function<void()>([&screen] { screen.printAction()->trigger(); }) }) {
            // Takes the focus off the refused field before each press; otherwise the second press
            // would pass on the focus left by the first.
            screen.manualField()->setFocus();
            press();
            QTRY_COMPARE(QApplication::focusWidget(), rows->quantityField(indexOf("10")));
            QVERIFY(inView(rows, rows->errorLine(indexOf("10"))));
        }
        // Checked after both presses: neither using the total nor printing made a move.
        QVERIFY(moves->moves.isEmpty());
        QCOMPARE(rows->quantityField(indexOf("10"))->text(), QStringLiteral("-1"));
        // Mending the one refused row is enough for the same action to go through, with 1 × 10 as
        // the total.
        type(rows->quantityField(indexOf("10")), QStringLiteral("1"));
        screen.printAction()->trigger();
        QCOMPARE(moves->moves, QStringList { "open /flujo-caja/contar-dinero/recibo" });
        QCOMPARE(moves->lastExtra.toMap().value("total").toDouble(), 10.0);
    }
};

#include "runner/test_registry.h"
MARVA_TEST_MAIN(TestContarDinero)
#include "test_contar_dinero.moc"
