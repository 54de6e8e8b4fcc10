/*
 * Main window logic: the reporting, progress and confirmation calls used by other code, undo and
 * redo bookkeeping, the full refresh showdata, and the handlers for entry fields, check boxes, the
 * type menu and the key matrix. Each user edit runs inside editStep, which raises editDepth_ so
 * that nested edits record nothing, then records one named history step from editor_.state().
 * showdata rewrites every widget from editor_.image, editor_ and link_, and most handlers change
 * the image and then call it. Undo and redo restore a stored EditorState and refresh with
 * editDepth_ raised.
 */
#include "main_window.h"

#include "caption_panel.h"
#include "class_style.h"
#include "config_view.h"
#include "dialog_parts.h"
#include "info_window.h"
#include "key_dialog.h"
#include "key_panel.h"
#include "number_text.h"
#include "pie_gauge.h"
#include "screen_fit.h"
#include "step_names.h"
#include "widget_hooks.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>

namespace morvi::ui {

namespace {
const QString prefixHint =
    QStringLiteral("nach dieser Anzahl der Tastendrücke wird die komplette Eingabe stets als Vorwahl gespeichert");
const QString maxDigitsHint = QStringLiteral("maximale Tastendrücke bis zur Sendung (max. 13)");
} // namespace

TFMorvi::TFMorvi(QWidget *parent)
    : QMainWindow(parent), beepSound_([] { QApplication::beep(); }), timeoutError_([this](const QString &text) {
          QMessageBox::critical(this, QApplication::applicationName(),
                                QStringLiteral("'%1' ist kein gültiger Gleitkommawert").arg(text));
      }),
      discardQuestion_([this](const QString &question) {
          // "Abbrechen" is the default and Escape: a slip of a key keeps the edits and goes nowhere.
          QString title = windowTitle();
          // "[*]" is the placeholder Qt replaces with the modified marker, so it is removed from
          // the question's title.
          title.remove(QStringLiteral("[*]"));
          switch (QMessageBox::question(this, title, question,
                                        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel,
                                        QMessageBox::Cancel)) {
          case QMessageBox::Save: return DiscardAnswer::save;
          case QMessageBox::Discard: return DiscardAnswer::discard;
          // Any other result, closing the box included, counts as cancel.
          default: return DiscardAnswer::cancel;
          }
      })
{
    buildWindow();
}

TFMorvi::~TFMorvi() = default;

// The Field and FlagBox enumerators index fields_ and boxes_ directly.
QLineEdit *TFMorvi::field(Field f) const { return fields_[static_cast<std::size_t>(f)]; }
QCheckBox *TFMorvi::box(FlagBox b) const { return boxes_[static_cast<std::size_t>(b)]; }

// Reporting ------------------------------------------------------------------

void TFMorvi::showinfo(const std::string &inhalt, Rgb farbe, int option) { info_->showinfo(inhalt, farbe, option); }

void TFMorvi::beep()
{
    // Every beep is counted as well as sounded.
    ++beepCount_;
    beepSound_();
}

void TFMorvi::trace(TraceList list, const std::string &line) { traces_.append(list, line); }

void TFMorvi::showFirmware(const std::string &text, Rgb farbe)
{
    firmware_->setText(QString::fromStdString(text));
    for (QLabel *l : {lfirmware_, firmware_})
        setTextColour(l, toQColor(farbe));
}

void TFMorvi::ButClearClick() { info_->clear(); }

void TFMorvi::offerBackup(const QString &path)
{
    info_->addLink(QStringLiteral("» diese Sicherung in \"Datei → Sicherungen…\" zeigen"), path);
}

void TFMorvi::showProgressPanel(bool shown) { panProg_->setVisible(shown); }
void TFMorvi::setProgressAction(const QString &phase) { laction_->setText(phase); }
void TFMorvi::setPhaseProgress(int percent) { gauge_->setProgress(percent); }

void TFMorvi::showTotalProgress(bool shown) { gaugeGesamt_->setVisible(shown); }
void TFMorvi::setTotalProgress(int percent) { gaugeGesamt_->setValue(percent); }
bool TFMorvi::confirm(const QString &question, bool noByDefault, const QStringList &findings)
{
    // When confirm_ is set it answers alone, and noByDefault and findings are not passed to it.
    if (confirm_) return confirm_(question);
    QMessageBox box(QMessageBox::Question, QApplication::applicationName(), question,
                    QMessageBox::Yes | QMessageBox::No, this);
    box.setObjectName(QStringLiteral("confirmBox"));
    // With findings, the bulleted list becomes the main text under a warning icon, and the
    // question moves to the informative text.
    if (!findings.isEmpty()) {
        box.setIcon(QMessageBox::Warning);
        box.setText(QStringLiteral("Das wird im Sender womöglich nicht wie gedacht arbeiten:\n\n• ") +
                    findings.join(QStringLiteral("\n• ")));
        box.setInformativeText(question);
    }
    if (noByDefault) box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void TFMorvi::focusLeseButton() { leseButton_->setFocus(); }
void TFMorvi::focusProgButton() { progButton_->setFocus(); }
void TFMorvi::focusKeyMatrix() { keys_[0].panel->setFocus(Qt::OtherFocusReason); }

void TFMorvi::showBatteryPanel() { pbatterie_->setVisible(true); }

void TFMorvi::markSelectedPort()
{
    // Items 0 to 3 stand for COM1 to COM4; n is one-based. Only the item whose name equals
    // link_.portName is checked.
    for (int n = 1; n <= 4; ++n)
        portItems_[static_cast<std::size_t>(n - 1)]->setChecked(link_.portName == QStringLiteral("COM%1").arg(n));
}

void TFMorvi::setPortItemEnabled(int n, bool enabled) { portItems_[static_cast<std::size_t>(n - 1)]->setEnabled(enabled); }
void TFMorvi::showPortItemDevice(int n, const QString &text)
{
    QAction *item = portItems_[static_cast<std::size_t>(n - 1)];
    item->setStatusTip(text);
    item->setToolTip(text);
    // Menus hide item tool tips unless this is turned on.
    mKommunikation_->setToolTipsVisible(true);
}
void TFMorvi::hideRs232TypeItem() { mTypRs232_->setVisible(false); }

QString TFMorvi::urladdCaption() const { return urladd_->caption(); }
QString TFMorvi::firmwareText() const { return firmware_->text(); }
QString TFMorvi::linkStatusText() const { return statusLink_->text(); }
void TFMorvi::setUrladdCaption(const QString &caption) { urladd_->setCaption(caption); }
void TFMorvi::setUrladdDblClick(std::function<void()> handler) { onDoubleClick(urladd_, std::move(handler)); }

bool TFMorvi::mayDiscardEdits()
{
    // An unchanged editor asks nothing. Save returns save_'s result, so a failed save stops the
    // close or exit that asked.
    if (!editor_.changed()) return true;
    switch (discardQuestion_(QStringLiteral("Die Konfiguration wurde geändert. Änderungen speichern?"))) {
    case DiscardAnswer::save: return save_();
    case DiscardAnswer::discard: return true;
    case DiscardAnswer::cancel: break;
    }
    return false;
}

// Undo and redo ----------------------------------------------------------------

void TFMorvi::editStep(const std::string &name, const std::function<void()> &action)
{
    // While the action runs, any recordStep it reaches, including one from a nested editStep,
    // returns at once. One user action therefore yields exactly one step, recorded here once the
    // depth is back to zero.
    ++editDepth_;
    action();
    --editDepth_;
    recordStep(name);
}

void TFMorvi::recordStep(const std::string &name)
{
    if (editDepth_ > 0) return;
    history_.record(name, editor_.state());
    showHistory();
}

void TFMorvi::markUnchanged()
{
    editor_.markUnchanged();
    history_.settle(editor_.state());
    showHistory();
}

void TFMorvi::Undo1Click()
{
    // undo gives nothing when there is no step to go back to, and then nothing changes.
    if (const auto state = history_.undo()) applyHistoryState(*state);
}

void TFMorvi::Redo1Click()
{
    if (const auto state = history_.redo()) applyHistoryState(*state);
}

void TFMorvi::applyHistoryState(const EditorState &state)
{
    // The type is read before the restore so a change of type can be detected.
    const int typeBefore = editor_.image[offset::transmitterType];
    // restore and showdata run with the depth raised, so any step they would record is dropped.
    ++editDepth_;
    editor_.restore(state);
    // The type menu's caption names the type chosen last; going back over a
    // type choice goes back over its caption too.
    const int type = editor_.image[offset::transmitterType];
    // An RS-232 type, or any value above NormalHighPower, has no menu caption here and leaves the
    // title alone.
    if (type != typeBefore && type != static_cast<int>(TransmitterType::Rs232) &&
        type <= static_cast<int>(TransmitterType::NormalHighPower))
        mTyp_->setTitle(QString::fromUtf8(presetOf(static_cast<TransmitterType>(type)).menuCaption));
    showdata();
    --editDepth_;
    history_.settle(editor_.state());
    showHistory();
}

void TFMorvi::showHistory()
{
    const auto itemText = [](const QString &plain, const std::string &name) {
        // An empty name gives the plain text; a name X gives "&Rückgängig: X".
        return name.empty() ? plain : plain + QStringLiteral(": ") + QString::fromStdString(name);
    };
    undoItem_->setText(itemText(QStringLiteral("&Rückgängig"), history_.undoName()));
    // An empty name disables the item, so it stands for nothing to undo or redo.
    undoItem_->setEnabled(!history_.undoName().empty());
    redoItem_->setText(itemText(QStringLiteral("&Wiederholen"), history_.redoName()));
    redoItem_->setEnabled(!history_.redoName().empty());
    // Qt shows the "[*]" marker in the title only while the window is marked modified.
    setWindowModified(editor_.changed());
}

void TFMorvi::Exit1Click()
{
    // close() from here is not spontaneous, so closeEvent does not ask a second time.
    if (mayDiscardEdits()) close();
}

void TFMorvi::closeEvent(QCloseEvent *event)
{
    // Only a close a person starts (the close box, the window manager's
    // close) asks; "E&xit" has asked already, and a close by the program
    // itself, such as at the end of the session, must never wait on a question.
    if (event->spontaneous() && !mayDiscardEdits()) {
        // Ignoring the event keeps the window open.
        event->ignore();
        return;
    }
    // formClose_ runs only when the close goes ahead.
    if (formClose_) formClose_();
    QMainWindow::closeEvent(event);
}

// The refresh ----------------------------------------------------------------

void TFMorvi::showdata()
{
    ConfigImage &image = editor_.image;
    showLinkState();

    // The maximum address is recomputed before the code length and its bound are shown.
    editor_.updateMaxAddress();
    field(Field::codelength)->setText(QString::fromStdString(fieldText(editor_, Field::codelength)));
    obergrenze_->setText(QString::fromStdString(maxAddressText(editor_)));

    // An RS-232 type stored in the image is retired here, before showTypeAndPanels reads the type;
    // that is why its Rs232 case does nothing.
    retireRs232Type(image);
    field(Field::SelfTaste)->setText(QString::fromStdString(fieldText(editor_, Field::SelfTaste)));

    for (int key = 1; key <= keyCount; ++key)
        keys_[static_cast<std::size_t>(key - 1)].edit->setText(QString::fromStdString(keyAddressText(editor_, key)));
    field(Field::Grundadresse)->setText(QString::fromStdString(fieldText(editor_, Field::Grundadresse)));

    showKeyMatrix();
    showTypeAndPanels();

    // A send count of zero hides the count field and clears the limit box.
    if (image[offset::maxSendCount] == 0) {
        field(Field::maxAnz)->setVisible(false);
        setBoxState(maxBegrenzung_, false, [this] { maxBegrenzungClick(); });
    } else {
        // Differs only when the history has put back a state of the box.
        setBoxState(maxBegrenzung_, editor_.sendLimit, [this] { maxBegrenzungClick(); });
    }
    // The labels follow the box as it now stands.
    const bool limited = maxBegrenzung_->isChecked();
    maxLab1_->setText(limited ? QStringLiteral("jede Codesendung wird maximal sooft")
                              : QStringLiteral("  (Dauersendung erlaubt)"));
    maxLab2_->setText(limited ? QStringLiteral("hintereinander wiederholt") : QString());

    for (Field f : {Field::BlitzTime, Field::minAnz, Field::maxAnz, Field::TastMess})
        field(f)->setText(QString::fromStdString(fieldText(editor_, f)));

    // Reads the prefix box as it stands now, before the boxes follow the image below.
    const bool prefix = box(FlagBox::CBvorwahl)->isChecked();
    lTasten_->setText(prefix ? QStringLiteral("Vorwahlstellen max:") : QStringLiteral("max-Tasten:"));
    for (QWidget *w : {static_cast<QWidget *>(lTasten_), static_cast<QWidget *>(field(Field::maxTasten))})
        w->setToolTip(prefix ? prefixHint : maxDigitsHint);
    // The rule is applied with the prefix state just read, and only afterwards are the minimum and
    // maximum key fields filled.
    applyDigitCountRule(image, prefix, *this);
    for (Field f : {Field::minTasten, Field::maxTasten})
        field(f)->setText(QString::fromStdString(fieldText(editor_, f)));

    tastenTimeout_->setText(QString::fromStdString(timeoutText(image)));

    for (FlagBox b : {FlagBox::CBziffernmode, FlagBox::CBvorwahl, FlagBox::CBclear, FlagBox::press, FlagBox::CBself,
                      FlagBox::CBbatt})
        setBoxState(box(b), flagOf(image, b), [this, b] { flagBoxClick(b); });
    for (Field f : {Field::Battschwelle, Field::timerself})
        field(f)->setText(QString::fromStdString(fieldText(editor_, f)));

    stampVersion(image);
    version_->setText(QString::fromStdString(versionText()));

    const int zusatz = pageControl_->indexOf(tabZusatz_);
    const QString plainCaption = QStringLiteral(" Zusatzeinstellungen ");
    const QString markedCaption = QStringLiteral(" Zusatzeinstellungen (x) ");
    // Each refresh starts from the plain caption. It is marked "(x)" when the cyclic box or the
    // checksum box is on, for example when only the checksum box is on.
    pageControl_->setTabText(zusatz, plainCaption);
    const bool cyclic = flagOf(image, FlagBox::CBzyk);
    setBoxState(box(FlagBox::CBzyk), cyclic, [this] { flagBoxClick(FlagBox::CBzyk); });
    if (cyclic) pageControl_->setTabText(zusatz, markedCaption);

    const bool checksum = flagOf(image, FlagBox::CBchecksumme);
    setBoxState(box(FlagBox::CBchecksumme), checksum, [this] { flagBoxClick(FlagBox::CBchecksumme); });
    if (checksum) pageControl_->setTabText(zusatz, markedCaption);
    // The checksum count label and field are usable only while the checksum box is on.
    lcheckanz_->setEnabled(checksum);
    field(Field::checkanz)->setEnabled(checksum);
    field(Field::checkanz)->setText(QString::fromStdString(fieldText(editor_, Field::checkanz)));

    field(Field::Intervall)->setText(QString::fromStdString(fieldText(editor_, Field::Intervall)));
    labelzyk_->setText(QString::fromStdString(intervalMinutesText(image.word(offset::cycleInterval))));

    mWaitstates_->setText(QStringLiteral("&waitstates=%1").arg(link_.waitstates));
    statusFile_->setText(link_.fileName);
    setWindowModified(editor_.changed());
}

void TFMorvi::showLinkState()
{
    const bool usb = link_.usbmode();
    // In USB mode the port menu is disabled. Otherwise the status shows the port name, with " (f)"
    // added when comok rejects it, for example "COM3 (f)".
    link_.armAdapterSearch(usb);
    if (usb) {
        statusLink_->setText(QStringLiteral(" USB "));
        mKommunikation_->menuAction()->setEnabled(false);
    } else {
        statusLink_->setText(link_.portName + (link_.comok(link_.portName) ? QString() : QStringLiteral(" (f)")));
        mKommunikation_->menuAction()->setEnabled(true);
    }
}

void TFMorvi::showKeyMatrix()
{
    for (const KeyControls &key : keys_) {
        // The panel's index is zero-based, and keyFace takes the one-based key number.
        const KeyFace face = keyFace(editor_, key.panel->keyIndex() + 1);
        const QColor colour = classQColour(face.keyClass);
        key.panel->setColour(colour);
        key.label->setText(QString::fromStdString(face.label));
        key.panel->setCaption(QString::fromStdString(face.caption));
        // A disabled key's address field cannot be edited.
        key.edit->setEnabled(face.keyClass != KeyClass::Disabled);
        QPalette p = key.edit->palette();
        p.setColor(QPalette::Base, colour);
        key.edit->setPalette(p);
    }
}

void TFMorvi::showTypeAndPanels()
{
    const int type = editor_.image[offset::transmitterType];
    // A value outside the enumeration matches no case and leaves the menu checks as they were.
    switch (static_cast<TransmitterType>(type)) {
    case TransmitterType::Normal: mTypNormal_->setChecked(true); break;
    case TransmitterType::NormalHighPower: mTypLong_->setChecked(true); break;
    case TransmitterType::Parallel: mTypDirekt_->setChecked(true); break;
    case TransmitterType::Rs232: break; // already turned into Normal by the refresh
    }
    // An unknown type leaves the background as it was.
    if (const auto colour = matrixColour(type)) matrixback_->setColour(QColor::fromRgb(*colour));
    // The parallel panels are shown only for the Parallel type.
    const bool parallel = type == static_cast<int>(TransmitterType::Parallel);
    pzusatzparallel_->setVisible(parallel);
    parallelpanel_->setVisible(parallel);
}

// Entries and boxes ----------------------------------------------------------

void TFMorvi::commitEntry(Field f)
{
    // The commit and the refresh form one step named after the field.
    editStep(fieldStepName(f), [&] {
        commitField(editor_, f, field(f)->text().toStdString(), *this);
        showdata();
    });
}

void TFMorvi::commitTimeout()
{
    editStep(timeoutStepName, [this] { commitTimeoutField(); });
}

void TFMorvi::commitTimeoutField()
{
    const QString text = tastenTimeout_->text();
    const QString separator = QLocale().decimalPoint();
    // The decimal separator is the locale's first character, or a comma if the locale gives none.
    // An empty result means the text was rejected: the error box shows, and nothing is refreshed.
    const auto tenths =
        morvi::commitTimeout(editor_, text.toStdString(), separator.isEmpty() ? ',' : separator[0].toLatin1(), *this);
    if (!tenths) {
        timeoutError_(text);
        return;
    }
    // The field shows the text that was returned, not what was typed.
    tastenTimeout_->setText(QString::fromStdString(*tenths));
    showdata();
}

void TFMorvi::AdressDataExit(int key)
{
    editStep(keyStepName(key, false, true), [&] {
        // key is one-based here, so its controls sit at key - 1.
        commitKeyAddress(editor_, key, keys_[static_cast<std::size_t>(key - 1)].edit->text().toStdString(), *this);
        showdata();
    });
}

void TFMorvi::userBoxClick(FlagBox b)
{
    editStep(boxStepName(b), [&] { flagBoxClick(b); });
}

void TFMorvi::flagBoxClick(FlagBox b)
{
    // The box's new state is written into the image first. Only the cyclic box then triggers the
    // send warning, after the refresh.
    setFlag(editor_.image, b, box(b)->isChecked());
    showdata();
    if (b == FlagBox::CBzyk) cyclicSendWarning(sendBoxes(), *this);
}

void TFMorvi::maxBegrenzungClick()
{
    const bool checked = maxBegrenzung_->isChecked();
    // editor_.sendLimit mirrors the box, and showdata restores the box from it after undo or redo.
    editor_.sendLimit = checked;
    field(Field::maxAnz)->setVisible(checked);
    checkSendLimit(editor_.image, checked);
    showdata();
    cyclicSendWarning(sendBoxes(), *this);
}

SendBoxes TFMorvi::sendBoxes() const { return {box(FlagBox::CBzyk)->isChecked(), maxBegrenzung_->isChecked()}; }

void TFMorvi::applyDerivedState(const DerivedState &derived)
{
    // A derived state can switch the send limit on, with its field shown, and can apply the Normal
    // preset.
    if (derived.sendLimitOn) {
        field(Field::maxAnz)->setVisible(true);
        setBoxState(maxBegrenzung_, true, [this] { maxBegrenzungClick(); });
    }
    if (derived.normalPreset) select_normal();
}

// Transmitter types ----------------------------------------------------------

void TFMorvi::applyPreset(TransmitterType type)
{
    // The menu caption is set before the preset changes the image.
    mTyp_->setTitle(QString::fromUtf8(presetOf(type).menuCaption));
    morvi::applyPreset(editor_.image, type);
    showdata();
}

void TFMorvi::select_normal() { applyPreset(TransmitterType::Normal); }
void TFMorvi::select_normalHP() { applyPreset(TransmitterType::NormalHighPower); }
void TFMorvi::select_direkt() { applyPreset(TransmitterType::Parallel); }

void TFMorvi::MTyp_normalClick()
{
    // The preset's info line is printed, then the preset is applied, all as one step named
    // typeStepName.
    editStep(typeStepName, [this] {
        showinfo(presetOf(TransmitterType::Normal).infoLine, colour::black, option::block);
        select_normal();
    });
}

void TFMorvi::MTyp_longClick()
{
    editStep(typeStepName, [this] {
        showinfo(presetOf(TransmitterType::NormalHighPower).infoLine, colour::black, option::block);
        select_normalHP();
    });
}

void TFMorvi::MTyp_direktClick()
{
    editStep(typeStepName, [this] {
        showinfo(presetOf(TransmitterType::Parallel).infoLine, colour::black, option::block);
        select_direkt();
    });
}

void TFMorvi::applyStoredTypeMenuHandler()
{
    // Re-runs the menu handler of the stored type, so its info line is printed and a type step is
    // recorded.
    switch (static_cast<TransmitterType>(editor_.image[offset::transmitterType])) {
    case TransmitterType::Normal: MTyp_normalClick(); break;
    case TransmitterType::Parallel: MTyp_direktClick(); break;
    case TransmitterType::NormalHighPower: MTyp_longClick(); break;
    case TransmitterType::Rs232: break; // never stored once the window has refreshed
    }
}

// Key matrix -----------------------------------------------------------------

void TFMorvi::PanelDblClick(int keyIndex)
{
    // The step is named as a class change of the one-based key. cycleClass moves the key to
    // another class in place.
    editStep(keyStepName(keyIndex + 1, true, false), [&] {
        selectedKey_ = keyIndex;
        cycleClass(editor_.keyClassFlags[static_cast<std::size_t>(keyIndex)]);
        showdata();
    });
}

void TFMorvi::PanelMouseDown(int keyIndex)
{
    selectedKey_ = keyIndex;
    const KeyPanel *panel = keys_[static_cast<std::size_t>(keyIndex)].panel;
    // Without a dialog, a press only selects the key.
    if (!keyDialog_) return;
    // Places the dialog 80 pixels right of and 20 below the panel's spot, computed from the
    // window, pc1_ and panel positions; keepOnScreen then keeps it on the available screens.
    const QPoint wanted(x() + panel->x() + pc1_->x() + 80, y() + panel->y() + pc1_->y() + 20);
    keyDialog_->move(keepOnScreen(wanted, outerSize(*keyDialog_, *this), availableScreenAreas()));
    keyDialog_->setSelectedKey(keyIndex);
    const EditorState before = editor_.state();
    // The depth is raised while the dialog runs, so nothing is recorded during it; one step
    // follows from comparing the state before and after.
    ++editDepth_;
    keyDialog_->exec();
    --editDepth_;
    const auto key = static_cast<std::size_t>(keyIndex);
    const int address = keyAddressOffset(keyIndex + 1);
    bool addressChanged = false;
    // The address counts as changed if any of its addressBytes bytes differs from the state before
    // the dialog opened.
    for (int i = address; i < address + addressBytes; ++i)
        addressChanged = addressChanged || editor_.image[i] != before.image[i];
    // The step name tells whether the class flags, the address, both or neither changed.
    recordStep(keyStepName(keyIndex + 1, !(editor_.keyClassFlags[key] == before.keyClassFlags[key]), addressChanged));
}

} // namespace morvi::ui
