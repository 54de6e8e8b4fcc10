/*
 * Tests reading and writing morvi.ini, the program settings file, and the extras file kept beside
 * it. morvi.ini holds marker lines, each followed by values: the remembered directory, the COM
 * port number, and left and top for three windows. Each test runs with the current directory set
 * to a temporary root, where SettingsFilePath points and from which readSettingsFile changes into
 * a remembered folder. The tests cover how leniently lines are parsed, the mapping of
 * portNumberLine, a write-read round trip, the extras file together with an older USB choice file,
 * and failed writes that must leave the old file in place.
 */
#include "file_bench.h"
#include "settings_extras.h"
#include "settings_file.h"

#include <QTemporaryDir>
#include <QtTest>

#include <climits>

using namespace morvi::files;
using morvi::test::CurrentDirGuard;
using morvi::test::fileBytes;
using morvi::test::putFile;

namespace {

// Turns a window position into a QPoint as (left, top) for comparisons.
QPoint point(WindowPosition p) { return {p.left, p.top}; }

// Joins the lines with CRLF and ends the last one too.
QByteArray ini(const QStringList &lines) { return (lines.join("\r\n") + "\r\n").toUtf8(); }

// A full file; %DIR% stands for a folder that exists.
const QStringList full{"#directory#", "%DIR%", "#COM#", "2",        "#posmain#", "-1200", "$20",
                       "#poshelp#",   " 7",    "-8",    "#possys#", "300",       "0x1F"};

// Takes a 1-based line number, so replaced(4, "12") changes the port line.
QStringList replaced(int line, const QString &text)
{
    QStringList lines = full;
    lines[line - 1] = text;
    return lines;
}

} // namespace

class SettingsFileTest : public QObject {
    Q_OBJECT
    QTemporaryDir root;
    // Holds the directory the test started in for one test function; it is created in init and
    // reset in cleanup.
    std::optional<CurrentDirGuard> cwd;

private slots:
    void init()
    {
        cwd.emplace();
        // Tests start in root, so SettingsFilePath resolves there and a failed directory change
        // leaves root current.
        QVERIFY(QDir::setCurrent(root.path()));
    }
    void cleanup() { cwd.reset(); }

    void read_data()
    {
        QTest::addColumn<QByteArray>("bytes"); // null: no file
        QTest::addColumn<bool>("dirChanged");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QPoint>("main");
        QTest::addColumn<QPoint>("help");
        QTest::addColumn<QPoint>("sys");
        QTest::addColumn<bool>("complete");
        const QPoint dMain = point(designPosition::main), dHelp = point(designPosition::help),
                     dSys = point(designPosition::system);
        // full gives main (-1200, $20 = 32), help (7 with its leading blank, -8) and sys (300,
        // 0x1F = 31).
        const QPoint main(-1200, 32), help(7, -8), sys(300, 31);
        QTest::newRow("first run, no file") << QByteArray() << false << "1" << dMain << dHelp << dSys << false;
        QTest::newRow("full") << ini(full) << true << "2" << main << help << sys << true;
        QTest::newRow("LF ends, UTF-8 mark")
            << "\xEF\xBB\xBF" + full.join("\n").toUtf8() << true << "2" << main << help << sys << true;
        QTest::newRow("markers 1 and 3 free") << ini(replaced(1, "dir").mid(0, 2) + replaced(3, "x").mid(2)) << true
                                              << "2" << main << help << sys << true;
        // The port line is kept as text: empty, "2a" and "12" all come back as read.
        QTest::newRow("line 4 empty") << ini(replaced(4, "")) << true << "" << main << help << sys << true;
        QTest::newRow("line 4 not a number") << ini(replaced(4, "2a")) << true << "2a" << main << help << sys << true;
        QTest::newRow("line 4 is 12") << ini(replaced(4, "12")) << true << "12" << main << help << sys << true;
        QTest::newRow("capitalised marker")
            << ini(replaced(5, "#POSMAIN#")) << true << "2" << dMain << help << sys << true;
        QTest::newRow("marker with a blank")
            << ini(replaced(8, "#poshelp# ")) << true << "2" << main << dHelp << sys << true;
        // A missing directory changes nothing, leaves directory empty, and the rest still reads as
        // complete.
        QTest::newRow("directory missing")
            << ini(replaced(2, "/no/such/folder")) << false << "2" << main << help << sys << true;
        // A marker with no values after it makes the file incomplete, while stopping after the
        // port line does not.
        QTest::newRow("five lines") << ini(full.mid(0, 5)) << true << "2" << dMain << dHelp << dSys << false;
        QTest::newRow("four lines") << ini(full.mid(0, 4)) << true << "2" << dMain << dHelp << dSys << true;
        // A top that is no integer keeps the left already read, puts 145 as top, leaves later
        // windows at design positions and makes the file incomplete.
        QTest::newRow("top not an integer")
            << ini(replaced(7, "oben")) << true << "2" << QPoint(-1200, 145) << dHelp << dSys << false;
        // A trailing blank on help's left ends reading: help and sys keep their design positions.
        QTest::newRow("trailing blank ends") << ini(replaced(9, "7 ")) << true << "2" << main << dHelp << dSys << false;
        // An empty file counts as complete but changes no directory and leaves the port text
        // empty.
        QTest::newRow("empty file") << QByteArray("") << false << "" << dMain << dHelp << dSys << true;
    }
    void read()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, dirChanged);
        QFETCH(QString, port);
        QFETCH(QPoint, main);
        QFETCH(QPoint, help);
        QFETCH(QPoint, sys);
        QFETCH(bool, complete);
        const QString folder = root.filePath("remembered");
        QVERIFY(QDir().mkpath(folder));
        const QString path = SettingsFilePath();
        QCOMPARE(path, root.filePath("morvi.ini"));
        QFile::remove(path);
        // %DIR% becomes the folder created just above, so the directory line names a folder that
        // exists.
        if (!bytes.isNull()) QVERIFY(putFile(path, QString::fromUtf8(bytes).replace("%DIR%", folder).toUtf8()));

        ProgramSettings s;
        QStringList Memo1;
        // The return value says whether the file was complete.
        QCOMPARE(readSettingsFile(path, s, Memo1), complete);
        QCOMPARE(QDir::currentPath(), dirChanged ? folder : root.path());
        QCOMPARE(s.directory, dirChanged ? folder : QString());
        // With no file the port falls back to COM1 and nothing is saved as read.
        if (bytes.isNull()) {
            QCOMPARE(s.portName, QStringLiteral("COM1"));
            QCOMPARE(s.SavedComNumber, QString());
        } else {
            // A line that is no port number means COM1; it is still written back as read.
            const bool number = QRegularExpression(QStringLiteral("^[0-9]+$")).match(port).hasMatch();
            // For example "2a" gives COM1 but keeps "2a", and "12" gives COM12.
            QCOMPARE(s.portName, "COM" + (number ? port : QStringLiteral("1")));
            QCOMPARE(s.SavedComNumber, port);
        }
        QCOMPARE(point(s.posMain), main);
        QCOMPARE(point(s.posHelp), help);
        QCOMPARE(point(s.posSystem), sys);
    }

    void portNumberLine_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("saved");
        QTest::addColumn<QString>("line");
        // An available port writes its own number. An unavailable one, marked "(f)", writes back
        // the saved number, or its own number when nothing was saved. USB with nothing saved
        // writes an empty line.
        QTest::newRow("available port") << "COM2"
                                        << "1"
                                        << "2";
        QTest::newRow("unavailable port") << "COM3 (f)"
                                          << "1"
                                          << "1";
        QTest::newRow("unavailable port, nothing read") << "COM3 (f)"
                                                        << ""
                                                        << "3";
        QTest::newRow("USB, nothing read") << " USB "
                                           << ""
                                           << "";
        QTest::newRow("two-digit port") << "COM12"
                                        << "12"
                                        << "12";
    }
    void portNumberLine()
    {
        QFETCH(QString, status);
        QFETCH(QString, saved);
        QFETCH(QString, line);
        QCOMPARE(morvi::files::portNumberLine(status, saved), line);
    }

    void writeThenRead()
    {
        ProgramSettings s;
        s.directory = root.filePath("sub");
        QVERIFY(QDir().mkpath(s.directory));
        s.SavedComNumber = "4";
        s.posMain = {-5, 145};
        s.posHelp = {1900, 0};
        const QString path = root.filePath("morvi.ini");
        QStringList Memo1;
        // The port line comes from portNumberLine: the status COM2 is available, so "2" is written
        // even though SavedComNumber is "4". posSystem was never set, so its design values 430 and
        // 246 are written.
        QVERIFY(writeSettingsFile(path, s, "COM2", Memo1));
        QCOMPARE(fileBytes(path), ("#directory#\r\n" + s.directory +
                                   "\r\n#COM#\r\n2\r\n#posmain#\r\n-5\r\n145\r\n"
                                   "#poshelp#\r\n1900\r\n0\r\n#possys#\r\n430\r\n246\r\n")
                                      .toUtf8());

        ProgramSettings back;
        QVERIFY(readSettingsFile(path, back, Memo1));
        QCOMPARE(back.portName, QStringLiteral("COM2"));
        // Reading the file back gives the same positions and directory, and COM2 as the port.
        QVERIFY(back.posMain == s.posMain && back.posHelp == s.posHelp && back.posSystem == s.posSystem);
        QCOMPARE(back.directory, s.directory);
    }

    // The extras file beside morvi.ini: the older morvi-usb.ini is read once
    // (only when the extras file has no fast choice) and removed once the
    // extras file is written; a damaged extras file keeps what can be read.
    void extrasAndTheOlderUsbFile_data()
    {
        QTest::addColumn<QByteArray>("extras"); // null: no file
        QTest::addColumn<QByteArray>("old");    // null: no file
        // A fast value of -1 means readSettingsExtras returned no fast choice.
        QTest::addColumn<int>("fast");          // -1: no choice
        QTest::addColumn<QStringList>("recent");
        const QByteArray list = "zuletzt=/a/x.txc\r\nzuletzt=/b/y.txc\r\n";
        QTest::newRow("neither") << QByteArray() << QByteArray() << -1 << QStringList{};
        // The older USB file supplies the fast choice only when the extras file has none; the
        // extras file's recent list is read either way.
        QTest::newRow("older file only, fast") << QByteArray() << QByteArray("schnell=1\r\n") << 1 << QStringList{};
        QTest::newRow("older file only, standard") << list << QByteArray("schnell=0\r\n") << 0
                                                   << QStringList{"/a/x.txc", "/b/y.txc"};
        QTest::newRow("the extras file's choice wins") << "schnell=0\r\n" + list << QByteArray("schnell=1\r\n") << 0
                                                       << QStringList{"/a/x.txc", "/b/y.txc"};
        // Stray bytes, the out-of-range schnell=2 and an empty zuletzt entry are all dropped, and
        // the one good path is kept.
        QTest::newRow("damaged extras file")
            << QByteArray("\x01\x80\x81schnell=2\r\nzuletzt=\r\nzuletzt=/a/x.txc\r\n\x02") << QByteArray() << -1
            << QStringList{"/a/x.txc"};
        QByteArray tooMany;
        for (int i = 1; i <= 10; ++i)
            tooMany += "zuletzt=/f" + QByteArray::number(i) + ".txc\r\n";
        // A repeated path keeps only its first place, and the list stops at eight entries.
        QTest::newRow("more than eight, one twice") << "zuletzt=/f2.txc\r\n" + tooMany << QByteArray() << -1
                                                    << QStringList{"/f2.txc", "/f1.txc", "/f3.txc", "/f4.txc",
                                                                   "/f5.txc", "/f6.txc", "/f7.txc", "/f8.txc"};
    }
    void extrasAndTheOlderUsbFile()
    {
        QFETCH(QByteArray, extras);
        QFETCH(QByteArray, old);
        QFETCH(int, fast);
        QFETCH(QStringList, recent);
        const QString settings = root.filePath("morvi.ini");
        // morvi.ini gets a known content so the test can show that writing the extras leaves it
        // alone.
        QVERIFY(putFile(settings, "untouched\r\n"));
        if (!extras.isNull()) QVERIFY(putFile(root.filePath(extrasFileName), extras));
        if (!old.isNull()) QVERIFY(putFile(root.filePath(oldUsbChoiceFileName), old));

        SettingsExtras read = readSettingsExtras(settings);
        QCOMPARE(read.fastUsb.has_value() ? int(*read.fastUsb) : -1, fast);
        QCOMPARE(read.recentFiles, recent);

        // addRecentFile puts the new path first; after a write and a read back, the list is that
        // path followed by the old list, cut to recentFileCount.
        addRecentFile(read.recentFiles, "/neu.txc");
        QVERIFY(writeSettingsExtras(settings, read));
        // Writing the extras file removes the older USB file.
        QVERIFY(!QFile::exists(root.filePath(oldUsbChoiceFileName)));
        QCOMPARE(fileBytes(settings), QByteArray("untouched\r\n"));
        const SettingsExtras back = readSettingsExtras(settings);
        QCOMPARE(back.fastUsb, read.fastUsb);
        QCOMPARE(back.recentFiles, (QStringList{"/neu.txc"} + recent).mid(0, recentFileCount));
        // root is shared by all rows, so both files are removed before the next row.
        for (const char *name : {"morvi.ini", extrasFileName})
            QVERIFY(QFile::remove(root.filePath(name)));
    }

    void failedWriteKeepsTheOldFile_data()
    {
        QTest::addColumn<bool>("folderIsFile");
        QTest::newRow("folder is a file") << true;
        QTest::newRow("write cut short") << false;
    }
    void failedWriteKeepsTheOldFile()
    {
        QFETCH(bool, folderIsFile);
        const QString path = root.filePath("morvi.ini");
        QVERIFY(putFile(path, "old\r\n"));
        QStringList Memo1;
        if (folderIsFile) {
            // The target's parent is the file morvi.ini itself, so the write cannot create it.
            QVERIFY(!writeSettingsFile(path + "/morvi.ini", {}, "COM1", Memo1));
        } else {
            // The 16-byte limit is above the 5 bytes of "old\r\n" but below a full settings file,
            // so the write stops partway.
            const morvi::test::FileSizeLimit limit(16);
            QVERIFY(!writeSettingsFile(path, {}, "COM1", Memo1));
        }
        // The old bytes survive, and no other file, hidden ones included, is left beside it.
        QCOMPARE(fileBytes(path), QByteArray("old\r\n"));
        QCOMPARE(QDir(root.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"morvi.ini"});
    }
};

QTEST_GUILESS_MAIN(SettingsFileTest)
#include "test_settings_file.moc"
