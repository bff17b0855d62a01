// How the kitchen board reads an order: its sale id in the forms the backend
// sends, the card's texts with their fallbacks, the filter and counters, the
// button of each state and permission, and the grid's columns by width.
#include "screens/cocina/cocina_state.h"
#include "support/testbed.h"

#include <QTest>

#include <tuple>

// Calls the free functions in cocina and the CocinaState object directly on JSON literals, with no
// screen, backend or timer involved. The free functions turn one order into an id, card texts,
// kitchen lines or a button, while CocinaState holds the loaded orders, the current filter and the
// marks of changes under way. Each _data slot fills a table, and Qt Test runs the slot of the same
// name once for each row, fetching the values by column name. The slots share no member, so each
// builds the state it needs and none depends on the order they run in.
class TestCocinaRules : public QObject {
    Q_OBJECT
private slots:
    void readsTheSaleId_data()
    {
        QTest::addColumn<QString>("order");
        QTest::addColumn<qint64>("id"); // -1: none
        QTest::addRow("integer") << R"({"id": 15})" << qint64(15);
        QTest::addRow("real with no fraction") << R"({"id": 15.0})" << qint64(15);
        QTest::addRow("real cut to its whole part") << R"({"id": 15.9})" << qint64(15);
        QTest::addRow("text") << R"({"id": "15"})" << qint64(15);
        QTest::addRow("text with blanks") << R"({"id": " 15 "})" << qint64(15);
        // Text has to be a whole number: "15.0" gives no id although the JSON number 15.0 does, so
        // the two forms are not read by the same rule.
        QTest::addRow("decimal text") << R"({"id": "15.0"})" << qint64(-1);
        QTest::addRow("words") << R"({"id": "quince"})" << qint64(-1);
        QTest::addRow("missing") << R"({"total": 3})" << qint64(-1);
        QTest::addRow("null") << R"({"id": null})" << qint64(-1);
        // true must give no id rather than pass for the number 1, which would point at another
        // sale.
        QTest::addRow("boolean") << R"({"id": true})" << qint64(-1);
    }
    void readsTheSaleId()
    {
        QFETCH(QString, order);
        QFETCH(qint64, id);
        // An absent id is an empty optional, turned into -1 below to match the column, so an order
        // whose id really was -1 would look the same here.
        const std::optional<qint64> read = cocina::ventaIdOf(j(order.toStdString()));
        QCOMPARE(read.value_or(-1), id);
    }

    void showsTheCardsTexts_data()
    {
        QTest::addColumn<QString>("order");
        QTest::addColumn<QString>("cliente");
        QTest::addColumn<QString>("mesa");
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("fecha");
        // The Z marks UTC and 20:30 is expected as 02:30 PM, so this row rests on a display zone
        // six hours behind UTC. The next row has no zone mark and keeps its 09:05.
        QTest::addRow("full order") << R"({"cliente": {"nombre": "Ana"}, "mesa": {"nombre": "Terraza"}, "total": 1250,
                   "fecha": "2024-03-05T20:30:00Z"})"
                                    << "Ana"
                                    << "Terraza"
                                    << "L. 1,250.00"
                                    << "05/03 02:30 PM";
        // A single comma in a text total is a decimal mark, so "12,5" becomes 12.50. With neither
        // customer nor table, the customer falls back to the counter text and the table stays
        // empty.
        QTest::addRow("comma decimal total, local time with a space")
            << R"({"total": "12,5", "fecha": "2024-03-05 09:05:00"})"
            << "Cliente mostrador"
            << ""
            << "L. 12.50"
            << "05/03 09:05 AM";
        // With the comma taken as a decimal mark, "1,250.00" is not a number and the total falls
        // to zero instead of being guessed. A customer object without a name gets the same
        // fallback as no customer.
        QTest::addRow("grouped total is unreadable")
            << R"({"cliente": {"telefono": "1"}, "mesa": {"nombre": ""}, "total": "1,250.00", "fecha": "ayer"})"
            << "Cliente mostrador"
            << ""
            << "L. 0.00"
            << "-";
        QTest::addRow("nothing at all") << R"({})"
                                        << "Cliente mostrador"
                                        << ""
                                        << "L. 0.00"
                                        << "-";
    }
    void showsTheCardsTexts()
    {
        QFETCH(QString, order);
        const cocina::OrderCard card = cocina::cardOf(j(order.toStdString()));
        // QTEST compares with the column named in its second argument, which saves a QFETCH for
        // each expected text.
        QTEST(card.cliente, "cliente");
        QTEST(card.mesa, "mesa");
        QTEST(card.total, "total");
        QTEST(card.fecha, "fecha");
        // No row carries a state or an id, so these two texts are the same for all of them: the
        // default state, and a dash where the id would be.
        QCOMPARE(card.estado, QStringLiteral("Orden"));
        QCOMPARE(card.titulo, QStringLiteral("Orden #-"));
    }

    void listsOnlyTheKitchensLines()
    {
        // Nine entries, of which five are kept. Combo and shipping lines drop out whether the flag
        // is true, 1 or "1"; false and "0" keep the line, as Sopa shows. The last entry is not an
        // object and is skipped without an error.
        const Json order = j(R"({"id": 4, "detalles": [
            {"cantidad": 2.5, "producto": {"nombre": "Baleada"}},
            {"cantidad": "2", "producto": {"nombre": "   "}, "descripcion": " Horchata "},
            {"cantidad": "2.5", "producto": {}, "descripcion": ""},
            {"cantidad": -1.5, "producto": {"nombre": "Devuelta"}},
            {"cantidad": 1, "is_combo_line": true, "producto": {"nombre": "Combo"}},
            {"cantidad": 1, "is_combo_line": "1", "producto": {"nombre": "Combo texto"}},
            {"cantidad": 1, "es_envio": 1, "producto": {"nombre": "Envío"}},
            {"cantidad": 1, "es_envio": false, "is_combo_line": "0", "producto": {"nombre": "Sopa"}},
            "no es una línea"]})");
        // Halves round away from zero: 2.5 gives 3 and -1.5 gives -2. Text quantities must be
        // whole, so "2" gives 2 but "2.5" gives 0. A blank product name gives way to the trimmed
        // description, and with both blank the line is called "Producto".
        const QList<cocina::OrderLine> expected = { { 3, QStringLiteral("Baleada") }, { 2, QStringLiteral("Horchata") },
            { 0, QStringLiteral("Producto") }, { -2, QStringLiteral("Devuelta") }, { 1, QStringLiteral("Sopa") } };
        QCOMPARE(cocina::lineasOf(order), expected);
        QVERIFY(cocina::lineasOf(j(R"({"detalles": [{"es_envio": true}, {"is_combo_line": 1}]})")).isEmpty());
    }

    void filtersAndCountsByState()
    {
        CocinaState state;
        // The entries 7 and "x" are not orders and are dropped, which leaves five. Order 1 has no
        // state and order 5 an unknown one, to show where the filter puts them.
        state.applyLoad(j(R"([{"id": 1}, {"id": 2, "estado_cocina": "Orden"},
            {"id": 3, "estado_cocina": "Listo para Entrega"}, {"id": 4, "estado_cocina": "Entregado"},
            {"id": 5, "estado_cocina": "En horno"}, 7, "x"])"));
        QCOMPARE(state.orders().size(), size_t(5));
        // The active filter means everything but "Entregado", so the unknown state of order 5 is
        // listed there and under none of the other filters. Order 1, without a state, is listed as
        // "Orden".
        const QList<std::tuple<QString, QList<qint64>>> cases = {
            { cocina::filtroActivas, { 1, 2, 3, 5 } },
            { QStringLiteral("Orden"), { 1, 2 } },
            { QStringLiteral("Listo para Entrega"), { 3 } },
            { QStringLiteral("Entregado"), { 4 } },
        };
        for (const auto &[filter, ids] : cases) {
            state.setFilter(filter);
            QList<qint64> shown;
            for (const Json &order : state.filtered())
                shown.append(*cocina::ventaIdOf(order));
            QCOMPARE(shown, ids);
            // Only this counter follows the filter. The two below count over all loaded orders, so
            // they stay at 1 in each pass of the loop.
            QCOMPARE(state.visibles(), int(ids.size()));
            QCOMPARE(state.listos(), 1);
            QCOMPARE(state.entregadas(), 1);
        }
        // An unknown state borrows the colour of "Orden". The next check makes sure that colorOf
        // does not simply give one colour for everything.
        QCOMPARE(cocina::colorOf(QStringLiteral("En horno")), cocina::colorOf(QStringLiteral("Orden")));
        QVERIFY(cocina::colorOf(QStringLiteral("Listo para Entrega")) != cocina::colorOf(QStringLiteral("Orden")));
    }

    void givesEachStateItsButton_data()
    {
        QTest::addColumn<QString>("order");
        QTest::addColumn<bool>("canUpdate");
        QTest::addColumn<bool>("changing");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("spinner");
        QTest::addRow("no state counts as Orden") << R"({"id": 1})" << true << false << "Marcar como Listo para Entrega"
                                                  << "arrow_forward" << true << false;
        QTest::addRow("ready") << R"({"id": 1, "estado_cocina": "Listo para Entrega"})" << true << false
                               << "Marcar como Entregado"
                               << "arrow_forward" << true << false;
        // While the change runs the button keeps the text of the step, and the spinner takes the
        // place of the icon.
        QTest::addRow("under way") << R"({"id": 1, "estado_cocina": "Orden"})" << true << true
                                   << "Marcar como Listo para Entrega"
                                   << "" << false << true;
        QTest::addRow("delivered") << R"({"id": 1, "estado_cocina": "Entregado"})" << true << false << "Orden entregada"
                                   << "check_circle" << false << false;
        // An unknown state has no next step, so its button reads as delivered and is disabled,
        // even though the active filter still lists the order.
        QTest::addRow("unknown state") << R"({"id": 1, "estado_cocina": "En horno"})" << true << false
                                       << "Orden entregada"
                                       << "check_circle" << false << false;
        // A missing permission replaces the text and disables the button, but the icon still
        // follows the state: an arrow here, a check mark in the delivered row below.
        QTest::addRow("read only") << R"({"id": 1, "estado_cocina": "Orden"})" << false << false
                                   << "Sin permiso para actualizar"
                                   << "arrow_forward" << false << false;
        QTest::addRow("read only, delivered")
            << R"({"id": 1, "estado_cocina": "Entregado"})" << false << false << "Sin permiso para actualizar"
            << "check_circle" << false << false;
    }
    void givesEachStateItsButton()
    {
        QFETCH(QString, order);
        QFETCH(bool, canUpdate);
        QFETCH(bool, changing);
        const cocina::ButtonLook look = cocina::buttonOf(j(order.toStdString()), canUpdate, changing);
        QTEST(look.text, "text");
        QTEST(look.icon, "icon");
        QTEST(look.enabled, "enabled");
        QTEST(look.spinner, "spinner");
    }

    void advancesOnlyWhatCanMove()
    {
        CocinaState state;
        // Three starting points: an id sent as text with no state, an order already at the last
        // state, and an order without an id.
        state.applyLoad(j(R"([{"id": "8"}, {"id": 9, "estado_cocina": "Entregado"}, {"estado_cocina": "Orden"}])"));
        // beginAdvance gives the id and the state to ask for, and marks the order as changing. It
        // gives an empty optional when there is nothing to send.
        const auto step = state.beginAdvance(state.orders()[0]);
        QVERIFY(step);
        QCOMPARE(step->id, 8);
        QCOMPARE(step->estado, QStringLiteral("Listo para Entrega"));
        QVERIFY(state.isChanging(state.orders()[0]));
        QVERIFY2(!state.beginAdvance(state.orders()[0]), "the same order is not sent twice at once");
        // Nothing follows "Entregado", so there is no step to begin.
        QVERIFY(!state.beginAdvance(state.orders()[1]));
        QVERIFY2(!state.beginAdvance(state.orders()[2]), "an order without an id does nothing");

        // The reply's sale replaces the order by id; a reply without one keeps it.
        QCOMPARE(state.applyAdvance(8, j(R"({"venta": {"id": 8, "estado_cocina": "Listo para Entrega"}})")),
            QStringLiteral("Estado actualizado"));
        // The first reply held a sale but no message, hence the default text above, and the new
        // state is read from the stored order.
        QCOMPARE(cocina::estadoOf(state.orders()[0]), QStringLiteral("Listo para Entrega"));
        // Order 9 never began a change, yet its reply's message is still passed on: applyAdvance
        // goes by the id it is given and not by the mark.
        QCOMPARE(state.applyAdvance(9, j(R"({"message": "Listo"})")), QStringLiteral("Listo"));
        QCOMPARE(cocina::estadoOf(state.orders()[1]), QStringLiteral("Entregado"));
        // Removes the mark set by beginAdvance. isChanging takes either an order or an id.
        state.endAdvance(8);
        QVERIFY(!state.isChanging(8));
    }

    void choosesTheGridByWidth()
    {
        // 860 and 1350 are the first widths of two and three columns, so each limit is tried with
        // the pixel before it. The proportion changes only at 860.
        const QList<std::tuple<int, int, double>> cases = { { 0, 1, 1.02 }, { 500, 1, 1.02 }, { 859, 1, 1.02 },
            { 860, 2, 1.18 }, { 1349, 2, 1.18 }, { 1350, 3, 1.18 }, { 2560, 3, 1.18 } };
        for (const auto &[width, columns, aspect] : cases) {
            QCOMPARE(cocina::columnsFor(width), columns);
            // QCOMPARE compares doubles with a relative tolerance, so the decimal literals need
            // not match bit for bit.
            QCOMPARE(cocina::aspectFor(width), aspect);
        }
    }
};

#include "runner/test_registry.h"
// The class with Q_OBJECT lives in a .cpp file, so its moc output has to be included below, after
// the class; without it the meta-object that lists the test slots would be undefined.
MARVA_TEST_MAIN(TestCocinaRules)
#include "test_cocina_rules.moc"
