/*
 * Appends coloured text runs and clickable link lines to a read-only text box, always at the
 * document's end, then moves the caret there and scrolls to the bottom. showinfo stamps each
 * message with the current time and lets infoRuns split it into coloured pieces. Link clicks are
 * caught on mouse release and passed on as linkActivated, and mouse moves switch the pointer
 * shape.
 */
#include "info_window.h"

#include <QMouseEvent>
#include <QScrollBar>
#include <QTextCursor>

namespace morvi::ui {

QString longTimeOfDay(const QTime &time, const QLocale &locale)
{
    // The long format may name a time zone ("t"); the info window shows only the time.
    QString format;
    // Tracks whether the scan is inside a single-quoted literal, where a 't' is plain text and is
    // kept; a doubled quote toggles twice and leaves the state as it was.
    bool quoted = false;
    for (QChar c : locale.timeFormat(QLocale::LongFormat)) {
        if (c == '\'') quoted = !quoted;
        // Outside quotes every 't' is dropped, so "HH:mm:ss t" becomes "HH:mm:ss ".
        if (quoted || c != 't') format += c;
    }
    // Trimming removes the space left where the zone letter stood, giving "HH:mm:ss" in the
    // example above.
    return locale.toString(time, format.trimmed());
}

InfoWindow::InfoWindow(QWidget *parent) : QTextEdit(parent)
{
    setReadOnly(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFocusPolicy(Qt::ClickFocus);
    setUndoRedoEnabled(false);
    // The pointer shows a hand over a link.
    viewport()->setMouseTracking(true);
    AddColoredString(QString(27, ' ') + QStringLiteral("Info-Fenster\n"), palette().color(QPalette::Text));
}

void InfoWindow::showinfo(const std::string &inhalt, Rgb farbe, int option)
{
    const std::string now = longTimeOfDay(QTime::currentTime(), QLocale()).toStdString();
    for (const InfoRun &run : infoRuns(inhalt, farbe, option, now))
        AddColoredString(QString::fromStdString(run.text), toQColor(run.colour));
    SetCaretToEnd(true);
}

void InfoWindow::AddColoredString(const QString &text, const QColor &colour)
{
    // A cursor of its own rather than textCursor(), so a user selection neither receives the text
    // nor is replaced by it.
    QTextCursor end(document());
    end.movePosition(QTextCursor::End);
    QTextCharFormat format;
    format.setForeground(colour);
    end.insertText(text, format);
}

void InfoWindow::SetCaretToEnd(bool scroll)
{
    QTextCursor caret = textCursor();
    caret.movePosition(QTextCursor::End);
    setTextCursor(caret);
    if (scroll) {
        ensureCursorVisible();
        // Pushing the scroll bar to its maximum puts the view at the very bottom, not just far
        // enough to show the caret.
        verticalScrollBar()->setValue(verticalScrollBar()->maximum());
    }
}

void InfoWindow::addLink(const QString &text, const QString &target)
{
    QTextCursor end(document());
    end.movePosition(QTextCursor::End);
    QTextCharFormat link;
    link.setForeground(QColor(Qt::black));
    link.setFontUnderline(true);
    link.setAnchor(true);
    link.setAnchorHref(target);
    end.insertText(text, link);
    // The newline gets a plain format so that later text does not continue the underline or the
    // anchor.
    end.insertText(QStringLiteral("\n"), QTextCharFormat());
    SetCaretToEnd(true);
}

void InfoWindow::mouseMoveEvent(QMouseEvent *event)
{
    // anchorAt gives an empty string wherever there is no link.
    viewport()->setCursor(anchorAt(event->position().toPoint()).isEmpty() ? Qt::IBeamCursor : Qt::PointingHandCursor);
    QTextEdit::mouseMoveEvent(event);
}

void InfoWindow::mouseReleaseEvent(QMouseEvent *event)
{
    // The base handler runs first so selection handling is finished. Only then does a plain left
    // click emit, and a drag that selected text over a link does not.
    QTextEdit::mouseReleaseEvent(event);
    const QString target = anchorAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && !target.isEmpty() && !textCursor().hasSelection())
        emit linkActivated(target);
}

} // namespace morvi::ui
