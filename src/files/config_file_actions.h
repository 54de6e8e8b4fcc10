#pragma once

#include "config_file_host.h"
#include "editor.h"
#include "file_dialogs.h"
#include "reporter.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <stdexcept>
#include <utility>

namespace morvi::files {

// The open dialog's name from start-up on, before any file was chosen.
inline const QString startFileName = QStringLiteral("neue datei.txc");
// The name of a configuration read out of a transmitter and not saved since,
// for the status bar and the programming log.
inline const QString readFromTransmitterName = QStringLiteral("vom Sender gelesen");

// Raised by DateiGeladen when the file or one of its image lines cannot be read.
class FileLoadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The save and load commands of the file menu. The window owns the editor,
// the reporter and Memo1; this class keeps the two dialogs' file names.
class ConfigFileActions {
public:
    ConfigFileActions(Editor &editor, Reporter &reporter, ConfigFileHost &host, FileDialogs &dialogs,
                      QStringList &Memo1);

    // Each returns whether the image and the file now hold the same configuration.
    bool Speichern1Click();
    // Loads the file chosen in the open dialog, or recentPath as if it had
    // been chosen there (a file from the recent list).
    bool Laden1Click(const QString &recentPath = {});
    // Loads the file at path as "Laden" loads the file chosen (a backup, from the list of backups).
    bool loadPath(const QString &path);
    // "Vergleichen mit Datei…": the file chosen in an open dialog, read as a
    // load reads it but into an editor of its own; the editor, the file
    // names and the status bar stay as they are. A cancel or a file that
    // cannot be read is reported; nothing is returned then.
    std::optional<std::pair<QString, Editor>> chooseComparisonFile();
    // The file at path read for a comparison, as above, without a dialog.
    std::optional<Editor> comparisonFile(const QString &path);
    // The editor holds the file at path as if loaded (a backup written back):
    // the status bar, the log and both dialogs name it.
    void nameAsLoaded(const QString &path);
    // Reads the file the open dialog names into the image and reports; the
    // image changes only when all 128 image lines are valid.
    void DateiGeladen();
    // Builds the file's lines into Memo1, completing the image first.
    void BuildFile();
    // A read put the transmitter's configuration into the editor on day: it
    // is named readFromTransmitterName until saved or loaded, and the save
    // dialog offers a name not yet taken in the current folder
    // ("Sender_2026-12-13.txc"), never the file loaded before.
    void readFromTransmitter(const QDate &day);

    // The open dialog's file name; start-up sets it to startFileName, and the
    // status bar shows it.
    const QString &openFileName() const { return openFileName_; }
    void setOpenFileName(const QString &name);
    const QString &saveFileName() const { return saveFileName_; }
    // The configuration in the editor: the file it was loaded from or last
    // saved as, readFromTransmitterName after a read; empty while it is none
    // of these. A failed load changes nothing here.
    const QString &configName() const { return configName_; }

private:
    // The load, with the file named by choose (the open dialog, or a path given).
    bool load(const std::function<std::optional<QString>()> &choose);
    std::optional<QString> runDialog(const FileDialogRequest &request);
    // A path chosen: its folder becomes the current directory.
    static void chosen(const QString &path);

    Editor &editor_;
    Reporter &reporter_;
    ConfigFileHost &host_;
    FileDialogs &dialogs_;
    QStringList &Memo1_;
    QString openFileName_;
    QString saveFileName_ = QStringLiteral("default.txc");
    QString configName_;
};

} // namespace morvi::files
