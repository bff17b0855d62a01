/*
 * Checks the notifications dialog: which links it accepts, how priorities and statuses look, and
 * how messages become cards. The first two are tested through free functions in ntfy_dialog,
 * without a window. The other tests build a ShellFixture, an NtfyNotificationService on its
 * session and a dialog on that service, put messages in with insertNotification() and read the
 * result from the dialog's widgets. That order of declaration matters: locals are destroyed in
 * reverse, so the dialog goes before the service and session it points to.
 */
#include "core/run_task.h"
#include "services/ntfy_notification_service.h"
#include "support/json_text.h"
#include "support/toast_text.h"
#include "ui/ntfy_notifications_dialog.h"
#include "ui/shell_fixture.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace {

// Builds a message with a fixed time, so the date on a card can be compared as exact text. Tests
// change just the fields they are about.
NtfyNotificationItem dialogItem(const QString &id, const QString &title, int priority = 3)
{
    NtfyNotificationItem item;
    item.id = id;
    item.title = title;
    item.message = QStringLiteral("Mensaje de ") + id;
    item.priority = priority;
    item.time = QDateTime(QDate(2026, 3, 5), QTime(14, 30));
    return item;
}

// Collects the pill texts in the order findChildren() returns them, so callers can compare order
// as well as content.
QStringList pillsOf(NtfyNotificationCard *card)
{
    QStringList texts;
    for (QLabel *pill : card->findChildren<QLabel *>(QStringLiteral("ntfyPill")))
        texts << pill->text();
    return texts;
}

} // namespace

class TestNtfyDialog : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { quietOffscreenWarnings(); }
    void opensOnlyWebLinks_data();
    void opensOnlyWebLinks();
    void coloursThePriorities();
    void offersTheTestSendOnlyToThePlatformsTenant();
    void showsEachMessageAsACard();
    void showsNewMessagesWhileOpen();
    void theListGrowsToShowItsCards();
    void opensALinkOrSaysWhyNot();
};

void TestNtfyDialog::opensOnlyWebLinks_data()
{
    // Accepted links have an http or https scheme, in either case, and a host; spaces around them
    // are ignored. Rows marked false break one of these rules or are no valid address, such as a
    // host with a space in it.
    QTest::addColumn<QString>("click");
    QTest::addColumn<bool>("opens");
    QTest::newRow("https") << "https://velto.test/ventas/5" << true;
    QTest::newRow("http") << "http://velto.test" << true;
    QTest::newRow("upper-case scheme") << "HTTPS://VELTO.TEST/x" << true;
    QTest::newRow("spaces around") << "  https://velto.test  " << true;
    QTest::newRow("a local file") << "file:///etc/passwd" << false;
    QTest::newRow("script") << "javascript:alert(1)" << false;
    QTest::newRow("mail") << "mailto:ana@velto.test" << false;
    QTest::newRow("another program") << "ms-settings:privacy" << false;
    QTest::newRow("ftp") << "ftp://velto.test/a" << false;
    QTest::newRow("no host") << "https:///ventas" << false;
    QTest::newRow("not an address") << "https://velto .test" << false;
    QTest::newRow("blank") << "   " << false;
}

void TestNtfyDialog::opensOnlyWebLinks()
{
    QFETCH(QString, click);
    QFETCH(bool, opens);
    // Only whether a link comes back is compared, not the address it holds.
    QCOMPARE(ntfy_dialog::openableLink(click).has_value(), opens);
}

void TestNtfyDialog::coloursThePriorities()
{
    // Priority 3 is the reference colour. Values below the range, such as 0 and -2, fall back to
    // it, while 7 takes the colour of 5.
    const QColor blue = ntfy_dialog::priorityColor(3);
    QCOMPARE(ntfy_dialog::priorityColor(0), blue);
    QCOMPARE(ntfy_dialog::priorityColor(-2), blue);
    QCOMPARE(ntfy_dialog::priorityColor(7), ntfy_dialog::priorityColor(5));
    QVERIFY(ntfy_dialog::priorityColor(5) != blue);
    QVERIFY(ntfy_dialog::priorityColor(4) != ntfy_dialog::priorityColor(5));
    QVERIFY(ntfy_dialog::priorityColor(1) != ntfy_dialog::priorityColor(2));
    QCOMPARE(ntfy_dialog::statusLook(NtfyConnectionStatus::Disabled).chip, QStringLiteral("Apagado"));
    QCOMPARE(ntfy_dialog::statusLook(NtfyConnectionStatus::Error).line, QStringLiteral("Con error"));
}

void TestNtfyDialog::offersTheTestSendOnlyToThePlatformsTenant()
{
    {
        // The inner block destroys the first fixture, with its service and dialog, before the
        // second one is set up.
        ShellFixture f;
        QVERIFY(f.signIn({ "ventas.ver" }, QStringLiteral("Admin"), false));
        f.backend.script("GET", "/api/notifications/ntfy/config", jsonReply(200, R"({"enabled": true})"));
        NtfyNotificationService inbox(f.session.get());
        NtfyNotificationsDialog dialog(&inbox, nullptr, f.session.get(), f.urls);
        // The button is not created at all here, so the accessor returns null, unlike the disabled
        // button in the second half.
        QVERIFY(!dialog.testButton());
        QVERIFY(dialog.reconnectButton()->isEnabled());
    }
    ShellFixture f;
    QVERIFY(f.signIn({}, QStringLiteral("Cajero"), true));
    f.backend.script("GET", "/api/notifications/ntfy/config", jsonReply(200, R"({"enabled": false})"));
    NtfyNotificationService inbox(f.session.get());
    // Run before the dialog is built, so the dialog starts out knowing that the channel is
    // disabled.
    runTask(inbox.refresh());
    NtfyNotificationsDialog dialog(&inbox, nullptr, f.session.get(), f.urls);
    QVERIFY(dialog.testButton());
    // Shown without a role, but off while the channel is off.
    QVERIFY(!dialog.testButton()->isEnabled());
    QVERIFY(
        dialog.emptyLabel()->text().startsWith(QStringLiteral("El servidor de notificaciones está deshabilitado.")));
}

void TestNtfyDialog::showsEachMessageAsACard()
{
    ShellFixture f;
    NtfyNotificationService inbox(f.session.get());
    // One message gathers the awkward values: a blank title, which gets a default one, a priority
    // above 5, more tags than are shown, a blank link and markup in the text.
    NtfyNotificationItem tagged = dialogItem(QStringLiteral("t"), QStringLiteral("  "), 7);
    tagged.tags = QStringList { "uno", "dos", "tres", "cuatro", "cinco" };
    tagged.click = QStringLiteral("   ");
    tagged.message = QStringLiteral("<b>no es negrita</b>");
    // Inserted before the dialog exists, so the card must come from what the service already
    // holds.
    inbox.insertNotification(tagged);
    NtfyNotificationsDialog dialog(&inbox, nullptr, f.session.get(), f.urls);
    const auto cards = dialog.cards();
    QCOMPARE(cards.size(), 1);
    QCOMPARE(
        cards[0]->findChild<QLabel *>(QStringLiteral("ntfyCardTitle"))->text(), QStringLiteral("Nueva notificación"));
    // The label keeps the number as received, although priorityColor() treats 7 like 5.
    QCOMPARE(cards[0]->findChild<QLabel *>(QStringLiteral("ntfyPriority"))->text(), QStringLiteral("P7"));
    QLabel *message = cards[0]->findChild<QLabel *>(QStringLiteral("ntfyCardMessage"));
    // Plain text makes the label show the tags as characters instead of turning the message bold.
    QCOMPARE(message->textFormat(), Qt::PlainText);
    // The date comes from the fixed time in dialogItem(), and of the five tags only the first
    // three get a pill.
    QCOMPARE(pillsOf(cards[0]), QStringList({ "Canal", "05/03/2026 14:30", "#uno", "#dos", "#tres" }));
    QVERIFY(!cards[0]->opensLink());
}

void TestNtfyDialog::showsNewMessagesWhileOpen()
{
    ShellFixture f;
    NtfyNotificationService inbox(f.session.get());
    inbox.insertNotification(dialogItem(QStringLiteral("a"), QStringLiteral("Primero")));
    NtfyNotificationsDialog dialog(&inbox, nullptr, f.session.get(), f.urls);
    dialog.show();
    NtfyNotificationItem linked = dialogItem(QStringLiteral("b"), QStringLiteral("Segundo"));
    linked.click = QStringLiteral("https://velto.test/b");
    // Inserted after show() and checked with no wait, so the dialog has to update its cards during
    // this call.
    inbox.insertNotification(linked);
    const auto cards = dialog.cards();
    QCOMPARE(cards.size(), 2);
    // The newest message comes first: "Segundo" stands above the card that was there when the
    // dialog opened.
    QCOMPARE(cards[0]->findChild<QLabel *>(QStringLiteral("ntfyCardTitle"))->text(), QStringLiteral("Segundo"));
    QVERIFY(pillsOf(cards[0]).contains(QStringLiteral("Abrir enlace")));
    QVERIFY(cards[0]->opensLink());
}

void TestNtfyDialog::theListGrowsToShowItsCards()
{
    // Opened with one message, then two more come: all three show without
    // scrolling; with many, the list stops at its limit and scrolls.
    ShellFixture f;
    QVERIFY(f.signIn({ "ventas.ver" }, QStringLiteral("Admin"), false));
    f.backend.script("GET", "/api/notifications/ntfy/config", jsonReply(200, R"({"enabled": true})"));
    NtfyNotificationService inbox(f.session.get());
    inbox.refresh();
    // refresh() is only started above, so this waits for the reply; config() is tested first
    // because it may still be empty.
    QTRY_VERIFY(inbox.config() && inbox.config()->enabled);
    inbox.insertNotification(dialogItem(QStringLiteral("0"), QStringLiteral("Aviso 0")));
    NtfyNotificationsDialog dialog(&inbox, nullptr, f.session.get(), f.urls);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto *list = dialog.findChild<QScrollArea *>(QStringLiteral("ntfyList"));
    QVERIFY(list);
    for (int i = 1; i < 3; ++i)
        inbox.insertNotification(dialogItem(QString::number(i), QStringLiteral("Aviso %1").arg(i)));
    QCOMPARE(dialog.cards().size(), 3);
    QTRY_VERIFY(list->isVisible());
    // The height needed is the sum of the cards' size hints plus 20 pixels; three hints of 80, for
    // example, need 260.
    int cardsHeight = 2 * 10;
    for (NtfyNotificationCard *card : dialog.cards())
        cardsHeight += card->sizeHint().height();
    // Measured on the viewport, the part that really shows cards, and retried because the layout
    // settles through events.
    QTRY_VERIFY(list->viewport()->height() >= cardsHeight);
    QVERIFY(!list->verticalScrollBar()->isVisible());

    // Adds 17 more for a total of 20, enough to pass the limit, so the scroll bar must appear
    // while the list stays within 420 pixels.
    for (int i = 3; i < 20; ++i)
        inbox.insertNotification(dialogItem(QString::number(i), QStringLiteral("Aviso %1").arg(i)));
    QTRY_VERIFY(list->verticalScrollBar()->isVisible());
    QVERIFY(list->height() <= 420);
}

void TestNtfyDialog::opensALinkOrSaysWhyNot()
{
    ShellFixture f;
    NtfyNotificationService inbox(f.session.get());
    NtfyNotificationsDialog dialog(&inbox, nullptr, f.session.get(), f.urls);
    dialog.show();
    // A refused link must stop before the URL opener, so its record stays empty and the user gets
    // a message instead.
    runTask(dialog.openLink(QStringLiteral("file:///etc/passwd")));
    QVERIFY(f.urls->opened().isEmpty());
    QCOMPARE(toastText(&dialog), QStringLiteral("El enlace de la notificación no es válido."));

    runTask(dialog.openLink(QStringLiteral("https://velto.test/a")));
    // The record holds exactly this address, so the refused one did not slip in later.
    QCOMPARE(f.urls->opened(), QList<QUrl>({ QUrl(QStringLiteral("https://velto.test/a")) }));

    // From here the opener reports failure. The link itself is valid, so the message must differ
    // from the one for a bad link.
    f.urls->setAnswer(false);
    runTask(dialog.openLink(QStringLiteral("https://velto.test/b")));
    QCOMPARE(toastText(&dialog), QStringLiteral("No se pudo abrir el enlace de la notificación."));
}

#include "runner/test_registry.h"
// The test class is declared in a source file, so the moc output has to be included after it, as
// the last line does.
MARVA_TEST_MAIN(TestNtfyDialog)
#include "test_ntfy_dialog.moc"
