// The line under the registration's phone field says where the SMS goes: the
// number typed once there is one, the country's example only while the field
// is empty; the example after a typed number would name someone else's phone.
#include "screens/registro/self_registration_state.h"

#include <QTest>

using namespace self_registration;

class TestRegistroSendTo : public QObject {
    Q_OBJECT

private slots:
    void namesTheNumberTyped_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("line");
        QTest::newRow("nothing typed: the example") << QString() << "Se enviará a +504 9999 8888";
        QTest::newRow("blanks only: the example") << "   "
                                                  << "Se enviará a +504 9999 8888";
        QTest::newRow("a dash only: the example") << "-"
                                                  << "Se enviará a +504 9999 8888";
        QTest::newRow("a whole number") << "3322-1100"
                                        << "Se enviará a +504 3322-1100";
        QTest::newRow("blanks tidied") << " 3322  1100 "
                                       << "Se enviará a +504 3322 1100";
        QTest::newRow("the first digits") << "33"
                                          << "Se enviará a +504 33";
    }
    void namesTheNumberTyped()
    {
        QFETCH(QString, typed);
        const PhoneCountryOption &honduras = phoneCountries().constFirst();
        QCOMPARE(honduras.dialCode, QStringLiteral("+504"));
        QTEST(sendToLine(honduras, typed), "line");
    }

    void followsTheCountryChosen()
    {
        for (const PhoneCountryOption &country : phoneCountries()) {
            QCOMPARE(sendToLine(country, QString()), QStringLiteral("Se enviará a ") + phoneExample(country));
            QCOMPARE(sendToLine(country, QStringLiteral("5551234")),
                QStringLiteral("Se enviará a ") + country.dialCode + QStringLiteral(" 5551234"));
        }
    }
};

#include "runner/test_registry.h"
MARVA_TEST_GUILESS_MAIN(TestRegistroSendTo)
#include "test_registro_send_to.moc"
