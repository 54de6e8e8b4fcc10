/*
 * Builds the main window and its dialogs, wires their requests to the file actions, sheet commands
 * and device links, and runs a two-stage start-up and the shut-down. The constructor creates the
 * windows first, then the file and sheet helpers, then the links, whose transfer host is this
 * object. FormCreate runs at once, and the single-shot inittimer runs inittimerTimer later to read
 * the settings and probe the ports. The transfer signals set transferEnded_, imageRead_ and
 * restoring_, and the next showdata refresh consumes them to decide whether an undoable step is
 * recorded and whether the editor counts as unchanged. FormClose abandons a running transfer, then
 * writes the settings and extras.
 */
#include "morvi_program.h"

#include "qt_file_dialogs.h"

#include "backup_folder_check.h"
#include "backup_list.h"
#include "backups_window.h"
#include "comparison_window.h"
#include "config_file.h"
#include "config_comparison.h"
#include "line_text.h"
#include "connection_check.h"
#include "connection_dialog.h"
#include "help_window.h"
#include "key_dialog.h"
#include "main_window.h"
#include "maker.h"
#include "programming_record.h"
#include "screen_fit.h"
#include "step_names.h"
#include "system_dialog.h"
#include "waitstates_dialog.h"
#include "web_page.h"

#include <QDate>
#include <QDesktopServices>
#include <QUrl>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>

#include <array>
#include <utility>

namespace morvi::shell {

namespace {
// The settings file keeps only a window's left and top, so these two carry just that pair each
// way.
QPoint toPoint(files::WindowPosition p) { return {p.left, p.top}; }
files::WindowPosition toPosition(QPoint p) { return {p.x(), p.y()}; }
} // namespace

// The order of construction matters: recorder_ and sheetCommands_ call fileActions_ through their
// lambdas, and links_ takes recorder_.get(), so each must exist before what uses it. The dialogs
// get the main window as parent, so Qt deletes them with it.
MorviProgram::MorviProgram(Outside outside)
{
    fmorvi_ = std::make_unique<ui::TFMorvi>();
    ui::TFMorvi &main = *fmorvi_;
    main.move(toPoint(files::designPosition::main));
    helpform_ = new ui::Thelpform(main, &main);
    ftkonfig_ = new ui::TFTkonfig(
        main.editor(), main, [&main] { main.showdata(); }, &main);
    main.setKeyDialog(ftkonfig_);
    fsystem_ = new ui::TFsystem(
        main.editor(), main, [&main] { main.applyStoredTypeMenuHandler(); }, &main);
    fwaitstates_ = new ui::TFwaitstates(main.link().waitstates, main, &main);
    // Tests may hand in their own dialogs; otherwise the toolkit's, parented to the main window.
    dialogs_ = outside.dialogs ? std::move(outside.dialogs) : std::make_unique<files::QtFileDialogs>(&main);
    // MorviProgram derives privately from both host interfaces, so the cast picks the
    // ConfigFileHost base explicitly.
    fileActions_ = std::make_unique<files::ConfigFileActions>(
        main.editor(), main, static_cast<files::ConfigFileHost &>(*this), *dialogs_, Memo1);
    recorder_ = std::make_unique<files::FileProgrammingRecorder>(main, [this] { return fileActions_->configName(); });
    sheetCommands_ = std::make_unique<SheetCommands>(
        main, main.editor(), main, *dialogs_, [this] { return fileActions_->configName(); },
        [&main] { return main.sendBoxes(); });
    adapterLibrary_ = outside.adapterLibrary;
    links_ = std::make_unique<link::DeviceLinks>(main.editor(), main, static_cast<link::TransferHost &>(*this),
                                                 std::move(outside.serial), outside.adapterLibrary, recorder_.get());
    // The main window's link state reaches the serial and USB links only through these callbacks,
    // so they can be set only once links_ exists.
    main.link().comok = [this](const QString &name) { return serial().comok(name); };
    usb().setRefresh([&main] { main.showdata(); });
    usb().unit().setErrorDialog([&main](const QString &text) { QMessageBox::critical(&main, QString(), text); });
    transfer().setWaitstates(&main.link().waitstates);
    main.link().usbmode = [this] { return usb().usbmode(); };
    main.link().armAdapterSearch = [this](bool usbmode) { usb().arm(usbmode); };

    wireMenus();
    main.setFormClose([this] { FormClose(); });
    // A caught SIGTERM or SIGHUP closes the main window, so the close handler runs and the
    // settings are written as on a normal exit.
    connect(&sessionEnd_, &SignalWatch::caught, this, [this] { fmorvi_->close(); });
    sessionEnd_.start();
    // Single-shot, 300 ms: the second start-up stage runs only after the event loop has started,
    // and only once.
    inittimer_.setObjectName(QStringLiteral("inittimer"));
    inittimer_.setSingleShot(true);
    inittimer_.setInterval(300);
    connect(&inittimer_, &QTimer::timeout, this, &MorviProgram::inittimerTimer);
    // Runs last, after all wiring, so the refresh and status it triggers already reach the links.
    FormCreate();
}

MorviProgram::~MorviProgram()
{
    // An entry field that still holds the focus commits when it loses it; that
    // must happen now, while the links its refresh reaches are still there.
    if (QWidget *focused = fmorvi_->focusWidget()) focused->clearFocus();
}

// Uses transfer() and usb(), which dereference links_, so it must run after the links are built.
void MorviProgram::wireMenus()
{
    ui::TFMorvi &main = *fmorvi_;
    using ui::TFMorvi;
    // Everything the system dialog changes until it closes is one step.
    connect(&main, &TFMorvi::systemRequested, this,
            [this] { fmorvi_->editStep(ui::systemStepName, [this] { fsystem_->exec(); }); });
    connect(&main, &TFMorvi::helpRequested, this, [this] { helpform_->exec(); });
    // The check report combines the connection findings with the backup folder check and shows
    // them in a modal dialog.
    connect(&main, &TFMorvi::checkRequested, this, [this] {
        // The same mapping file and adapter library the transfers use.
        auto findings =
            link::connectionCheck(link::systemCheckInputs(besideSettings(link::portMapFileName), adapterLibrary_));
        findings.push_back(files::checkBackupFolder(files::backupFolder()));
        ui::TFVerbindung dialog(link::reportText(findings), fmorvi_.get());
        dialog.exec();
    });
    // After the waitstates dialog closes, the refresh shows any changed value.
    connect(&main, &TFMorvi::waitstatesRequested, this, [this] {
        fwaitstates_->exec();
        fmorvi_->showdata();
    });
    connect(&main, &TFMorvi::kommunikationOpening, this, &MorviProgram::MKommunikationClick);
    connect(&main, &TFMorvi::portChosen, this, &MorviProgram::COMClick);
    connect(&main, &TFMorvi::readRequested, this, [this] { transfer().LeseButtonClick(); });
    connect(&main, &TFMorvi::fastUsbChosen, this, [this](bool fast) { links_->exchange().setFast(fast); });
    connect(&main, &TFMorvi::programRequested, this, [this] { transfer().ProgButtonClick(); });
    connect(&main, &TFMorvi::loadRequested, this, [this] { load(); });
    connect(&main, &TFMorvi::recentFileChosen, this, [this](const QString &path) { load(path); });
    // Only the kept list is cleared here; the file beside the settings changes when FormClose
    // writes the extras.
    connect(&main, &TFMorvi::recentFilesCleared, this, [this] {
        extras_.recentFiles.clear();
        fmorvi_->setRecentFiles(extras_.recentFiles);
    });
    // When Speichern1Click fails, the handler returns false and leaves the change mark and the
    // recent list as they were.
    main.setSave([this] {
        if (!fileActions_->Speichern1Click()) return false;
        fmorvi_->markUnchanged();
        rememberFile();
        return true;
    });
    connect(&main, &TFMorvi::saveRequested, this, [this] { fmorvi_->save(); });
    connect(&main, &TFMorvi::printRequested, this, [this] { sheetCommands_->print(); });
    connect(&main, &TFMorvi::pdfRequested, this, [this] { sheetCommands_->savePdf(); });
    // When nothing is chosen, the optional is empty and no window opens; otherwise it holds the
    // path and the configuration read from it.
    connect(&main, &TFMorvi::compareFileRequested, this, [this] {
        if (const auto other = fileActions_->chooseComparisonFile())
            showComparison(other->second, QStringLiteral("Datei: ") + QFileInfo(other->first).fileName());
    });
    // This only starts the read into transmitterCopy_; the comparison opens when comparisonRead
    // arrives, named after the USB adapter or the serial port in use.
    connect(&main, &TFMorvi::compareTransmitterRequested, this,
            [this] { transfer().readForComparison(transmitterCopy_); });
    connect(&transfer(), &link::Transfer::comparisonRead, this, [this] {
        const QString link = usb().usbmode() ? QStringLiteral("USB-Adapter") : serial().portName();
        showComparison(transmitterCopy_, QStringLiteral("Sender (%1)").arg(link));
    });
    wireBackups();
    // A transfer announces its end before its outcome is final; the refresh it
    // asks for afterwards takes the outcome (see showdata). A read for a
    // comparison leaves the editor alone, and its refresh too.
    connect(&transfer(), &link::Transfer::ended, this, [this] {
        if (!transfer().readsForComparison()) transferEnded_ = true;
    });
    // imageRead_ lets the next showdata record the read as a step; the file name is derived from
    // today's date.
    connect(&transfer(), &link::Transfer::imageRead, this, [this] {
        imageRead_ = true;
        fileActions_->readFromTransmitter(QDate::currentDate());
    });
    main.setUrladdDblClick([this] {
        fmorvi_->beep();
        ui::openWebPage(QStringLiteral("http://") + fmorvi_->urladdCaption());
    });
}

// QPointer turns null once the window is deleted, so callers get null after it closes and is
// destroyed.
ui::TFVergleich *MorviProgram::comparisonWindow() const { return comparison_.data(); }
ui::TFSicherungen *MorviProgram::backupsWindow() const { return backups_.data(); }

void MorviProgram::wireBackups()
{
    connect(fmorvi_.get(), &ui::TFMorvi::backupsRequested, this, &MorviProgram::showBackups);
    // After a run that wrote and failed, the line naming the backup is followed by a link to it.
    recorder_->setBackupNamed([this](const QString &path) { fmorvi_->offerBackup(path); });
    // A programming run takes a backup: the list shows it once the run is
    // over, queued so that the run's log line is written by then.
    connect(
        &transfer(), &link::Transfer::ended, this,
        [this] {
            // Refreshes only a list that is open, keeping its current choice. This connection is
            // queued, unlike the direct one in wireMenus.
            if (backups_ && backups_->isVisible()) showBackups(backups_->chosenPath());
        },
        Qt::QueuedConnection);
}

// The window and its four connections are made only on first use, so repeated calls never
// duplicate a connection; the rows are rebuilt on every call.
void MorviProgram::showBackups(const QString &path)
{
    if (!backups_) {
        backups_ = new ui::TFSicherungen(fmorvi_.get());
        connect(backups_, &ui::TFSicherungen::loadRequested, this, [this](const QString &backup) {
            // A refused discard or a failed load records no step and leaves the change mark alone.
            if (!fmorvi_->mayDiscardEdits() || !fileActions_->loadPath(backup)) return;
            fmorvi_->recordStep(ui::loadStepName);
            fmorvi_->markUnchanged();
        });
        connect(backups_, &ui::TFSicherungen::compareRequested, this, [this](const QString &backup) {
            if (const auto other = fileActions_->comparisonFile(backup))
                showComparison(*other, QStringLiteral("Sicherung: ") + QFileInfo(backup).fileName());
        });
        connect(backups_, &ui::TFSicherungen::restoreRequested, this, [this](const QString &backup) {
            // A missing file, or lines that yield no image, beeps and shows a red error; nothing
            // is sent to the transmitter.
            const auto lines = files::readLinesFile(backup);
            const auto image = lines ? files::imageFromLines(*lines) : std::nullopt;
            if (!image) {
                fmorvi_->beep();
                fmorvi_->showinfo(" Fehler bei \"Datei laden!\"", colour::red, option::block);
                return;
            }
            if (!fmorvi_->mayDiscardEdits() || !transfer().restoreBackup(*image)) return;
            // Only once the restore has started is the file named as loaded; restoring_ lets
            // showdata record a load step if the run succeeds.
            fileActions_->nameAsLoaded(backup);
            restoring_ = true;
        });
        connect(backups_, &ui::TFSicherungen::folderRequested, this,
                [this] { QDesktopServices::openUrl(QUrl::fromLocalFile(recorder_->folder())); });
    }
    std::vector<ui::BackupRow> rows;
    // Each listing becomes one row; its path is kept so setRows can select the row matching path.
    for (const files::BackupListing &backup : files::listBackups(recorder_->folder())) {
        const files::BackupTexts texts = files::backupTexts(backup);
        rows.push_back({texts.date, texts.link, texts.config, texts.result, backup.path});
    }
    backups_->setRows(rows, path);
    backups_->show();
    backups_->raise();
    backups_->activateWindow();
}

// For example, an edited file "a.cfg" gives "Editor: a.cfg (geändert)", and an unnamed
// configuration gives "Editor: neue Konfiguration".
QString MorviProgram::editorSourceName() const
{
    const QString name = fileActions_->configName();
    QString head = QStringLiteral("Editor: ") +
                   (name.isEmpty() ? QStringLiteral("neue Konfiguration") : QFileInfo(name).fileName());
    if (fmorvi_->editor().changed()) head += QStringLiteral(" (geändert)");
    return head;
}

void MorviProgram::showComparison(const Editor &other, const QString &otherName)
{
    // One comparison at a time: a new one replaces the window of the last.
    if (comparison_) comparison_->close();
    comparison_ = new ui::TFVergleich(compareConfigurations(fmorvi_->editor(), other), editorSourceName(), otherName,
                                      fmorvi_.get());
    // Reads the window's state at each print, including the only-differences choice. The raw
    // pointer is called only through connections whose sender is that window, and Qt removes those
    // when the window is destroyed.
    const auto onPaper = [window = comparison_.data()] {
        return sheet::ComparisonSheet{window->comparison(), window->thisName(), window->otherName(),
                                      QDateTime::currentDateTime(), window->onlyDifferences()};
    };
    connect(comparison_, &ui::TFVergleich::printRequested, this,
            [this, onPaper] { sheetCommands_->printComparison(onPaper()); });
    connect(comparison_, &ui::TFVergleich::pdfRequested, this,
            [this, onPaper] { sheetCommands_->saveComparisonPdf(onPaper()); });
    comparison_->show();
    comparison_->raise();
    comparison_->activateWindow();
}

// Both the discard question and Laden1Click must succeed; only then is the load recorded as a
// step, the editor marked unchanged, and the file put on the recent list.
void MorviProgram::load(const QString &recentPath)
{
    if (!fmorvi_->mayDiscardEdits() || !fileActions_->Laden1Click(recentPath)) return;
    fmorvi_->recordStep(ui::loadStepName);
    fmorvi_->markUnchanged();
    rememberFile();
}

// The absolute path is stored, so the entry does not depend on the current directory.
void MorviProgram::rememberFile()
{
    files::addRecentFile(extras_.recentFiles, QFileInfo(fileActions_->configName()).absoluteFilePath());
    fmorvi_->setRecentFiles(extras_.recentFiles);
}

void MorviProgram::FormCreate()
{
    ui::TFMorvi &main = *fmorvi_;
    main.select_normal();
    main.showdata();
    main.showBatteryPanel();
    inittimer_.start();
    main.showinfo("Programmstart", colour::black, option::block);
    // Set before markUnchanged, so this value is part of the unchanged starting state.
    main.editor().knownFirmware = FirmwareVersion{2, 20};
    main.markUnchanged();
}

// Defaults come first (empty image, COM1, no waitstates), and the settings file then overrides
// them.
void MorviProgram::inittimerTimer()
{
    ui::TFMorvi &main = *fmorvi_;
    inittimer_.stop();
    main.editor().resetImage();
    setPortName(QStringLiteral("COM1"));
    main.link().waitstates = 0;
    // Must be set before besideSettings is used below; FormClose writes nothing while it is still
    // empty.
    SettingsFilePath = files::SettingsFilePath();
    // The port mapping lies beside the settings file.
    if (link::PortMap *map = serial().portMap()) map->setFile(besideSettings(link::portMapFileName));
    files::ProgramSettings settings;
    // A missing or broken file keeps what was read before the fault.
    files::readSettingsFile(SettingsFilePath, settings, Memo1);
    // Moves the windows and sets the stored port, replacing the COM1 default.
    applySettings(settings);
    extras_ = files::readSettingsExtras(SettingsFilePath);
    main.fastUsbItem()->setChecked(extras_.fastUsb.value_or(false));
    main.setRecentFiles(extras_.recentFiles);
    main.markSelectedPort();
    fileActions_->setOpenFileName(files::startFileName);
    main.select_normal();
    main.hideRs232TypeItem();
    helpform_->fillContacts();
    main.setUrladdCaption(QString::fromUtf8(maker::web));
    usb().setAdapterprefix(QString(link::UsbLink::makerPrefix));
    // Probes the ports only after the stored port is set.
    MKommunikationClick();
    main.showdata();
    // Marked unchanged last, so nothing start-up set counts as an edit.
    main.markUnchanged();
    main.focusKeyMatrix();
}

// For example, a settings path "dir/s.ini" and the name "m.txt" give "dir/m.txt".
QString MorviProgram::besideSettings(const char *fileName) const
{
    return QFileInfo(SettingsFilePath).dir().filePath(QString::fromLatin1(fileName));
}

// Keeps the serial port and the main window's copy of its name in step.
void MorviProgram::setPortName(const QString &name)
{
    serial().port().setName(name);
    fmorvi_->link().portName = name;
}

void MorviProgram::MKommunikationClick()
{
    serial().refreshPorts();
    serial().MKommunikationClick();
    for (int n = 1; n <= link::SerialLink::portCount; ++n) {
        fmorvi_->setPortItemEnabled(n, serial().portItemEnabled(n));
        fmorvi_->showPortItemDevice(n, serial().portTip(n));
    }
}

// Takes the name back from the serial link after the choice, so the main window shows the port
// actually chosen.
void MorviProgram::COMClick(int n)
{
    serial().portChosen(n, *fmorvi_);
    fmorvi_->link().portName = serial().portName();
    fmorvi_->markSelectedPort();
    fmorvi_->showdata();
}

// Indices 0, 1 and 2 are the main window, help window and system dialog, the same indices
// currentSettings passes to remembered. Each window is moved onto a visible screen area, and both
// the read position and the shown position are kept.
void MorviProgram::applySettings(files::ProgramSettings settings)
{
    ui::TFMorvi &main = *fmorvi_;
    setPortName(settings.portName);
    SavedComNumber = settings.SavedComNumber;
    const QList<QRect> areas = ui::availableScreenAreas();
    const std::array<std::pair<QWidget *, files::WindowPosition>, 3> windows{
        {{&main, settings.posMain}, {helpform_, settings.posHelp}, {fsystem_, settings.posSystem}}};
    for (std::size_t i = 0; i < windows.size(); ++i) {
        const auto [window, read] = windows[i];
        const QPoint shown = ui::keepOnScreen(toPoint(read), ui::outerSize(*window, main), areas);
        window->move(shown);
        placed_[i] = {read, toPosition(shown)};
    }
}

// For example, the file gives (-500, 100) and start-up shows the window at (0, 100). If it is
// still there at exit, (-500, 100) is written back; if it was moved to (50, 60), that position is
// written.
files::WindowPosition MorviProgram::remembered(std::size_t window, QPoint now) const
{
    const auto [read, shown] = placed_[window];
    return toPosition(now) == shown ? read : toPosition(now);
}

files::ProgramSettings MorviProgram::currentSettings() const
{
    files::ProgramSettings settings;
    settings.directory = QDir::currentPath();
    settings.portName = fmorvi_->link().portName;
    settings.SavedComNumber = SavedComNumber;
    settings.posMain = remembered(0, fmorvi_->pos());
    settings.posHelp = remembered(1, helpform_->pos());
    settings.posSystem = remembered(2, fsystem_->pos());
    return settings;
}

void MorviProgram::FormClose()
{
    // A run still under way ends here, recorded while all it uses is alive.
    transfer().abandon();
    // The port is closed even when no settings can be written.
    try {
        serial().port().close();
        // Closing before the delayed initialisation has nowhere to write the settings.
        if (SettingsFilePath.isEmpty()) return;
        files::writeSettingsFile(SettingsFilePath, currentSettings(), fmorvi_->linkStatusText(), Memo1);
        // The fast USB choice is read from the menu item only now, at exit.
        extras_.fastUsb = fmorvi_->fastUsbItem()->isChecked();
        files::writeSettingsExtras(SettingsFilePath, extras_);
    } catch (...) {
        // Shutting down goes on whatever failed; nothing is reported.
    }
}

SendBoxes MorviProgram::sendBoxes() const { return fmorvi_->sendBoxes(); }
QString MorviProgram::serialPortName() const { return fmorvi_->link().portName; }
QString MorviProgram::firmwareLabel() const { return fmorvi_->firmwareText(); }
void MorviProgram::applyDerivedState(const DerivedState &derived) { fmorvi_->applyDerivedState(derived); }
void MorviProgram::showFileName(const QString &name) { fmorvi_->link().fileName = name; }
// Each flag is cleared by std::exchange as it is read, so it affects only one refresh. For
// example, after a successful read, transferEnded_ and imageRead_ are true; the refresh records a
// read step and marks the editor unchanged. A refresh with no ended transfer only redraws.
void MorviProgram::showdata()
{
    fmorvi_->showdata();
    if (!std::exchange(transferEnded_, false)) return;
    // A read replaces the edits, a checksum error all the same, as a step that
    // can be undone; a programming run that ends well has put them into the
    // transmitter, and is no step.
    if (std::exchange(imageRead_, false)) fmorvi_->recordStep(ui::readStepName);
    using Kind = ProgrammingOutcome::Kind;
    const Kind kind = transfer().lastOutcome().kind;
    // A backup written back is in the editor as if loaded.
    if (std::exchange(restoring_, false) && kind == Kind::success) fmorvi_->recordStep(ui::loadStepName);
    // Any other outcome leaves the change mark as it was, so the edits still count as unsaved.
    if (kind == Kind::success || kind == Kind::checksumError) fmorvi_->markUnchanged();
}

// Each finding becomes one line of text under the question.
bool MorviProgram::confirm(const std::string &question, bool noByDefault, const std::vector<ConfigFinding> &findings)
{
    QStringList lines;
    for (const ConfigFinding &f : findings)
        lines << QString::fromStdString(findingLine(f));
    return fmorvi_->confirm(QString::fromStdString(question), noByDefault, lines);
}

bool MorviProgram::mayDiscardEdits() { return fmorvi_->mayDiscardEdits(); }

// Any button other than LeseButton focuses the program button.
void MorviProgram::setFocus(Button button)
{
    if (button == Button::LeseButton)
        fmorvi_->focusLeseButton();
    else
        fmorvi_->focusProgButton();
}

// The progress calls from the transfers go straight to the main window's progress panel and
// gauges.
void MorviProgram::showPanProg(bool visible) { fmorvi_->showProgressPanel(visible); }
void MorviProgram::setLaction(const std::string &text) { fmorvi_->setProgressAction(QString::fromStdString(text)); }
void MorviProgram::setGauge(int percent) { fmorvi_->setPhaseProgress(percent); }
void MorviProgram::showGaugeGesamt(bool visible) { fmorvi_->showTotalProgress(visible); }
void MorviProgram::setGaugeGesamt(int percent) { fmorvi_->setTotalProgress(percent); }

} // namespace morvi::shell
