// The connection check against system trees built for each case: a machine
// set up well, with one thing spoiled per row.
#include "backup_folder_check.h"
#include "connection_check.h"
#include "system_tree.h"

#include <QTemporaryDir>
#include <QTest>
#include <functional>

using namespace morvi::link;
using morvi::test::SystemTree;

namespace {

// Each row builds a fresh Case, so every spoil starts from the same well-set-up machine. The
// member order matters: backupFolder is initialised from home, which must already be constructed
// above it.
struct Case {
    SystemTree tree;
    CheckInputs inputs;
    QTemporaryDir home;
    QString backupFolder = home.filePath("backups");

    Case()
    {
        inputs.root = tree.root();
        // The effective group id doubles as the dialout group's id, which the joined-not-logged-in
        // row writes into /etc/group; listing it in groups grants access to the tree's devices
        // until a row clears it.
        inputs.identity = {4242, {unsigned(::getegid())}, QStringLiteral("techniker"), false};
        // COM1 is absent from the port map and COM2 to COM4 name no device. COM1 therefore falls
        // back to its default, /dev/ttyUSB0, which the well-set-up report shows as "(Vorgabe)".
        inputs.portMapFile = tree.path("/home/morvi-ports.ini");
        tree.write("/home/morvi-ports.ini", "COM2=\nCOM3=\nCOM4=\n");
        // The fake libftdi1 takes the adapter as it is; the driver row swaps in the fake vendor
        // library, and then ftdi_sio holding the adapter becomes a fault.
        inputs.adapterLibraries = {QStringLiteral(MORVI_FAKE_LIBFTDI1_PATH)};
        QDir().mkpath(backupFolder);
        // Owner-only rights (0700) keep the backup folder's finding at OK; the last row widens
        // them to 0755.
        QFile::setPermissions(backupFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
};

using Spoil = std::function<void(Case &)>;

} // namespace

class ConnectionCheckTest : public QObject {
    Q_OBJECT
private slots:
    // Each row: what is spoiled, and every finding other than "OK" as
    // "mark§subject§part of the text§part of the remedy".
    void oneFindingPerFault_data()
    {
        QTest::addColumn<Spoil>("spoil");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<bool>("blocking");
        // An empty list means every finding, the backup folder's included, is marked OK.
        QTest::newRow("all well") << Spoil([](Case &) {}) << QStringList{} << false;
        QTest::newRow("device missing") << Spoil([](Case &c) {
            // COM1 is named explicitly, with a device the tree does not contain, so the finding
            // quotes morvi-ports.ini and the line to change.
            c.tree.write("/home/morvi-ports.ini", "COM1=/dev/ttyUSB5\nCOM2=\nCOM3=\nCOM4=\n");
        }) << QStringList{"Fehler§COM1§/dev/ttyUSB5 (morvi-ports.ini): Gerät nicht vorhanden§Zeile COM1 in"}
                                        << true;
        // Clearing groups yields two findings, one on the port and one on the group, and blocks
        // the connection.
        QTest::newRow("no rights, with the group")
            << Spoil([](Case &c) { c.inputs.identity.groups.clear(); })
            << QStringList{"Fehler§COM1§/dev/ttyUSB0: keine Zugriffsrechte (Gruppe dialout)§\"sudo adduser $USER "
                           "dialout\", dann ab- und wieder anmelden",
                           "Hinweis§dialout§techniker ist kein Mitglied§sudo adduser $USER dialout"}
            << true;
        // /etc/group lists techniker in dialout, but the identity's groups are still empty. The
        // check then tells "entered, log in again" apart from "not a member".
        QTest::newRow("joined, not logged in again")
            << Spoil([](Case &c) {
                   c.inputs.identity.groups.clear();
                   c.tree.write("/etc/group",
                                QStringLiteral("dialout:x:%1:anna,techniker\n").arg(::getegid()).toUtf8());
               })
            << QStringList{"Fehler§COM1§keine Zugriffsrechte (Gruppe dialout)§ab- und wieder anmelden",
                           "Hinweis§dialout§eingetragen§ab- und wieder anmelden"}
            << true;
        QTest::newRow("held by another process, named by id")
            << Spoil([](Case &c) {
                   // minicom holds /dev/ttyUSB0, yet the finding names the port as configured,
                   // through its by-id path.
                   c.tree.write("/home/morvi-ports.ini",
                                "COM1=/dev/serial/by-id/usb-FTDI_FT232R-if00-port0\nCOM2=\nCOM3=\nCOM4=\n");
                   c.tree.process(321, "minicom", {"/dev/null", "/dev/ttyUSB0"});
               })
            << QStringList{"Fehler§COM1§/dev/serial/by-id/usb-FTDI_FT232R-if00-port0: von minicom (PID 321) "
                           "geöffnet§\"kill 321\""}
            << true;
        // The emulator holds both sides of its pseudo-terminal: the far end is no rival.
        const auto emulatorOnPts3 = [](Case &c) {
            // In fdinfo, tty-index 3 ties the emulator's /dev/ptmx descriptor to /dev/pts/3. Its
            // own open of the far end therefore raises no finding.
            c.tree.write("/dev/pts/3", {}, 0660);
            c.tree.write("/home/morvi-ports.ini", "COM1=/dev/pts/3\nCOM2=\nCOM3=\nCOM4=\n");
            c.tree.process(555, "morvi-tx-emulat", {"/dev/ptmx", "/dev/pts/3"});
            c.tree.write("/proc/555/cmdline", QByteArray("./build/tools/tx_emulator/morvi-tx-emulator") + '\0' + "--demo" + '\0');
            c.tree.write("/proc/555/fdinfo/3", "pos:\t0\nflags:\t02100002\ntty-index:\t3\n");
        };
        QTest::newRow("pseudo-terminal held by its emulator") << Spoil(emulatorOnPts3) << QStringList{} << false;
        QTest::newRow("emulator's pseudo-terminal also open in another program")
            << Spoil([emulatorOnPts3](Case &c) {
                   emulatorOnPts3(c);
                   // A second process on the same pseudo-terminal is still a rival, even with the
                   // emulator's pairing in place.
                   c.tree.process(321, "minicom", {"/dev/pts/3"});
               })
            << QStringList{"Fehler§COM1§/dev/pts/3: von minicom (PID 321) geöffnet§\"kill 321\""} << true;
        QTest::newRow("another emulator's master only") << Spoil([emulatorOnPts3](Case &c) {
            emulatorOnPts3(c);
            // With tty-index 4 the master belongs to another terminal, so the emulator's open
            // /dev/pts/3 counts as holding the port.
            c.tree.write("/proc/555/fdinfo/3", "pos:\t0\ntty-index:\t4\n");
        }) << QStringList{"Fehler§COM1§/dev/pts/3: von morvi-tx-emulat (PID 555) geöffnet§kill 555"}
                                                        << true;
        // The lock file's PID 321 matches a process in the tree, so the port is busy and the
        // finding blocks.
        QTest::newRow("locked by a running process") << Spoil([](Case &c) {
            c.tree.process(321, "minicom");
            c.tree.write("/run/lock/LCK..ttyUSB0", "       321\n");
        }) << QStringList{"Fehler§COM1§von minicom (PID 321) belegt (Sperrdatei /run/lock/LCK..ttyUSB0)§kill 321"}
                                                     << true;
        // PID 999 has no process in the tree, so the lock is stale: only a hint, not blocking.
        QTest::newRow("stale lock")
            << Spoil([](Case &c) { c.tree.write("/run/lock/LCK..ttyUSB0", "999\n"); })
            << QStringList{"Hinweis§COM1§veraltete Sperrdatei /run/lock/LCK..ttyUSB0 (PID 999§sudo rm "
                           "/run/lock/LCK..ttyUSB0"}
            << false;
        // Any value other than the 1 ms of the well-set-up case gives a non-blocking hint that
        // names the sysfs file to change.
        QTest::newRow("latency 16") << Spoil([](Case &c) {
            c.tree.write("/sys/bus/usb-serial/devices/ttyUSB0/latency_timer", "16\n");
        }) << QStringList{"Hinweis§COM1§Latenz-Timer 16 ms§/sys/bus/usb-serial/devices/ttyUSB0/latency_timer"}
                                    << false;
        QTest::newRow("ModemManager running")
            << Spoil([](Case &c) { c.tree.process(812, "ModemManager"); })
            << QStringList{"Hinweis§ModemManager§läuft (PID 812)§sudo systemctl stop ModemManager"} << false;
        // The commented-out 0403:6010 line must not match. The live line matches 0403:6001, which
        // both adapters (1-1 and 1-2) report, so there are two findings.
        QTest::newRow("brltty rule matching")
            << Spoil([](Case &c) {
                   c.tree.write(
                       "/usr/lib/udev/rules.d/85-brltty.rules",
                       "# Device: 0403:6010\n#ENV{PRODUCT}==\"403/6010/*\", GOTO=\"brltty_usb_run\"\n"
                       "ENV{PRODUCT}==\"403/6001/*\", ATTRS{manufacturer}==\"FTDI\", GOTO=\"brltty_usb_run\"\n");
               })
            << QStringList{"Fehler§brltty§85-brltty.rules nennt das angeschlossene Gerät 0403:6001 (USB 1-1)§sudo apt "
                           "remove brltty",
                           "Fehler§brltty§0403:6001 (USB 1-2)§/etc/udev/rules.d/85-brltty.rules"}
            << true;
        QTest::newRow("brltty rule masked") << Spoil([](Case &c) {
            c.tree.write("/usr/lib/udev/rules.d/85-brltty.rules", "ATTRS{idVendor}==\"0403\", "
                                                                  "ATTRS{idProduct}==\"6001\"\n");
            // A same-named link in /etc/udev/rules.d to /dev/null masks the rule under /usr/lib,
            // so no finding is reported.
            c.tree.link("/etc/udev/rules.d/85-brltty.rules", "/dev/null");
        }) << QStringList{} << false;
        QTest::newRow("udev rule missing")
            << Spoil([](Case &c) { c.tree.remove("/usr/lib/udev/rules.d/70-morvi-usb-adapter.rules"); })
            << QStringList{"Hinweis§udev-Regel§70-morvi-usb-adapter.rules ist nicht installiert§das Paket morvi"}
            << false;
        // 0644 leaves the adapter's USB node without the access the check demands; it blocks, and
        // the remedy is to replug.
        QTest::newRow("adapter without rights")
            << Spoil([](Case &c) { c.tree.chmod("/dev/bus/usb/001/003", 0644); })
            << QStringList{"Fehler§USB§1-2: /dev/bus/usb/001/003 ohne Zugriffsrechte§aus- und wieder einstecken"}
            << true;
        QTest::newRow("driver holding the adapter for the vendor library")
            << Spoil([](Case &c) { c.inputs.adapterLibraries = {QStringLiteral(MORVI_FAKE_FTD2XX_PATH)}; })
            << QStringList{"Fehler§USB§1-2: der Treiber ftdi_sio hält den Adapter§sudo rmmod ftdi_sio"} << true;
        QTest::newRow("no adapter library")
            << Spoil([](Case &c) { c.inputs.adapterLibraries = {QStringLiteral("/nonexistent/libnothing.so")}; })
            << QStringList{"Fehler§USB§keine Bibliothek§sudo apt install libftdi1-2"} << true;
        QTest::newRow("backup folder too open") << Spoil([](Case &c) {
            QFile::setPermissions(c.backupFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                      QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                                      QFile::ExeOther);
        }) << QStringList{"Hinweis§Sicherungen§offen (Rechte 0755)§chmod 700 "}
                                                << false;
    }
    // Findings are compared in order. Mark and subject must match exactly, while text and remedy
    // only need to contain the expected fragment, so longer wording still passes.
    void oneFindingPerFault()
    {
        QFETCH(Spoil, spoil);
        QFETCH(QStringList, expected);
        QFETCH(bool, blocking);
        Case c;
        spoil(c);
        // As the program shows it: the backup folder's finding after the link's.
        auto findings = connectionCheck(c.inputs);
        // The backup folder's finding goes last, which is why its expectations appear after all
        // link findings.
        findings.push_back(morvi::files::checkBackupFolder(c.backupFolder));
        QStringList problems;
        for (const Finding &f : findings)
            if (f.mark != Finding::Mark::ok)
                problems << markText(f.mark) + u'§' + f.subject + u'§' + f.text + u'§' + f.remedy;
        // Checking the counts first keeps the indexing into problems below within range.
        QCOMPARE(problems.size(), expected.size());
        for (qsizetype i = 0; i < expected.size(); ++i) {
            const QStringList want = expected[i].split(u'§');
            const QStringList got = problems[i].split(u'§');
            QCOMPARE(got.mid(0, 2), want.mid(0, 2));
            QVERIFY2(got[2].contains(want[2]), qPrintable(problems[i]));
            QVERIFY2(got[3].contains(want[3]), qPrintable(problems[i]));
        }
        // Whether the connection is blocked is judged over all findings, the backup folder's
        // included; its hint alone leaves blocking false.
        QCOMPARE(blocksConnection(findings), blocking);
    }

    // On the unspoiled machine, the report's text lines are checked whole, with the mark padded to
    // a fixed width before the subject.
    void wellSetUpMachineReadsAsSuch()
    {
        Case c;
        const QString text = reportText(connectionCheck(c.inputs));
        QVERIFY2(
            text.contains("OK      COM1: /dev/ttyUSB0 (Vorgabe): vorhanden, Treiber ftdi_sio, Zugriff erlaubt, von "
                          "keinem anderen Programm belegt, Latenz-Timer 1 ms\n"),
            qPrintable(text));
        QVERIFY(text.contains("OK      COM2: in morvi-ports.ini ohne Gerät\n"));
        QVERIFY(text.contains("OK      USB: 1-1 0403:6001, Seriennummer A50285BI: kein Programmieradapter, Treiber "
                              "ftdi_sio\n"));
        // The second adapter's line ends in a fragment, because only its start is fixed by this
        // check.
        QVERIFY(text.contains("OK      USB: 1-2 0403:6001, Seriennummer QZK00017: Programmieradapter, Zugriff "
                              "erlaubt, Treiber ftdi_sio (libftdi1 löst ihn"));
        QVERIFY(text.contains("OK      udev-Regel: /usr/lib/udev/rules.d/70-morvi-usb-adapter.rules installiert\n"));
    }
};

// The checks need only the core event loop, not widgets.
QTEST_GUILESS_MAIN(ConnectionCheckTest)
#include "test_connection_check.moc"
