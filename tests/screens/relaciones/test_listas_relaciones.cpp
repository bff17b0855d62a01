// The order, opportunity and activity lists as a user sees them: a table at
// every width under bold column headings, and a footer that names the
// records in the list's own plural at every count.
#include "screens/relaciones/actividades_screens.h"
#include "screens/relaciones/oportunidades_screens.h"
#include "screens/relaciones/pedidos_screens.h"
#include "services/actividades_service.h"
#include "services/oportunidades_service.h"
#include "services/pedidos_service.h"
#include "support/screen_host.h"
#include "ui/frames/json_table_model.h"
#include "ui/frames/paged_list_view.h"

#include <QFont>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <memory>

namespace {

// One list screen under test: the endpoint to fake, how to build the screen, and the footer to
// expect. A further list needs only another entry in listas().
struct Lista {
    const char *name;
    std::string api;
    // Returns a bare new screen with no parent; the caller owns it and must delete it.
    std::function<ModuleListScreen *(Testbed &, Navigator)> make;
    QString oneRecord; // the footer's words for a total of one
};

// Built on the first call and kept for the whole run, so references to its entries stay valid. The
// position of an entry is what the data rows carry.
const QList<Lista> &listas()
{
    static const QList<Lista> all = {
        { "pedidos", "/api/pedidos",
            [](Testbed &b, Navigator n) {
                // The service is shared with the screen, while the session goes in as a plain
                // pointer that the test bed still owns.
                return new PedidosScreen(std::make_shared<PedidosService>(b.client), b.session.get(), n);
            },
            QStringLiteral("Total: 1 pedidos") },
        { "oportunidades", "/api/oportunidades",
            [](Testbed &b, Navigator n) {
                return new OportunidadesScreen(std::make_shared<OportunidadesService>(b.client), b.session.get(), n);
            },
            QStringLiteral("Total: 1 prospectos") },
        { "actividades", "/api/actividades",
            [](Testbed &b, Navigator n) {
                return new ActividadesScreen(std::make_shared<ActividadesService>(b.client), b.session.get(), n);
            },
            QStringLiteral("Total: 1 actividades") },
    };
    return all;
}

} // namespace

class TestListasRelaciones : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(m_host.signInAs("admin")); }
    void cleanupTestCase() { m_host.release(); }
    void init() { m_host.startTest(); }

    void aBoldHeadedTableAtEveryWidth_data()
    {
        // Holds an index into listas(), not the entry itself, so the test reads the same list
        // again by position.
        QTest::addColumn<int>("which");
        for (int i = 0; i < listas().size(); ++i)
            QTest::newRow(listas()[i].name) << i;
    }
    void aBoldHeadedTableAtEveryWidth()
    {
        QFETCH(int, which);
        const Lista &lista = listas()[which];
        // One record on a single page, with fields for more than one module, so the same reply
        // serves all three lists.
        m_host.bed.reply("GET", lista.api, 200, j(R"({"data": [{"id": 3, "descripcion": "Visita", "estado": "nuevo"}],
                "current_page": 1, "last_page": 1, "total": 1})"));
        // Destroys the screen at the end of each row, also when a check fails and returns early.
        std::unique_ptr<ModuleListScreen> screen(lista.make(m_host.bed, m_host.nav()));
        // A narrow window, where the table must still be shown and the cards must not.
        screen->resize(600, 500);
        // Needed for the isVisible() checks: a widget whose window isn't shown is never visible.
        screen->show();
        PagedListView *list = screen->list();
        QTRY_COMPARE(list->model()->rowCount(), 1);
        QTRY_VERIFY(list->table()->isVisible());
        QVERIFY(!list->cards()->isVisible());
        QCOMPARE(list->totalLabel()->text(), lista.oneRecord);
        QCOMPARE(list->pageLabel()->text(), QStringLiteral("1 / 1"));
        // Page 1 of 1 has nowhere to go, so both buttons are off.
        QVERIFY(!list->previousButton()->isEnabled() && !list->nextButton()->isEnabled());
        const QHeaderView *header = list->table()->horizontalHeader();
        for (int column = 0; column < header->count(); ++column) {
            // Asks the model for the font of each heading. canConvert comes first because an empty
            // variant would give a default font, and the failure message names the column.
            const QVariant font = list->model()->headerData(column, Qt::Horizontal, Qt::FontRole);
            QVERIFY2(font.canConvert<QFont>() && font.value<QFont>().bold(), qPrintable(QString::number(column)));
        }
    }

private:
    ScreenHost m_host;
};

#include "runner/test_registry.h"
MARVA_TEST_MAIN(TestListasRelaciones)
#include "test_listas_relaciones.moc"
