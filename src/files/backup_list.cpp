/*
 * Lists backup files and pairs each with a line of the programming log. listBackups keeps only
 * *.txc files whose names parse into a time and a link, and sorts them oldest first. It then
 * matches log lines to them in that order, marking each used line as taken so that no line serves
 * two backups. The result is reversed to newest first, and backupTexts turns one listing into the
 * strings shown.
 */
#include "backup_list.h"

#include "programming_record.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>

namespace morvi::files {

namespace {

struct LogLine {
    QDateTime when;
    QString linkName;
    QString configName;
    QString result;
    // Set once the line is matched to a backup, so later backups of the same link skip it.
    bool taken = false;
};

std::vector<LogLine> readLog(const QString &folder)
{
    std::vector<LogLine> lines;
    for (const ProgrammingLogEntry &e : readProgrammingLog(folder))
        lines.push_back({e.when, e.linkName, e.configName, e.result});
    return lines;
}

} // namespace

std::vector<BackupListing> listBackups(const QString &folder)
{
    // The names writeBackup gives: date, time, link, and a number for a second backup in the same second.
    static const QRegularExpression name(
        QStringLiteral(R"(^(\d{4}-\d\d-\d\d_\d\d-\d\d-\d\d)_([A-Za-z0-9-]+?)(?:_(\d+))?\.txc$)"));
    struct Found {
        BackupListing listing;
        int number;
    };
    std::vector<Found> found;
    const QDir dir(folder);
    for (const QString &file : dir.entryList({QStringLiteral("*.txc")}, QDir::Files)) {
        const auto m = name.match(file);
        if (!m.hasMatch()) continue;
        const QDateTime when = QDateTime::fromString(m.captured(1), QStringLiteral("yyyy-MM-dd_HH-mm-ss"));
        if (!when.isValid()) continue;
        // The name has a dash where the link's name has a blank ("USB-schnell").
        const QString linkName = m.captured(2).replace(QLatin1Char('-'), QLatin1Char(' '));
        // A name without the trailing number captures nothing, which toInt reads as 0, so the
        // plain backup sorts before its _2 sibling.
        found.push_back({{dir.filePath(file), when, linkName, {}, {}}, m.captured(3).toInt()});
    }
    // Oldest first for the matching; a numbered backup came after the one without.
    std::sort(found.begin(), found.end(), [](const Found &a, const Found &b) {
        return a.listing.when != b.listing.when ? a.listing.when < b.listing.when : a.number < b.number;
    });

    std::vector<LogLine> log = readLog(folder);
    for (std::size_t i = 0; i < found.size(); ++i) {
        BackupListing &backup = found[i].listing;
        // The next backup of the same link, if any; it bounds which log lines can still belong to
        // this one.
        std::optional<QDateTime> next;
        for (std::size_t j = i + 1; j < found.size() && !next; ++j)
            if (found[j].listing.linkName == backup.linkName) next = found[j].listing.when;
        for (LogLine &line : log) {
            // Lines written before this backup cannot be its run's line and are passed over.
            if (line.taken || line.linkName != backup.linkName || line.when < backup.when) continue;
            // With COM1 backups at 10:00 and 11:00 and a single COM1 line at 11:30, the first
            // backup stops here unmatched and the second takes the line.
            if (next && line.when > *next) break;
            line.taken = true;
            backup.configName = line.configName;
            backup.result = line.result;
            break;
        }
    }

    std::vector<BackupListing> newestFirst;
    for (auto it = found.rbegin(); it != found.rend(); ++it)
        newestFirst.push_back(it->listing);
    return newestFirst;
}

BackupTexts backupTexts(const BackupListing &backup)
{
    // nullopt means no log line matched, while an empty name means the log recorded an unsaved
    // configuration.
    const QString config = !backup.configName             ? QStringLiteral("?")
                           : backup.configName->isEmpty() ? QStringLiteral("(ungespeichert)")
                                                          : *backup.configName;
    return {backup.when.toString(logTimeFormat), backup.linkName, config,
            backup.result.value_or(QStringLiteral("(kein Protokolleintrag)"))};
}

} // namespace morvi::files
