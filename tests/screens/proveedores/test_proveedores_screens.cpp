// The supplier screens over the fake backend: what the list asks for and
// shows, the forms' blank-field rules on create and on edit, the category a
// stored supplier keeps, and the detail's dashes and its edit command.
#include "screens/proveedores/proveedores_screens.h"
#include "services/proveedores_service.h"
#include "support/testbed.h"
#include "ui/frames/card_delegate.h"
#include "ui/frames/detail_card.h"
#include "ui/frames/form_view.h"
#include "ui/frames/json_table_model.h"
#include "ui/frames/load_state_stack.h"
#include "ui/frames/paged_list_view.h"
#include "ui/style_roles.h"
#include "ui/toast_service.h"

#include <QAction>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <algorithm>

namespace {

using Items = std::vector<std::pair<std::string, std::optional<std::string>>>;
using Fields = std::vector<std::pair<std::string, std::string>>;

// Gives an empty string while no toast stands, so a QTRY check can poll it from before the toast
// arrives without dereferencing nothing.
QString toastText()
{
    const auto toast = ToastService::current();
    return toast ? toast->text : QString();
}

// Keeps the parts in the order they were sent. The result is compared as a vector, so a test using
// it checks the order of the fields and the absence of others as well as their values.
Fields fieldsOf(const FakeBackend::RecordedRequest &request)
{
    Fields out;
    for (const auto &part : request.parts)
        out.emplace_back(part.name, part.content);
    return out;
}

// Fills a form field by its key, trying a one-line editor first and a multi-line one second.
// Another kind of widget, such as the category's drop-down, or a null field is passed over without
// a failure, so a wrong call shows only in what the test compares later.
void type(ModuleFormScreen &screen, const QString &key, const QString &text)
{
    QWidget *field = screen.field(key);
    if (auto *line = qobject_cast<QLineEdit *>(field))
        line->setText(text);
    else if (auto *box = qobject_cast<QPlainTextEdit *>(field))
        box->setPlainText(text);
}

} // namespace

// Lets a test table carry Fields in a QVariant column. The macro specialises a Qt template, so it
// must stand at global scope, outside the unnamed namespace, and it needs the alias because the
// full type has commas that would split the macro's argument.
Q_DECLARE_METATYPE(Fields)

class TestProveedoresScreens : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the tests. The host widget has to outlive each toast shown on it, which is
    // why the class owns it and not a test.
    void initTestCase()
    {
        m_host = std::make_unique<QWidget>();
        ToastService::setMessengerHost(m_host.get());
    }
    // Clears the service's pointer while the widget still exists, since m_host is destroyed only
    // later, with the test object.
    void cleanupTestCase() { ToastService::setMessengerHost(nullptr); }
    // Runs before each test and each data row, so a toast left by an earlier one cannot satisfy a
    // check in the next.
    void init() { ToastService::dismiss(); }

    // Checks which records become rows, their order and text, what a user who may only view is
    // offered, and the query each load sends.
    void listsEveryMatchSortedAndFiltered()
    {
        Testbed bed;
        QVERIFY(bed.signInHolding({ QStringLiteral("proveedores.ver") }));
        // The five entries each try one case: a blank category with an empty e-mail, an accented
        // name, a blank name with a padded RTN, a record with little but a name, and a bare 7,
        // which is no record and gets no row. Four rows remain.
        bed.reply("GET", "/api/proveedores", 200, j(R"([{"id": 1, "nombre": "Zeta", "categoria": " ", "email": ""},
                  {"id": 2, "nombre": "Ábaco", "categoria": "Servicios"},
                  {"id": 3, "nombre": "  ", "categoria": "Productos", "rtn": " 0801 "},
                  {"id": 4, "nombre": "alfa"}, 7])"));
        ProveedoresScreen screen(std::make_shared<ProveedoresService>(bed.client), bed.session.get(), Navigator());
        QTRY_COMPARE(screen.list()->model()->rowCount(), 4);
        // Lower-cased and trimmed names in code order: blanks first, an accent after "z".
        QStringList names;
        for (int row = 0; row < 4; ++row)
            names << screen.list()->model()->text(row, 0);
        // The sort keys are "", "alfa", "zeta" and "ábaco"; "á" (U+00E1) comes after "z" (U+007A).
        // Trimming and lower-casing serve the order alone: the cells still show the two blanks and
        // the capital Z as stored.
        QCOMPARE(names, (QStringList { "  ", "alfa", "Zeta", "Ábaco" }));
        // Row 0 is the supplier with the blank name, id 3, whose " 0801 " is shown trimmed.
        QCOMPARE(screen.list()->model()->text(0, 4), QStringLiteral("0801"));
        QCOMPARE(screen.list()->model()->text(2, 1), QStringLiteral("-")); // a blank category
        QCOMPARE(screen.list()->model()->text(2, 2), QStringLiteral("-")); // an empty e-mail
        QVERIFY(!screen.addAction()->isVisible());
        QCOMPARE(screen.rowActionTexts(), QStringList { "Ver proveedor" });
        QCOMPARE(bed.backend.requestsTo("GET", "/api/proveedores").front().queryItems(), Items {});

        // A search of blanks sends nothing; a category goes unchanged.
        screen.list()->searchField()->setText(QStringLiteral("   "));
        const int logistica = screen.categoriaFilter()->findText(QStringLiteral("Logística"));
        // Setting the index from code does not emit activated, which Qt keeps for a user's choice,
        // so the test emits it by hand to set off the reload.
        screen.categoriaFilter()->setCurrentIndex(logistica);
        emit screen.categoriaFilter()->activated(logistica);
        // The number is a total that includes the first load, not a count of new requests.
        QVERIFY(bed.waitForSettled("GET", "/api/proveedores", 2));
        QCOMPARE(bed.backend.requestsTo("GET", "/api/proveedores").back().queryItems(),
            (Items { { "categoria", "Logística" } }));
        // Entry 0 stands for every category. Choosing it drops the parameter from the query
        // altogether; no "all" or empty value is sent.
        screen.categoriaFilter()->setCurrentIndex(0);
        emit screen.categoriaFilter()->activated(0);
        QVERIFY(bed.waitForSettled("GET", "/api/proveedores", 3));
        QCOMPARE(bed.backend.requestsTo("GET", "/api/proveedores").back().queryItems(), Items {});
    }

    // Over the wide table a line counts the suppliers found and names the
    // category shown; there is no footer, and narrow or empty no line.
    void namesTheCountAndCategoryOverTheTable()
    {
        // The three queued replies are used up in order: the first load takes the two suppliers,
        // the category's choice takes the single one, and the refresh at the end takes the empty
        // list. A further load in between would shift them.
        Testbed bed;
        QVERIFY(bed.signInHolding({ QStringLiteral("proveedores.ver") }));
        bed.backend.replyOnce(
            "GET", "/api/proveedores", 200, j(R"([{"id": 1, "nombre": "A"}, {"id": 2, "nombre": "B"}])"));
        bed.backend.replyOnce(
            "GET", "/api/proveedores", 200, j(R"([{"id": 2, "nombre": "B", "categoria": "Servicios"}])"));
        bed.backend.replyOnce("GET", "/api/proveedores", 200, j("[]"));
        ProveedoresScreen screen(std::make_shared<ProveedoresService>(bed.client), bed.session.get(), Navigator());
        screen.resize(1000, 600);
        // isVisible() is true only for a widget whose window is shown too, so the checks on the
        // heading need the screen on display.
        screen.show();
        QTRY_COMPARE(screen.list()->model()->rowCount(), 2);
        QTRY_VERIFY(screen.heading()->isVisible());
        QCOMPARE(screen.foundLabel()->text(), QStringLiteral("2 proveedores encontrados"));
        QCOMPARE(screen.categoryShown()->text(), QStringLiteral("Todas las categorías"));
        QVERIFY(!screen.list()->footer()->isVisible());
        // The category's drop-down stands beside the search, ahead of the
        // commands; narrow, its first entry names what it is.
        auto *actualizar = screen.findChild<QWidget *>(QStringLiteral("actualizarButton"));
        // Must hold before the pointer is used in xOf below.
        QVERIFY(actualizar);
        // Maps to the screen's own coordinates, because x() is relative to a widget's parent and
        // the two controls may have different ones.
        const auto xOf = [&screen](QWidget *w) { return w->mapTo(&screen, QPoint(0, 0)).x(); };
        QVERIFY(xOf(screen.categoriaFilter()) < xOf(actualizar));
        QCOMPARE(screen.categoriaFilter()->itemText(0), QStringLiteral("Todas"));

        const int servicios = screen.categoriaFilter()->findText(QStringLiteral("Servicios"));
        screen.categoriaFilter()->setCurrentIndex(servicios);
        emit screen.categoriaFilter()->activated(servicios);
        QTRY_COMPARE(screen.foundLabel()->text(), QStringLiteral("1 proveedores encontrados"));
        QCOMPARE(screen.categoryShown()->text(), QStringLiteral("Servicios"));
        // The same screen crosses to the narrow layout at 600 and back at 1000. Only the first
        // entry's text changes with it; its data stays "all", so code reading the filter by data
        // does not depend on the width.
        screen.resize(600, 600);
        QTRY_VERIFY(!screen.heading()->isVisible());
        QCOMPARE(screen.categoriaFilter()->itemText(0), QStringLiteral("Todas las categorías"));
        QCOMPARE(screen.categoriaFilter()->itemData(0).toString(), QStringLiteral("all"));
        screen.resize(1000, 600);
        QTRY_VERIFY(screen.heading()->isVisible());
        QCOMPARE(screen.categoriaFilter()->itemText(0), QStringLiteral("Todas"));
        // Still 1000 wide here, so it is the empty result and not the width that hides the
        // heading.
        screen.list()->refreshAction()->trigger();
        QTRY_COMPARE(screen.list()->model()->rowCount(), 0);
        QVERIFY(!screen.heading()->isVisible());
    }

    // The table's name stands after a round avatar, in bold, and its
    // category on a pill (a blank one a muted dash); a card shows, under a
    // divider, the category as a tag and a chip of each contact the supplier
    // has, an empty e-mail too, wrapping inside the card however narrow.
    void drawsAvatarsPillsAndChips()
    {
        // Acme has every contact and a padded category; Beta has a blank category, an empty
        // e-mail, a null phone and no RTN. The pair shows each value's treatment when present and
        // when missing, first in the table at 1100 wide and then in the cards.
        Testbed bed;
        QVERIFY(bed.signInHolding({ QStringLiteral("proveedores.ver") }));
        bed.reply("GET", "/api/proveedores", 200,
            j(R"([{"id": 1, "nombre": "Acme", "categoria": " Servicios ", "email": "ventas@acme.hn",
                   "telefono": "2238-4400", "rtn": "08011999123456"},
                  {"id": 2, "nombre": "Beta", "categoria": " ", "email": "", "telefono": null}])"));
        ProveedoresScreen screen(std::make_shared<ProveedoresService>(bed.client), bed.session.get(), Navigator());
        screen.resize(1100, 600);
        screen.show();
        PagedListView *list = screen.list();
        QTRY_COMPARE(list->model()->rowCount(), 2);
        const JsonTableModel *model = list->model();
        QVERIFY(!model->index(0, 0).data(Qt::DecorationRole).value<QIcon>().isNull());
        QVERIFY(model->index(0, 0).data(Qt::FontRole).value<QFont>().bold());
        QVERIFY(model->index(0, 1).data(JsonTableModel::PillRole).toBool());
        // The stored category is " Servicios "; the pill's text is trimmed.
        QCOMPARE(model->text(0, 1), QStringLiteral("Servicios"));
        QVERIFY(!model->index(1, 1).data(JsonTableModel::PillRole).toBool());
        QCOMPARE(model->text(1, 1), QStringLiteral("-"));
        QCOMPARE(
            model->index(1, 1).data(Qt::ForegroundRole).value<QColor>(), style_roles::color(style_roles::Tone::Muted));
        // The pill's tint is drawn behind the category, and not behind the dash.
        QTableView *table = list->table();
        // The cells are grabbed as pixels below, which needs the table shown and laid out first.
        QTRY_VERIFY(table->isVisible());
        // Taken with the table's own palette, as the tint may differ from one palette to another.
        const QColor tint = style_roles::color(style_roles::Tone::PillBackground, table->palette());
        // Renders the category cell of a row and looks for one pixel of exactly the tint. A single
        // match is enough, so blended pixels at the pill's edge or around its text do not matter.
        // QColor built from a pixel drops its alpha, so the comparison is with an opaque colour.
        const auto tinted = [table, model, &tint](int row) {
            const QImage cell = table->viewport()->grab(table->visualRect(model->index(row, 1))).toImage();
            for (int y = 0; y < cell.height(); ++y)
                for (int x = 0; x < cell.width(); ++x)
                    if (QColor(cell.pixel(x, y)) == tint)
                        return true;
            return false;
        };
        QVERIFY(tinted(0));
        QVERIFY(!tinted(1));

        screen.resize(600, 600);
        QTRY_VERIFY(list->cards()->isVisible());
        const CardDelegate *cards = list->cardDelegate();
        // The card shows these fields as a tag and chips, so the plain lines must stay empty or
        // they would appear twice.
        QVERIFY(cards->lines(model->index(0, 0)).isEmpty());
        QCOMPARE(cards->tagOf(model->index(0, 0)), QStringLiteral("Categoría: Servicios"));
        // A blank category gives no tag, where the table shows a dash.
        QCOMPARE(cards->tagOf(model->index(1, 0)), QString());
        // Joins label and value with ": ", so a chip with an empty value still reads as "Email: "
        // and can be told from a missing chip.
        const auto chips = [cards, model](int row) {
            QStringList out;
            for (const CardDelegate::Chip &chip : cards->chipsOf(model->index(row, 0)))
                out << chip.label + QStringLiteral(": ") + chip.value;
            return out;
        };
        QCOMPARE(chips(0),
            (QStringList {
                "Email: ventas@acme.hn", "Teléfono: 2238-4400", "RTN: 08011999123456", "Categoría: Servicios" }));
        // Beta's empty e-mail keeps its chip, while the null phone, the missing RTN and the blank
        // category get none.
        QCOMPARE(chips(1), QStringList { "Email: " });
        // However narrow, the chips wrap inside their card, which grows to hold them.
        for (const int width : { 600, 340 }) {
            screen.resize(width, 600);
            // The viewport takes its new width only once the layout has run; measuring earlier
            // could use the old card.
            QTRY_VERIFY(list->cards()->viewport()->width() < width);
            // The rectangles are asked for again on each try, because the view may lay its items
            // out later than the resize. The size check matters: all_of is true for an empty list,
            // so without it a card with no chips would pass.
            QTRY_VERIFY([&] {
                const QRect card = list->cards()->visualRect(model->index(0, 0));
                const QList<QRect> placed = cards->chipRects(card, model->index(0, 0));
                return placed.size() == 4 && std::all_of(placed.begin(), placed.end(), [&card](const QRect &chip) {
                    return card.contains(chip);
                });
            }());
        }
        // Measured at 340, the last width of the loop. If the last chip's top is below the first
        // one's, the four take at least two lines.
        const QList<QRect> narrow = cards->chipRects(list->cards()->visualRect(model->index(0, 0)), model->index(0, 0));
        QVERIFY2(narrow.last().top() > narrow.first().top(), "the chips wrap onto a second line");
    }

    // One unreadable record fails the whole load: the second reply has its RTN as the number 801
    // instead of a string. The rows of the earlier load must then stay.
    void keepsTheRowsWhenARecordCannotBeRead()
    {
        Testbed bed;
        QVERIFY(bed.signInHolding({ QStringLiteral("proveedores.ver") }));
        bed.backend.replyOnce("GET", "/api/proveedores", 200, j(R"([{"id": 1, "nombre": "Acme"}])"));
        bed.backend.replyOnce("GET", "/api/proveedores", 200, j(R"([{"id": 2, "nombre": "Otro", "rtn": 801}])"));
        ProveedoresScreen screen(std::make_shared<ProveedoresService>(bed.client), bed.session.get(), Navigator());
        QTRY_COMPARE(screen.list()->model()->rowCount(), 1);
        screen.list()->refreshAction()->trigger();
        QVERIFY(bed.waitForSettled("GET", "/api/proveedores", 2));
        // Waiting for the toast first proves that the failure has been handled; only then does
        // finding "Acme" still in the table say anything.
        QTRY_VERIFY(toastText().startsWith(QStringLiteral("Error cargando proveedores: ")));
        QCOMPARE(screen.list()->model()->text(0, 0), QStringLiteral("Acme"));
    }

    void sendsBlankFieldsByTheFormsRule_data()
    {
        QTest::addColumn<bool>("edit");
        QTest::addColumn<Fields>("sent");
        QTest::newRow("create leaves blanks out")
            << false << Fields { { "nombre", "Acme" }, { "categoria", "Productos" }, { "telefono", "2238-4400" } };
        QTest::newRow("edit sends all six")
            << true
            << Fields { { "nombre", "Acme" }, { "categoria", "Productos" }, { "rtn", "" }, { "telefono", "2238-4400" },
                   { "email", "" }, { "direccion", "" } };
    }
    // Runs the same steps on either form through their common base, first with a refused save and
    // then with a good one.
    void sendsBlankFieldsByTheFormsRule()
    {
        QFETCH(bool, edit);
        Testbed bed;
        QVERIFY(bed.signInHolding({ QStringLiteral("proveedores.crear"), QStringLiteral("proveedores.editar") }));
        // Has no categoria on purpose, for the check that the form opens on "Productos".
        bed.reply(
            "GET", "/api/proveedores/5", 200, j(R"({"id": 5, "nombre": "Viejo", "rtn": "0801", "email": "a@b.c"})"));
        bed.reply("POST", "/api/proveedores/store", 201, j(R"({"id": 9, "nombre": "Acme"})"));
        bed.reply("POST", "/api/proveedores/update/5", 200, j(R"({"id": 5, "nombre": "Acme"})"));
        auto nav = std::make_shared<RecordingNavigation>();
        std::unique_ptr<ModuleFormScreen> screen;
        if (edit)
            screen = std::make_unique<EditarProveedorScreen>(
                std::make_shared<ProveedoresService>(bed.client), 5, Navigator(nav));
        else
            screen = std::make_unique<CrearProveedorScreen>(
                std::make_shared<ProveedoresService>(bed.client), Navigator(nav));
        QTRY_COMPARE(screen->stack()->state(), LoadStateStack::State::Content);
        // Both forms' buttons read the same.
        QCOMPARE(screen->form()->saveButton()->text(), QStringLiteral("Guardar"));
        QCOMPARE(screen->findChild<QPushButton *>(QStringLiteral("leaveButton"))->text(), QStringLiteral("Volver"));
        // A supplier stored without a category opens as "Productos".
        QCOMPARE(qobject_cast<QComboBox *>(screen->field(QStringLiteral("categoria")))->currentText(),
            QStringLiteral("Productos"));
        // Three blanks count as no name, so the save stops at the field's own message.
        type(*screen, QStringLiteral("nombre"), QStringLiteral("   "));
        screen->form()->saveAction()->trigger();
        QCOMPARE(screen->form()->errorOf(QStringLiteral("nombre")), QStringLiteral("Ingrese nombre"));
        type(*screen, QStringLiteral("nombre"), QStringLiteral("  Acme "));
        type(*screen, QStringLiteral("rtn"), QStringLiteral("   "));
        type(*screen, QStringLiteral("telefono"), QStringLiteral(" 2238-4400 "));
        type(*screen, QStringLiteral("email"), QString());
        // A line break and a space also count as blank in the multi-line field.
        type(*screen, QStringLiteral("direccion"), QStringLiteral("\n "));
        screen->form()->saveAction()->trigger();
        const std::string path = edit ? "/api/proveedores/update/5" : "/api/proveedores/store";
        QVERIFY(bed.waitForSettled("POST", path));
        // The move back to the list comes after the reply, so the wait for it covers the toast
        // checked next.
        QTRY_COMPARE(nav->moves, QStringList { "replace /proveedores" });
        QCOMPARE(toastText(), edit ? QStringLiteral("Proveedor actualizado") : QStringLiteral("Proveedor creado"));
        // Compares with the row's "sent" column; " 2238-4400 " and "  Acme " must arrive trimmed.
        QTEST(fieldsOf(bed.lastTo("POST", path)), "sent");
    }

    // "Lácteos" is not among the drop-down's entries. Nothing is selected then, yet saving must
    // send the stored category back instead of replacing it.
    void keepsACategoryOutsideTheFour()
    {
        Testbed bed;
        QVERIFY(bed.signInHolding({ QStringLiteral("proveedores.editar") }));
        // This record comes wrapped in "data", while the other edit test reads a plain one; the
        // form has to open with both.
        bed.reply(
            "GET", "/api/proveedores/5", 200, j(R"({"data": {"id": 5, "nombre": "Lácteos", "categoria": "Lácteos"}})"));
        bed.reply("POST", "/api/proveedores/update/5", 422, j(R"({"message": "El RTN no es válido."})"));
        EditarProveedorScreen screen(std::make_shared<ProveedoresService>(bed.client), 5, Navigator());
        QTRY_COMPARE(screen.stack()->state(), LoadStateStack::State::Content);
        QCOMPARE(qobject_cast<QComboBox *>(screen.field(QStringLiteral("categoria")))->currentIndex(), -1);
        screen.form()->saveAction()->trigger();
        QVERIFY(bed.waitForSettled("POST", "/api/proveedores/update/5"));
        // The server's own message follows the form's prefix.
        QTRY_COMPARE(toastText(), QStringLiteral("Error al actualizar: El RTN no es válido."));
        // Editing sends its fields in a fixed order with nombre first, so index 1 is the category.
        QCOMPARE(fieldsOf(bed.lastTo("POST", "/api/proveedores/update/5"))[1],
            (std::pair<std::string, std::string>("categoria", "Lácteos")));
        // The refused save leaves the form's values in place.
        QCOMPARE(screen.values().text(QStringLiteral("nombre")), QStringLiteral("Lácteos"));
    }

    void showsTheDetailWithDashes_data()
    {
        QTest::addColumn<QStringList>("rights");
        QTest::addColumn<bool>("edit");
        QTest::newRow("may edit") << QStringList { "proveedores.ver", "proveedores.editar" } << true;
        QTest::newRow("may not") << QStringList { "proveedores.ver" } << false;
    }
    // The record has no name and an empty e-mail, and both show as a dash. The edit command
    // depends on the right and on the record having arrived.
    void showsTheDetailWithDashes()
    {
        QFETCH(QStringList, rights);
        QFETCH(bool, edit);
        Testbed bed;
        QVERIFY(bed.signInHolding(rights));
        // The 150 ms delay leaves a time in which the screen exists without its record, so the
        // check just after construction is certain to run before the reply.
        FakeBackend::ScriptedReply late
            = FakeBackend::json(200, j(R"({"id": 5, "email": "", "categoria": "Servicios"})"));
        late.delay = std::chrono::milliseconds(150);
        bed.backend.scriptOnce("GET", "/api/proveedores/5", late);
        VerProveedorScreen screen(std::make_shared<ProveedoresService>(bed.client), bed.session.get(), 5, Navigator());
        // A missing action and a hidden one both count as not offered.
        QVERIFY(!screen.editAction() || !screen.editAction()->isVisible()); // not before the record arrived
        QTRY_COMPARE(screen.stack()->state(), LoadStateStack::State::Content);
        QCOMPARE(screen.heading()->text(), QStringLiteral("-"));
        QCOMPARE(screen.card()->valueOf(QStringLiteral("Email:")), QStringLiteral("-"));
        QCOMPARE(screen.card()->valueOf(QStringLiteral("Categoría:")), QStringLiteral("Servicios"));
        QCOMPARE(screen.editAction() && screen.editAction()->isVisible(), edit);
    }

private:
    // Shared by all the tests of the class and freed with it, after cleanupTestCase has unhooked
    // it from the toast service.
    std::unique_ptr<QWidget> m_host;
};

#include "runner/test_registry.h"
MARVA_TEST_MAIN(TestProveedoresScreens)
#include "test_proveedores_screens.moc"
