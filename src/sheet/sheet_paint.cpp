/*
 * Paints the pieces both sheets share, in millimetres through a Paper that scales them to the
 * device: text lines, the title, key matrices copied from the window's pixel design, the colour
 * legend, parameter tables with one value column or two with differences marked, and fill-in
 * fields. The public drawing functions leave the painter's state as they found it, and all but
 * drawTitle return the height they used in millimetres, so callers stack pieces by adding heights.
 * drawKeyMatrix places each key's panel and drawKey paints its face from design pixels scaled by
 * k.
 */
#include "sheet_paint.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPalette>

#include <algorithm>

namespace morvi::sheet {

namespace {

// installDesignFonts maps this name to Liberation Sans where Arial is missing.
const QString arial = QStringLiteral("Arial");
const QColor grey(0x80, 0x80, 0x80);
const QColor navy(0x00, 0x00, 0x80);
// Background of the key number tag in each panel.
const QColor tagColour(0xE7, 0xE4, 0xCB);
// Frames marked keys and colours the sign of differing rows.
const QColor markColour(0xD0, 0x00, 0x00);
// The sign beside a marked key or row: readable without colour.
const QString differsSign = QStringLiteral("≠");

// The legend uses the same function, so its strips match the matrix; for a class with no colour
// the result depends on the platform palette at drawing time.
QColor colourOf(KeyClass keyClass)
{
    const auto rgb = classColour(keyClass);
    // Disabled keys wear the platform's button face, as in the window.
    return rgb ? QColor::fromRgb(*rgb) : QGuiApplication::palette().color(QPalette::Button);
}

// The window's matrix, in its own pixels: the background and the key panels in it.
constexpr qreal matrixWidthPx = 455;
// Four columns of 110 px panels at a 113 px pitch from a 3 px edge end at 452, plus 3 px: 455;
// rows of 81 px at an 84 px pitch likewise give 339 for four rows.
constexpr qreal matrixHeightPx = 339;

// panel is in millimetres; at() turns a rectangle in design pixels, relative to the panel, into a
// device rectangle.
void drawKey(QPainter &painter, const Paper &paper, const QRectF &panel, qreal k, int number, const MatrixKey &key)
{
    // k: millimetres per pixel of the window's design.
    const auto at = [&](qreal x, qreal y, qreal w, qreal h) {
        return paper.rect(panel.x() + x * k, panel.y() + y * k, w * k, h * k);
    };
    // The panel's size divided by k, back in design pixels, so at() returns the panel itself.
    const QRectF whole = at(0, 0, panel.width() / k, panel.height() / k);
    const QColor colour = colourOf(key.face.keyClass);
    painter.fillRect(whole, colour);
    // The raised bevel of the window's panels.
    painter.setPen(QPen(colour.lighter(140), paper.px(0.35)));
    painter.drawLine(whole.topLeft(), whole.topRight());
    painter.drawLine(whole.topLeft(), whole.bottomLeft());
    painter.setPen(QPen(colour.darker(160), paper.px(0.35)));
    painter.drawLine(whole.bottomLeft(), whole.bottomRight());
    painter.drawLine(whole.topRight(), whole.bottomRight());

    const QRectF tag = at(3, 3, 25, 21);
    painter.fillRect(tag, tagColour);
    painter.setPen(Qt::red);
    // Font sizes are design pixels times k, so the text scales with the matrix width.
    painter.setFont(paper.font(arial, 16 * k, true));
    painter.drawText(tag, Qt::AlignCenter, QString::number(number));

    painter.setPen(grey);
    painter.setFont(paper.font(arial, 13 * k, true));
    painter.drawText(at(32, 6, 76, 16), Qt::AlignLeft | Qt::AlignVCenter, QString::fromStdString(key.face.label));
    // The label is always drawn; the larger caption below it only when there is one.
    if (!key.face.caption.empty()) {
        painter.setFont(paper.font(arial, 15 * k, true));
        painter.drawText(at(3, 22, 104, 30), Qt::AlignCenter, QString::fromStdString(key.face.caption));
    }

    // The address field takes the panel's colour; a disabled key's is greyed.
    const QRectF field = at(5, 54, 100, 22);
    painter.setPen(QPen(colour.darker(150), paper.px(0.2)));
    painter.drawRect(field);
    painter.setPen(key.face.keyClass == KeyClass::Disabled ? grey : QColor(Qt::black));
    painter.setFont(paper.font(arial, 13 * k, true));
    // A 0.8 mm inset on both sides keeps the right-aligned address clear of the field's frame.
    painter.drawText(field.adjusted(paper.px(0.8), 0, -paper.px(0.8), 0), Qt::AlignRight | Qt::AlignVCenter,
                     QString::fromStdString(key.face.address));

    if (key.marked) {
        painter.setPen(QPen(markColour, paper.px(0.9)));
        // Inset by half the 0.9 mm pen, so the red frame stays wholly inside the panel.
        painter.drawRect(whole.adjusted(paper.px(0.45), paper.px(0.45), -paper.px(0.45), -paper.px(0.45)));
        painter.setFont(paper.font(arial, 18 * k, true));
        // The sign sits in the panel's top-right corner, so the mark also reads in black and
        // white.
        painter.drawText(at(80, 2, 27, 22), Qt::AlignRight | Qt::AlignVCenter, differsSign);
    }
}

} // namespace

QFont Paper::font(const QString &family, qreal mm, bool bold) const
{
    QFont f(family);
    // Rounded to whole pixels and never below 1, so a very small size on a coarse device still
    // gives a valid font.
    f.setPixelSize(qMax(1, qRound(px(mm))));
    f.setBold(bold);
    // No ligatures: "fi" must stay two letters, so that the PDF's text is found by searching.
    f.setStyleStrategy(QFont::PreferNoShaping);
    return f;
}

MatrixKeys matrixKeys(const Editor &editor)
{
    MatrixKeys keys;
    // Keys are numbered from 1 for keyFace but stored from index 0.
    for (int key = 1; key <= keyCount; ++key) keys[static_cast<std::size_t>(key - 1)].face = keyFace(editor, key);
    return keys;
}

qreal drawKeyMatrix(QPainter &painter, const Paper &paper, qreal x, qreal y, qreal width, const MatrixKeys &keys,
                    std::optional<Rgb> background)
{
    // k is millimetres per design pixel: a width of 112 mm gives k ≈ 0.246 and a height of about
    // 83.4 mm.
    const qreal k = width / matrixWidthPx;
    const qreal height = matrixHeightPx * k;
    painter.save();
    // Without a background colour the matrix gets a light grey.
    painter.fillRect(paper.rect(x, y, width, height), background ? QColor::fromRgb(*background) : QColor(0xC9, 0xC9, 0xC9));
    for (int i = 0; i < keyCount; ++i) {
        // Column i % 4, row i / 4: key 6 (i = 5) sits at column 1, row 1, so its panel starts at x
        // + 116k, y + 87k.
        const QRectF panel(x + (3 + 113 * (i % 4)) * k, y + (3 + 84 * (i / 4)) * k, 110 * k, 81 * k);
        drawKey(painter, paper, panel, k, i + 1, keys[static_cast<std::size_t>(i)]);
    }
    painter.restore();
    return height;
}

// Fixed class order; each strip is 4.5 mm with a 0.5 mm gap. The 3 mm heading gets a 5 mm line, so
// the legend is 5 + 5 × 5 = 30 mm high.
qreal drawLegend(QPainter &painter, const Paper &paper, qreal x, qreal y, qreal width)
{
    painter.save();
    const qreal strip = 5.0;
    qreal top = y + drawTextLine(painter, paper, x, y, width, QStringLiteral("Legende (Farbenzuordnung):"),
                                 paper.font(sheetFont, 3.0, true));
    for (KeyClass c : {KeyClass::FixedFunction, KeyClass::Digit, KeyClass::GroupFunction, KeyClass::GroupSelect,
                       KeyClass::Disabled}) {
        const QRectF r = paper.rect(x, top, width, strip - 0.5);
        painter.fillRect(r, colourOf(c));
        painter.setPen(QPen(grey, paper.px(0.15)));
        painter.drawRect(r);
        painter.setPen(Qt::black);
        painter.setFont(paper.font(sheetFont, 2.8));
        painter.drawText(r, Qt::AlignCenter, QString::fromUtf8(classLegend(c)));
        top += strip;
    }
    painter.restore();
    return top - y;
}

std::vector<TableRow> tableRows(const std::vector<SummaryLine> &lines)
{
    std::vector<TableRow> rows;
    for (const SummaryLine &l : lines)
        rows.push_back({QString::fromStdString(l.label), QString::fromStdString(l.value), QString(), false});
    return rows;
}

qreal drawParameterTable(QPainter &painter, const Paper &paper, qreal x, qreal y, qreal width, const QString &title,
                         const std::vector<TableRow> &rows, const QStringList &columnHeads)
{
    painter.save();
    // Exactly two heads make a comparison, which adds a 4 mm sign column at the left and a second
    // value column.
    const bool compared = columnHeads.size() == 2;
    const qreal row = 5.0;
    const qreal signWidth = compared ? 4.0 : 0.0;
    const QFont text = paper.font(sheetFont, 3.2);
    const QFont bold = paper.font(sheetFont, 3.2, true);
    // The value columns as wide as their longest value, the captions get the rest.
    const QFontMetricsF metrics(bold, painter.device());
    qreal widest = 0;
    for (const TableRow &r : rows)
        widest = std::max({widest, metrics.horizontalAdvance(r.value), metrics.horizontalAdvance(r.other)});
    const qreal columns = compared ? 2 : 1;
    // Side by side the values matter more than the captions, which are the same on both sides.
    const qreal valueShare = compared ? 0.7 : 0.5;
    const qreal valueWidth =
        std::clamp(widest / paper.px(1) + 3, width * 0.2, (width - signWidth) * valueShare / columns);
    const qreal captionWidth = width - signWidth - columns * valueWidth;

    qreal top = y;
    const QRectF head = paper.rect(x, top, width, row + 0.6);
    painter.fillRect(head, QColor(0xDF, 0xDF, 0xDF));
    drawTextLine(painter, paper, x + 1, top + 0.3, width - 2, title, paper.font(sheetFont, 3.5, true),
                 navy);
    top += row + 0.6;
    // Column heads only for a comparison, each above its value column.
    if (compared) {
        for (int c = 0; c < 2; ++c)
            drawTextLine(painter, paper, x + signWidth + captionWidth + c * valueWidth + 1, top, valueWidth - 2,
                         columnHeads[c], bold);
        top += row;
    }
    for (const TableRow &r : rows) {
        // A differing row gets a pink background and the sign in the sign column.
        if (r.differs) painter.fillRect(paper.rect(x, top, width, row), QColor(0xFF, 0xD8, 0xD8));
        if (r.differs) drawTextLine(painter, paper, x + 0.5, top, signWidth, differsSign, bold, markColour);
        drawTextLine(painter, paper, x + signWidth + 1, top, captionWidth - 2, r.caption, text);
        drawTextLine(painter, paper, x + signWidth + captionWidth + 1, top, valueWidth - 2, r.value, bold);
        if (compared)
            drawTextLine(painter, paper, x + signWidth + captionWidth + valueWidth + 1, top, valueWidth - 2, r.other,
                         bold);
        painter.setPen(QPen(QColor(0xC0, 0xC0, 0xC0), paper.px(0.1)));
        painter.drawLine(paper.point(x, top + row), paper.point(x + width, top + row));
        top += row;
    }
    painter.setPen(QPen(grey, paper.px(0.2)));
    // The outer frame is drawn last, over title, heads and rows, and its height is also what the
    // function returns.
    painter.drawRect(paper.rect(x, y, width, top - y));
    painter.restore();
    return top - y;
}

qreal drawFillInFields(QPainter &painter, const Paper &paper, qreal x, qreal y, qreal width, const QStringList &captions)
{
    painter.save();
    const qreal gap = 8;
    const qreal fieldWidth = (width - gap) / 2;
    const qreal height = fillInRowHeight;
    const QFont font = paper.font(sheetFont, 3.0, true);
    for (int i = 0; i < captions.size(); ++i) {
        // Two fields per row with an 8 mm gap: caption i goes to column i % 2 and row i / 2,
        // underlined 2 mm above the row's bottom.
        const qreal fx = x + (i % 2) * (fieldWidth + gap);
        const qreal fy = y + (i / 2) * height;
        drawTextLine(painter, paper, fx, fy, fieldWidth, captions[i] + QLatin1Char(':'), font);
        painter.setPen(QPen(Qt::black, paper.px(0.25)));
        painter.drawLine(paper.point(fx, fy + height - 2), paper.point(fx + fieldWidth, fy + height - 2));
    }
    painter.restore();
    // Rows rounded up: five captions take three rows.
    return static_cast<qreal>((captions.size() + 1) / 2) * height;
}

qreal drawTextLine(QPainter &painter, const Paper &paper, qreal x, qreal y, qreal width, const QString &text,
                   const QFont &font, const QColor &colour)
{
    painter.save();
    painter.setFont(font);
    painter.setPen(colour);
    const QFontMetricsF metrics(font, painter.device());
    // A line holds a table row, or a larger font with room for its descenders.
    const qreal lineMm = std::max(5.0, font.pixelSize() / paper.px(1) * 1.3);
    const QRectF box = paper.rect(x, y, width, lineMm);
    // Always one line: text too wide for the box is cut with an ellipsis at the right.
    painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, metrics.elidedText(text, Qt::ElideRight, box.width()));
    painter.restore();
    return lineMm;
}

Paper pagePaper(const QPaintDevice &device)
{
    // The smaller of the two device-per-millimetre ratios, so the whole page fits with its
    // proportions kept; on a device of another shape part of one side stays unused.
    return Paper(std::min(device.width() / pageWidth, device.height() / pageHeight));
}

void drawTitle(QPainter &painter, const Paper &paper, const QString &title, const QDateTime &printed)
{
    // The title takes the left 120 mm; the print time is right-aligned in the rest of the same 5
    // mm line, with the painter's current pen.
    drawTextLine(painter, paper, 0, 0, 120, title, paper.font(sheetFont, 6, true));
    painter.save();
    painter.setFont(paper.font(sheetFont, 3));
    painter.drawText(paper.rect(120, 0, pageWidth - 120, 5), Qt::AlignRight | Qt::AlignVCenter,
                     QStringLiteral("gedruckt: ") + printed.toString(QStringLiteral("dd.MM.yyyy HH:mm")));
    painter.restore();
}

} // namespace morvi::sheet
