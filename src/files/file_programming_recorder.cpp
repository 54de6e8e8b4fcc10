/*
 * Records each programming run on disk and reports it to the user through the Reporter.
 * backupBeforeWrite saves the transmitter's current memory with writeBackup into folder_ and keeps
 * the path in runBackup_. programmingEnded appends the run's log line with appendProgrammingLog.
 * For a run that did not succeed, it then reports the restore hint and hands the backup path to
 * the backupNamed_ callback. runBackup_ is the state the two calls share, so within one run
 * backupBeforeWrite has to come before programmingEnded, which clears it. outcomeText gives the
 * German wording that the log stores for an outcome.
 */
#include "file_programming_recorder.h"

#include <QDir>
#include <QFileInfo>

#include <utility>

namespace morvi::files {

// restoreHint_ starts with a default wording until setRestoreHint replaces it. backupNamed_ starts
// empty, and programmingEnded skips an empty callback.
FileProgrammingRecorder::FileProgrammingRecorder(Reporter &reporter, std::function<QString()> configName,
                                                 QString folder)
    : reporter_(reporter), configName_(std::move(configName)), folder_(std::move(folder)),
      restoreHint_([](const QString &backup) {
          return "Sicherung des bisherigen Sendespeichers: " + backup.toStdString() +
                 " (mit \"Datei → Laden\" laden und erneut programmieren)";
      })
{
}

bool FileProgrammingRecorder::backupBeforeWrite(const ConfigImage &memory, const std::string &linkName)
{
    const auto path = writeBackup(memory, QString::fromStdString(linkName), QDateTime::currentDateTime(), folder_);
    // runBackup_ is set on failure too (to an empty string), so a path left over from an earlier
    // run is never offered after this one.
    runBackup_ = path ? QDir::toNativeSeparators(*path) : QString();
    if (!path) {
        reporter_.showinfo("Sicherung des Sendespeichers in \"" + QDir::toNativeSeparators(folder_).toStdString() +
                               "\" nicht möglich: Programmierung abgebrochen, nichts geschrieben",
                           colour::red, option::block);
        // False tells the caller that no backup exists; the red message has already told the user
        // why.
        return false;
    }
    reporter_.showinfo("Bisheriger Sendespeicher gesichert: " + QDir::toNativeSeparators(*path).toStdString(),
                       colour::black, 0);
    return true;
}

void FileProgrammingRecorder::programmingEnded(const std::string &linkName, std::uint8_t checksum,
                                               const ProgrammingOutcome &outcome)
{
    // configName_ is asked at the end of the run, so the log names the file as it is then.
    // fileName() drops the folder. An empty name, for an unsaved configuration, is written to the
    // log as "-".
    const ProgrammingLogEntry entry{QDateTime::currentDateTime(), QString::fromStdString(linkName),
                                    QFileInfo(configName_()).fileName(), checksum, outcomeText(outcome)};
    // A log that cannot be written is only reported and does not stop the restore hint below.
    if (!appendProgrammingLog(entry, folder_))
        reporter_.showinfo("Programmierprotokoll in \"" + QDir::toNativeSeparators(folder_).toStdString() +
                               "\" kann nicht geschrieben werden",
                           colour::red, option::blankAfter);
    // Whatever the transmitter holds now, the backup taken before it is the way back.
    const QString backup = std::exchange(runBackup_, {});
    // The hint appears only when a backup was taken and the run failed. A backupFailed run has an
    // empty backup, so it gets no hint.
    if (outcome.kind != ProgrammingOutcome::Kind::success && !backup.isEmpty()) {
        reporter_.showinfo(restoreHint_(backup), colour::black, 0);
        // The callback is optional; without it only the reporter line is shown.
        if (backupNamed_) backupNamed_(backup);
    }
}

namespace {

// Every Kind has a case. The empty return after the switch only covers a value outside the enum.
// For example, verifyDifferences with addresses {3, 17} gives "Verify-Fehler bei Adresse 3, 17",
// and timeout with bytepos 57 gives "Zeitüberschreitung bei Byte 57".
QString kindText(const ProgrammingOutcome &outcome)
{
    using Kind = ProgrammingOutcome::Kind;
    switch (outcome.kind) {
    case Kind::success: return QStringLiteral("erfolgreich");
    case Kind::verifyDifferences: {
        QStringList addresses;
        for (int a : outcome.addresses)
            addresses << QString::number(a);
        return QStringLiteral("Verify-Fehler bei Adresse ") + addresses.join(QStringLiteral(", "));
    }
    case Kind::checksumError: return QStringLiteral("Prüfsummenfehler");
    case Kind::timeout: return QStringLiteral("Zeitüberschreitung bei Byte %1").arg(outcome.bytepos);
    case Kind::firmwareRefused: return QStringLiteral("Firmware nicht kompatibel");
    case Kind::linkError: return QStringLiteral("Verbindungsfehler");
    case Kind::abandoned: return QStringLiteral("abgebrochen");
    case Kind::backupFailed: return QStringLiteral("Sicherung nicht möglich, nichts geschrieben");
    }
    return {};
}

} // namespace

QString outcomeText(const ProgrammingOutcome &outcome)
{
    const QString text = kindText(outcome);
    // A run with restore set gets a suffix, for example "erfolgreich (Rücksicherung)".
    return outcome.restore ? text + QStringLiteral(" (Rücksicherung)") : text;
}

} // namespace morvi::files
