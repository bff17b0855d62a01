// The searchable select field and its picker: what the box shows, which
// options a query lists, what a pick, a cancel or a rebuild does to the
// value, and the form's validation line.
#include "ui/searchable_list_dialog.h"
#include "ui/searchable_select_field.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

// Drives a select field the way a user does and reads back what the field and its picker then
// hold. A click on the field opens the dialog as the field's child, typed keys narrow the rows of
// its list view's model, and a picked row travels back to the field as its new value. That answer
// arrives through the event loop, so tests wait with the QTRY macros before they check the result
// of a pick. Each test builds its own window and field, and nothing is shared between tests but
// the helper functions. The metatype declared here lets whole option lists serve as a column of
// test data.
Q_DECLARE_METATYPE(QList<SearchableSelectOption<int>>)

namespace {

using Field = SearchableSelectField<int>;

QList<SearchableSelectOption<int>> colours()
{
    // Values run one ahead of the row numbers: in the unfiltered list row 0 holds value 1 and row
    // 2 holds value 3. Tests that pick by row and compare by value depend on this order.
    return { { 1, QStringLiteral("Azul"), std::nullopt }, { 2, QStringLiteral("Rojo"), std::nullopt },
        { 3, QStringLiteral("Negro"), std::nullopt } };
}

// Key, selected label, validator and callback stay at their defaults; a test that needs one sets
// it on the returned copy before building or updating the field.
Field::Config config(QList<SearchableSelectOption<int>> options, std::optional<int> value = std::nullopt)
{
    Field::Config c;
    c.label = QStringLiteral("Atributo existente");
    c.hint = QStringLiteral("Selecciona un atributo");
    c.emptyText = QStringLiteral("No hay atributos registrados");
    c.searchHint = QStringLiteral("Buscar atributo...");
    c.options = std::move(options);
    c.initialValue = value;
    return c;
}

// Returns while the dialog is still open, so the caller can go on typing and picking. The result
// is null when the field has no dialog among its children, which is why many callers verify it
// first.
SearchableListDialog *openSelectDialog(SearchableSelectFieldBase *field)
{
    QTest::mouseClick(field, Qt::LeftButton);
    return field->findChild<SearchableListDialog *>();
}

// Reads the model behind the view rather than the configured options, so the result holds just the
// rows the current query leaves, in list order.
QStringList listedLabels(SearchableListDialog *dialog)
{
    QStringList labels;
    const QAbstractItemModel *model = dialog->listView()->model();
    for (int row = 0; row < model->rowCount(); ++row)
        labels << model->index(row, 0).data().toString();
    return labels;
}

// One flag per listed row, true where the row is marked as holding the field's value. A row
// without data for the role reads as false.
QList<bool> listedMarks(SearchableListDialog *dialog)
{
    QList<bool> marks;
    const QAbstractItemModel *model = dialog->listView()->model();
    for (int row = 0; row < model->rowCount(); ++row)
        marks << model->index(row, 0).data(SearchableListModel::MarkedRole).toBool();
    return marks;
}

// The field's callback, counted.
struct Picks {
    QList<int> values;
    // The returned function holds a pointer to this object, so the object must stay in place and
    // outlive the field that calls it. Tests declare it before the field, which makes it be
    // destroyed after the field.
    std::function<void(const int &)> callback()
    {
        return [this](const int &v) { values << v; };
    }
};

} // namespace

// Qt Test runs the private slots as tests and takes the rows for a test from the slot of the same
// name ending in _data. Q_OBJECT in a source file is also why the generated .moc is included at
// the end.
class TestSearchableSelect : public QObject {
    Q_OBJECT

private slots:
    void listsTheOptionsTheQueryFinds_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("listed");
        const QStringList all { "Azul", "Rojo", "Negro", "Harina", "Café" };
        QTest::newRow("empty query lists all in order") << "" << all;
        QTest::newRow("blanks only list all") << "   " << all;
        // Surrounding blanks are dropped and the rest may match anywhere in a label: "ro" is found
        // at the start of Rojo and at the end of Negro, but not in Azul, Harina or Café.
        QTest::newRow("trimmed, in the given order") << "  ro  " << QStringList { "Rojo", "Negro" };
        QTest::newRow("capitals") << "RO" << QStringList { "Rojo", "Negro" };
        QTest::newRow("prefix") << "azu" << QStringList { "Azul" };
        // The label Harina contains no digits, so this row can be found only through the extra
        // text "15 7 harina kg".
        QTest::newRow("extra search text") << "15" << QStringList { "Harina" };
        QTest::newRow("label and extra text together") << "harina kg" << QStringList { "Harina" };
        // Case is ignored but accents are not: "cafe" misses Café, while "CAFÉ" in the next row
        // finds it.
        QTest::newRow("accents count") << "cafe" << QStringList {};
        QTest::newRow("accented capitals") << "CAFÉ" << QStringList { "Café" };
        QTest::newRow("nothing") << "zzz" << QStringList {};
    }
    void listsTheOptionsTheQueryFinds()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, listed);
        // The window comes before the field so that the field is destroyed first and leaves its
        // parent. In the other order the window would try to delete a child that lives on the
        // stack.
        QWidget window;
        Field field(config(colours()
                        + QList<SearchableSelectOption<int>> { { 4, QStringLiteral("Harina"),
                                                                   QStringLiteral("15 7 harina kg") },
                            { 5, QStringLiteral("Café"), std::nullopt } }),
            &window);
        window.show();
        SearchableListDialog *dialog = openSelectDialog(&field);
        QVERIFY(dialog);
        QTest::keyClicks(dialog->searchBox(), query);
        QCOMPARE(listedLabels(dialog), listed);
        // The empty text stands for a query without matches just as it does for a list without
        // options; the field here always has five options.
        QCOMPARE(dialog->showsEmptyText(), listed.isEmpty());
        if (listed.isEmpty())
            QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("emptyText"))->text(),
                QStringLiteral("No hay atributos registrados"));
        dialog->reject();
    }

    void showsTheFirstMatchingLabelOrTheHint_data()
    {
        QTest::addColumn<QList<SearchableSelectOption<int>>>("options");
        QTest::addColumn<std::optional<int>>("value");
        QTest::addColumn<std::optional<QString>>("selectedLabel");
        QTest::addColumn<QString>("shown"); // empty: the hint
        QTest::addColumn<QList<bool>>("marks");
        // With a shared value the box takes the label of the first match, Primero, but the picker
        // marks every row with that value, hence two true flags.
        const QList<SearchableSelectOption<int>> twins { { 7, QStringLiteral("Primero"), std::nullopt },
            { 7, QStringLiteral("Segundo"), std::nullopt } };
        const QList<SearchableSelectOption<int>> none;
        QTest::newRow("no value") << colours() << std::optional<int>() << std::optional<QString>() << ""
                                  << QList<bool> { false, false, false };
        QTest::newRow("carried value") << colours() << std::optional(2) << std::optional<QString>() << "Rojo"
                                       << QList<bool> { false, true, false };
        // Value 9 is in no option, so the box falls back on the selected label and the picker
        // marks nothing. Without a selected label, as in the next row, the hint is shown.
        QTest::newRow("unknown value, selected label")
            << colours() << std::optional(9) << std::optional(QStringLiteral("Borrado")) << "Borrado"
            << QList<bool> { false, false, false };
        QTest::newRow("unknown value, no selected label")
            << colours() << std::optional(9) << std::optional<QString>() << "" << QList<bool> { false, false, false };
        QTest::newRow("two options share the value")
            << twins << std::optional(7) << std::optional<QString>() << "Primero" << QList<bool> { true, true };
        QTest::newRow("no options, a value and a selected label")
            << none << std::optional(3) << std::optional(QStringLiteral("Antes")) << "Antes" << QList<bool> {};
        QTest::newRow("no options, no value")
            << none << std::optional<int>() << std::optional<QString>() << "" << QList<bool> {};
    }
    void showsTheFirstMatchingLabelOrTheHint()
    {
        QFETCH(QList<SearchableSelectOption<int>>, options);
        QFETCH(std::optional<int>, value);
        QFETCH(std::optional<QString>, selectedLabel);
        QFETCH(QString, shown);
        QFETCH(QList<bool>, marks);
        QWidget window;
        Field::Config c = config(options, value);
        c.selectedLabel = selectedLabel;
        Field field(c, &window);
        window.show();
        // While the hint is shown, displayText() is empty and the hint stands only in the text
        // label. An empty expected string therefore means the hint.
        QCOMPARE(field.displayText(), shown);
        QCOMPARE(field.showsHint(), shown.isEmpty());
        const auto *text = field.findChild<QLabel *>(QStringLiteral("selectText"));
        if (shown.isEmpty())
            QCOMPARE(text->text(), QStringLiteral("Selecciona un atributo"));
        else
            QCOMPARE(text->toolTip(), shown);
        // The field still holds a value it cannot name.
        QCOMPARE(field.value(), value);

        SearchableListDialog *dialog = openSelectDialog(&field);
        QVERIFY(dialog);
        QCOMPARE(listedMarks(dialog), marks);
        QCOMPARE(dialog->showsEmptyText(), options.isEmpty());
        dialog->reject();
    }

    void extraSearchTextIsNeverShown()
    {
        QWidget window;
        Field field(config({ { 4, QStringLiteral("Harina"), QStringLiteral("15") } }, 4), &window);
        window.show();
        QCOMPARE(field.displayText(), QStringLiteral("Harina"));
        SearchableListDialog *dialog = openSelectDialog(&field);
        QTest::keyClicks(dialog->searchBox(), QStringLiteral("15"));
        QCOMPARE(listedLabels(dialog), QStringList { "Harina" });
        // The query "15" matched through the extra text, so this row is the one where that text
        // could leak into the display or the tooltip.
        const QModelIndex row = dialog->listView()->model()->index(0, 0);
        QVERIFY(!row.data(Qt::DisplayRole).toString().contains(QLatin1String("15")));
        QVERIFY(!row.data(Qt::ToolTipRole).toString().contains(QLatin1String("15")));
        dialog->reject();
    }

    void takesThePickedOptionAndTellsTheFormFirst()
    {
        QWidget window;
        Picks picks;
        Field::Config c = config(colours(), 1);
        c.onChanged = picks.callback();
        Field field(c, &window);
        window.show();
        QStringList order;
        connect(&field, &SearchableSelectFieldBase::changed, &field, [&] { order << "form"; });
        c.onChanged = [&](const int &v) {
            order << "callback";
            picks.values << v;
        };
        // The callback is swapped in by an update because it records into a list created after the
        // field. The key is unchanged, so the field keeps its value 1.
        field.update(c);

        SearchableListDialog *dialog = openSelectDialog(&field);
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Atributo existente"));
        QCOMPARE(dialog->searchBox()->placeholderText(), QStringLiteral("Buscar atributo..."));
        QTest::keyClicks(dialog->searchBox(), QStringLiteral("negro"));
        // Row numbers count the listed rows, not the options: "negro" leaves one row, so row 0 is
        // the option with value 3. In the second dialog the query is empty and the same option is
        // row 2.
        dialog->pickListedRow(0);
        QTRY_COMPARE(picks.values, QList<int> { 3 });
        QCOMPARE(field.value(), std::optional(3));
        QCOMPARE(field.displayText(), QStringLiteral("Negro"));
        // The changed signal comes before the callback, so a form listening to the signal already
        // knows of the change when the callback runs.
        QCOMPARE(order, (QStringList { "form", "callback" }));

        // The option already held is taken again and told again.
        dialog = openSelectDialog(&field);
        QVERIFY(dialog);
        QCOMPARE(dialog->searchBox()->text(), QString());
        QCOMPARE(listedMarks(dialog), (QList<bool> { false, false, true }));
        dialog->pickListedRow(2);
        QTRY_COMPARE(picks.values, (QList<int> { 3, 3 }));
        QCOMPARE(field.value(), std::optional(3));
    }

    void cancelOrDismissChangesNothing_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Cancelar") << "cancel";
        QTest::newRow("Escape") << "escape";
        QTest::newRow("window closed") << "close";
    }
    void cancelOrDismissChangesNothing()
    {
        QFETCH(QString, how);
        QWidget window;
        Picks picks;
        Field::Config c = config(colours(), 2);
        c.onChanged = picks.callback();
        Field field(c, &window);
        window.show();
        QSignalSpy changed(&field, &SearchableSelectFieldBase::changed);
        // A guarded pointer, because the dialog is deleted after it closes and the test waits for
        // exactly that.
        QPointer<SearchableListDialog> dialog = openSelectDialog(&field);
        QVERIFY(dialog);
        // Narrows the list to Azul, value 1, while the field holds 2. If closing took the
        // remaining row, the checks below would see the value change.
        QTest::keyClicks(dialog->searchBox(), QStringLiteral("azul"));
        if (how == QLatin1String("cancel"))
            dialog->findChild<QPushButton *>(QStringLiteral("cancelButton"))->click();
        else if (how == QLatin1String("escape"))
            QTest::keyClick(dialog, Qt::Key_Escape);
        else
            dialog->close();
        QTRY_VERIFY(!dialog);
        // Lets an answer still under way reach the field; without this the checks that nothing
        // happened could pass too early.
        QCoreApplication::processEvents();
        QVERIFY(picks.values.isEmpty());
        QCOMPARE(changed.size(), 0);
        QCOMPARE(field.value(), std::optional(2));
        // The next opening starts with an empty query.
        dialog = openSelectDialog(&field);
        QCOMPARE(dialog->searchBox()->text(), QString());
        QCOMPARE(listedLabels(dialog).size(), 3);
        dialog->reject();
    }

    void emptyListOffersOnlyCancel()
    {
        QWidget window;
        Field field(config({}), &window);
        window.show();
        SearchableListDialog *dialog = openSelectDialog(&field);
        QVERIFY(dialog->showsEmptyText());
        // The one button left is Cancel, so an empty list offers nothing to confirm with.
        QCOMPARE(dialog->findChildren<QPushButton *>().size(), 1);
        // Enter with nothing listed takes nothing.
        QTest::keyClick(dialog->searchBox(), Qt::Key_Return);
        // Enter without a row must not close the dialog either.
        QVERIFY(dialog->isVisible());
        dialog->reject();
    }

    void anOptionWithoutValueIsListedButTakesNothing()
    {
        using Maybe = SearchableSelectField<std::optional<int>>;
        QWidget window;
        Maybe::Config c;
        c.hint = QStringLiteral("Selecciona");
        c.options = { { std::nullopt, QStringLiteral("Ninguno"), std::nullopt },
            { std::optional(5), QStringLiteral("Cinco"), std::nullopt } };
        int calls = 0;
        c.onChanged = [&](const std::optional<int> &) { ++calls; };
        // The field's value is itself optional here, so the initial value is an optional inside an
        // optional. The explicit type makes it a present value of 5.
        c.initialValue = std::optional<int>(5);
        Maybe field(c, &window);
        window.show();
        QCOMPARE(field.displayText(), QStringLiteral("Cinco"));
        SearchableListDialog *dialog = openSelectDialog(&field);
        QCOMPARE(listedLabels(dialog), (QStringList { "Ninguno", "Cinco" }));
        dialog->pickListedRow(0);
        // Picking the option without a value still closes the dialog. Waiting for that and then
        // running the pending events gives a wrong callback the chance to show up before the count
        // is checked.
        QTRY_VERIFY(!field.findChild<SearchableListDialog *>());
        QCoreApplication::processEvents();
        QCOMPARE(calls, 0);
        QCOMPARE(field.displayText(), QStringLiteral("Cinco"));
    }

    void emptyLabelLeavesTitleAndFloatingLabelEmpty()
    {
        QWidget window;
        Field::Config c = config(colours());
        c.label.clear();
        Field field(c, &window);
        window.show();
        // The label widget exists even without a text and is merely hidden. The window has to be
        // shown first, since a child of a hidden window never counts as visible.
        QVERIFY(!field.findChild<QLabel *>(QStringLiteral("selectLabel"))->isVisible());
        SearchableListDialog *dialog = openSelectDialog(&field);
        QCOMPARE(dialog->windowTitle(), QString());
        dialog->reject();
    }

    void validatorShowsItsTextOnlyOnceTheFormValidates()
    {
        QWidget window;
        Field::Config c = config(colours());
        // The validator receives an optional so that it can judge a field with no value. A
        // returned text is the error to show, and nullopt means the value is accepted.
        c.validator = [](const std::optional<int> &v) -> std::optional<QString> {
            if (!v)
                return QStringLiteral("Seleccione un atributo");
            return std::nullopt;
        };
        Field field(c, &window);
        window.show();
        auto *error = field.findChild<QLabel *>(QStringLiteral("selectError"));
        QVERIFY(!error->isVisible());
        QVERIFY(!field.validate());
        QVERIFY(error->isVisible());
        QCOMPARE(error->text(), QStringLiteral("Seleccione un atributo"));

        SearchableListDialog *dialog = openSelectDialog(&field);
        dialog->pickListedRow(1);
        QTRY_COMPARE(field.value(), std::optional(2));
        // The second validate() runs with value 2, returns true and hides the line that the first
        // call had shown.
        QVERIFY(field.validate());
        QVERIFY(!error->isVisible());
    }

    void rebuildKeepsTheValueUnlessTheKeyChanges()
    {
        QWidget window;
        Field::Config c = config(colours(), 1);
        c.key = QStringLiteral("atributo-0-1-3");
        Field field(c, &window);
        window.show();
        SearchableListDialog *dialog = openSelectDialog(&field);
        dialog->pickListedRow(2);
        QTRY_COMPARE(field.value(), std::optional(3));

        // Same key, another initial value and a renamed option: the value stays.
        c.initialValue = 2;
        // Index 2 is the option with value 3, the one now held, so the box must follow the new
        // label although the value stays.
        c.options[2].label = QStringLiteral("Negro mate");
        field.update(c);
        QCOMPARE(field.value(), std::optional(3));
        QCOMPARE(field.displayText(), QStringLiteral("Negro mate"));

        // A new key is a new field from its initial value.
        c.key = QStringLiteral("atributo-0-2-3");
        field.update(c);
        QCOMPARE(field.value(), std::optional(2));
        QCOMPARE(field.displayText(), QStringLiteral("Rojo"));

        field.reset();
        // After the reset the field stands at the initial value of the latest config, 2, not at
        // the 1 it was built with or the 3 that was picked.
        QCOMPARE(field.value(), std::optional(2));
    }

    void keyboardMovesAndTakes()
    {
        QWidget window;
        Picks picks;
        Field::Config c = config(colours());
        c.onChanged = picks.callback();
        Field field(c, &window);
        window.show();
        field.setFocus();
        // Space on the focused field opens the picker just as a click does.
        QTest::keyClick(&field, Qt::Key_Space);
        SearchableListDialog *dialog = field.findChild<SearchableListDialog *>();
        QVERIFY(dialog);
        QTest::keyClicks(dialog->searchBox(), QStringLiteral("o"));
        QCOMPARE(listedLabels(dialog), (QStringList { "Rojo", "Negro" }));
        // The arrow and Enter keys go to the search box, so the list can be moved through without
        // the typing focus leaving it. From Rojo and Negro the two steps end on Negro, value 3.
        QTest::keyClick(dialog->searchBox(), Qt::Key_Down);
        QTest::keyClick(dialog->searchBox(), Qt::Key_Down); // stays on the last
        QTest::keyClick(dialog->searchBox(), Qt::Key_Return);
        QTRY_COMPARE(picks.values, QList<int> { 3 });
    }

    void aSecondClickOpensNoSecondDialog()
    {
        QWidget window;
        Field field(config(colours()), &window);
        window.show();
        SearchableListDialog *dialog = openSelectDialog(&field);
        QVERIFY(dialog);
        // Asks for the picker directly while one is already open; the call must leave the existing
        // dialog as the only one.
        field.openPicker();
        QCOMPARE(field.findChildren<SearchableListDialog *>().size(), 1);
        dialog->reject();
        QTRY_VERIFY(field.findChildren<SearchableListDialog *>().isEmpty());
        // The closed dialog's answer reaches the field a few event-loop turns
        // after the dialog is gone; a click from then on opens one again.
        QTRY_VERIFY(openSelectDialog(&field));
        // The retry above clicks again on each attempt, even after a dialog has appeared, so a
        // count of one also shows that those repeated clicks added none.
        QCOMPARE(field.findChildren<SearchableListDialog *>().size(), 1);
    }

    void fieldGoneWhileItsDialogIsOpen()
    {
        // The pick lands on nothing (under AddressSanitizer a touch is a crash).
        QWidget window;
        int calls = 0;
        // Allocated on the heap because the test deletes it by hand before the window goes; the
        // window then no longer has it as a child.
        auto *field = new Field(config(colours()), &window);
        Field::Config c = config(colours());
        c.onChanged = [&](const int &) { ++calls; };
        field->update(c);
        window.show();
        QPointer<SearchableListDialog> dialog = openSelectDialog(field);
        QVERIFY(dialog);
        dialog->pickListedRow(0);
        // The pick has been made but its answer has not yet been delivered. Deleting the field
        // also deletes its child dialog, so the answer finds neither of them.
        delete field;
        QTRY_VERIFY(!dialog);
        // Keeps the event loop running for a while, so that a late answer would arrive here and
        // raise the count before it is checked.
        QTest::qWait(20);
        QCOMPARE(calls, 0);
    }
};

#include "runner/test_registry.h"
MARVA_TEST_MAIN(TestSearchableSelect)
#include "test_searchable_select.moc"
