/*
 * Tests saving and loading a transmitter configuration file through a FileBench, whose editor,
 * host, reporter, actions and dialogs record what each step did. Each test writes bytes into a
 * temporary folder with putFile, drives load, save or the Laden1Click and Speichern1Click actions,
 * then compares the editor image, the reports and beeps, the names the host showed and the dialog
 * requests. A saved file holds one decimal line per image byte, then sixteen trailer lines and a
 * final line, all ended by CRLF. Every test runs inside its own CurrentDirGuard, because a load
 * can move the process's current directory.
 */
#include "file_bench.h"
#include "maker.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace morvi;
using namespace morvi::test;
using files::FileDialogRequest;

namespace {

// Gives one decimal line per image byte, in image order, which is the layout the file's first
// lines must have.
QStringList imageLines(const ConfigImage &image)
{
    QStringList lines;
    for (const std::uint8_t byte : image.bytes())
        lines << QString::number(byte);
    return lines;
}

// Joins the lines with CRLF and ends the last one too, so {"1", "2"} becomes "1\r\n2\r\n", as a
// saved file ends its lines.
QByteArray crlf(const QStringList &lines) { return (lines.join("\r\n") + "\r\n").toUtf8(); }

// Re-encodes ASCII text as UTF-16 in the given byte order; with mark the encoder puts a byte order
// mark first, without it nothing tells a reader the encoding.
QByteArray utf16(const QByteArray &ascii, QStringConverter::Encoding encoding, bool mark)
{
    QStringEncoder encoder(encoding, mark ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default);
    return encoder.encode(QString::fromLatin1(ascii));
}

// Differs from the started image in every byte, yet is a file that loads quietly:
// a known type and a compatible firmware.
ConfigImage quietFileImage()
{
    ConfigImage image = startedEditor().image;
    for (int i = 0; i < imageSize; ++i)
        image[i] = static_cast<std::uint8_t>(image[i] + 1 + i);
    // These three are set after the shift so the load keeps the image as read and gives no
    // firmware warning.
    image[offset::transmitterType] = 2;
    image[offset::firmwareMajor] = 2;
    image[offset::firmwareMinor] = 30;
    return image;
}

// The only report a failed load or save may leave: red, with option::block.
const Report loadFailed{" Fehler bei \"Datei laden!\"", colour::red, option::block};
const Report saveFailed{" Fehler bei \"Datei speichern!\"", colour::red, option::block};

// The first report of a successful load or save names the path in green with option 1.
Report fileReport(const QString &path) { return {"Datei: \"" + path.toStdString() + "\"", colour::green, 1}; }

} // namespace

class ConfigFileTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    // Created in init and destroyed in cleanup, so it spans exactly one test function.
    std::optional<CurrentDirGuard> cwd;

private slots:
    void init() { cwd.emplace(); }
    void cleanup() { cwd.reset(); }

    void savedFileHasTheExactLines()
    {
        FileBench b;
        b.host.port = "COM3";
        const QString path = dir.filePath("exact.txc");
        // The host's port is set first because the save writes it as the first line after the
        // image.
        b.save(path);

        const QByteArray bytes = fileBytes(path);
        // The file has 145 lines: 128 image lines, 16 trailer lines and one last line. Equal
        // counts of CRLF, LF and CR show there is no bare CR or LF.
        QCOMPARE(bytes.count("\r\n"), 145);
        QCOMPARE(bytes.count('\n'), 145);
        QCOMPARE(bytes.count('\r'), 145);
        QVERIFY(bytes.endsWith("\r\n"));
        // Splitting on CRLF leaves an empty 146th element after the final line end.
        const QStringList lines = QString::fromLatin1(bytes).split("\r\n");
        QCOMPARE(lines.mid(0, 128), imageLines(b.editor.image));
        // The last three image bytes are 34, 2 and 20; the trailer's firmware text 2.20 and its
        // "34" line match them.
        QCOMPARE(lines.mid(125, 3), (QStringList{"34", "2", "20"}));
        QStringList trailer{"COM3"};
        for (int i = 0; i < 10; ++i)
            trailer << "freier String";
        trailer << "Firmware: 2.20"
                << "3"
                << "34"
                << "--*--"
                << "comments: -reserved-";
        QCOMPARE(lines.mid(128, 16), trailer);
        // The last line must contain maker::web and a fixed text.
        QVERIFY(lines[144].contains("12/2026") && lines[144].contains(maker::web));

        // A good save reports the file and then success, does not beep, makes the saved path the
        // open dialog's name and the shown name, and refreshes the host once.
        QCOMPARE(b.reporter.reports,
                 (std::vector<Report>{fileReport(path), {"erfolgreich gespeichert", colour::green, 2}}));
        QCOMPARE(b.reporter.beeps, 0);
        QCOMPARE(b.actions.openFileName(), path);
        QCOMPARE(b.host.shownNames, QStringList{path});
        QCOMPARE(b.host.refreshes, 1);
    }

    // Row k holds the value (k + i) mod 256 in byte i, so the rows take every
    // value through every position.
    void everyValueLoadsAndSaveLoadSaveIsByteIdentical_data()
    {
        QTest::addColumn<int>("k");
        // With 256 rows each of the imageSize positions takes all 256 values once.
        for (int k = 0; k < 256; ++k)
            QTest::addRow("values from %d", k) << k;
    }
    void everyValueLoadsAndSaveLoadSaveIsByteIdentical()
    {
        QFETCH(int, k);
        ConfigImage crafted;
        for (int i = 0; i < imageSize; ++i)
            crafted[i] = static_cast<std::uint8_t>(k + i);
        const QString source = dir.filePath("crafted.txc");
        QVERIFY(putFile(source, crlf(imageLines(crafted))));

        FileBench first;
        first.load(source);
        Editor expected;
        expected.image = crafted;
        // Running readEDATA on a copy gives the image the load must produce, whatever type byte
        // the row happens to hold.
        expected.readEDATA(); // an unknown type gets the Normal preset
        QCOMPARE(first.editor.image, expected.image);

        const QString saved = dir.filePath("first.txc"), again = dir.filePath("again.txc");
        first.save(saved);
        FileBench second;
        second.load(saved);
        QCOMPARE(second.editor.image, first.editor.image);
        // A second save of the reloaded image must give the same bytes as the first save, trailer
        // included.
        second.save(again);
        QCOMPARE(fileBytes(again), fileBytes(saved));
    }

    void loadEdgeCases_data()
    {
        QTest::addColumn<QByteArray>("bytes"); // a null array: no file at all
        QTest::addColumn<bool>("loads");
        QTest::addColumn<int>("byte99");
        const QStringList good = imageLines(quietFileImage());
        const int goodByte = quietFileImage()[99];
        const auto withLine100 = [&good](const QString &text) {
            QStringList lines = good;
            lines[99] = text;
            return crlf(lines);
        };
        // Values wrap to a byte, so 256 loads as 0 and -1 as 255. A leading blank is accepted, and
        // so are the hex forms $1F and 0x1f (both 31); a trailing blank or an empty line makes the
        // whole load fail.
        QTest::newRow("256") << withLine100("256") << true << 0;
        QTest::newRow("-1") << withLine100("-1") << true << 255;
        QTest::newRow(" 17") << withLine100(" 17") << true << 17;
        QTest::newRow("$1F") << withLine100("$1F") << true << 31;
        QTest::newRow("0x1f") << withLine100("0x1f") << true << 31;
        QTest::newRow("17 ") << withLine100("17 ") << false << 0;
        QTest::newRow("empty line") << withLine100("") << false << 0;
        QTest::newRow("127 lines") << crlf(good.mid(0, 127)) << false << 0;
        QTest::newRow("only the 128 image lines") << crlf(good) << true << goodByte;
        QTest::newRow("anything after line 128") << crlf(good + QStringList{"COM9", "junk", ""}) << true << goodByte;
        // LF ends, a last line with no end, and CR-only ends all load.
        QTest::newRow("LF ends, last line open") << good.join("\n").toUtf8() << true << goodByte;
        QTest::newRow("CR ends") << (good.join("\r") + "\r").toUtf8() << true << goodByte;
        // UTF-8 and UTF-16 files load when they start with a byte order mark; UTF-16 without one
        // fails.
        QTest::newRow("UTF-8 mark") << "\xEF\xBB\xBF" + crlf(good) << true << goodByte;
        QTest::newRow("UTF-16 LE mark") << utf16(crlf(good), QStringConverter::Utf16LE, true) << true << goodByte;
        QTest::newRow("UTF-16 BE mark") << utf16(crlf(good), QStringConverter::Utf16BE, true) << true << goodByte;
        QTest::newRow("UTF-16 without mark") << utf16(crlf(good), QStringConverter::Utf16LE, false) << false << 0;
        QTest::newRow("no file") << QByteArray() << false << 0;
    }
    void loadEdgeCases()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, loads);
        QFETCH(int, byte99);
        // Each row gets its own file named after its data tag. The shared folder may still hold a
        // file from an earlier run, so it is removed first; that way the "no file" row really
        // finds none.
        const QString path = dir.filePath(QTest::currentDataTag() + QStringLiteral(".txc"));
        QFile::remove(path);
        if (!bytes.isNull()) QVERIFY(putFile(path, bytes));

        FileBench b;
        // The start name is set so that a failed load can be seen to leave it as the shown name.
        b.actions.setOpenFileName(files::startFileName);
        const Editor before = b.editor;
        b.load(path);

        // The open dialog keeps the chosen file; the status bar names only a file that loaded.
        QCOMPARE(b.actions.openFileName(), path);
        // The shown name and the config name change only on success; a failure shows the start
        // name again and clears the config name.
        QCOMPARE(b.host.shownNames.last(), loads ? path : files::startFileName);
        QCOMPARE(b.actions.configName(), loads ? path : QString());
        // The host refreshes once whether or not the load succeeds.
        QCOMPARE(b.host.refreshes, 1);
        if (loads) {
            ConfigImage expected = quietFileImage();
            expected[99] = static_cast<std::uint8_t>(byte99);
            QCOMPARE(b.editor.image, expected);
            QCOMPARE(b.reporter.reports, (std::vector<Report>{fileReport(path), {"geladen !", colour::green, 2}}));
            QCOMPARE(b.reporter.beeps, 0);
            // After a good load the save dialog offers the loaded file.
            QCOMPARE(b.actions.saveFileName(), path);
        } else {
            // A failed load leaves the image and key class flags as they were. It reports
            // loadFailed with one beep, keeps "default.txc" for the save dialog and derives
            // nothing on the host.
            QCOMPARE(b.editor.image, before.image);
            QVERIFY(b.editor.keyClassFlags == before.keyClassFlags);
            QCOMPARE(b.reporter.reports, std::vector<Report>{loadFailed});
            QCOMPARE(b.reporter.beeps, 1);
            QCOMPARE(b.actions.saveFileName(), QStringLiteral("default.txc"));
            QVERIFY(b.host.derived.empty());
        }
    }

    void loadReportsAnIncompatibleFirmware_data()
    {
        QTest::addColumn<int>("major");
        QTest::addColumn<int>("minor");
        QTest::addColumn<bool>("compatible");
        // 3.00 must warn and 2.59 must not, which brackets the compatible range from above.
        QTest::newRow("3.00") << 3 << 0 << false;
        QTest::newRow("2.59") << 2 << 59 << true;
    }
    void loadReportsAnIncompatibleFirmware()
    {
        QFETCH(int, major);
        QFETCH(int, minor);
        QFETCH(bool, compatible);
        ConfigImage file = quietFileImage();
        file[offset::firmwareMajor] = static_cast<std::uint8_t>(major);
        file[offset::firmwareMinor] = static_cast<std::uint8_t>(minor);
        const QString path = dir.filePath("firmware.txc");
        QVERIFY(putFile(path, crlf(imageLines(file))));

        FileBench b;
        b.load(path);
        // Even an incompatible file replaces the image.
        QCOMPARE(b.editor.image, file); // loaded all the same
        std::vector<Report> expected{fileReport(path), {"geladen !", colour::green, 2}};
        // Incompatible firmware adds three red warnings after the success report, the last with
        // option 2, and one beep.
        if (!compatible) {
            expected.push_back({"Achtung: die geladene Datei wurde ursprünglich für eine nicht kompatible "
                                "Firmwareversion abgespeichert.",
                                colour::red, 0});
            expected.push_back({"Die Einstellungen können daher falsch sein !", colour::red, 0});
            expected.push_back(
                {"Es wird dringend empfohlen eine komplett neue Konfiguration zu erstellen!", colour::red, 2});
        }
        QCOMPARE(b.reporter.reports, expected);
        QCOMPARE(b.reporter.beeps, compatible ? 0 : 1);
        // knownFirmware takes the file's version only when it is compatible; otherwise it stays a
        // default FirmwareVersion.
        const FirmwareVersion known =
            compatible ? FirmwareVersion{std::uint8_t(major), std::uint8_t(minor)} : FirmwareVersion{};
        QVERIFY(b.editor.knownFirmware == known);
    }

    // After a load, good or bad, a send limit in the image checks maxBegrenzung.
    void sendLimitChecksTheBox_data()
    {
        QTest::addColumn<bool>("fileIsGood");
        QTest::newRow("limit loaded") << true;
        QTest::newRow("limit kept after a failed load") << false;
    }
    void sendLimitChecksTheBox()
    {
        QFETCH(bool, fileIsGood);
        ConfigImage file = quietFileImage();
        file[offset::maxSendCount] = 5;
        QStringList lines = imageLines(file);
        if (!fileIsGood) lines[3] = "x";
        const QString path = dir.filePath("limit.txc");
        QVERIFY(putFile(path, crlf(lines)));
        FileBench b;
        // For the good file the editor starts at 0, so the checked box can only come from the
        // file's 5; for the bad file it starts at 3, so the box must come from the value kept.
        b.editor.image[offset::maxSendCount] = fileIsGood ? 0 : 3;
        b.load(path);
        QVERIFY(b.host.boxes.sendLimit);
        QCOMPARE(b.editor.image[offset::maxSendCount], std::uint8_t(fileIsGood ? 5 : 3));
    }

    void cancelledDialogs_data()
    {
        QTest::addColumn<bool>("saving");
        QTest::addColumn<QString>("message");
        QTest::newRow("save") << true << "\"Datei Speichern\" abgebrochen";
        QTest::newRow("load") << false << "\"Datei Laden\" abgebrochen";
    }
    void cancelledDialogs()
    {
        QFETCH(bool, saving);
        QFETCH(QString, message);
        FileBench b;
        b.actions.setOpenFileName(files::startFileName);
        const Editor before = b.editor;
        const QString folder = QDir::currentPath();
        // No answer is given to the dialog, so the action is cancelled and must report in red with
        // option 3, without a beep, the image or the current directory changing.
        saving ? b.actions.Speichern1Click() : b.actions.Laden1Click();
        QCOMPARE(b.reporter.reports, (std::vector<Report>{{message.toStdString(), colour::red, 3}}));
        QCOMPARE(b.reporter.beeps, 0);
        QCOMPARE(b.editor.image, before.image);
        QCOMPARE(b.host.refreshes, 1);
        QCOMPARE(QDir::currentPath(), folder);
        // A cancelled load hands the open dialog's name to the save dialog.
        QCOMPARE(b.actions.saveFileName(), saving ? QStringLiteral("default.txc") : files::startFileName);
    }

    // After a read the save dialog offers a name not yet taken in the folder
    // of the last file chosen, never the file loaded before; the name shown
    // and logged is the transmitter's until the next save.
    void readFromTransmitterOffersANewName_data()
    {
        QTest::addColumn<QStringList>("taken");
        QTest::addColumn<QString>("offered");
        QTest::newRow("first read that day") << QStringList{} << "Sender_2026-12-13.txc";
        QTest::newRow("read earlier that day") << QStringList{"Sender_2026-12-13.txc"} << "Sender_2026-12-13_2.txc";
        QTest::newRow("two reads earlier")
            << QStringList{"Sender_2026-12-13.txc", "Sender_2026-12-13_2.txc"} << "Sender_2026-12-13_3.txc";
    }
    void readFromTransmitterOffersANewName()
    {
        QFETCH(QStringList, taken);
        QFETCH(QString, offered);
        // A fresh folder per row, so names taken in one row do not leak into the next.
        QTemporaryDir folder;
        FileBench b;
        const QString customer = folder.filePath("kunde.txc");
        // Saving and then loading a customer file makes this folder the last one chosen and gives
        // the bench a loaded file that the read must not offer.
        b.save(customer);
        b.load(customer);
        for (const QString &name : taken)
            QVERIFY(putFile(folder.filePath(name), "x"));

        // A fixed date makes the offered name predictable.
        b.actions.readFromTransmitter(QDate(2026, 12, 13));
        QCOMPARE(b.host.shownNames.last(), QStringLiteral("vom Sender gelesen"));
        // Both dialogs are cancelled; the last request is the save dialog's, and its initial name
        // is the one checked.
        b.actions.Laden1Click();     // cancelled
        b.actions.Speichern1Click(); // cancelled
        QCOMPARE(b.dialogs.requests.back().initialName, folder.filePath(offered));
        // Until a save, the config name stays the transmitter label; the save then makes the saved
        // path both the config name and the shown name.
        QCOMPARE(b.actions.configName(), QStringLiteral("vom Sender gelesen"));
        b.save(folder.filePath(offered));
        QCOMPARE(b.actions.configName(), folder.filePath(offered));
        QCOMPARE(b.host.shownNames.last(), folder.filePath(offered));
    }

    void dialogsAndCurrentDirectory()
    {
        FileBench b;
        b.actions.setOpenFileName(files::startFileName);
        QVERIFY(QDir(dir.path()).mkpath("deep/er"));
        const QString path = dir.filePath("deep/er/x.txc");
        // The three requests are the cancelled open, the save and the load, in that order.
        b.actions.Laden1Click(); // cancelled
        b.save(path);
        b.load(path);

        const QStringList filters{"Handsender-Konfiguration (*.txc)", "alle Dateien (*.*)"};
        const auto &r = b.dialogs.requests;
        QCOMPARE(r.size(), 3u);
        // The open dialog needs an existing file and does not confirm an overwrite; the save
        // dialog does the reverse.
        QVERIFY(r[0].kind == FileDialogRequest::Kind::Open && r[0].mustExist && !r[0].confirmOverwrite);
        QCOMPARE(r[0].title, QStringLiteral("Datei Laden"));
        QCOMPARE(r[0].initialName, QStringLiteral("neue datei.txc"));
        QVERIFY(r[1].kind == FileDialogRequest::Kind::Save && !r[1].mustExist && r[1].confirmOverwrite);
        QCOMPARE(r[1].title, QStringLiteral("Datei Speichern"));
        QCOMPARE(r[1].initialName, QStringLiteral("neue datei.txc"));
        // After the save, the load dialog starts at the saved path.
        QCOMPARE(r[2].initialName, path);
        for (const auto &request : r) {
            QCOMPARE(request.filters, filters);
            QCOMPARE(request.defaultSuffix, QStringLiteral("txc"));
        }
        // A load moves the current directory to the loaded file's folder.
        QCOMPARE(QDir::currentPath(), QFileInfo(path).absolutePath());
    }

    void failedSaveKeepsTheOldFile_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("folder is a file") << "folder is a file";
        QTest::newRow("write cut short") << "write cut short";
        QTest::newRow("read-only folder") << "read-only folder";
    }
    void failedSaveKeepsTheOldFile()
    {
        QFETCH(QString, how);
        QTemporaryDir folder;
        const QByteArray old = "old file\r\n";
        QString target = folder.filePath("kept.txc");
        QVERIFY(putFile(target, old));
        FileBench b;
        b.actions.setOpenFileName(files::startFileName);

        if (how == "folder is a file") {
            // The parent of this target is the existing file kept.txc, so no file can be created
            // there.
            target = folder.filePath("kept.txc/inner.txc");
            b.save(target);
        } else if (how == "write cut short") {
            const FileSizeLimit limit(64); // the old file is smaller, a new one is not
            b.save(target);
        } else {
            // The folder is made read-only. A probe write shows whether this user can still write
            // into it.
            QFile::setPermissions(folder.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
            const bool writable = putFile(folder.filePath("probe"), "x");
            if (!writable) b.save(target);
            // Write permission comes back before any skip or check, so the temporary folder can be
            // removed afterwards.
            QFile::setPermissions(folder.path(),
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            if (writable) QSKIP("this user writes into read-only folders (root); the other rows cover the failure");
        }
        // The old file keeps its bytes, and no other file, hidden ones included, is left in the
        // folder.
        QCOMPARE(fileBytes(folder.filePath("kept.txc")), old);
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"kept.txc"});
        QCOMPARE(b.reporter.reports, std::vector<Report>{saveFailed});
        QCOMPARE(b.reporter.beeps, 1);
        // After a failed save the open dialog keeps its earlier name.
        QCOMPARE(b.actions.openFileName(), files::startFileName);
        QCOMPARE(b.host.refreshes, 1);
    }
};

QTEST_GUILESS_MAIN(ConfigFileTest)
#include "test_config_file.moc"
