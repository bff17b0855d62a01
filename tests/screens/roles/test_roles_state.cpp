// The role screens' rules without a window: the lists' search, the
// checklist's search, the name check and the permission selection.
#include "screens/roles/roles_state.h"

#include "runner/test_registry.h"

#include <QTest>

using namespace roles;

// Calls the rules directly with plain values, so no sign-in, scripted reply or event loop is
// involved and every check holds at once.
class TestRolesState : public QObject {
    Q_OBJECT

private slots:
    void theListSearch_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("shown"); // the ids kept, of the four below
        QTest::newRow("empty keeps all") << ""
                                         << "7 17 12 3";
        // Role 17 is kept for its name "Cajero7", not because 17 contains a 7: an id has to match
        // whole.
        QTest::newRow("an id, or a name holding it") << "7"
                                                     << "7 17";
        QTest::newRow("a leading zero is no id") << "07"
                                                 << "";
        QTest::newRow("any letter case") << "VENTAS"
                                         << "7 12";
        QTest::newRow("the description too") << "bodega"
                                             << "3";
        // Keeps 7 for the blank in "Ventas mostrador" and 12 for those in "Ver y vender"; the
        // other two rows hold none.
        QTest::newRow("a single blank") << " "
                                        << "7 12";
        // Trimmed, this would keep 7 and 12; with its leading blank it occurs in no row.
        QTest::newRow("blanks around are kept") << " ventas"
                                                << "";
    }
    void theListSearch()
    {
        QFETCH(QString, texto);
        QFETCH(QString, shown);
        // The description is optional so that the rows can hold both a missing one and an empty
        // one.
        struct Row {
            qint64 id;
            QString nombre;
            std::optional<QString> descripcion;
        };
        const QList<Row> rows { { 7, QStringLiteral("Ventas mostrador"), std::nullopt },
            { 17, QStringLiteral("Cajero7"), QStringLiteral("") },
            { 12, QStringLiteral("ventas"), QStringLiteral("Ver y vender") },
            { 3, QStringLiteral("Inventario"), QStringLiteral("Bodega") } };
        QStringList kept;
        for (const Row &r : rows) {
            if (pasaFiltro(r.id, r.nombre, r.descripcion, texto))
                kept << QString::number(r.id);
        }
        QCOMPARE(kept.join(QLatin1Char(' ')), shown);
    }

    void theChecklistSearchTrimsAndIgnoresTheId()
    {
        const roles_permisos::Permiso p { 12, QStringLiteral("ventas.ver"), QStringLiteral("Ver las Ventas"), {}, {} };
        QVERIFY(pasaBusqueda(p, QStringLiteral("  VENTAS ")));
        QVERIFY(pasaBusqueda(p, QStringLiteral("las ventas")));
        // Blanks only trim down to an empty search, which lets everything through, whereas the
        // lists look for the blank itself.
        QVERIFY(pasaBusqueda(p, QStringLiteral("   ")));
        QVERIFY(!pasaBusqueda(p, QStringLiteral("12")));
        QCOMPARE(conteo(3, 40), QStringLiteral("Mostrando 3 de 40"));
    }

    void theNameCheckAndTheDescriptionSent()
    {
        const RolForm blanco { QStringLiteral("   "), {} };
        const FieldErrors esperado { { QStringLiteral("nombre"), QStringLiteral("El nombre es obligatorio") } };
        QCOMPARE(blanco.validate(), esperado);
        const RolForm f { QStringLiteral("  Bodega "), QStringLiteral("  ") };
        QVERIFY(f.validate().isEmpty());
        QCOMPARE(f.nombreEnviado(), QStringLiteral("Bodega"));
        // A blank description becomes no value rather than an empty string, which is what keeps
        // the key out of the request.
        QCOMPARE(f.descripcionEnviada(), std::nullopt);
        const RolForm conDescripcion { QStringLiteral("x"), QStringLiteral(" Inventario ") };
        QCOMPARE(conDescripcion.descripcionEnviada(), std::optional<QString>(QStringLiteral("Inventario")));
    }

    void theSelectionKeepsTheReadOrderThenTheTicks()
    {
        Seleccion s;
        // The repeated 5 is dropped and its first place kept, giving 5, 2, 9.
        s.reset({ 5, 2, 5, 9 });
        QCOMPARE(s.ids(), (QList<qint64> { 5, 2, 9 }));
        // Ticking 1 gives 5, 2, 9, 1; unticking 2 leaves 5, 9, 1; ticking it again puts it last,
        // not back in its old place. Ticking 9, already selected, neither moves nor repeats it.
        s.set(1, true);
        s.set(2, false);
        s.set(2, true);
        s.set(9, true);
        QCOMPARE(s.ids(), (QList<qint64> { 5, 9, 1, 2 }));
    }
};

MARVA_TEST_MAIN(TestRolesState)
#include "test_roles_state.moc"
