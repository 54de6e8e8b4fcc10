/*
 * Reads and writes a small file beside the settings file, one entry per line. It holds the fast
 * USB choice as "schnell=1" or "schnell=0" and up to recentFileCount recent paths as
 * "zuletzt=<path>". When the file has no fast choice, the reader falls back to an older one-line
 * file. Writing replaces the file and then deletes the older one, so the fallback only lasts until
 * the first successful write. addRecentFile keeps the list in memory newest first and without
 * duplicates.
 */
#include "settings_extras.h"

#include "line_text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace morvi::files {

namespace {

const QString fastKey = QStringLiteral("schnell=");
const QString recentKey = QStringLiteral("zuletzt=");

// Resolves name in the directory that holds the settings file, whatever the settings file itself
// is called.
QString beside(const QString &settingsPath, const char *name)
{
    return QFileInfo(settingsPath).dir().filePath(QString::fromLatin1(name));
}

// "schnell=1" or "schnell=0"; any other value says nothing.
std::optional<bool> fastChoice(const QString &line)
{
    if (line == fastKey + QLatin1Char('1')) return true;
    if (line == fastKey + QLatin1Char('0')) return false;
    return std::nullopt;
}

} // namespace

SettingsExtras readSettingsExtras(const QString &settingsPath)
{
    SettingsExtras extras;
    // Each line stands on its own: one that is damaged is passed over.
    for (const QString &line : readLinesFile(beside(settingsPath, extrasFileName)).value_or(QStringList{})) {
        // A later valid fast line overrides an earlier one, so the last one in the file wins.
        if (const auto fast = fastChoice(line)) extras.fastUsb = fast;
        // An empty "zuletzt=" line, a path already taken and anything past the eighth path are
        // skipped. The first occurrences, in file order, are kept.
        if (line.startsWith(recentKey) && line.size() > recentKey.size() &&
            extras.recentFiles.size() < recentFileCount && !extras.recentFiles.contains(line.mid(recentKey.size())))
            extras.recentFiles << line.mid(recentKey.size());
    }
    if (!extras.fastUsb) {
        // The older file held one line; whatever else it held chose the standard exchange.
        if (const auto old = readLinesFile(beside(settingsPath, oldUsbChoiceFileName)))
            extras.fastUsb = old->contains(fastKey + QLatin1Char('1'));
    }
    return extras;
}

bool writeSettingsExtras(const QString &settingsPath, const SettingsExtras &extras)
{
    QStringList lines;
    // When there is no choice, no line is written, so reading back gives nothing again.
    if (extras.fastUsb) lines << fastKey + (*extras.fastUsb ? QLatin1Char('1') : QLatin1Char('0'));
    for (const QString &path : extras.recentFiles)
        lines << recentKey + path;
    if (!writeLinesFile(beside(settingsPath, extrasFileName), lines)) return false;
    // The older file is removed only after the new file has been written; the result of the
    // removal is ignored.
    QFile::remove(beside(settingsPath, oldUsbChoiceFileName));
    return true;
}

// For example, ["a", "b"] plus "b" gives ["b", "a"]. A ninth entry pushes the oldest off the end.
void addRecentFile(QStringList &recent, const QString &path)
{
    recent.removeAll(path);
    recent.prepend(path);
    while (recent.size() > recentFileCount)
        recent.removeLast();
}

} // namespace morvi::files
