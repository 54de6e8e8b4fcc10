/*
 * Runs the link checks and the backup-folder check, prints their findings as text or indented
 * JSON, and turns them into the exit status.
 */
#include "check_command.h"

#include "backup_folder_check.h"
#include "cli.h"
#include "connection_check.h"
#include "port_map.h"
#include "programming_record.h"

#include <QDir>
#include <QJsonDocument>

namespace morvi::cli {

int checkConnection(bool json, const QString &adapterLibrary, QTextStream &out)
{
    // The mapping file is read from the current folder, as by the transfers.
    const auto inputs =
        link::systemCheckInputs(QDir::current().filePath(QString::fromLatin1(link::portMapFileName)), adapterLibrary);
    auto findings = link::connectionCheck(inputs);
    // The backup folder's finding joins the link findings, so it is printed and weighed by
    // blocksConnection with them.
    findings.push_back(files::checkBackupFolder(files::backupFolder()));
    if (json)
        out << QJsonDocument(link::reportJson(findings)).toJson(QJsonDocument::Indented);
    else
        out << link::reportText(findings);
    // A blocking finding yields linkError even though the whole report was printed.
    return link::blocksConnection(findings) ? linkError : success;
}

} // namespace morvi::cli
