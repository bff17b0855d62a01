// The cash ticket previews as a user meets them: the title bar with its
// print action, the ticket in the preview, and the print dialog fed with the
// same ticket built again; a cancelled or failed dialog leaves no message.
#include "screens/printing/conteo_efectivo_ticket_screen.h"
#include "screens/printing/ticket_preview_screen.h"

#include "core/theme_notifier.h"
#include "pdf_support/pdf_read.h"
#include "support/recording_print_platform.h"
#include "support/testbed.h"
#include "ui/app_shared.h"
#include "ui/frames/app_bar.h"
#include "ui/pdf_preview_widget.h"
#include "ui/print_pdf_smart.h"
#include "ui/theme.h"
#include "ui/toast_service.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <QCoro/QCoroSignal>

namespace {

// Drives the cash ticket screens through their real buttons, with a recording platform in place of
// the system's print dialog, and compares the text of the previewed PDF with the text of the PDF
// that the dialog was given. A new window and a new platform are made before each test; the window
// hosts the toasts and owns most of the screens, so a test builds its screen, shows the window and
// then clicks. Fixed input, a ticket that throws while it is built and a dialog held open by the
// test supply the cases that ordinary printing does not reach.
ContarDineroResult sampleCount()
{
    ContarDineroResult r;
    // The total is stored apart from the quantities and has to agree with them: 3 x 100 + 1 x 50 =
    // 350.
    r.total = 350;
    r.setCantidad(QStringLiteral("100"), 3);
    r.setCantidad(QStringLiteral("50"), 1);
    return r;
}

// Passed to the receipt as its clock, so the date line has a known text, 05/03/2024 09:30 AM with
// the day first.
QDateTime fixedNow()
{
    return QDateTime(QDate(2024, 3, 5), QTime(9, 30));
}

void clickPrint(PdfTicketScreen &screen)
{
    // The spy exists before the click, so a signal emitted while the click is still being handled
    // is counted too.
    QSignalSpy finished(&screen, &PdfTicketScreen::printFinished);
    QTest::mouseClick(screen.printButton(), Qt::LeftButton);
    QTRY_COMPARE(finished.size(), 1);
}

// A ticket whose layout always fails.
class BrokenTicketScreen : public PdfTicketScreen {
public:
    explicit BrokenTicketScreen(std::shared_ptr<PrintPlatform> p)
        : PdfTicketScreen(QStringLiteral("Roto"), std::move(p))
    {
        // Built here and not left to the base constructor: while that one runs, a virtual call
        // cannot reach this class's buildPdf.
        refreshPreview();
    }
    QByteArray buildPdf() const override { throw PlainError(QStringLiteral("sin datos")); }
};

// What the user does to a held dialog.
class DialogAnswer : public QObject {
    Q_OBJECT
signals:
    void given();
};

// A print dialog that stays open until the test answers it.
class HeldDialogPlatform : public RecordingPrintPlatform {
public:
    // Takes the place of the recorded dialog: it counts the opening, suspends until the answer is
    // given, then reports an accepted dialog.
    QCoro::Task<bool> showPrintDialog(QByteArray, QString, QString) override
    {
        ++opened;
        // Only an emission that comes after this point resumes the coroutine, so the test must
        // open the dialog before it answers.
        co_await qCoro(&answer, &DialogAnswer::given);
        ++answered;
        co_return true;
    }

    DialogAnswer answer;
    int opened = 0;
    int answered = 0;
};

} // namespace

class TestCashTicketScreens : public QObject {
    Q_OBJECT
private slots:
    // QtTest runs this before each test function and before each row of a data-driven one, so no
    // window or recorded call carries over.
    void init()
    {
        m_window = std::make_unique<QWidget>();
        ToastService::setMessengerHost(m_window.get());
        m_platform = std::make_shared<RecordingPrintPlatform>();
    }
    void cleanup()
    {
        // The host is taken away while the window still exists, so no deleted widget is left in
        // that role.
        ToastService::setMessengerHost(nullptr);
        m_window.reset();
    }

    void openingTicketShowsAndPrintsItsLines()
    {
        const QStringList lines = { "Ticket apertura", "Caja 1", "Monto: L. 500.00" };
        auto *screen = new TicketPreviewScreen(QStringLiteral("Ticket apertura"), lines, m_platform, m_window.get());
        m_window->show();
        QCOMPARE(screen->appBar()->title(), QStringLiteral("Ticket apertura"));
        QCOMPARE(screen->printButton()->toolTip(), QStringLiteral("Imprimir"));
        QCOMPARE(screen->preview()->state(), PdfPreviewWidget::State::Ready);
        QCOMPARE(screen->preview()->pageCount(), 1);
        // The expected text is the lines joined by single spaces: "Ticket apertura Caja 1 Monto:
        // L. 500.00".
        QCOMPARE(pdftest::pdfPlainText(screen->preview()->pdf()), lines.join(' '));

        m_platform->setDialogResult(true);
        clickPrint(*screen);
        // The whole list is compared, so any further call to the platform would fail here as well.
        QCOMPARE(m_platform->calls(), QStringList { "showPrintDialog" });
        const QByteArray printed = m_platform->dialogs().first().pdf;
        QCOMPARE(m_platform->dialogs().first().jobName, QStringLiteral("Ticket apertura"));
        QCOMPARE(pdftest::pdfPlainText(printed), lines.join(' '));
        QCOMPARE(pdftest::pdfPageSizePt(printed, 0).height(), 520.0);
        QVERIFY(!ToastService::current());
    }

    void countReceiptNamesTheUserAndPrints()
    {
        Testbed bed;
        bed.restoreAs(QStringLiteral("Cajero"), {});
        auto *screen = new ConteoEfectivoTicketScreen(
            QStringLiteral("Recibo conteo"), sampleCount(), bed.session.get(), m_platform, fixedNow, m_window.get());
        m_window->show();
        QCOMPARE(screen->preview()->state(), PdfPreviewWidget::State::Ready);
        const QString shown = pdftest::pdfPlainText(screen->preview()->pdf());
        // Each piece is looked for on its own, so their order is not checked. The sample counts
        // only 50 and 100, which leaves the coins as "(sin conteo)".
        for (const char *expected : { "CONTEO DE EFECTIVO", "Usuario: Prueba", "05/03/2024 09:30 AM",
                 "L. 50 x 1:", "L. 100 x 3:", "Monedas: (sin conteo)", "TOTAL:", "L. 350.00" })
            QVERIFY2(shown.contains(QString::fromUtf8(expected)), expected);

        clickPrint(*screen);
        QCOMPARE(m_platform->dialogs().size(), 1);
        // The texts can be equal because fixedNow gives both builds the same minute.
        QCOMPARE(pdftest::pdfPlainText(m_platform->dialogs().first().pdf), shown);
        QCOMPARE(ConteoEfectivoTicketScreen::fmtMoney(12345.5), QStringLiteral("L. 12,345.50"));
        QCOMPARE(ConteoEfectivoTicketScreen::denomKey(0.2), QStringLiteral("0.20"));
    }

    void countReceiptWithoutSessionHasNoUserLine()
    {
        // The null session is the case under test: the user line is left out and the heading still
        // comes first.
        ConteoEfectivoTicketScreen screen(
            QStringLiteral("Recibo conteo"), sampleCount(), nullptr, m_platform, fixedNow);
        QVERIFY(!pdftest::pdfPlainText(screen.preview()->pdf()).contains(QStringLiteral("Usuario:")));
        QCOMPARE(screen.buildLines().first().text, QStringLiteral("CONTEO DE EFECTIVO"));
    }

    void dialogOutcomesLeaveTheScreenAsItWas_data()
    {
        QTest::addColumn<bool>("fails");
        QTest::newRow("cancelled") << false;
        QTest::newRow("dialog failed") << true;
    }
    void dialogOutcomesLeaveTheScreenAsItWas()
    {
        QFETCH(bool, fails);
        // False is the answer of a cancelled dialog; the failing row sets a failure on top of it.
        m_platform->setDialogResult(false);
        if (fails)
            m_platform->setDialogFailure(QStringLiteral("sin impresoras"));
        auto *screen = new TicketPreviewScreen(QStringLiteral("Ticket apertura"), { "A" }, m_platform, m_window.get());
        m_window->show();
        const QByteArray before = screen->preview()->pdf();
        // Announced before the click, because QtTest matches only later messages; it also fails
        // the test if the warning never comes.
        if (fails)
            QTest::ignoreMessage(QtWarningMsg, "print dialog failed: Exception: sin impresoras");
        clickPrint(*screen);
        QCOMPARE(m_platform->dialogs().size(), 1);
        QCOMPARE(screen->preview()->state(), PdfPreviewWidget::State::Ready);
        QCOMPARE(screen->preview()->pdf(), before);
        QVERIFY(screen->printButton()->isEnabled());
        QVERIFY(!ToastService::current());
    }

    void aTicketThatCannotBeBuiltShowsInThePreviewAndDoesNotPrint()
    {
        auto *screen = new BrokenTicketScreen(m_platform);
        // The constructor takes no parent, so the window is made the owner here.
        screen->setParent(m_window.get());
        m_window->show();
        QCOMPARE(screen->preview()->state(), PdfPreviewWidget::State::Failed);
        QVERIFY(screen->preview()->errorText().contains(QStringLiteral("sin datos")));
        // A failed build still ends with printFinished, which clickPrint waits for; the platform
        // is not asked for a dialog.
        clickPrint(*screen);
        QVERIFY(m_platform->dialogs().isEmpty());
        QVERIFY(!ToastService::current());
    }

    void theTitleBarFollowsTheTheme()
    {
        auto prefs = std::make_shared<MemoryPreferences>();
        // Stored before the notifier is constructed, so that it starts out dark.
        prefs->setBool(theme_keys::isDark, true);
        ThemeNotifier theme(prefs);
        AppShared shared;
        shared.theme = &theme;
        AppShared::install(shared);
        // The application palette of a dark theme, as the running program has it.
        QApplication::setPalette(theme::paletteFor(theme::colorsOf(theme)));
        auto *screen = new TicketPreviewScreen(QStringLiteral("Ticket apertura"), { "A" }, m_platform, m_window.get());
        m_window->resize(400, 600);
        m_window->show();
        auto *bar = screen->findChild<QWidget *>(QStringLiteral("ticketAppBar"));
        QVERIFY(bar);
        // Each grab renders the bar anew, so a colour change is read without waiting for a
        // repaint.
        const auto shown = [bar] { return bar->grab().toImage().pixelColor(2, 2); };
        QCOMPARE(shown(), QColor::fromRgba(theme.primaryColor()));

        // The value is ARGB: FF is the alpha, and 00, 89, 7B are the red, green and blue compared
        // below.
        theme.setPrimaryColor(0xFF00897B);
        QCOMPARE(shown(), QColor(0x00, 0x89, 0x7B));
        theme.toggleTheme();
        QCOMPARE(shown(), QColor(0x00, 0x89, 0x7B));
        // The shared pointer leads to a notifier on this stack frame, so it is withdrawn before
        // the function returns.
        AppShared::install(AppShared {});
        QApplication::setPalette(QPalette());
    }

    void printingEndsOnlyOnAScreenThatIsStillOpen_data()
    {
        QTest::addColumn<bool>("closeFirst");
        QTest::newRow("screen open") << false;
        QTest::newRow("screen closed under the dialog") << true;
    }
    void printingEndsOnlyOnAScreenThatIsStillOpen()
    {
        QFETCH(bool, closeFirst);
        auto held = std::make_shared<HeldDialogPlatform>();
        QPointer<TicketPreviewScreen> screen
            = new TicketPreviewScreen(QStringLiteral("Ticket apertura"), { "A" }, held, m_window.get());
        m_window->show();
        QSignalSpy finished(screen.data(), &PdfTicketScreen::printFinished);
        QTest::mouseClick(screen->printButton(), Qt::LeftButton);
        // Checked without running the event loop: the click alone gets as far as the open dialog.
        QCOMPARE(held->opened, 1);
        QCOMPARE(finished.size(), 0);

        // The screen goes away while its print is suspended in the dialog.
        if (closeFirst)
            delete screen.data();
        QTimer::singleShot(0, &held->answer, &DialogAnswer::given);
        // Waits on the platform's own counter, since a closed screen gives no signal to wait for.
        QTRY_COMPARE(held->answered, 1);
        // Under AddressSanitizer an outcome handed to the closed screen fails here.
        QCOMPARE(finished.size(), closeFirst ? 0 : 1);
        QVERIFY(!ToastService::current());
    }

    void printRoutineRaisesLayoutFailures()
    {
        RecordingPrintPlatform platform;
        // The layout throws inside print, and the exception comes out of the task before the
        // platform is called.
        const PrintPdfSmart::Layout broken = []() -> QByteArray { throw PlainError(QStringLiteral("x")); };
        QVERIFY_THROWS_EXCEPTION(PlainError, runTask(PrintPdfSmart::print(platform, broken, QStringLiteral("t"))));
        QVERIFY(platform.calls().isEmpty());
    }

private:
    std::unique_ptr<QWidget> m_window;
    std::shared_ptr<RecordingPrintPlatform> m_platform;
};

#include "runner/test_registry.h"
MARVA_TEST_MAIN(TestCashTicketScreens)
#include "test_cash_ticket_screens.moc"
