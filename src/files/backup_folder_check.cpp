/*
 * Judges the backup folder's permissions for the connection check. A missing folder or an empty
 * name passes as ok; a folder open to group or others earns a hint with a chmod command.
 */
#include "backup_folder_check.h"

#include <QFile>

#include <sys/stat.h>

namespace morvi::files {

link::Finding checkBackupFolder(const QString &folder)
{
    using Mark = link::Finding::Mark;
    const QString subject = QStringLiteral("Sicherungen");
    struct stat st {};
    if (folder.isEmpty() || ::stat(QFile::encodeName(folder).constData(), &st) != 0)
        return {Mark::ok, subject, QStringLiteral("noch kein Ordner %1").arg(folder), {}};
    // The permission bits as four octal digits: a directory mode of 040755 gives "0755".
    const QString mode = QStringLiteral("%1").arg(st.st_mode & 07777, 4, 8, QLatin1Char('0'));
    // Any group or other bit counts, so 0750 already gets the hint.
    if (st.st_mode & (S_IRWXG | S_IRWXO))
        return {Mark::hint, subject,
                QStringLiteral("der Ordner %1 ist auch für andere Benutzer offen (Rechte %2)").arg(folder, mode),
                QStringLiteral("\"chmod 700 %1\".").arg(folder)};
    return {Mark::ok, subject, QStringLiteral("%1, Rechte %2").arg(folder, mode), {}};
}

} // namespace morvi::files
