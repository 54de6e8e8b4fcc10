// The key configuration dialog, opened by a right press on a key panel.
#include "caption_panel.h"
#include "key_dialog.h"
#include "main_window_fixture.h"
#include "number_text.h"

#include <QLabel>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>

using namespace morvi;

// Each test function, and each data row, gets a freshly started main window from init and loses it
// in cleanup, so key flags and image changes never carry from one test to the next.
class KeyDialogTest : public QObject {
    Q_OBJECT
    std::unique_ptr<ui::TFMorvi> w;
    // The dialog is looked up through the main window on every use, so it is the one the fixture
    // installed with setKeyDialog.
    ui::TFTkonfig *dialog() { return w->keyDialog(); }
    template <typename T> T *inDialog(const char *name) { return dialog()->findChild<T *>(name); }
    QWidget *panel(int key)
    {
        // Panels are named "pan1" to "pan16" except key 9, whose panel is "Pan9"; for example, key
        // 12 gives "pan12".
        return w->findChild<QWidget *>(key == 9 ? QStringLiteral("Pan9") : QStringLiteral("pan%1").arg(key));
    }

    // Right-presses a key panel and runs `inside` once the open dialog has painted.
    bool openAndRun(int key, const std::function<void()> &inside, Qt::MouseButton button = Qt::RightButton)
    {
        bool opened = false;
        // The zero-delay timer is queued before the press, so it fires on the next pass of
        // whichever event loop runs next, including one the opened dialog runs while the press is
        // still being handled.
        QTimer::singleShot(0, this, [&] {
            // If the dialog is not showing when the timer fires, nothing runs and opened stays
            // false; this is how the button rows prove that no dialog came up.
            if (!dialog()->isVisible()) return;
            // opened is set before the exposure wait, so a dialog that shows but never gets
            // exposed still counts as opened, while inside is skipped.
            opened = true;
            if (!QTest::qWaitForWindowExposed(dialog())) return;
            QApplication::processEvents();
            inside();
            // inside may already have closed the dialog, for example with Enter; otherwise closing
            // it here lets the press return.
            if (dialog()->isVisible()) dialog()->close();
        });
        // The point (55, 40) lies inside the 110 x 81 key panel that the layout test expects.
        QTest::mousePress(panel(key), button, {}, QPoint(55, 40));
        QTest::mouseRelease(panel(key), button, {}, QPoint(55, 40));
        // This lets a timer that is still pending run before opened is read, in the case where no
        // dialog opened during the press.
        QApplication::processEvents();
        return opened;
    }

private slots:
    void init() { w = test::startedWindow(); }
    void cleanup() { w.reset(); }

    void layout_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("RB1") << "RB1" << QRect(16, 40, 185, 17) << QColor(0x80, 0xFF, 0x80);
        QTest::newRow("RBZ") << "RBZ" << QRect(16, 64, 185, 17) << QColor(0xFE, 0xC8, 0x76);
        QTest::newRow("RB2") << "RB2" << QRect(16, 88, 185, 17) << QColor(0x80, 0xFF, 0xFF);
        QTest::newRow("RB3") << "RB3" << QRect(16, 112, 185, 17) << QColor(0xFF, 0xFF, 0x80);
        QTest::newRow("RB4") << "RB4" << QRect(16, 136, 185, 17) << QApplication::palette().color(QPalette::Button);
        QTest::newRow("Panel1") << "Panel1" << QRect(8, 8, 217, 161) << QColor(0xE7, 0xE4, 0xCB);
        // An invalid QColor marks controls whose background is not compared; RB4 expects the
        // application's button colour rather than a fixed value.
        QTest::newRow("adresse") << "adresse" << QRect(16, 8, 110, 24) << QColor();
        QTest::newRow("Button1") << "Button1" << QRect(8, 184, 217, 33) << QColor();
        QTest::newRow("Label1") << "Label1" << QRect(140, 12, 40, 13) << QColor();
    }
    void layout()
    {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        QFETCH(QColor, colour);
        auto *control = dialog()->findChild<QWidget *>(name);
        QVERIFY(control);
        QCOMPARE(control->geometry(), geometry);
        if (colour.isValid()) QCOMPARE(control->palette().color(QPalette::Window), colour);
        QCOMPARE(dialog()->windowTitle(), QStringLiteral("Tasten-Konfiguration"));
        // The title and size do not depend on the row, so they are checked again on every row.
        QCOMPARE(dialog()->size(), QSize(233, 223)); // 241 x 254 outside
    }

    void showsTheKeyItWasOpenedFor()
    {
        // The value is written at offset 85 of the image before showdata; the test expects key
        // 16's dialog to show it, right-aligned in 13 characters (3 spaces and 10 digits).
        split64(w->editor().image, 4294967296, 85);
        w->showdata();
        QString index, address;
        bool classHasFocus = false;
        QPoint position;
        QVERIFY(openAndRun(16, [&] {
            index = inDialog<QLabel>("indexnr")->text();
            address = inDialog<QLineEdit>("adresse")->text();
            // Key 16 is off: its class comes first.
            classHasFocus = inDialog<QWidget>("RB4")->hasFocus();
            position = dialog()->pos();
        }));
        QCOMPARE(index, QStringLiteral("16"));
        QCOMPARE(address, QStringLiteral("   4294967296"));
        QVERIFY(classHasFocus);
        const QWidget *pc1 = w->findChild<QWidget *>("PC1");
        // Using the layout test's figures, pan16 at (342, 255) and PC1 at (16, 16), the dialog's
        // top-left corner lies 438 right of and 291 below the window's position.
        QCOMPARE(position, QPoint(w->x() + panel(16)->x() + pc1->x() + 80, w->y() + panel(16)->y() + pc1->y() + 20));
        // Opening the dialog also selects the key; selectedKey counts from zero, so key 16 gives
        // 15.
        QCOMPARE(w->selectedKey(), 15);
    }

    // A key that is on opens with its address selected: digits typed where
    // the keyboard is and Enter take the address and close the dialog.
    void typedDigitsAndEnterTakeTheAddress()
    {
        // In a fresh window, key 3's panel reads "- off -" and carries the double-click hint; the
        // double click comes before opening, so the dialog meets a key that is on.
        QTest::mouseDClick(panel(3), Qt::LeftButton, {}, QPoint(55, 40));
        split64(w->editor().image, 5, 20);
        w->showdata();
        QString focused, selected;
        QVERIFY(openAndRun(3, [&] {
            // The test waits for the dialog to become the active window, because key clicks sent
            // to the focus widget only reach the dialog once it is active.
            QVERIFY(QTest::qWaitFor([this] { return QApplication::activeWindow() == dialog(); }, 30000));
            // The keys go to whatever widget really has the focus, not to the address field
            // directly, so the test also proves where the focus is.
            QWidget *keyboard = QApplication::focusWidget();
            focused = keyboard->objectName();
            selected = inDialog<QLineEdit>("adresse")->selectedText();
            QTest::keyClicks(keyboard, "77");
            QTest::keyClick(keyboard, Qt::Key_Return);
        }));
        QCOMPARE(focused, QStringLiteral("adresse"));
        // The whole padded field is selected, 12 spaces and then 5, so the typed "77" replaces it.
        QCOMPARE(selected, QStringLiteral("            5"));
        QCOMPARE(dialog()->result(), int(QDialog::Accepted));
        // After Enter, the main window shows the new address padded to 13 characters in the same
        // way.
        QCOMPARE(w->findChild<QLineEdit *>("c3")->text(), QStringLiteral("           77"));
    }

    void onlyARightPressOnThePanelOpensIt_data()
    {
        QTest::addColumn<int>("button");
        QTest::newRow("left") << int(Qt::LeftButton);
        QTest::newRow("middle") << int(Qt::MiddleButton);
    }
    void onlyARightPressOnThePanelOpensIt()
    {
        QFETCH(int, button);
        // Neither a left press nor a middle press on the panel opens the dialog.
        QVERIFY(!openAndRun(
            2, [] {}, Qt::MouseButton(button)));
        bool opened = false;
        // This timer only records whether a dialog came up, and closes it so that the test can
        // continue.
        QTimer::singleShot(0, this, [&] {
            opened = dialog()->isVisible();
            dialog()->close();
        });
        // A right press on the panel's label or on its number tag does not open the dialog either.
        QTest::mousePress(w->findChild<QWidget *>("Lab2"), Qt::RightButton);
        QTest::mousePress(w->findChild<QWidget *>("tag2"), Qt::RightButton);
        QApplication::processEvents();
        QVERIFY(!opened);
    }

    void openingAKeyWithTwoFlagsKeepsTheDigitFlag()
    {
        // keyClassFlags is indexed from zero, so index 4 holds key 5.
        KeyMembership &key5 = w->editor().keyClassFlags[4];
        key5.set(KeyClass::Digit, true);
        key5.set(KeyClass::GroupFunction, true);
        w->showdata();
        bool digitSelected = false;
        QVERIFY(openAndRun(5, [&] { digitSelected = inDialog<QRadioButton>("RBZ")->isChecked(); }));
        QVERIFY(digitSelected);
        // Opening the dialog alone rewrites the flags: of the two set, only Digit remains, and the
        // panel takes the same orange as RBZ in layout_data.
        QVERIFY(key5.has(KeyClass::Digit));
        QVERIFY(!key5.has(KeyClass::GroupFunction));
        QCOMPARE(static_cast<ui::CaptionPanel *>(panel(5))->colour(), QColor(0xFE, 0xC8, 0x76));
    }

    void aClickOnAClassSetsIt_data()
    {
        QTest::addColumn<QString>("radio");
        QTest::addColumn<int>("chosen");
        QTest::addColumn<QString>("caption");
        // The caption column is the panel's text afterwards: empty for every class except
        // Disabled, which shows "- off -".
        QTest::newRow("RB1") << "RB1" << int(KeyClass::FixedFunction) << QString();
        QTest::newRow("RBZ") << "RBZ" << int(KeyClass::Digit) << QString();
        QTest::newRow("RB2") << "RB2" << int(KeyClass::GroupFunction) << QString();
        QTest::newRow("RB3") << "RB3" << int(KeyClass::GroupSelect) << QString();
        QTest::newRow("RB4") << "RB4" << int(KeyClass::Disabled) << QStringLiteral("- off -");
    }
    void aClickOnAClassSetsIt()
    {
        QFETCH(QString, radio);
        QFETCH(int, chosen);
        QFETCH(QString, caption);
        // Start from a class no row chooses by itself: blue, or green for the blue row.
        const KeyClass start =
            chosen == int(KeyClass::GroupFunction) ? KeyClass::FixedFunction : KeyClass::GroupFunction;
        // Index 6 is key 7, the key that is opened below.
        setOnlyClass(w->editor().keyClassFlags[6], start);
        w->showdata();
        QVERIFY(openAndRun(7, [&] {
            // Pressed, held while the dialog repaints, released: as a hand clicks.
            auto *rb = dialog()->findChild<QWidget *>(radio);
            // The press point (60, 8) lies inside the 185 x 17 radio button.
            QTest::mousePress(rb, Qt::LeftButton, {}, QPoint(60, 8));
            QTest::qWait(50);
            QTest::mouseRelease(rb, Qt::LeftButton, {}, QPoint(60, 8));
            QTest::qWait(50);
            // Button1 closes the dialog and takes the class that was clicked.
            QTest::mouseClick(inDialog<QWidget>("Button1"), Qt::LeftButton);
        }));
        QCOMPARE(editedClass(w->editor().keyClassFlags[6]), KeyClass(chosen));
        QCOMPARE(static_cast<ui::CaptionPanel *>(panel(7))->caption(), caption);
        QCOMPARE(w->findChild<QLineEdit *>("c7")->isEnabled(), KeyClass(chosen) != KeyClass::Disabled);
    }

    void addressEntryInTheDialog_data()
    {
        QTest::addColumn<int>("closing");
        // closing picks how the dialog ends: 0 clicks Button1, 1 closes the window, and 2 presses
        // Enter in the address field.
        QTest::newRow("Übernehmen") << 0;
        QTest::newRow("close box") << 1;
        QTest::newRow("Enter") << 2;
    }
    void addressEntryInTheDialog()
    {
        QFETCH(int, closing);
        w->editor().image[95] = 8;
        w->showdata();
        QString shownWhileTyping;
        bool closedByEnter = false;
        QVERIFY(openAndRun(3, [&] {
            auto *adresse = inDialog<QLineEdit>("adresse");
            QTest::mouseClick(adresse, Qt::LeftButton);
            QTest::qWait(50);
            QTest::keyClicks(adresse, "300");
            // The repaint happens while the field holds "300", so shownWhileTyping proves that the
            // typing survived it.
            dialog()->update(); // a repaint must not throw the typing away
            QApplication::processEvents();
            shownWhileTyping = adresse->text();
            if (closing == 2)
                QTest::keyClick(adresse, Qt::Key_Return);
            else if (closing == 1)
                dialog()->close();
            else
                QTest::mouseClick(inDialog<QWidget>("Button1"), Qt::LeftButton);
            // Only the Enter row records whether the dialog closed by itself.
            closedByEnter = closing == 2 && !dialog()->isVisible();
        }));
        QCOMPARE(closedByEnter, closing == 2);
        QCOMPARE(shownWhileTyping, QStringLiteral("300"));
        // For all three ways of closing, the test expects the typed 300 to be stored as 255 at
        // address slot 20, with exactly one beep.
        QCOMPARE(readAddress(w->editor().image, 20), qint64(255));
        QCOMPARE(w->beepCount(), 1);
        QCOMPARE(w->findChild<QLineEdit *>("c3")->text(), QStringLiteral("          255"));
    }
};

// QTEST_MAIN creates the application object and runs each private slot as a test, calling init and
// cleanup around each one.
QTEST_MAIN(KeyDialogTest)
#include "test_key_dialog.moc"
