// Every kind of change undone and redone with the keys people use, in the
// running program: the window and the saved file go back and forth with it.
#include "caption_panel.h"
#include "config_file.h"
#include "line_text.h"
#include "key_dialog.h"
#include "main_window.h"
#include "number_text.h"
#include "recording_reporter.h"
#include "presets.h"
#include "program_start.h"
#include "stored_memory.h"
#include "system_dialog.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>

using namespace morvi;

namespace {
// Runs steps inside a modal dialog once the window system has made it active.
void whenActive(QWidget *dialog, std::function<void()> steps)
{
    // The dialog as context makes the call run inside its modal loop once it is shown, and drops
    // it if the dialog is deleted first.
    QTimer::singleShot(0, dialog, [dialog, steps = std::move(steps)] {
        // The steps run only when the window manager has made the dialog active, waiting up to 30
        // s; otherwise they are skipped.
        if (QTest::qWaitFor([dialog] { return QApplication::activeWindow() == dialog; }, 30000)) {
            // Pending events are handled so that the dialog has settled before the steps click in
            // it.
            QApplication::processEvents();
            steps();
        }
        // Closing a dialog that is still open ends its modal loop, so the call that opened it
        // returns even when the steps failed.
        if (dialog->isVisible()) dialog->close();
    });
}

// Everything the main window shows of the configuration.
QStringList shown(ui::TFMorvi &w)
{
    QStringList s;
    // findChildren also finds widgets in child dialogs; only those in the main window itself
    // count.
    const auto mine = [&w](QWidget *c) { return c->window() == &w; };
    for (auto *e : w.findChildren<QLineEdit *>())
        if (mine(e))
            s << e->objectName() + '=' + e->text() + (e->isHidden() ? " hidden" : "") + (e->isEnabled() ? "" : " off");
    for (auto *b : w.findChildren<QCheckBox *>())
        if (mine(b)) s << b->objectName() + (b->isChecked() ? " x" : " -");
    // Not the configuration: the file's name, the firmware read, the phase of the last run.
    const QStringList besides{"SB1Panel1", "Firmware", "Laction"};
    for (auto *l : w.findChildren<QLabel *>())
        if (mine(l) && !besides.contains(l->objectName())) s << l->objectName() + '=' + l->text();
    for (auto *p : w.findChildren<ui::CaptionPanel *>())
        if (mine(p)) s << p->objectName() + '=' + p->caption() + ' ' + p->colour().name();
    auto *typ = w.findChild<QMenu *>("MTyp");
    // The Typ menu's title and its checked actions record the chosen type.
    s << typ->title();
    for (QAction *a : typ->actions())
        if (a->isChecked()) s << a->objectName();
    return s;
}

// The 128 image lines of a saved file.
QStringList savedImage(const QString &path)
{
    // A file that cannot be read gives an empty list.
    return files::readLinesFile(path).value_or(QStringList{}).mid(0, imageSize);
}

// The image as saved with the send limit on.
ConfigImage completed(Editor e)
{
    // The editor is taken by value, so completing it leaves the caller's copy untouched; the
    // reporter only records messages.
    test::RecordingReporter quiet;
    e.makeEDATA({false, true}, quiet);
    return e.image;
}

// The base is the normal preset, key 1 a fixed function with address 5, and a send count of 6.
Editor baseConfiguration()
{
    Editor e;
    e.resetImage();
    applyPreset(e.image, TransmitterType::Normal);
    setOnlyClass(e.keyClassFlags[0], KeyClass::FixedFunction);
    split64(e.image, 5, keyAddressOffset(1));
    e.image[offset::maxSendCount] = 6;
    return e;
}
} // namespace

class UndoTest : public QObject, private test::ProgramStart {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(prepare()); }
    void init() { enter(); }
    void cleanup() { leave(); }

    void eachEditUndoneAndRedone_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("step"); // the name the Bearbeiten menu gives it
        QTest::newRow("key class") << "key class"
                                   << "Taste 6 Klasse";
        QTest::newRow("key address") << "key address"
                                     << "Taste 1 Adresse";
        QTest::newRow("field") << "field"
                               << "Codierlänge";
        QTest::newRow("check box") << "check box"
                                   << "Ziffernvorwahl speichern";
        // The box's off state is kept beside the image until completion.
        QTest::newRow("send limit off") << "send limit"
                                        << "max-TX-Anz";
        QTest::newRow("type") << "type"
                              << "Typ";
        QTest::newRow("key dialog") << "key dialog"
                                    << "Taste 2";
        QTest::newRow("system dialog") << "system dialog"
                                       << "Systemparameter";
        QTest::newRow("Laden") << "Laden"
                               << "Laden";
        QTest::newRow("Auslesen") << "Auslesen"
                                  << "Auslesen";
    }
    void eachEditUndoneAndRedone()
    {
        QFETCH(QString, edit);
        QFETCH(QString, step);
        Editor base = baseConfiguration();
        const QString basePath = dir.filePath("base.txc");
        QVERIFY(files::writeLinesFile(basePath, files::fileLines(completed(base), {"COM1", "2.20"})));
        Editor other = baseConfiguration();
        // other differs from base in codeBits and in key 8's class, so loading or reading it back
        // changes what is shown.
        other.image[offset::codeBits] = 20;
        setOnlyClass(other.keyClassFlags[7], KeyClass::GroupSelect);
        const QString otherPath = dir.filePath("other.txc");
        QVERIFY(files::writeLinesFile(otherPath, files::fileLines(completed(other), {"COM1", "2.20"})));
        // The emulator's memory holds other, so "Auslesen" reads a configuration different from
        // the loaded one.
        tools::TxEmulator transmitter(test::storedMemory(other));

        test::ScriptedDialogs *dialogs = nullptr;
        // startOnCom2 fills dialogs with the scripted dialogs it installs.
        auto program = startOnCom2(transmitter, &dialogs);
        ui::TFMorvi &w = program->FMorvi();
        // Each save answers the save dialog with a new name in the test directory and returns that
        // file's image lines.
        const auto save = [&](const QString &name) {
            dialogs->answers = {dir.filePath(name)};
            w.findChild<QAction *>("Speichern1")->trigger();
            return savedImage(dir.filePath(name));
        };
        dialogs->answers = {basePath};
        // Loading base makes "Laden" the first undo step, and the file saved next is the baseline.
        w.findChild<QAction *>("Laden1")->trigger();
        const QStringList fileBefore = save("before.txc");
        auto *undo = w.findChild<QAction *>("Undo1");
        auto *redo = w.findChild<QAction *>("Redo1");
        const auto typeInto = [&](const char *field, const QString &text) {
            auto *e = w.findChild<QLineEdit *>(field);
            QTest::mouseClick(e, Qt::LeftButton);
            QTest::keyClicks(e, text);
            QTest::keyClick(e, Qt::Key_Return);
        };
        // A field committed as it was is no step.
        typeInto("codelength", "40");
        // The undo label still names the load, so the unchanged field added no step.
        QCOMPARE(undo->text(), QStringLiteral("&Rückgängig: Laden"));
        const QStringList before = shown(w);
        const auto menu = [](QWidget *window, Qt::Key title, Qt::Key item, const char *name) {
            QTest::keyClick(window, title, Qt::AltModifier);
            auto *m = window->findChild<QMenu *>(name);
            QTRY_VERIFY(m->isVisible());
            QTest::keyClick(m, item);
        };

        // A double click at (55, 40) on key 6's panel changes that key's class.
        if (edit == "key class") QTest::mouseDClick(w.findChild<QWidget *>("pan6"), Qt::LeftButton, {}, {55, 40});
        if (edit == "key address") typeInto("c1", "123");
        if (edit == "field") typeInto("codelength", "16");
        if (edit == "check box") QTest::mouseClick(w.findChild<QCheckBox *>("CBvorwahl"), Qt::LeftButton, {}, {5, 8});
        if (edit == "send limit")
            QTest::mouseClick(w.findChild<QCheckBox *>("maxBegrenzung"), Qt::LeftButton, {}, {5, 8});
        // Alt+T opens the Typ menu and P chooses an item in it.
        if (edit == "type") menu(&w, Qt::Key_T, Qt::Key_P, "MTyp");
        if (edit == "key dialog") {
            whenActive(w.keyDialog(), [&] {
                QTest::mouseClick(w.keyDialog()->findChild<QRadioButton *>("RB1"), Qt::LeftButton);
                auto *adresse = w.keyDialog()->findChild<QLineEdit *>("adresse");
                QTest::mouseClick(adresse, Qt::LeftButton);
                QTest::keyClicks(adresse, "9");
                QTest::keyClick(adresse, Qt::Key_Return);
            });
            QTest::mousePress(w.findChild<QWidget *>("pan2"), Qt::RightButton, {}, {55, 40});
        }
        if (edit == "system dialog") {
            QWidget *system = &program->Fsystem();
            whenActive(system, [&] {
                auto *bitLength = system->findChild<QLineEdit *>("BitLength");
                QTest::mouseClick(bitLength, Qt::LeftButton);
                QTest::keyClicks(bitLength, "77");
                QTest::mouseClick(system->findChild<QPushButton *>("Button1"), Qt::LeftButton);
            });
            // Alt+Y opens the system dialog, where the queued steps type 77 into BitLength and
            // press Button1.
            QTest::keyClick(&w, Qt::Key_Y, Qt::AltModifier);
        }
        if (edit == "Laden") {
            dialogs->answers = {otherPath};
            menu(&w, Qt::Key_D, Qt::Key_L, "MDatei");
        }
        if (edit == "Auslesen") {
            QTest::mouseClick(w.findChild<QPushButton *>("LeseButton"), Qt::LeftButton);
            // Reading from the emulator runs in the background, with up to 15 s allowed.
            QTRY_VERIFY_WITH_TIMEOUT(!program->transfer().busy(), 15000);
        }
        // Pending updates are applied before the window is read.
        QApplication::processEvents();
        const QStringList after = shown(w);
        // The system parameters are not shown in the main window; the file tells.
        QVERIFY(after != before || edit == "system dialog");
        QCOMPARE(undo->text(), "&Rückgängig: " + step);
        QVERIFY(undo->isEnabled());
        const QStringList fileAfter = save("after.txc");
        // The saved file must change for every edit, including the system dialog, whose change the
        // window does not show.
        QVERIFY(fileAfter != fileBefore);

        const auto keys = [&](Qt::Key key) {
            // The keyboard is the main window's again once a dialog has gone; on
            // a busy machine the window manager may take seconds to hand it back.
            QVERIFY(QTest::qWaitFor([&w] { return QApplication::activeWindow() == &w; }, 30000));
            QWidget *keyboard = QApplication::focusWidget();
            // The shortcut goes to the focused widget when there is one, as a user's key press
            // would.
            QTest::keyClick(keyboard ? keyboard : &w, key, Qt::ControlModifier);
        };
        keys(Qt::Key_Z);
        // Undo must restore both the window and the saved file exactly as they were after the
        // load.
        QCOMPARE(shown(w), before);
        QCOMPARE(undo->text(), QStringLiteral("&Rückgängig: Laden")); // the load that began the row
        QCOMPARE(redo->text(), "&Wiederholen: " + step);
        QCOMPARE(save("undone.txc"), fileBefore);
        keys(Qt::Key_Y);
        QCOMPARE(shown(w), after);
        QCOMPARE(save("redone.txc"), fileAfter);
        // After the redo nothing is left to redo, so the label loses its step name and the action
        // is disabled.
        QCOMPARE(redo->text(), QStringLiteral("&Wiederholen"));
        QVERIFY(!redo->isEnabled());
    }
};

QTEST_MAIN(UndoTest)
#include "test_undo.moc"
