#pragma once

#include <QString>
#include <QTextStream>

namespace morvi::cli {

// "morvi-cli ports": COM1 to COM4 with their devices, mapped by the
// morvi-ports.ini in the current folder, whether each opens, and whether the
// adapter is found (which opens it for a moment). Status 0, or 128 + a
// signal that came meanwhile.
int listPorts(const QString &adapterLibrary, bool json, QTextStream &out);

} // namespace morvi::cli
