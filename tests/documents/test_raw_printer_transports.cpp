// The two ways a ticket reaches a thermal printer: a raw TCP connection, and
// a raw job handed to "lp" (here a stand-in script that records its
// arguments; the real spooler is exercised by test_cups_raw_queue).
#include "core/run_task.h"
#include "documents/escpos_stream.h"
#include "documents/macos_raw_printer_service.h"
#include "documents/raw_printer_network.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// Plays the network printer: keeps every byte of every connection.
class LoopbackPrinter : public QObject {
public:
    LoopbackPrinter()
    {
        // No port is given, so the system picks a free one, and port() reports it after this call.
        server.listen(QHostAddress::LocalHost);
        connect(&server, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal may stand for several waiting connections, so the queue is
            // emptied each time.
            while (QTcpSocket *peer = server.nextPendingConnection()) {
                connect(peer, &QTcpSocket::readyRead, this, [this, peer] { received += peer->readAll(); });
                connect(peer, &QTcpSocket::disconnected, this, [this, peer] {
                    // Bytes that are still buffered are taken before the counter goes up. Tests
                    // wait for the counter and then compare the bytes, so the reverse order could
                    // show an incomplete stream.
                    received += peer->readAll();
                    ++closedConnections;
                    // The socket is still emitting its signal here; deleting it directly would
                    // destroy the sender under its own call.
                    peer->deleteLater();
                });
            }
        });
    }
    int port() const { return server.serverPort(); }

    QTcpServer server;
    // Bytes from successive connections are joined without a boundary, so a test that compares a
    // whole stream uses a fresh printer and a single connection.
    QByteArray received;
    int closedConnections = 0;
};

// A listening socket whose accept queue is already full, so that a further
// connection attempt gets no answer at all (the kernel drops its SYN).
class SilentPrinter {
public:
    SilentPrinter()
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr {};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        // If any step fails the constructor leaves m_port at 0, and the test checks for that
        // before it relies on the silence.
        if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0
            || ::listen(m_listener, 0) != 0)
            return;
        // Binding to port 0 let the kernel choose, so the real port has to be read back before the
        // fillers can connect to it.
        socklen_t len = sizeof addr;
        ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&addr), &len);
        m_port = ntohs(addr.sin_port);
        // With a backlog of 0 a few connections are enough to fill the queue. The sockets are
        // non-blocking because a connect that gets no answer would otherwise hang the constructor.
        for (int i = 0; i < 4; ++i) {
            const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
            ::fcntl(fd, F_SETFL, O_NONBLOCK);
            ::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
            // The descriptors are kept open until the destructor; closing them early would give up
            // the connections that occupy the queue.
            m_fillers.append(fd);
        }
        ::usleep(100 * 1000);
    }
    ~SilentPrinter()
    {
        for (int fd : m_fillers)
            ::close(fd);
        if (m_listener >= 0)
            ::close(m_listener);
    }
    int port() const { return m_port; }

private:
    int m_listener = -1;
    int m_port = 0;
    QList<int> m_fillers;
};

// Builds a small but realistic ticket: an accented, centred, large title, a blank line, and a
// total row padded to 5 + 31 + 6 = 42 characters. Tests compare against the resulting bytes, so
// repeated calls have to give the same stream.
QByteArray transportTicket()
{
    EscPosLines lines;
    EscPosPreviewLine title;
    title.text = QStringLiteral("Comercial Señor Pérez");
    title.align = 1;
    title.bold = true;
    title.size = 1;
    lines << title << EscPosPreviewLine::blank();
    EscPosPreviewLine row;
    row.text = QStringLiteral("Total") + QString(31, QLatin1Char(' ')) + QStringLiteral("115.00");
    row.label = QStringLiteral("Total");
    row.value = QStringLiteral("115.00");
    lines << row;
    return buildEscPosBytesForLines(lines, true, 6, true);
}

// The probe listens just long enough to be given a port number and closes on return, so a later
// connection to that port meets no listener and is refused.
int unusedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

// Hidden entries are included, so a leftover is noticed even when its name starts with a dot.
QStringList folderEntries(const QString &path)
{
    return QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

} // namespace

class TestRawPrinterTransports : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void deliversTheWholeStreamOverTcp_data();
    void deliversTheWholeStreamOverTcp();
    void reportsARefusedConnectionAtOnce();
    void givesUpWhenThePrinterDoesNotAnswer();
    void givesUpWhenThePrinterStopsReading();
    void refusesAPortOutsideTheTcpRange_data();
    void refusesAPortOutsideTheTcpRange();

    void handsLpTheSevenArgumentsUnchanged_data();
    void handsLpTheSevenArgumentsUnchanged();
    void refusesBlankNamesAndEmptyStreamsBeforeWriting_data();
    void refusesBlankNamesAndEmptyStreamsBeforeWriting();
    void reportsLpRefusalAndCleansUp_data();
    void reportsLpRefusalAndCleansUp();
    void reportsAnLpThatCannotStart();
    void stopsAnLpThatHangs();

private:
    // Rewrites the script and clears the previous record on each call, so a test calls it before
    // starting its job and keeps the returned command for that run.
    RawQueueCommand fakeLp(const QString &behaviour);

    QTemporaryDir m_work;
    // Handed to the service as its temporary root and used for nothing else here. Any entry found
    // in it after a job is therefore something the service left behind.
    QString m_spool;
    QString m_record;
};

// Qt Test runs this once before the other slots. The spool folder must exist by then because the
// service creates its own folder inside it, while the record folder is made afresh by fakeLp.
void TestRawPrinterTransports::initTestCase()
{
    QVERIFY(m_work.isValid());
    m_spool = m_work.filePath(QStringLiteral("tmp"));
    m_record = m_work.filePath(QStringLiteral("record"));
    QVERIFY(QDir().mkpath(m_spool));
}

// An "lp" that writes each argument on its own line, copies the ticket file
// (the last argument) and then behaves as asked.
RawQueueCommand TestRawPrinterTransports::fakeLp(const QString &behaviour)
{
    const QString script = m_work.filePath(QStringLiteral("lp"));
    QFile file(script);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write the fake lp");
    file.write("#!/bin/sh\n"
               "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$RECORD/args\"\n"
               "for a in \"$@\"; do last=\"$a\"; done\n"
               "cp \"$last\" \"$RECORD/ticket\"\n");
    // The requested behaviour comes after the recording, so arguments and ticket are saved even
    // when the script then fails or hangs.
    file.write(behaviour.toUtf8());
    file.write("\n");
    // Closing flushes the text and releases the write handle before the script is run; some
    // systems refuse to execute a file that is still open for writing.
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // Removing the old record matters for the tests that expect lp not to run: an args file from
    // an earlier job would look like a new call.
    QDir(m_record).removeRecursively();
    QDir().mkpath(m_record);
    RawQueueCommand command;
    command.program = script;
    // Starting from the system environment keeps PATH, which the script needs to find cp and
    // sleep; RECORD is added on top.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("RECORD"), m_record);
    command.environment = env;
    command.temporaryRoot = m_spool;
    return command;
}

void TestRawPrinterTransports::deliversTheWholeStreamOverTcp_data()
{
    QTest::addColumn<QByteArray>("stream");
    QTest::newRow("ticket") << transportTicket();
    // Larger than the socket buffers: closing must wait for the data to drain.
    QByteArray big(3 * 1024 * 1024, '\0');
    // The factor 7 is odd, so the pattern passes through all 256 byte values before repeating,
    // zero bytes included. Text conversion or a stop at a zero byte would therefore show up.
    for (qsizetype i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>(i * 7 + 3);
    QTest::newRow("three megabytes") << big;
}

void TestRawPrinterTransports::deliversTheWholeStreamOverTcp()
{
    QFETCH(QByteArray, stream);
    LoopbackPrinter printer;
    runTask(sendEscPosBytesToNetworkPrinter(QStringLiteral("127.0.0.1"), printer.port(), stream));
    // The sender can finish before this side has handled the disconnect, so the check keeps the
    // event loop running until the connection is counted as closed. The bytes are compared after
    // that.
    QTRY_COMPARE(printer.closedConnections, 1);
    QCOMPARE(printer.received.size(), stream.size());
    QVERIFY(printer.received == stream);
}

void TestRawPrinterTransports::reportsARefusedConnectionAtOnce()
{
    const int port = unusedPort();
    QElapsedTimer clock;
    clock.start();
    try {
        runTask(sendEscPosBytesToNetworkPrinter(QStringLiteral("127.0.0.1"), port, transportTicket()));
        // Reached only when no exception was thrown, which makes a silent success a failure as
        // well.
        QFAIL("the connection should have been refused");
    } catch (const NetworkPrinterError &error) {
        QCOMPARE(error.socketError(), QAbstractSocket::ConnectionRefusedError);
        QCOMPARE(error.printed(),
            QStringLiteral("No se pudo conectar con la impresora 127.0.0.1:%1: la impresora rechazó la conexión.")
                .arg(port));
    }
    // Without this bound the test would also pass if the sender sat out its connection limit
    // before reporting the refusal.
    QVERIFY2(clock.elapsed() < 2000, "a refusal must not wait for the time-out");
}

// A printer that accepts the connection and then reads nothing: the stream
// fills the socket buffers and the send must end at its own limit.
void TestRawPrinterTransports::givesUpWhenThePrinterStopsReading()
{
    // Listening without ever accepting: the kernel takes the connection and
    // fills its receive buffer, and nobody reads it.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    QVERIFY(::bind(listener, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0);
    QVERIFY(::listen(listener, 4) == 0);
    socklen_t len = sizeof addr;
    ::getsockname(listener, reinterpret_cast<sockaddr *>(&addr), &len);
    // The guard closes the listener on whichever path leaves the test from here on, including a
    // failed check. It must outlive the send, since closing earlier would end the connection
    // instead of stalling it.
    const auto closeListener = qScopeGuard([listener] { ::close(listener); });
    const quint16 port = ntohs(addr.sin_port);
    // 64 MiB is meant to exceed what the socket buffers on both ends can hold, so the send cannot
    // complete unless someone reads.
    const QByteArray huge(64 * 1024 * 1024, 'x');
    QElapsedTimer clock;
    clock.start();
    try {
        // The two limits are separate: 5 s for connecting and 400 ms for sending. The expected
        // message quotes 0.4 s, which shows that the second one ended the attempt.
        runTask(sendEscPosBytesToNetworkPrinter(QStringLiteral("127.0.0.1"), port, huge, 5s, 400ms));
        QFAIL("the send should have timed out");
    } catch (const NetworkPrinterError &error) {
        QCOMPARE(error.socketError(), QAbstractSocket::SocketTimeoutError);
        QCOMPARE(error.printed(),
            QStringLiteral("No se pudo enviar el ticket a la impresora 127.0.0.1:%1: no recibió el ticket en 0.4 s.")
                .arg(port));
    }
    // The lower bound proves that the sender really waited, with 50 ms of slack for timer
    // precision; the upper one that it did not go on for long.
    QVERIFY(clock.elapsed() >= 350);
    QVERIFY(clock.elapsed() < 5000);
}

void TestRawPrinterTransports::givesUpWhenThePrinterDoesNotAnswer()
{
    SilentPrinter printer;
    // Port 0 means the listener could not be set up. Without this check the call would fail for an
    // invalid port, not for lack of an answer.
    QVERIFY(printer.port() != 0);
    QElapsedTimer clock;
    clock.start();
    try {
        // Just the connection limit is given, 300 ms, and the message must state it as 0.3 s. The
        // send limit plays no part because no connection is made.
        runTask(sendEscPosBytesToNetworkPrinter(QStringLiteral("127.0.0.1"), printer.port(), transportTicket(), 300ms));
        QFAIL("the connection should have timed out");
    } catch (const NetworkPrinterError &error) {
        QCOMPARE(error.socketError(), QAbstractSocket::SocketTimeoutError);
        QCOMPARE(error.printed(),
            QStringLiteral("No se pudo conectar con la impresora 127.0.0.1:%1: sin respuesta en 0.3 s.")
                .arg(printer.port()));
    }
    QVERIFY(clock.elapsed() >= 250);
    QVERIFY(clock.elapsed() < 3000);
}

void TestRawPrinterTransports::refusesAPortOutsideTheTcpRange_data()
{
    QTest::addColumn<int>("port");
    QTest::newRow("0") << 0;
    // Cut down to 16 bits, 65536 becomes 0 and -9100 becomes 56436, a valid port. The range check
    // has to happen on the int, before any narrowing.
    QTest::newRow("65536 would wrap to 0") << 65536;
    QTest::newRow("negative") << -9100;
}

void TestRawPrinterTransports::refusesAPortOutsideTheTcpRange()
{
    QFETCH(int, port);
    try {
        runTask(sendEscPosBytesToNetworkPrinter(QStringLiteral("127.0.0.1"), port, transportTicket()));
        QFAIL("an invalid port should be refused");
    } catch (const NetworkPrinterError &error) {
        // The message shows the number as it was passed in, not a wrapped one.
        QCOMPARE(error.printed(), QStringLiteral("Puerto inválido para la impresora 127.0.0.1:%1.").arg(port));
    }
}

void TestRawPrinterTransports::handsLpTheSevenArgumentsUnchanged_data()
{
    QTest::addColumn<QString>("printer");
    QTest::addColumn<QString>("title");
    QTest::newRow("plain") << QStringLiteral("EPSON_TM_T20") << QStringLiteral("Factura POS #15");
    // The outer blanks must reach lp as they are; trimming serves to detect an empty name, not to
    // change it.
    QTest::newRow("name kept untrimmed") << QStringLiteral(" POS80 ") << QStringLiteral("Ticket Cocina #15");
    QTest::newRow("blanks and quotes") << QStringLiteral("Caja \"1\" 'b'") << QStringLiteral("a\"b' c; rm -rf x");
    // Values that look like options must stay in the places after -d and -t and not be dropped or
    // rearranged.
    QTest::newRow("leading dashes") << QStringLiteral("-o") << QStringLiteral("--help");
    // These texts arrive unchanged only if no shell interprets them between the service and lp.
    QTest::newRow("shell characters") << QStringLiteral("$(touch x)`y`") << QStringLiteral("|&>x");
}

void TestRawPrinterTransports::handsLpTheSevenArgumentsUnchanged()
{
    QFETCH(QString, printer);
    QFETCH(QString, title);
    const RawQueueCommand command = fakeLp(QStringLiteral("exit 0"));
    const QByteArray ticket = transportTicket();
    runTask(MacosRawPrinterService::printUsbBytes(ticket, title, printer, command));

    QFile args(m_record + QStringLiteral("/args"));
    QVERIFY(args.open(QIODevice::ReadOnly));
    QStringList got = QString::fromUtf8(args.readAll()).split(QLatin1Char('\n'));
    // The script ends each argument with a newline, so splitting leaves one empty piece at the
    // end; it is removed before counting.
    QCOMPARE(got.takeLast(), QString());
    QCOMPARE(got.size(), 7);
    // The ticket path differs from run to run, so it is taken off the list and checked by its
    // beginning and ending, while the other six arguments are compared exactly.
    const QString path = got.takeLast();
    QCOMPARE(got,
        (QStringList {
            QStringLiteral("-d"), printer, QStringLiteral("-o"), QStringLiteral("raw"), QStringLiteral("-t"), title }));
    QVERIFY2(path.startsWith(m_spool + QStringLiteral("/velto_pos_mac_")), qPrintable(path));
    QVERIFY(path.endsWith(QStringLiteral("/ticket.bin")));

    QFile copy(m_record + QStringLiteral("/ticket"));
    QVERIFY(copy.open(QIODevice::ReadOnly));
    // The script copied the file while it ran, which is why its content can still be checked
    // although the original must be gone by now.
    QCOMPARE(copy.readAll(), ticket);
    QCOMPARE(folderEntries(m_spool), QStringList());
}

void TestRawPrinterTransports::refusesBlankNamesAndEmptyStreamsBeforeWriting_data()
{
    QTest::addColumn<QString>("printer");
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<QString>("printed");
    QTest::newRow("empty name") << QString() << transportTicket()
                                << QStringLiteral("Invalid argument(s): printerName no puede estar vacío.");
    // A tab among the spaces shows that any whitespace counts as blank, not just the space
    // character.
    QTest::newRow("name of blanks") << QStringLiteral("  \t ") << transportTicket()
                                    << QStringLiteral("Invalid argument(s): printerName no puede estar vacío.");
    QTest::newRow("empty stream") << QStringLiteral("POS80") << QByteArray()
                                  << QStringLiteral("Invalid argument(s): bytes no puede estar vacío.");
}

void TestRawPrinterTransports::refusesBlankNamesAndEmptyStreamsBeforeWriting()
{
    QFETCH(QString, printer);
    QFETCH(QByteArray, stream);
    QFETCH(QString, printed);
    const RawQueueCommand command = fakeLp(QStringLiteral("exit 0"));
    try {
        runTask(MacosRawPrinterService::printUsbBytes(stream, QStringLiteral("Factura POS #1"), printer, command));
        QFAIL("the job should have been refused");
    } catch (const ArgumentFailure &error) {
        QCOMPARE(error.printed(), printed);
    }
    // The script writes this file before doing anything else, so its absence means that lp was not
    // started.
    QVERIFY2(!QFile::exists(m_record + QStringLiteral("/args")), "lp must not run");
    QCOMPARE(folderEntries(m_spool), QStringList());
}

void TestRawPrinterTransports::reportsLpRefusalAndCleansUp_data()
{
    QTest::addColumn<QString>("behaviour");
    QTest::addColumn<QString>("detail");
    // The blanks around the message are in the script on purpose: the detail must come back
    // without them.
    QTest::newRow("error output, trimmed")
        << QStringLiteral("echo '  lp: Error - The printer or class does not exist.  ' >&2; exit 1")
        << QStringLiteral("lp: Error - The printer or class does not exist.");
    // With nothing on the error output, the exit code is the only clue left and becomes the
    // detail.
    QTest::newRow("silent failure") << QStringLiteral("exit 3") << QStringLiteral("Exit code: 3");
}

void TestRawPrinterTransports::reportsLpRefusalAndCleansUp()
{
    QFETCH(QString, behaviour);
    QFETCH(QString, detail);
    const RawQueueCommand command = fakeLp(behaviour);
    try {
        runTask(MacosRawPrinterService::printUsbBytes(
            transportTicket(), QStringLiteral("Factura POS #9"), QStringLiteral("Caja 2"), command));
        QFAIL("the job should have failed");
    } catch (const MacosRawPrinterException &error) {
        QCOMPARE(error.message(), QStringLiteral("No se pudo enviar el ticket a la impresora CUPS \"Caja 2\"."));
        QCOMPARE(error.detail(), detail);
        QCOMPARE(error.printed(), error.message() + QStringLiteral(" (") + detail + QStringLiteral(")"));
    }
    QCOMPARE(folderEntries(m_spool), QStringList());
}

void TestRawPrinterTransports::reportsAnLpThatCannotStart()
{
    RawQueueCommand command = fakeLp(QStringLiteral("exit 0"));
    // The folder in this path does not exist, so the process cannot start at all. That raises
    // RawQueueSystemError, unlike an lp that runs and then refuses the job.
    command.program = m_work.filePath(QStringLiteral("missing/lp"));
    try {
        runTask(MacosRawPrinterService::printUsbBytes(
            transportTicket(), QStringLiteral("t"), QStringLiteral("POS80"), command));
        QFAIL("a missing lp should fail");
    } catch (const RawQueueSystemError &error) {
        // Only the start of the text is compared, and the rest of the message is left open. The
        // ticket file must be removed on this path too, as the folder check below confirms.
        QVERIFY2(error.printed().startsWith(QStringLiteral("No se pudo ejecutar \"") + command.program),
            qPrintable(error.printed()));
    }
    QCOMPARE(folderEntries(m_spool), QStringList());
}

void TestRawPrinterTransports::stopsAnLpThatHangs()
{
    // With exec, sleep replaces the shell, so stopping the started process stops the sleep itself.
    // As a child of the shell it could live on and keep the output pipes open.
    RawQueueCommand command = fakeLp(QStringLiteral("exec sleep 30"));
    command.timeLimit = std::chrono::milliseconds(500);
    QElapsedTimer clock;
    clock.start();
    try {
        runTask(MacosRawPrinterService::printUsbBytes(
            transportTicket(), QStringLiteral("t"), QStringLiteral("POS80"), command));
        QFAIL("a hanging lp should fail");
    } catch (const RawQueueSystemError &error) {
        QCOMPARE(error.printed(),
            QStringLiteral("\"") + command.program
                + QStringLiteral("\" no terminó en 0.5 segundos y se detuvo; revise la cola de la impresora antes "
                                 "de volver a imprimir."));
    }
    // Five seconds lies well above the 500 ms limit and well below the 30 s sleep, so a slow
    // machine passes but waiting for lp to finish does not.
    QVERIFY2(clock.elapsed() < 5000, "the hanging lp was waited for");
    QCOMPARE(folderEntries(m_spool), QStringList());
}

#include "runner/test_registry.h"
MARVA_TEST_GUILESS_MAIN(TestRawPrinterTransports)
#include "test_raw_printer_transports.moc"
