// The sign-in card keeps its controls in place while its field messages come
// and go: a press on "Entrar" with an empty field must leave "Entrar", and the
// password field, where the pointer found them.
#include "core/auth_service.h"
#include "core/theme_notifier.h"
#include "screens/login/login_screen.h"
#include "support/screen_host.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

class TestLoginPlaces : public QObject {
    Q_OBJECT

private slots:
    void theFieldMessagesMoveNothing()
    {
        ScreenHost host;
        QVERIFY(host.bed.start(Testbed::Data::None));
        host.bed.prefs->setString(session_keys::tenantId, QStringLiteral("acme"));
        ThemeNotifier theme(host.bed.prefs);
        LoginScreen screen(host.bed.session.get(), host.nav(), &theme, host.bed.prefs);
        screen.resize(800, 700);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        auto *entrar = screen.findChild<QPushButton *>(QStringLiteral("entrarButton"));
        auto *password = screen.findChild<QLineEdit *>(QStringLiteral("passwordField"));
        auto *userError = screen.findChild<QLabel *>(QStringLiteral("usuarioError"));
        auto *passwordError = screen.findChild<QLabel *>(QStringLiteral("passwordError"));
        QVERIFY(entrar && password && userError && passwordError);
        const QPoint entrarAt = entrar->mapTo(&screen, QPoint());
        const QPoint passwordAt = password->mapTo(&screen, QPoint());

        QTest::mouseClick(entrar, Qt::LeftButton);
        QTRY_VERIFY(!userError->isHidden() && !passwordError->isHidden());
        QCoreApplication::processEvents();
        QCOMPARE(entrar->mapTo(&screen, QPoint()), entrarAt);
        QCOMPARE(password->mapTo(&screen, QPoint()), passwordAt);

        // One field filled: its message goes, nothing moves either way.
        screen.findChild<QLineEdit *>(QStringLiteral("usuarioField"))->setText(QStringLiteral("ana"));
        QTest::mouseClick(entrar, Qt::LeftButton);
        QTRY_VERIFY(userError->isHidden());
        QCoreApplication::processEvents();
        QCOMPARE(entrar->mapTo(&screen, QPoint()), entrarAt);
        QCOMPARE(password->mapTo(&screen, QPoint()), passwordAt);
    }
};

#include "runner/test_registry.h"
MARVA_TEST_MAIN(TestLoginPlaces)
#include "test_login_places.moc"
