#pragma once

#include <QString>

#include <functional>

class QPainter;

namespace morvi::sheet {

// Writes what draw paints (A4 portrait, the sheets' margins) as a PDF at
// path, replacing a file there only once the PDF is complete. False, with
// nothing written, when it cannot be written.
bool writePdf(const QString &path, const QString &title, const std::function<void(QPainter &)> &draw);

} // namespace morvi::sheet
