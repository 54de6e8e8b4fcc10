#pragma once

// The drawing pieces of the printed sheets: a key matrix as the window shows
// it, its colour legend, tables of captions and values, fields to fill in by
// hand. Every length is in millimetres on paper.
#include "config_view.h"

#include <QDateTime>
#include <QFont>
#include <QPainter>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <vector>

namespace morvi::sheet {

// A4 within the printed pages' margins, in millimetres.
inline constexpr qreal pageMargin = 12;
inline constexpr qreal pageWidth = 210 - 2 * pageMargin;
inline constexpr qreal pageHeight = 297 - 2 * pageMargin;
// The window's design font, which the printed pages use too.
inline const QString sheetFont = QStringLiteral("MS Sans Serif");

// Millimetres on paper to the device's pixels: the painter draws unscaled,
// fonts get their size in pixels, so a sheet looks the same on any device.
class Paper {
public:
    explicit Paper(qreal pixelsPerMm) : unit_(pixelsPerMm) {}
    qreal px(qreal mm) const { return mm * unit_; }
    QRectF rect(qreal x, qreal y, qreal w, qreal h) const { return {px(x), px(y), px(w), px(h)}; }
    QPointF point(qreal x, qreal y) const { return {px(x), px(y)}; }
    // A font of the window's design at a height in millimetres.
    QFont font(const QString &family, qreal mm, bool bold = false) const;

private:
    qreal unit_;
};

// The paper of the painter's page, fitted into it: A4 comes out at scale 1.
Paper pagePaper(const QPaintDevice &device);

// A page's title on the left and the date and time it was printed on the right.
void drawTitle(QPainter &painter, const Paper &paper, const QString &title, const QDateTime &printed);

// One key of a drawn matrix; a marked key is framed and carries a sign, so
// the mark does not depend on colour.
struct MatrixKey {
    KeyFace face;
    bool marked = false;
};
using MatrixKeys = std::array<MatrixKey, keyCount>;

// The keys of a configuration as the window shows them.
MatrixKeys matrixKeys(const Editor &editor);

// The 4x4 matrix at (x, y), width wide, in the window's proportions; the
// background is the transmitter type's colour. Returns the height drawn.
qreal drawKeyMatrix(QPainter &painter, const Paper &paper, qreal x, qreal y, qreal width, const MatrixKeys &keys,
                    std::optional<Rgb> background);

// "Legende (Farbenzuordnung):" with the five colour strips. Returns the height drawn.
qreal drawLegend(QPainter &painter, const Paper &paper, qreal x, qreal y, qreal width);

// One row of a parameter table: a caption and its value, and for a
// comparison the other value, marked when the two differ.
struct TableRow {
    QString caption;
    QString value;
    QString other;
    bool differs = false;
};
std::vector<TableRow> tableRows(const std::vector<SummaryLine> &lines);

// A table under its title. With columnHeads (two names) a second value
// column is drawn under them, and rows that differ are shaded and carry a
// sign. Returns the height drawn.
qreal drawParameterTable(QPainter &painter, const Paper &paper, qreal x, qreal y, qreal width, const QString &title,
                         const std::vector<TableRow> &rows, const QStringList &columnHeads = {});

// Fields to fill in by hand, each a caption over a line, two to a row of
// fillInRowHeight. Returns the height drawn.
inline constexpr qreal fillInRowHeight = 13;
qreal drawFillInFields(QPainter &painter, const Paper &paper, qreal x, qreal y, qreal width,
                       const QStringList &captions);

// A line of text, cut with an ellipsis where it does not fit. Returns the height drawn.
qreal drawTextLine(QPainter &painter, const Paper &paper, qreal x, qreal y, qreal width, const QString &text,
                   const QFont &font, const QColor &colour = Qt::black);

} // namespace morvi::sheet
