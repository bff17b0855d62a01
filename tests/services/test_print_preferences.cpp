/*
 * Checks how printer settings and document print options are written to a key and value store and
 * read back. Each service takes a shared store, so a test chooses the store to suit its question:
 * one in memory, one that records the keys written, one that throws, or one backed by a file.
 * Reading must supply a default for what is missing or of the wrong kind, and must accept booleans
 * and numbers that a file returns as texts. The last part covers the two plain functions that turn
 * a stored ticket template number into the one held and its label.
 */
#include "core/preferences.h"
#include "core/run_task.h"
#include "documents/print_options_text.h"
#include "services/document_print_options_service.h"
#include "services/printer_settings_service.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>

namespace {

// Remembers which keys were written, in order.
class RecordingPreferences : public MemoryPreferences {
public:
    void setValue(const QString &key, const QVariant &value) override
    {
        // Noted before the value is passed on, and in call order, so a key written twice would
        // appear twice.
        written << key;
        MemoryPreferences::setValue(key, value);
    }
    QStringList written;
};

// Only setValue throws; reading still works as in the memory store, so a failure seen with it
// comes from saving.
class FailingPreferences : public MemoryPreferences {
public:
    void setValue(const QString &, const QVariant &) override { throw std::runtime_error("disk full"); }
};

} // namespace

// Holds no state: each slot builds its own stores or temporary folder, so no slot depends on one
// that ran before it.
class TestPrintPreferences : public QObject {
    Q_OBJECT

private slots:
    void givesDefaultsWhenNothingIsStored();
    void savesPrinterSettingsTrimmedInFieldOrder();
    void readsPrinterSettingsBackFromASettingsFile();
    void ignoresPrinterValuesOfTheWrongKind();
    void savesTheTwoFlagsAndOnlyTheGivenExtras();
    void keepsPrintOptionsThroughASettingsFile();
    void handsTheStoredTemplateOnUnchanged();
    void labelsAndHoldsTheTicketTemplate_data();
    void labelsAndHoldsTheTicketTemplate();
    void letsAFailingStoreReachTheCaller();
};

void TestPrintPreferences::givesDefaultsWhenNothingIsStored()
{
    auto prefs = std::make_shared<MemoryPreferences>();
    const PrinterSettings s = runTask(PrinterSettingsService(prefs).load());
    QCOMPARE(s.ip, QString());
    QCOMPARE(s.port, 9100);
    QCOMPARE(s.feedLines, 6);
    QCOMPARE(s.autoCut, true);
    QCOMPARE(s.useDefault, true);
    QCOMPARE(s.printerName, QString());

    const DocumentPrintOptions o = runTask(DocumentPrintOptionsService(prefs).load());
    QCOMPARE(o.showCodigoBarra, true);
    QCOMPARE(o.showDescripcion, false);
    QCOMPARE(o.posTemplate, 2);
    QCOMPARE(o.printLogo, true);
    QCOMPARE(o.autoPrintKitchenTicket, false);
    QCOMPARE(o.mostrarPreciosConIsv, false);
}

// Only the two texts are changed, by trimming blanks and tabs at their ends. Port 0 and feedLines
// -2 are stored and loaded as they are, so the service sets no range for numbers.
void TestPrintPreferences::savesPrinterSettingsTrimmedInFieldOrder()
{
    auto prefs = std::make_shared<RecordingPreferences>();
    PrinterSettingsService service(prefs);
    PrinterSettings s;
    s.ip = "  192.168.0.50 ";
    s.port = 0;
    s.feedLines = -2;
    s.autoCut = false;
    s.useDefault = false;
    s.printerName = "\tEPSON TM-T20 ";
    runTask(service.save(s));

    QCOMPARE(prefs->written,
        QStringList({ "printer.pos.ip", "printer.pos.port", "printer.pos.feedLines", "printer.pos.autoCut",
            "printer.win.useDefault", "printer.win.name" }));
    // Stored with their own types, not as texts.
    QCOMPARE(prefs->value("printer.pos.ip")->typeId(), QMetaType::QString);
    // The number is compared by value, and the next line only rules out a text, which leaves the
    // exact integer type of the store open.
    QCOMPARE(prefs->value("printer.pos.port")->toLongLong(), 0);
    QVERIFY(prefs->value("printer.pos.port")->typeId() != QMetaType::QString);
    QCOMPARE(prefs->value("printer.pos.autoCut")->typeId(), QMetaType::Bool);

    PrinterSettings expected = s;
    expected.ip = "192.168.0.50";
    expected.printerName = "EPSON TM-T20";
    QCOMPARE(runTask(service.load()), expected);
}

void TestPrintPreferences::readsPrinterSettingsBackFromASettingsFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    PrinterSettings s;
    s.ip = "10.0.0.7";
    s.port = 9101;
    s.feedLines = 3;
    s.autoCut = false;
    s.useDefault = false;
    s.printerName = "Caja, mostrador";
    const QString saved = dir.filePath("saved.ini");
    runTask(PrinterSettingsService(std::make_shared<SettingsPreferences>(saved)).save(s));
    // A second store is opened on the same path, so the values have to pass through the file's
    // settings and cannot come from the first object.
    QCOMPARE(runTask(PrinterSettingsService(std::make_shared<SettingsPreferences>(saved)).load()), s);

    // A settings file read from disk gives booleans and integers back as texts.
    const QString onDisk = dir.filePath("on_disk.ini");
    QFile f(onDisk);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The name is quoted because Qt's INI format reads an unquoted comma as a separator and would
    // return a list of two texts in place of one.
    f.write("[General]\n"
            "printer.pos.ip=10.0.0.7\n"
            "printer.pos.port=9101\n"
            "printer.pos.feedLines=3\n"
            "printer.pos.autoCut=false\n"
            "printer.win.useDefault=false\n"
            "printer.win.name=\"Caja, mostrador\"\n");
    // Closing writes out what is still buffered; the store opened next would otherwise find the
    // file empty or cut short.
    f.close();
    auto fromDisk = std::make_shared<SettingsPreferences>(onDisk);
    QCOMPARE(fromDisk->value("printer.pos.autoCut")->typeId(), QMetaType::QString);
    QCOMPARE(fromDisk->value("printer.pos.port")->typeId(), QMetaType::QString);
    QCOMPARE(runTask(PrinterSettingsService(fromDisk).load()), s);
}

// Each value that does not fit falls back to its own default, without an error. 1 << 40 is
// 1099511627776, beyond the 2147483647 of a 32-bit int, and the qint64 is needed for the shift
// itself. The text "no" and the number 0 are not taken as booleans, though the text "false" is, as
// the file test shows.
void TestPrintPreferences::ignoresPrinterValuesOfTheWrongKind()
{
    auto prefs = std::make_shared<MemoryPreferences>();
    prefs->setValue("printer.pos.port", QStringLiteral("abc"));
    prefs->setValue("printer.pos.feedLines", qint64(1) << 40);
    prefs->setValue("printer.pos.autoCut", QStringLiteral("no"));
    prefs->setValue("printer.win.useDefault", 0);
    const PrinterSettings s = runTask(PrinterSettingsService(prefs).load());
    QCOMPARE(s.port, 9100);
    QCOMPARE(s.feedLines, 6);
    QCOMPARE(s.autoCut, true);
    QCOMPARE(s.useDefault, true);
}

// Extras are optional: a field not named in the initializer stays unset, and its key is not
// written. A given false is still written, as the second save shows, so an unset extra leaves the
// stored value alone.
void TestPrintPreferences::savesTheTwoFlagsAndOnlyTheGivenExtras()
{
    auto prefs = std::make_shared<RecordingPreferences>();
    DocumentPrintOptionsService service(prefs);
    runTask(service.save(true, true,
        { .posTemplate = 1, .printLogo = false, .autoPrintKitchenTicket = true, .mostrarPreciosConIsv = true }));
    QCOMPARE(prefs->written,
        QStringList({ "doc_print_show_codigo_barra", "doc_print_show_descripcion", "doc_print_pos_template",
            "doc_print_pos_logo", "doc_print_auto_kitchen_ticket", "doc_print_precios_con_isv" }));

    // A letter document saves the two flags and the tax option only.
    prefs->written.clear();
    runTask(service.save(false, false, { .mostrarPreciosConIsv = false }));
    QCOMPARE(prefs->written,
        QStringList({ "doc_print_show_codigo_barra", "doc_print_show_descripcion", "doc_print_precios_con_isv" }));
    // The quotation saves the two flags alone.
    prefs->written.clear();
    runTask(service.save(true, false));
    QCOMPARE(prefs->written, QStringList({ "doc_print_show_codigo_barra", "doc_print_show_descripcion" }));

    // The result is a mix of the three saves: the flags come from the last one, the tax option
    // from the second, and the template, logo and kitchen ticket still from the first.
    DocumentPrintOptions expected;
    expected.showCodigoBarra = true;
    expected.showDescripcion = false;
    expected.posTemplate = 1;
    expected.printLogo = false;
    expected.autoPrintKitchenTicket = true;
    expected.mostrarPreciosConIsv = false;
    QCOMPARE(runTask(service.load()), expected);
}

void TestPrintPreferences::keepsPrintOptionsThroughASettingsFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath("prefs.ini");
    runTask(DocumentPrintOptionsService(std::make_shared<SettingsPreferences>(file))
                .save(false, true,
                    { .posTemplate = 1,
                        .printLogo = false,
                        .autoPrintKitchenTicket = true,
                        .mostrarPreciosConIsv = true }));
    const DocumentPrintOptions o
        = runTask(DocumentPrintOptionsService(std::make_shared<SettingsPreferences>(file)).load());
    // The values are positional, so they follow the order of the fields in DocumentPrintOptions; a
    // field moved there changes what this line means.
    const DocumentPrintOptions expected { false, true, 1, false, true, true };
    QCOMPARE(o, expected);

    const QString onDisk = dir.filePath("on_disk.ini");
    QFile f(onDisk);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("[General]\n"
            "doc_print_show_codigo_barra=false\n"
            "doc_print_show_descripcion=true\n"
            "doc_print_pos_template=1\n"
            "doc_print_pos_logo=false\n"
            "doc_print_auto_kitchen_ticket=true\n"
            "doc_print_precios_con_isv=true\n");
    f.close();
    QCOMPARE(runTask(DocumentPrintOptionsService(std::make_shared<SettingsPreferences>(onDisk)).load()), expected);
}

// Loading does not restrict the number: 3 comes back as 3, although heldTicketTemplate turns it
// into 2. Only a value that is no number at all gives the default 2.
void TestPrintPreferences::handsTheStoredTemplateOnUnchanged()
{
    auto prefs = std::make_shared<MemoryPreferences>();
    prefs->setInt("doc_print_pos_template", 3);
    QCOMPARE(runTask(DocumentPrintOptionsService(prefs).load()).posTemplate, 3);
    prefs->setValue("doc_print_pos_template", QStringLiteral("plantilla"));
    QCOMPARE(runTask(DocumentPrintOptionsService(prefs).load()).posTemplate, 2);
}

// Template 1 is the only one of these numbers held as 1; both 3 and 0, on either side of the valid
// pair, end at 2 with its label.
void TestPrintPreferences::labelsAndHoldsTheTicketTemplate_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("held");
    QTest::addColumn<QString>("label");

    const QString uno = QString::fromUtf8("Plantilla 1: diseño POS elegante, solo empresa");
    const QString dos = QString::fromUtf8("Plantilla 2: mismo diseño, empresa y sucursal");
    QTest::newRow("1") << 1 << 1 << uno;
    QTest::newRow("2") << 2 << 2 << dos;
    QTest::newRow("3 shows the branch") << 3 << 2 << dos;
    QTest::newRow("0 shows the branch") << 0 << 2 << dos;
}

void TestPrintPreferences::labelsAndHoldsTheTicketTemplate()
{
    QFETCH(int, stored);
    QFETCH(int, held);
    QFETCH(QString, label);
    QCOMPARE(heldTicketTemplate(stored), held);
    // The label is asked for with the stored number, not the held one, so both functions must
    // treat an unknown number alike or the label would name a different template.
    QCOMPARE(ticketTemplateLabel(stored), label);
}

// The exception has to pass out of the service's task and through runTask unchanged in type.
// Default settings are enough to provoke it, since saving writes its keys even when nothing was
// changed.
void TestPrintPreferences::letsAFailingStoreReachTheCaller()
{
    auto prefs = std::make_shared<FailingPreferences>();
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, runTask(PrinterSettingsService(prefs).save({})));
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, runTask(DocumentPrintOptionsService(prefs).save(true, false)));
}

#include "runner/test_registry.h"
MARVA_TEST_GUILESS_MAIN(TestPrintPreferences)
#include "test_print_preferences.moc"
