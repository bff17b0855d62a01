// A raw job through the real "lp" and a private CUPS spooler of the test's
// own: cupsd listens on a Unix socket in a temporary folder and its one raw
// queue prints through the socket backend to a loopback "printer" here.
#include "core/run_task.h"
#include "documents/escpos_stream.h"
#include "documents/macos_raw_printer_service.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

// Set-up creates the queue under this name and the tests print to it, so both must use the same
// constant.
constexpr auto queueName = "ticket_pos";

// Looks in PATH first, then in the system folders that a PATH may leave out, where cupsd and
// lpadmin are often installed. Returns an empty string when neither search finds the program.
QString findProgram(const QString &name)
{
    QString found = QStandardPaths::findExecutable(name);
    if (found.isEmpty())
        found = QStandardPaths::findExecutable(name, { QStringLiteral("/usr/sbin"), QStringLiteral("/sbin") });
    return found;
}

// A short write counts as a failure, as does a file that can't be opened, so cupsd is not started
// on half a configuration.
bool writeFile(const QString &path, const QByteArray &text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size();
}

// The stream mixes ESC/POS control bytes with text, so a queue that treated the job as plain text
// would change it and fail the byte comparison.
QByteArray sampleTicket(const QString &title)
{
    EscPosLines lines;
    EscPosPreviewLine head;
    head.text = title;
    head.align = 1;
    head.bold = true;
    head.size = 1;
    EscPosPreviewLine body;
    body.text = QStringLiteral("Café con leche – 2 x 35.00");
    body.compact = true;
    lines << head << body;
    return buildEscPosBytesForLines(lines, true, 6, true);
}

} // namespace

// One cupsd and one loopback printer serve the whole run. They start in initTestCase, and init
// clears what the printer received before each test and data row, so no test sees another's bytes.
class TestCupsRawQueue : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void printsTheExactStreamThroughTheQueue();
    void reportsARefusedJobWithLpsOwnWords_data();
    void reportsARefusedJobWithLpsOwnWords();

private:
    RawQueueCommand command() const;
    QString cupsLog() const;

    // Declared before the process and so destroyed after it: the folder outlives the cupsd that
    // works in it.
    QTemporaryDir m_dir;
    QString m_socket;
    QString m_spool;
    QProcess m_cupsd;
    QTcpServer m_printer;
    QByteArray m_received;
    // Counts connections the printer has seen close, not jobs that CUPS reports as finished.
    int m_jobsDone = 0;
};

// The order matters: the printer listens first because its port goes into the queue's address, the
// configuration is written before cupsd reads it, and lpadmin needs the socket that cupsd creates.
// A skip or failure here keeps the tests from running.
void TestCupsRawQueue::initTestCase()
{
    const QString cupsd = findProgram(QStringLiteral("cupsd"));
    const QString lpadmin = findProgram(QStringLiteral("lpadmin"));
    if (cupsd.isEmpty() || lpadmin.isEmpty() || findProgram(QStringLiteral("lp")).isEmpty())
        QSKIP("cups and cups-client are not installed (cupsd, lpadmin, lp)");
    if (::geteuid() != 0)
        QSKIP("a private cupsd must start as root to run its backends as user lp");

    QVERIFY(m_dir.isValid());
    const QString root = m_dir.path();
    // cupsd's children run as lp and must reach their folders.
    QFile::setPermissions(root,
        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther
            | QFile::ExeOther);
    // All but "jobs" are named in cupsd's configuration below; "jobs" is for the print command's
    // temporary files.
    for (const char *sub : { "conf", "spool", "cache", "state", "tmp", "log", "jobs" })
        QVERIFY(QDir(root).mkpath(QString::fromLatin1(sub)));
    m_socket = root + QStringLiteral("/cups.sock");
    m_spool = root + QStringLiteral("/jobs");

    // With no port given the system picks a free one, so parallel runs don't collide.
    QVERIFY(m_printer.listen(QHostAddress::LocalHost));
    connect(&m_printer, &QTcpServer::newConnection, this, [this] {
        // One signal can stand for several waiting connections, so the queue is emptied each time.
        while (QTcpSocket *peer = m_printer.nextPendingConnection()) {
            connect(peer, &QTcpSocket::readyRead, this, [this, peer] { m_received += peer->readAll(); });
            connect(peer, &QTcpSocket::disconnected, this, [this, peer] {
                // The last bytes are taken before the count rises, so a test that sees the count
                // can compare the bytes at once.
                m_received += peer->readAll();
                ++m_jobsDone;
                peer->deleteLater();
            });
        }
    });

    // The only Listen line is the Unix socket, so no network port is opened. The policy asks for
    // no login, which lets lpadmin and lp run without a password prompt.
    const QByteArray conf = "LogLevel warn\n"
                            "Listen "
        + m_socket.toUtf8()
        + "\n"
          "Browsing Off\n"
          "WebInterface No\n"
          "DefaultAuthType None\n"
          "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
          "<Policy default>\n"
          "  JobPrivateAccess all\n  JobPrivateValues none\n"
          "  SubscriptionPrivateAccess all\n  SubscriptionPrivateValues none\n"
          "  <Limit All>\n    Order deny,allow\n  </Limit>\n"
          "</Policy>\n";
    const QByteArray r = root.toUtf8();
    // Each folder and log named here lies under the temporary root, which keeps this spooler apart
    // from one the system may be running.
    const QByteArray files = "User lp\nGroup lp\nSystemGroup root\n"
                             "ServerRoot "
        + r
        + "/conf\n"
          "RequestRoot "
        + r
        + "/spool\n"
          "CacheDir "
        + r
        + "/cache\n"
          "StateDir "
        + r
        + "/state\n"
          "TempDir "
        + r
        + "/tmp\n"
          "AccessLog "
        + r
        + "/log/access_log\n"
          "ErrorLog "
        + r
        + "/log/error_log\n"
          "PageLog "
        + r + "/log/page_log\n";
    QVERIFY(writeFile(root + QStringLiteral("/conf/cupsd.conf"), conf));
    QVERIFY(writeFile(root + QStringLiteral("/conf/cups-files.conf"), files));

    m_cupsd.setProgram(cupsd);
    // With -f cupsd stays in the foreground and remains this process's child; a daemon would
    // detach, and QProcess could neither watch nor stop it.
    m_cupsd.setArguments({ QStringLiteral("-f"), QStringLiteral("-c"), root + QStringLiteral("/conf/cupsd.conf"),
        QStringLiteral("-s"), root + QStringLiteral("/conf/cups-files.conf") });
    m_cupsd.setStandardOutputFile(root + QStringLiteral("/log/cupsd_out"));
    m_cupsd.setStandardErrorFile(root + QStringLiteral("/log/cupsd_out"), QIODevice::Append);
    // Should this test crash, the kernel still ends its cupsd.
    m_cupsd.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    m_cupsd.start();
    QVERIFY2(m_cupsd.waitForStarted(5000), qPrintable(m_cupsd.errorString()));
    // The wait also ends when cupsd exits, so a bad configuration fails at once instead of after
    // ten seconds. The state check that follows tells the two outcomes apart.
    QTRY_VERIFY2_WITH_TIMEOUT(
        QFile::exists(m_socket) || m_cupsd.state() == QProcess::NotRunning, "cupsd did not create its socket", 10000);
    QVERIFY2(m_cupsd.state() == QProcess::Running, qPrintable(QStringLiteral("cupsd ended: ") + cupsLog()));

    // Raw queues are deprecated but still supported; lpadmin says so on stderr.
    QProcess admin;
    admin.setProcessChannelMode(QProcess::MergedChannels);
    // After -p, -E enables the queue and makes it accept jobs; before it, the same option would
    // ask for encryption. The raw model sends the bytes on unfiltered.
    admin.start(lpadmin,
        { QStringLiteral("-h"), m_socket, QStringLiteral("-p"), QString::fromLatin1(queueName), QStringLiteral("-E"),
            QStringLiteral("-v"), QStringLiteral("socket://127.0.0.1:%1").arg(m_printer.serverPort()),
            QStringLiteral("-m"), QStringLiteral("raw") });
    QVERIFY(admin.waitForFinished(15000));
    QVERIFY2(admin.exitStatus() == QProcess::NormalExit && admin.exitCode() == 0, admin.readAll().constData());
}

// Asks cupsd to end and kills it only after five seconds. When set-up was skipped there is no
// process, and this returns at once.
void TestCupsRawQueue::cleanupTestCase()
{
    if (m_cupsd.state() == QProcess::NotRunning)
        return;
    m_cupsd.terminate();
    if (!m_cupsd.waitForFinished(5000)) {
        m_cupsd.kill();
        m_cupsd.waitForFinished(5000);
    }
}

void TestCupsRawQueue::init()
{
    m_received.clear();
    m_jobsDone = 0;
}

// CUPS_SERVER points lp at the private socket. LC_ALL and LC_MESSAGES outrank LANG, so they are
// removed to keep lp's messages in English, which the refusal test matches.
RawQueueCommand TestCupsRawQueue::command() const
{
    RawQueueCommand cmd;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("CUPS_SERVER"), m_socket);
    env.insert(QStringLiteral("LANG"), QStringLiteral("C"));
    env.remove(QStringLiteral("LC_ALL"));
    env.remove(QStringLiteral("LC_MESSAGES"));
    cmd.environment = env;
    cmd.temporaryRoot = m_spool;
    return cmd;
}

// Joins cupsd's own output and its error log for failure messages; a file that can't be opened
// adds nothing.
QString TestCupsRawQueue::cupsLog() const
{
    QFile out(m_dir.filePath(QStringLiteral("log/cupsd_out")));
    QFile log(m_dir.filePath(QStringLiteral("log/error_log")));
    QString text;
    if (out.open(QIODevice::ReadOnly))
        text += QString::fromLocal8Bit(out.readAll());
    if (log.open(QIODevice::ReadOnly))
        text += QString::fromLocal8Bit(log.readAll());
    return text;
}

void TestCupsRawQueue::printsTheExactStreamThroughTheQueue()
{
    const QByteArray ticket = sampleTicket(QStringLiteral("Factura POS #15"));
    runTask(MacosRawPrinterService::printUsbBytes(
        ticket, QStringLiteral("Factura POS #15"), QString::fromLatin1(queueName), command()));
    // The command has finished by now, so its temporary files must be gone.
    QCOMPARE(QDir(m_spool).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    // lp returns once the job is queued and the backend delivers it later, hence the wait for the
    // connection to close.
    QTRY_VERIFY2_WITH_TIMEOUT(m_jobsDone == 1, qPrintable(cupsLog()), 15000);
    // Hex keeps control bytes readable when the comparison fails.
    QCOMPARE(m_received.toHex(' '), ticket.toHex(' '));
}

void TestCupsRawQueue::reportsARefusedJobWithLpsOwnWords_data()
{
    QTest::addColumn<QString>("printer");
    QTest::newRow("unknown queue") << QStringLiteral("no_existe");
    // Read as options, these would print to the queue or change the job.
    QTest::newRow("option glued to the queue name") << QStringLiteral("-d") + QString::fromLatin1(queueName);
    QTest::newRow("option name") << QStringLiteral("-o");
    // Split at its blanks, this would name the real queue and add an option; passed whole, it is a
    // queue that doesn't exist.
    QTest::newRow("blank inside") << QString::fromLatin1(queueName) + QStringLiteral(" -o raw");
    QTest::newRow("quotes") << QStringLiteral("\"") + QString::fromLatin1(queueName) + QStringLiteral("\"");
}

void TestCupsRawQueue::reportsARefusedJobWithLpsOwnWords()
{
    QFETCH(QString, printer);
    try {
        runTask(MacosRawPrinterService::printUsbBytes(
            sampleTicket(QStringLiteral("x")), QStringLiteral("Ticket Cocina #3"), printer, command()));
        QFAIL("lp should have refused the job");
    } catch (const MacosRawPrinterException &error) {
        // The name appears in the message exactly as given, even when it holds quotes or starts
        // with a dash.
        QCOMPARE(error.message(),
            QStringLiteral("No se pudo enviar el ticket a la impresora CUPS \"") + printer + QStringLiteral("\"."));
        QVERIFY2(error.detail().contains(QStringLiteral("does not exist")), qPrintable(error.detail()));
        QCOMPARE(error.printed(), error.message() + QStringLiteral(" (") + error.detail() + QStringLiteral(")"));
    }
    // A refused job must leave no temporary files either.
    QCOMPARE(QDir(m_spool).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    // Nothing reached the real queue.
    QTest::qWait(300);
    // The wait above runs the event loop; without it a connection would go unnoticed and the count
    // would stay zero regardless.
    QCOMPARE(m_jobsDone, 0);
}

#include "runner/test_registry.h"
MARVA_TEST_GUILESS_MAIN(TestCupsRawQueue)
#include "test_cups_raw_queue.moc"
