// The program's language: the start-up sets the Spanish locale and loads
// Qt's own Spanish texts, so the toolkit's buttons and dialogs read in Spanish.
#include "app/app_language.h"
#include "app/app_launch.h"
#include "support/testbed.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QFile>
#include <QLibraryInfo>
#include <QLocale>
#include <QPushButton>
#include <QTest>
#include <QTranslator>

namespace {

// Looks on disk in the translations folder of the Qt in use, so the answer does not depend on what
// the program has loaded.
bool spanishCataloguePresent()
{
    return QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_es.qm"));
}

// The box is made afresh on each call, so the text comes from the translators installed at that
// moment; install the language first.
QString buttonText(QDialogButtonBox::StandardButton which)
{
    QDialogButtonBox box(which);
    return box.button(which)->text();
}

} // namespace

class TestAppLanguage : public QObject {
    Q_OBJECT
private slots:
    void init();
    void theLaunchLoadsSpanishBeforeAnyWindow();
    void standardTextsReadInSpanish_data();
    void standardTextsReadInSpanish();
    void loadsEachCatalogueOnce();
};

// Runs before each test function and each data row; a skip here keeps the case from running, so a
// machine without the catalogue skips rather than fails.
void TestAppLanguage::init()
{
    if (!spanishCataloguePresent())
        QSKIP("Qt's Spanish translations are not installed (scripts/setup.sh installs them)");
}

void TestAppLanguage::theLaunchLoadsSpanishBeforeAnyWindow()
{
    Testbed bed;
    QVERIFY(bed.start());
    QStringList console;
    LaunchOptions options;
    options.urlOpener = bed.urls;
    options.console = [&console](const QString &line) { console << line; };
    options.showWindow = false;
    options.startNavigation = false;
    // Declared after the bed and the console list, so it is destroyed before the session, the
    // preferences and the list its callback writes to.
    const auto launched = buildApplication(*qApp, bed.session.get(), bed.prefs, options);
    QVERIFY2(console.isEmpty(), qPrintable(console.join('\n')));
    // Only the language part is compared: "es_HN" and "es_ES" both give "es".
    QCOMPARE(QLocale().name().left(2), QStringLiteral("es"));
    QCOMPARE(buttonText(QDialogButtonBox::Cancel), QStringLiteral("Cancelar"));
}

void TestAppLanguage::standardTextsReadInSpanish_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("text");
    QTest::newRow("Cancel") << int(QDialogButtonBox::Cancel) << "Cancelar";
    QTest::newRow("OK") << int(QDialogButtonBox::Ok) << "Aceptar";
    QTest::newRow("Save") << int(QDialogButtonBox::Save) << "Guardar";
    QTest::newRow("Close") << int(QDialogButtonBox::Close) << "Cerrar";
    QTest::newRow("Open") << int(QDialogButtonBox::Open) << "Abrir";
}

void TestAppLanguage::standardTextsReadInSpanish()
{
    QFETCH(int, button);
    QFETCH(QString, text);
    QVERIFY(app_language::install(*qApp).contains(QStringLiteral("qtbase")));
    // The mnemonic mark is dropped before comparing, so "&Guardar" matches "Guardar".
    QCOMPARE(buttonText(QDialogButtonBox::StandardButton(button)).remove(u'&'), text);
}

void TestAppLanguage::loadsEachCatalogueOnce()
{
    const QStringList first = app_language::install(*qApp);
    const QStringList second = app_language::install(*qApp);
    // The second call has to name the catalogues already loaded, not just newly added ones; an
    // empty list would fail here.
    QCOMPARE(second, first);
    // Translators are counted by object name among the application's direct children, so a
    // repeated load would give 2, even one left by an earlier case.
    QCOMPARE(
        qApp->findChildren<QTranslator *>(QStringLiteral("translator:qtbase"), Qt::FindDirectChildrenOnly).size(), 1);
    // Dates in the pickers and anywhere the locale names them.
    QCOMPARE(QLocale().monthName(3), QStringLiteral("marzo"));
    // Built after the install, since a new widget takes the default locale of that moment.
    QCalendarWidget calendar;
    QCOMPARE(calendar.locale().language(), QLocale::Spanish);
}

#include "runner/test_registry.h"
MARVA_TEST_MAIN(TestAppLanguage)
#include "test_app_language.moc"
