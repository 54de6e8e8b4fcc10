#pragma once

// The comparison of two configurations on paper: the two key matrices with
// the keys that differ marked, and the rows side by side, drawn with the
// pieces of the configuration sheet.
#include "config_comparison.h"

#include <QDate>
#include <QDateTime>
#include <QString>

class QPainter;

namespace morvi::sheet {

struct ComparisonSheet {
    ConfigComparison comparison;
    QString thisName;  // the column heads
    QString otherName;
    QDateTime printed;
    bool onlyDifferences = false; // as the window's "nur Unterschiede"
};

// Draws the comparison on the painter's paged device, on as many A4 pages as
// its rows need.
void drawComparisonSheet(QPainter &painter, const ComparisonSheet &sheet);

bool writeComparisonPdf(const QString &path, const ComparisonSheet &sheet);

// "Vergleich_<date>.pdf", in the current folder.
QString suggestedComparisonPdfName(const QDate &today);

} // namespace morvi::sheet
