/*
 * Lists the backups of a folder, newest handling left to files::listBackups, either as an indented
 * JSON array for scripts or as two text lines per backup. In JSON each backup becomes an object
 * with its native path, ISO date, link, configuration and result, with null for what is absent. In
 * text the fields come formatted from files::backupTexts. Both forms return success.
 */
#include "backups_command.h"

#include "backup_list.h"
#include "cli.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace morvi::cli {

namespace {
// An absent optional becomes JSON null; a present one stays a string even when it is empty.
QJsonValue orNull(const std::optional<QString> &text) { return text ? QJsonValue(*text) : QJsonValue(); }
} // namespace

int listBackups(const QString &folder, bool json, QTextStream &out)
{
    const std::vector<files::BackupListing> backups = files::listBackups(folder);
    if (json) {
        QJsonArray array;
        for (const files::BackupListing &b : backups) {
            // An unsaved configuration has no file name; a run without a log line has neither.
            const QJsonValue config =
                b.configName && !b.configName->isEmpty() ? QJsonValue(*b.configName) : QJsonValue();
            array.append(QJsonObject{{"file", QDir::toNativeSeparators(b.path)},
                                     {"date", b.when.toString(Qt::ISODate)},
                                     {"link", b.linkName},
                                     {"config", config},
                                     {"result", orNull(b.result)}});
        }
        out << QJsonDocument(array).toJson(QJsonDocument::Indented);
        return success;
    }
    // Only text mode says the folder is empty; JSON prints an empty array instead.
    if (backups.empty()) out << "Keine Sicherungen in " << QDir::toNativeSeparators(folder) << '\n';
    for (const files::BackupListing &b : backups) {
        // Each backup takes two lines: date, link padded to four characters, configuration and
        // result, then its path indented by four spaces.
        const files::BackupTexts texts = files::backupTexts(b);
        out << texts.date << "  " << texts.link.leftJustified(4) << "  " << texts.config << "  " << texts.result << '\n'
            << "    " << QDir::toNativeSeparators(b.path) << '\n';
    }
    return success;
}

} // namespace morvi::cli
