#pragma once

#include "connection_check.h"

#include <QString>

namespace morvi::files {

// The connection check's finding about the backup folder: the backups hold
// the key addresses a receiver accepts, so the folder is for its owner only.
// Kept with the backups, out of the link code; callers add it to
// link::connectionCheck's findings.
link::Finding checkBackupFolder(const QString &folder);

} // namespace morvi::files
