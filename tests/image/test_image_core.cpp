/*
 * Checks how the Editor turns key classes and options into image bytes and back, with no link
 * involved. makeEDATA completes the image: it packs the class masks, fills in the send limit and
 * stamps the version. readEDATA derives key classes and state from the bytes. calculatechecksum,
 * checkfirmware and checkReadImage judge an image and report through a RecordingReporter, which
 * collects beeps, reports, trace lines and the firmware label for comparison. Most tests start
 * from startedEditor, change a few bytes, make one call, then compare bytes and what was reported.
 */
#include "editor.h"
#include "presets.h"
#include "qt_string.h"
#include "recording_reporter.h"

#include <QtTest>

using namespace morvi;
using morvi::test::RecordingReporter;

// Registered so KeyClass can serve as a test data column in the mask rows.
Q_DECLARE_METATYPE(morvi::KeyClass)

namespace {

// The image as a fresh start leaves it: reset, Normal preset, version stamp.
Editor startedEditor()
{
    Editor e;
    e.resetImage();
    applyPreset(e.image, TransmitterType::Normal);
    // These two land at bytes 124 and 125, as the default table in the first test expects.
    e.image[offset::softwareMajor] = 3;
    e.image[offset::softwareMinor] = 34;
    return e;
}

const QString cyclicWarning = QStringLiteral(
    "ACHTUNG!!!: wenn \"zykl. Sendung\" aktiviert ist, dann muss auch \"max-TX-Anz\" eingestellt sein!\"");

} // namespace

class ImageCoreTest : public QObject {
    Q_OBJECT
private slots:
    // After completion with no options set, every byte missing from the defaults table is zero,
    // and bytes 126 and 127 come out as 2 and 20. The checksum over this image is 255, traced last
    // on mem1, with no beep and no report.
    void startDefaultsCompleteToChecksum255()
    {
        Editor e = startedEditor();
        RecordingReporter r;
        e.makeEDATA({}, r);
        ConfigImage expected;
        const std::pair<int, int> defaults[] = {{1, 1},    {4, 25},   {5, 1},   {6, 4},    {95, 40},
                                                {100, 20}, {101, 25}, {102, 2}, {110, 60}, {112, 40},
                                                {124, 3},  {125, 34}, {126, 2}, {127, 20}};
        for (auto [index, value] : defaults)
            expected[index] = static_cast<std::uint8_t>(value);
        QCOMPARE(e.image, expected);
        QCOMPARE(e.calculatechecksum(r), std::uint8_t{255});
        QCOMPARE(qs(r.traces.mem1.back()), QStringLiteral("checksumme: 255"));
        QCOMPARE(r.beeps, 0);
        QVERIFY(r.reports.empty());
    }

    void checksumCountsExactlyTheProgrammedFields_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("counted");
        // Every byte counts except 114, 117 to 122, 126 and 127; byte 122 is where checkReadImage
        // finds the stored checksum.
        for (int i = 0; i < imageSize; ++i) {
            const bool counted = i != 114 && !(i >= 117 && i <= 122) && i != 126 && i != 127;
            QTest::addRow("byte %d", i) << i << counted;
        }
    }
    void checksumCountsExactlyTheProgrammedFields()
    {
        QFETCH(int, index);
        QFETCH(bool, counted);
        Editor e = startedEditor();
        RecordingReporter r;
        const auto before = e.calculatechecksum(r);
        // Adding 7 always changes the byte modulo 256, so a checksum that moves shows the byte is
        // counted.
        e.image[index] = static_cast<std::uint8_t>(e.image[index] + 7);
        QCOMPARE(e.calculatechecksum(r) != before, counted);
    }

    // Mask pairs start at 2 for digit keys, 104 for green, 106 for blue and 108 for yellow. Keys 1
    // to 8 fill the first byte from bit 7 down, and keys 9 to 16 fill the second. So key 5 is
    // 128>>4 = 8, and key 9 is 128 in the second byte.
    void masksPackKeysMostSignificantFirst_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<KeyClass>("keyClass");
        QTest::addColumn<int>("maskOffset");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second");
        QTest::newRow("key 1 green") << 1 << KeyClass::FixedFunction << 104 << 128 << 0;
        QTest::newRow("key 16 yellow") << 16 << KeyClass::GroupSelect << 108 << 0 << 1;
        QTest::newRow("key 8 orange") << 8 << KeyClass::Digit << 2 << 1 << 0;
        QTest::newRow("key 9 orange") << 9 << KeyClass::Digit << 2 << 0 << 128;
        QTest::newRow("key 5 blue") << 5 << KeyClass::GroupFunction << 106 << 8 << 0;
    }
    void masksPackKeysMostSignificantFirst()
    {
        QFETCH(int, key);
        QFETCH(KeyClass, keyClass);
        QFETCH(int, maskOffset);
        QFETCH(int, first);
        QFETCH(int, second);
        Editor e = startedEditor();
        RecordingReporter r;
        // Stale mask bits from an earlier image must not survive completion.
        for (int m : {2, 3, 104, 105, 106, 107, 108, 109})
            e.image[m] = 0xFF;
        // No key of the started editor has a class, so this one key is the only bit any mask may
        // hold after completion.
        e.keyClassFlags[key - 1].set(keyClass, true);
        e.makeEDATA({}, r);
        for (int m : {2, 104, 106, 108}) {
            QCOMPARE(int(e.image[m]), m == maskOffset ? first : 0);
            QCOMPARE(int(e.image[m + 1]), m == maskOffset ? second : 0);
        }
        // And back: deriving from the packed masks gives the same flags.
        const KeyClassFlags packed = e.keyClassFlags;
        // readEDATA rebuilds keyClassFlags from the mask bytes; equality shows that packing and
        // deriving undo each other for this key.
        e.readEDATA();
        QCOMPARE(e.keyClassFlags, packed);
    }

    // A key found in two masks keeps both flags through derivation and completion; only shownClass
    // picks one of them, green first.
    void keyInTwoMasksKeepsBothUntilEdited()
    {
        Editor e = startedEditor();
        RecordingReporter r;
        e.image[104] = 0x08; // key 5 green
        e.image[106] = 0x08; // key 5 blue
        e.readEDATA();
        QVERIFY(e.keyClassFlags[4].has(KeyClass::FixedFunction));
        QVERIFY(e.keyClassFlags[4].has(KeyClass::GroupFunction));
        QCOMPARE(shownClass(e.keyClassFlags[4]), KeyClass::FixedFunction);
        e.makeEDATA({}, r);
        QCOMPARE(int(e.image[104]), 0x08);
        QCOMPARE(int(e.image[106]), 0x08);
    }

    // Each class added takes over what is shown, so precedence runs FixedFunction, GroupFunction,
    // Digit, GroupSelect; setting Disabled clears every flag.
    void shownClassFollowsFlagOrder()
    {
        KeyMembership m;
        QCOMPARE(shownClass(m), KeyClass::Disabled);
        m.set(KeyClass::GroupSelect, true);
        QCOMPARE(shownClass(m), KeyClass::GroupSelect);
        m.set(KeyClass::Digit, true);
        QCOMPARE(shownClass(m), KeyClass::Digit);
        m.set(KeyClass::GroupFunction, true);
        QCOMPARE(shownClass(m), KeyClass::GroupFunction);
        m.set(KeyClass::FixedFunction, true);
        QCOMPARE(shownClass(m), KeyClass::FixedFunction);
        m.set(KeyClass::Disabled, true);
        QVERIFY(!m.any());
    }

    // Compatible means 2.02 to 2.59, or exactly 0.00. The minor number is shown with at least two
    // digits, so 3.0 reads 3.00, while 1.255 stays 1.255.
    void firmwareRule_data()
    {
        QTest::addColumn<int>("major");
        QTest::addColumn<int>("minor");
        QTest::addColumn<bool>("compatible");
        QTest::addColumn<QString>("label");
        QTest::newRow("2.02") << 2 << 2 << true << "2.02";
        QTest::newRow("2.59") << 2 << 59 << true << "2.59";
        QTest::newRow("2.05") << 2 << 5 << true << "2.05";
        QTest::newRow("0.00") << 0 << 0 << true << "0.00";
        QTest::newRow("2.01") << 2 << 1 << false << "2.01";
        QTest::newRow("2.60") << 2 << 60 << false << "2.60";
        QTest::newRow("1.255") << 1 << 255 << false << "1.255";
        QTest::newRow("3.0") << 3 << 0 << false << "3.00";
        QTest::newRow("0.1") << 0 << 1 << false << "0.01";
    }
    void firmwareRule()
    {
        QFETCH(int, major);
        QFETCH(int, minor);
        QFETCH(bool, compatible);
        QFETCH(QString, label);
        Editor e = startedEditor();
        RecordingReporter r;
        // Byte 125 is traced as "vor firmware" ahead of the firmware pair in bytes 126 and 127.
        e.image[125] = 34;
        e.image[126] = static_cast<std::uint8_t>(major);
        e.image[127] = static_cast<std::uint8_t>(minor);
        QCOMPARE(e.checkfirmware(r), compatible);
        QCOMPARE(qs(r.firmwareText), label);
        QCOMPARE(r.firmwareColour, compatible ? colour::blue : colour::red);
        // An incompatible version is not kept: knownFirmware is 2.20 afterwards.
        const FirmwareVersion expected =
            compatible ? FirmwareVersion{std::uint8_t(major), std::uint8_t(minor)} : FirmwareVersion{2, 20};
        QCOMPARE(e.knownFirmware, expected);
        const std::vector<std::string> trace{"mem1", "vor firmware: 34", "firmwareH: " + std::to_string(major),
                                             "firmwareL: " + std::to_string(minor)};
        QCOMPARE(r.traces.mem1, trace);
        QVERIFY(r.reports.empty());
    }

    // checkfirmware accepts 0.00 and keeps it in knownFirmware. The next makeEDATA writes that
    // pair over bytes 126 and 127, so the 9 put there does not survive.
    void versionZeroIsWrittenByTheNextCompletion()
    {
        Editor e = startedEditor();
        RecordingReporter r;
        e.image[126] = e.image[127] = 0;
        QVERIFY(e.checkfirmware(r));
        e.image[126] = 9;
        e.makeEDATA({}, r);
        QCOMPARE(int(e.image[126]), 0);
        QCOMPARE(int(e.image[127]), 0);
    }

    void completionOfTheSendLimit_data()
    {
        QTest::addColumn<bool>("limitBox");
        QTest::addColumn<int>("byte102");
        QTest::addColumn<int>("byte111");
        QTest::addColumn<int>("expected111");
        // With the box on, byte 111 is raised to byte 102 plus 2 when it is below that, capped at
        // 255: 4 gives 6, 0 gives 2 and 255 gives 255. With the box off it becomes 0.
        QTest::newRow("minimum above maximum is raised") << true << 4 << 4 << 6;
        QTest::newRow("maximum above minimum stays") << true << 4 << 9 << 9;
        QTest::newRow("equal stays") << true << 4 << 6 << 6;
        QTest::newRow("maximum 0 below any minimum") << true << 0 << 1 << 2;
        QTest::newRow("loaded minimum 256 caps at 255") << true << 255 << 3 << 255;
        QTest::newRow("box off clears") << false << 4 << 200 << 0;
    }
    void completionOfTheSendLimit()
    {
        QFETCH(bool, limitBox);
        QFETCH(int, byte102);
        QFETCH(int, byte111);
        QFETCH(int, expected111);
        Editor e = startedEditor();
        RecordingReporter r;
        e.image[102] = static_cast<std::uint8_t>(byte102);
        e.image[111] = static_cast<std::uint8_t>(byte111);
        // The first option stays off, so only the send-limit box acts here.
        e.makeEDATA({false, limitBox}, r);
        QCOMPARE(int(e.image[111]), expected111);
    }

    void cyclicSendingWithoutLimitWarnsAndCompletes_data()
    {
        QTest::addColumn<bool>("cyclic");
        QTest::addColumn<bool>("limit");
        QTest::addColumn<bool>("warns");
        QTest::newRow("cyclic, no limit") << true << false << true;
        QTest::newRow("cyclic with limit") << true << true << false;
        QTest::newRow("no cyclic") << false << false << false;
    }
    void cyclicSendingWithoutLimitWarnsAndCompletes()
    {
        QFETCH(bool, cyclic);
        QFETCH(bool, limit);
        QFETCH(bool, warns);
        Editor e = startedEditor();
        RecordingReporter r;
        // Key 1 as a digit key puts bit 7 into byte 2 in every row, which shows that completion
        // goes on even when it warns.
        e.keyClassFlags[0].set(KeyClass::Digit, true);
        e.makeEDATA({cyclic, limit}, r);
        QCOMPARE(int(e.image[2]), 128);
        QCOMPARE(r.beeps, warns ? 1 : 0);
        QCOMPARE(r.reports.size(), std::size_t(warns ? 1 : 0));
        if (warns) {
            QCOMPARE(qs(r.reports[0].text), cyclicWarning);
            QCOMPARE(r.reports[0].colour, colour::red);
            QCOMPARE(r.reports[0].option, 3);
        }
    }

    // A nonzero byte 111 means the limit is on. Types 7 and 255 are replaced by the Normal preset,
    // which sets byte 123 to 0 and byte 100 back to 20. Types 0, 2 and 3 leave the 99 in byte 100.
    void derivationReportsLimitAndReplacesUnknownTypes_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("byte111");
        QTest::addColumn<bool>("limitOn");
        QTest::addColumn<bool>("preset");
        QTest::newRow("normal, no limit") << 0 << 0 << false << false;
        QTest::newRow("parallel with limit") << 2 << 11 << true << false;
        QTest::newRow("high power") << 3 << 1 << true << false;
        QTest::newRow("type 7") << 7 << 0 << false << true;
        QTest::newRow("type 255") << 255 << 5 << true << true;
    }
    void derivationReportsLimitAndReplacesUnknownTypes()
    {
        QFETCH(int, type);
        QFETCH(int, byte111);
        QFETCH(bool, limitOn);
        QFETCH(bool, preset);
        Editor e = startedEditor();
        e.image[123] = static_cast<std::uint8_t>(type);
        e.image[111] = static_cast<std::uint8_t>(byte111);
        e.image[100] = 99;
        const DerivedState d = e.readEDATA();
        QCOMPARE(d.sendLimitOn, limitOn);
        QCOMPARE(d.normalPreset, preset);
        QCOMPARE(int(e.image[123]), preset ? 0 : type);
        QCOMPARE(int(e.image[100]), preset ? 20 : 99);
    }

    // Byte 122 holds the stored checksum. 255 plus 1 wraps to 0 as a byte, which gives "ist:0
    // soll:255" and no success line. Minor 60 adds the mismatch line after the success line.
    void readImageChecks_data()
    {
        QTest::addColumn<int>("storedChecksumDelta");
        QTest::addColumn<int>("firmwareMinor");
        QTest::addColumn<QStringList>("reports");
        QTest::newRow("good") << 0 << 20 << QStringList{"Daten erfolgreich gelesen"};
        QTest::newRow("bad checksum") << 1 << 20 << QStringList{"EEPROM checksum Fehler -  ist:0  soll:255"};
        QTest::newRow("bad firmware") << 0 << 60
                                      << QStringList{"Daten erfolgreich gelesen",
                                                     "Geräte-Firmware und Software passen nicht zusammen!"};
    }
    void readImageChecks()
    {
        QFETCH(int, storedChecksumDelta);
        QFETCH(int, firmwareMinor);
        QFETCH(QStringList, reports);
        Editor e = startedEditor();
        // Major 2 with minor 20 is compatible, so only the minor number varies by row.
        e.image[126] = 2;
        e.image[127] = static_cast<std::uint8_t>(firmwareMinor);
        e.image[122] = static_cast<std::uint8_t>(255 + storedChecksumDelta);
        RecordingReporter r;
        const ReadImageCheck check = checkReadImage(e, r);
        QCOMPARE(check.firmwareOk, firmwareMinor < 60);
        QCOMPARE(check.checksumOk, storedChecksumDelta == 0);
        QStringList seen;
        for (const auto &report : r.reports) {
            seen << qs(report.text);
            QCOMPARE(report.option, 3);
            // Every report uses option 3; the success line is green and every other line red.
            QCOMPARE(report.colour, report.text.starts_with("Daten") ? colour::green : colour::red);
        }
        QCOMPARE(seen, reports);
    }

    // Bytes outside the derived fields (0, 114, 117 to 121, and a value in byte 96) pass through
    // readEDATA and makeEDATA unchanged.
    void unknownBytesAreCarried()
    {
        Editor e = startedEditor();
        RecordingReporter r;
        for (int i : {0, 114, 117, 118, 119, 120, 121})
            e.image[i] = 0xA5;
        e.image[96] = 0x08;
        e.readEDATA();
        e.makeEDATA({}, r);
        for (int i : {0, 114, 117, 118, 119, 120, 121})
            QCOMPARE(int(e.image[i]), 0xA5);
        QCOMPARE(int(e.image[96]), 0x08);
    }

    // Only what a person edits counts as a change; the stamped and completed bytes do not.
    void changedSinceMarked_data()
    {
        QTest::addColumn<int>("byte"); // -1: key 5's class instead, -2: the send-limit box
        QTest::addColumn<bool>("changed");
        QTest::newRow("key class") << -1 << true;
        QTest::newRow("send limit") << -2 << true;
        QTest::newRow("first byte") << 0 << true;
        QTest::newRow("key address") << keyAddressOffset(16) + 4 << true;
        QTest::newRow("code length") << int(offset::codeBits) << true;
        QTest::newRow("type") << int(offset::transmitterType) << true;
        QTest::newRow("checksum") << int(offset::imageChecksum) << false;
        QTest::newRow("software version") << int(offset::softwareMinor) << false;
        QTest::newRow("firmware version") << int(offset::firmwareMajor) << false;
        // Packed from the key classes, and saved as no limit while the box is off.
        QTest::newRow("key mask") << int(offset::digitKeyMask) + 1 << false;
        QTest::newRow("maximum without limit") << int(offset::maxSendCount) << false;
    }
    void changedSinceMarked()
    {
        QFETCH(int, byte);
        QFETCH(bool, changed);
        Editor editor;
        editor.resetImage();
        QVERIFY(editor.changed()); // against the empty image of a new editor
        editor.markUnchanged();
        QVERIFY(!editor.changed());
        if (byte == -1)
            setOnlyClass(editor.keyClassFlags[4], KeyClass::Digit);
        else if (byte == -2)
            editor.sendLimit = true;
        else
            editor.image[byte] = static_cast<std::uint8_t>(editor.image[byte] + 1);
        // Each row makes a single edit after markUnchanged, so that edit alone decides the result;
        // marking again takes the edit in.
        QCOMPARE(editor.changed(), changed);
        editor.markUnchanged();
        QVERIFY(!editor.changed());
    }
};

QTEST_APPLESS_MAIN(ImageCoreTest)
#include "test_image_core.moc"
