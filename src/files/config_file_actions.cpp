/*
 * Carries out the file menu's save, load and compare on the window's editor and Memo1. It keeps
 * three names: the open dialog's file, the save dialog's file and the name of the configuration in
 * the editor. Save builds Memo1 from the editor and writes it; load reads lines into Memo1, parses
 * the image and only then replaces the editor's image. Dialogs go through FileDialogs, and a
 * chosen path becomes the current directory. Errors in save and load are caught, beeped and
 * reported, and both end by refreshing the host's display.
 */
#include "config_file_actions.h"

#include "config_file.h"
#include "line_text.h"

#include <QDir>
#include <QFileInfo>

namespace morvi::files {

namespace {

const QStringList txcFilters{QStringLiteral("Handsender-Konfiguration (*.txc)"), QStringLiteral("alle Dateien (*.*)")};

FileDialogRequest openRequest(const QString &name)
{
    return {.kind = FileDialogRequest::Kind::Open,
            .title = QStringLiteral("Datei Laden"),
            .filters = txcFilters,
            .defaultSuffix = QStringLiteral("txc"),
            .initialName = name,
            .mustExist = true};
}

FileDialogRequest saveRequest(const QString &name)
{
    return {.kind = FileDialogRequest::Kind::Save,
            .title = QStringLiteral("Datei Speichern"),
            .filters = txcFilters,
            .defaultSuffix = QStringLiteral("txc"),
            .initialName = name,
            .confirmOverwrite = true};
}

std::string fileLine(const QString &path) { return "Datei: \"" + path.toStdString() + "\""; }

} // namespace

ConfigFileActions::ConfigFileActions(Editor &editor, Reporter &reporter, ConfigFileHost &host, FileDialogs &dialogs,
                                     QStringList &Memo1)
    : editor_(editor), reporter_(reporter), host_(host), dialogs_(dialogs), Memo1_(Memo1)
{
}

void ConfigFileActions::setOpenFileName(const QString &name)
{
    openFileName_ = name;
    host_.showFileName(name);
}

std::optional<QString> ConfigFileActions::runDialog(const FileDialogRequest &request)
{
    // Only a chosen path moves the current directory; a cancel leaves it where it was.
    auto path = dialogs_.choose(request);
    if (path) chosen(*path);
    return path;
}

void ConfigFileActions::chosen(const QString &path)
{
    // Like the standard dialogs elsewhere, a choice moves the current
    // directory, which the settings file remembers at exit.
    QDir::setCurrent(QFileInfo(path).absolutePath());
}

void ConfigFileActions::BuildFile()
{
    // The host supplies the send boxes and the port and firmware labels that go into the file's
    // lines.
    files::BuildFile(editor_, host_.sendBoxes(), reporter_, {host_.serialPortName(), host_.firmwareLabel()}, Memo1_);
}

void ConfigFileActions::readFromTransmitter(const QDate &day)
{
    // The status bar shows the new name at once, while the open dialog's name is left as it was.
    configName_ = readFromTransmitterName;
    host_.showFileName(configName_);
    // Enter in the save dialog must not overwrite an archived file, an earlier read's included.
    const QString stem = QStringLiteral("Sender_") + day.toString(Qt::ISODate);
    const QDir folder = QDir::current();
    QString name = stem + QStringLiteral(".txc");
    // With Sender_<day>.txc and Sender_<day>_2.txc present, the offer becomes Sender_<day>_3.txc;
    // numbering starts at 2.
    for (int n = 2; folder.exists(name); ++n)
        name = stem + QStringLiteral("_%1.txc").arg(n);
    saveFileName_ = folder.filePath(name);
}

bool ConfigFileActions::Speichern1Click()
{
    bool saved = false;
    try {
        // The dialog opens on the last save name, which a read or a load may have set.
        const auto path = runDialog(saveRequest(saveFileName_));
        if (!path) {
            reporter_.showinfo("\"Datei Speichern\" abgebrochen", colour::red, option::block);
        } else {
            // Remembered even if the write below fails, so the next dialog opens on it.
            saveFileName_ = *path;
            BuildFile();
            // A failed write becomes an exception so that it reaches the same error report as any
            // other failure; the open and configuration names then stay as they were.
            if (!writeLinesFile(*path, Memo1_)) throw std::runtime_error("configuration file not written");
            setOpenFileName(*path);
            configName_ = *path;
            reporter_.showinfo(fileLine(*path), colour::green, option::timeStamp);
            reporter_.showinfo("erfolgreich gespeichert", colour::green, option::blankAfter);
            saved = true;
        }
    } catch (const std::exception &) {
        reporter_.beep();
        reporter_.showinfo(" Fehler bei \"Datei speichern!\"", colour::red, option::block);
    }
    // The display is refreshed whether the save succeeded, was cancelled or failed.
    host_.showdata();
    return saved;
}

void ConfigFileActions::DateiGeladen()
{
    // Cleared first, so after an unreadable file Memo1 stays empty while the image is untouched.
    Memo1_.clear();
    auto lines = readLinesFile(openFileName_);
    if (!lines) throw FileLoadError("configuration file not readable");
    Memo1_ = std::move(*lines);
    // The image is parsed into a copy; the editor takes it only after every line parsed.
    const auto loaded = imageFromLines(Memo1_);
    if (!loaded) throw FileLoadError("configuration file has a bad image line");

    editor_.image = *loaded;
    configName_ = openFileName_;
    host_.showFileName(configName_);
    // The derived state that readEDATA returns for the new image goes to the host.
    host_.applyDerivedState(editor_.readEDATA());
    reporter_.showinfo(fileLine(openFileName_), colour::green, option::timeStamp);
    reporter_.showinfo("geladen !", colour::green, option::blankAfter);

    // A firmware mismatch does not undo the load; the file stays loaded and only warnings follow.
    if (!editor_.checkfirmware(reporter_)) {
        reporter_.beep();
        reporter_.showinfo("Achtung: die geladene Datei wurde ursprünglich für eine nicht kompatible "
                           "Firmwareversion abgespeichert.",
                           colour::red, 0);
        reporter_.showinfo("Die Einstellungen können daher falsch sein !", colour::red, 0);
        reporter_.showinfo("Es wird dringend empfohlen eine komplett neue Konfiguration zu erstellen!", colour::red,
                           option::blankAfter);
    }
}

bool ConfigFileActions::Laden1Click(const QString &recentPath)
{
    if (!recentPath.isEmpty()) {
        chosen(recentPath);
        // A recent path skips the dialog but still moves the current directory as a choice would.
        return loadPath(recentPath);
    }
    return load([this] { return runDialog(openRequest(openFileName_)); });
}

bool ConfigFileActions::loadPath(const QString &path)
{
    // path is captured by reference; load calls choose before it returns, while path still lives.
    return load([&path] { return std::optional<QString>(path); });
}

std::optional<std::pair<QString, Editor>> ConfigFileActions::chooseComparisonFile()
{
    FileDialogRequest request = openRequest(openFileName_);
    request.title = QStringLiteral("Vergleichen mit Datei");
    const auto path = runDialog(request);
    if (!path) {
        reporter_.showinfo("\"Vergleichen mit Datei\" abgebrochen", colour::red, option::block);
        return std::nullopt;
    }
    // Read failures are reported inside comparisonFile, so nothing more is reported here.
    auto other = comparisonFile(*path);
    if (!other) return std::nullopt;
    return std::pair{*path, *other};
}

std::optional<Editor> ConfigFileActions::comparisonFile(const QString &path)
{
    const auto lines = readLinesFile(path);
    const auto image = lines ? imageFromLines(*lines) : std::nullopt;
    if (!image) {
        reporter_.beep();
        reporter_.showinfo(fileLine(path), colour::red, option::timeStamp);
        reporter_.showinfo("kann nicht verglichen werden: keine gültige Konfigurationsdatei", colour::red,
                           option::blankAfter);
        return std::nullopt;
    }
    Editor other;
    other.image = *image;
    // The comparison editor derives its state from its own image; the window's editor and names
    // are untouched.
    other.readEDATA();
    return other;
}

void ConfigFileActions::nameAsLoaded(const QString &path)
{
    // All three names move, so a later save offers this path and the log names it.
    openFileName_ = path;
    configName_ = path;
    saveFileName_ = path;
    host_.showFileName(path);
}

bool ConfigFileActions::load(const std::function<std::optional<QString>()> &choose)
{
    bool loaded = false;
    try {
        const auto path = choose();
        if (!path) {
            reporter_.showinfo("\"Datei Laden\" abgebrochen", colour::red, option::block);
        } else {
            // The dialog offers a file that failed again next time; the status
            // bar and the save dialog go on naming the configuration in the editor.
            openFileName_ = *path;
            // openFileName_ is set before this call because DateiGeladen reads the file it names;
            // a failure leaves it naming the failed file.
            DateiGeladen();
            loaded = true;
        }
        // A cancelled load leaves a configuration read from the transmitter
        // in the editor; the save dialog keeps offering its new name.
        if (configName_ != readFromTransmitterName) saveFileName_ = openFileName_;
    } catch (const std::exception &) {
        reporter_.beep();
        reporter_.showinfo(" Fehler bei \"Datei laden!\"", colour::red, option::block);
    }
    // Runs after every outcome: a nonzero send count in the image turns the send limit on and the
    // normal preset off, even when the load failed and the old image remains.
    if (editor_.image[offset::maxSendCount] != 0) host_.applyDerivedState({.sendLimitOn = true, .normalPreset = false});
    host_.showdata();
    return loaded;
}

} // namespace morvi::files
