/*
 * Supplies FormDialog's key handling and small helpers that set a widget's font, background and
 * text colours through its palette.
 */
#include "dialog_parts.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPalette>
#include <QPushButton>

namespace morvi::ui {

namespace {
// The classic grey of disabled text.
const QColor disabledText(0x80, 0x80, 0x80);
} // namespace

void FormDialog::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    // Enter and Return are ignored rather than handed to QDialog, whose handler would press the
    // default button; ignoring passes the key on to the parent.
    case Qt::Key_Enter: event->ignore(); return;
    case Qt::Key_Escape:
        // Only a bare Escape closes the dialog; with a modifier it is ignored and goes on to the
        // parent.
        if (event->modifiers() == Qt::NoModifier) {
            escapePressed();
            return;
        }
        event->ignore();
        return;
    default: QDialog::keyPressEvent(event);
    }
}

void FormDialog::escapePressed()
{
    // With no escape button set, Escape does nothing and the dialog stays open.
    if (escapeButton_ == nullptr) return;
    escapeButton_->setFocus(Qt::OtherFocusReason);
    escapeButton_->click();
}

QFont pixelFont(const QString &family, int pixels, bool bold)
{
    QFont font(family);
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

void setBackground(QWidget *w, const QColor &colour)
{
    QPalette palette = w->palette();
    palette.setColor(QPalette::Window, colour);
    w->setPalette(palette);
    // Without autoFillBackground, the Window colour set above would not be painted behind a child
    // widget.
    w->setAutoFillBackground(true);
}

void setTextColour(QWidget *w, const QColor &colour)
{
    QPalette palette = w->palette();
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        // Active and Inactive get the same colour, so the text does not change when the window
        // loses focus.
        palette.setColor(QPalette::Active, role, colour);
        palette.setColor(QPalette::Inactive, role, colour);
        // A disabled control must look disabled, whatever its own colour.
        palette.setColor(QPalette::Disabled, role, disabledText);
    }
    w->setPalette(palette);
}

void styleText(QWidget *w, const QString &family, int pixels, bool bold, const QColor &colour)
{
    w->setFont(pixelFont(family, pixels, bold));
    setTextColour(w, colour);
}

QLabel *addLabel(QWidget *parent, const char *name, const QString &text, QPoint pos, const QFont &font,
                 const QColor &colour)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setFont(font);
    setTextColour(label, colour);
    label->move(pos);
    label->adjustSize();
    return label;
}

} // namespace morvi::ui
