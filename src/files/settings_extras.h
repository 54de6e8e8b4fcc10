#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace morvi::files {

// What the program remembers beyond the 13 lines of the settings file, in a
// small file of its own beside it, so that the settings file keeps its form.
inline constexpr char extrasFileName[] = "morvi-extras.ini";
// Where an older program kept the fast choice; read once, removed once the
// extras file is written.
inline constexpr char oldUsbChoiceFileName[] = "morvi-usb.ini";
inline constexpr qsizetype recentFileCount = 8;

struct SettingsExtras {
    // "schnelle USB-Übertragung"; nothing when no file says.
    std::optional<bool> fastUsb;
    // Configuration files loaded or saved, newest first, at most recentFileCount.
    QStringList recentFiles;
};

// The extras beside the settings file at settingsPath. A missing, unreadable
// or damaged file gives what could be read of it (an empty list at worst);
// without a fast choice of its own, the older file's is taken.
SettingsExtras readSettingsExtras(const QString &settingsPath);

// Replaces the extras file beside the settings file; once it is written the
// older file is no longer needed and is removed. False when it was not written.
bool writeSettingsExtras(const QString &settingsPath, const SettingsExtras &extras);

// Puts path first in the list, dropping an older entry of it, and keeps the newest eight.
void addRecentFile(QStringList &recent, const QString &path);

} // namespace morvi::files
