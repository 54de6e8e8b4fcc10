// The built morvi-cli, a process of its own, on the USB adapter through
// Debian's libftdi1 and libusb: the FT232R is emulated below libusb in this
// process (run with umockdev's preload library, which the child inherits
// together with the test bed). Runs that end well, faults of the transmitter,
// the adapter pulled out, Ctrl-C; the kernel's serial driver holds the
// adapter before and after every run.
#include "adapter_side.h"
#include "config_file.h"
#include "line_text.h"
#include "link_test_support.h"
#include "programming_record.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <memory>
#include <unistd.h>

using namespace morvi;
using morvi::test::Memory;

namespace {

// Each value names the fault that one row of runs inflicts on the emulated chip or the child
// process.
enum class Strike { none, silent, silentAtWrite, fade, firmware, unplugRead, unplugWrite, ctrlC, noRights };

// The number of chip requests treated as the end of the read phase. silentAtWrite starts at
// readPhase + 30, and unplugWrite and ctrlC strike at readPhase + 40, all in the write phase,
// while unplugRead strikes at request 40.
constexpr int readPhase = 128;
// Long enough for any run here, short of a hang.
constexpr int finishMs = 60000;

} // namespace

// Lets Strike serve as a QTest data column.
Q_DECLARE_METATYPE(Strike)

class CliAdapterTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    QString startDir;
    // Each row builds a new emulated adapter.
    std::unique_ptr<tools::EmulatedAdapter> adapter;

    // Returns, for each non-empty line of the programming log, the text from its fifth
    // tab-separated field on. A missing log gives an empty list.
    static QStringList logResults()
    {
        const QString log = files::backupFolder() + "/" + files::programmingLogName;
        QStringList results;
        for (const QString &l : files::readLinesFile(log).value_or(QStringList{}))
            if (!l.isEmpty()) results << l.section('\t', 4);
        return results;
    }

private slots:
    void initTestCase()
    {
        if (!tools::EmulatedAdapter::preloaded()) QSKIP("needs umockdev's preload library (run_on_chip.sh)");
        startDir = QDir::currentPath();
        // Relative paths such as program.txc and read.txc, and the child's working directory, land
        // in the temporary directory.
        QDir::setCurrent(dir.path());
        // The child process inherits this setting.
        qputenv("XDG_DATA_HOME", dir.filePath("data").toUtf8());
    }
    void cleanupTestCase() { QDir::setCurrent(startDir); }

    void runs_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("fast");
        QTest::addColumn<Strike>("strike");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("said"); // a line the run ends with
        QTest::addColumn<QString>("logged");
        for (const bool fast : {false, true}) {
            const char *exchange = fast ? "fast: " : "standard: ";
            // A read logs nothing, while a program run logs "erfolgreich"; both end with status 0.
            QTest::addRow("%sread", exchange) << "read" << fast << Strike::none << 0 << "Daten erfolgreich gelesen"
                                              << "";
            QTest::addRow("%sprogram", exchange)
                << "program" << fast << Strike::none << 0 << "Daten erfolgreich übertragen"
                << "erfolgreich";
        }
        // Fills in the name, the program command and the standard exchange, then returns the row
        // so that the remaining columns can be streamed with *row(...).
        const auto row = [](const char *name) { return &(QTest::newRow(name) << "program" << false); };
        *row("silent transmitter") << Strike::silent << 4 << "Übertragungsfehler bei Byte 0"
                                   << "Zeitüberschreitung bei Byte 0";
        *row("answers stop in the write phase") << Strike::silentAtWrite << 4 << "Übertragungsfehler bei Byte"
                                                << "Zeitüberschreitung bei Byte";
        *row("a cell reads back differently") << Strike::fade << 6 << "! FEHLER Verify !  [10: 99<>"
                                              << "Verify-Fehler bei Adresse 10";
        *row("foreign firmware") << Strike::firmware << 5 << "Geräte-Firmware und Software passen nicht zusammen!"
                                 << "Firmware nicht kompatibel";
        // The response time-out ends the run before the next presence check finds the adapter gone.
        *row("adapter pulled out mid-read") << Strike::unplugRead << 4 << "Übertragungsfehler bei Byte"
                                            << "Zeitüberschreitung bei Byte";
        *row("adapter pulled out mid-write") << Strike::unplugWrite << 4 << "Zurückschreiben mit"
                                             << "Zeitüberschreitung bei Byte";
        *row("no rights on the device node") << Strike::noRights << 4 << "die udev-Regel von Morvi installieren"
                                             << "";
        *row("Ctrl-C while writing") << Strike::ctrlC << 128 + SIGINT << "Zurückschreiben mit"
                                     << "abgebrochen";
    }
    void runs()
    {
        QFETCH(QString, command);
        QFETCH(bool, fast);
        QFETCH(Strike, strike);
        QFETCH(int, status);
        QFETCH(QString, said);
        QFETCH(QString, logged);

        Memory before = test::transmitterMemory();
        // After byte 111 is changed, the checksum at 122 is recomputed so the image stays
        // consistent.
        before[111] = static_cast<std::uint8_t>(before[102] + 2);
        before[122] = test::checksumOf(before);
        if (strike == Strike::firmware) before[126] = 9;
        // The previous adapter is released before the next one is created, so the two never exist
        // together.
        adapter.reset();
        adapter = std::make_unique<tools::EmulatedAdapter>(test::purgeReading(), "QZK00042");
        tools::FtdiChip &chip = adapter->chip();
        chip.attach(before);
        chip.fault("lag", 0, 0xEE); // reads after writes answer one request late
        if (strike == Strike::silent) chip.fault("silent", 0, 0);
        if (strike == Strike::silentAtWrite) chip.fault("silent", readPhase + 30, 0);
        // Cell 10 reads back as 99, which matches the expected verify message "[10: 99<>".
        if (strike == Strike::fade) chip.fault("fade", 10, 99);
        // Clearing the backup folder leaves in the log only the lines written by this run.
        QDir(files::backupFolder()).removeRecursively();

        ConfigImage user{};
        // The first byte, 0x42, is checked in the transmitter after a successful program run.
        user[0] = 0x42;
        QVERIFY(files::writeLinesFile("program.txc", files::fileLines(user, {"COM1", "2.20"})));
        QStringList arguments{command};
        arguments << (command == "read" ? QStringList{"-o", "read.txc"} : QStringList{"program.txc", "--yes"});
        arguments << "--adapter"
                  << "--library" << test::backendLibrary();
        if (fast) arguments << "--schnell";

        // The kernel's serial driver must hold the adapter before the run starts.
        QVERIFY(adapter->serialDriverBound());
        QString program = QStringLiteral(MORVI_CLI_PATH);
        if (strike == Strike::noRights) {
            adapter->denyAccess();
            // Root would open it anyway; without the right to override file modes it cannot.
            if (::geteuid() == 0) {
                arguments.prepend(program);
                // setpriv runs the CLI with both capabilities dropped from its bounding set.
                arguments = QStringList{"--bounding-set", "-dac_override,-dac_read_search"} + arguments;
                program = QStringLiteral("setpriv");
            }
        }
        QProcess cli;
        cli.start(program, arguments);
        QVERIFY(cli.waitForStarted());
        const int strikeAt = strike == Strike::unplugRead ? 40 : readPhase + 40;
        if (strike == Strike::unplugRead || strike == Strike::unplugWrite || strike == Strike::ctrlC) {
            // Waits until the chip has seen strikeAt requests, and gives up after finishMs.
            QVERIFY(QTest::qWaitFor([&] { return chip.requests() >= strikeAt; }, finishMs));
            // During the run, the CLI has taken the adapter away from the kernel driver.
            QVERIFY(!adapter->serialDriverBound());
            if (strike == Strike::ctrlC)
                ::kill(static_cast<pid_t>(cli.processId()), SIGINT);
            else
                adapter->unplug();
        }
        QVERIFY(cli.waitForFinished(finishMs));
        const QString errors = QString::fromUtf8(cli.readAllStandardError());
        QCOMPARE(cli.exitStatus(), QProcess::NormalExit);
        // On failure, the child's standard error is printed.
        QVERIFY2(cli.exitCode() == status, qPrintable(errors));
        // The expected line must appear exactly once, so a message repeated on the way out also
        // fails.
        QVERIFY2(errors.count(said) == 1, qPrintable(errors));
        const QString results = logResults().join(',');
        // An empty "logged" means the run must write no log line at all; otherwise the joined
        // results must begin with it.
        QVERIFY2(logged.isEmpty() ? results.isEmpty() : results.startsWith(logged), qPrintable(results));

        // What reached the transmitter, and the adapter given back to the kernel's driver.
        const Memory after = chip.memory();
        if (command == "read") {
            const auto lines = files::readLinesFile("read.txc");
            // A read must save exactly the memory the chip started with.
            QVERIFY(lines && files::imageFromLines(*lines)->bytes() == before);
        }
        if (status == 0 && command == "program") QCOMPARE(int{after[0]}, 0x42);
        // A silent transmitter or a foreign firmware must leave the transmitter's memory
        // untouched.
        if (strike == Strike::silent || strike == Strike::firmware) QVERIFY(after == before);
        // After any run, an adapter that is still plugged in must be held by the kernel driver
        // again.
        if (adapter->pluggedIn()) QVERIFY(adapter->serialDriverBound());
    }
};

// Runs the tests under a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(CliAdapterTest)
#include "test_cli_adapter.moc"
