/*
 * Maps each key class to the colour and texts the window shows for it, taking the label and legend
 * from the shared class tables and adding the key dialog's radio-button text here.
 */
#include "class_style.h"

#include "config_summary.h"
#include "config_view.h"

#include <QGuiApplication>
#include <QPalette>

namespace morvi::ui {

namespace {
QString legend(KeyClass c) { return QString::fromUtf8(classLegend(c)); }
} // namespace

ClassStyle classStyle(KeyClass c)
{
    const QString label = QString::fromUtf8(classLabelText(c));
    switch (c) {
    case KeyClass::FixedFunction:
        return {classQColour(c), label, QString(), legend(c), QStringLiteral("Funktionstaste (Festadresse)")};
    case KeyClass::Digit: return {classQColour(c), label, QString(), legend(c), QStringLiteral("Zifferntaste")};
    case KeyClass::GroupFunction:
        return {classQColour(c), label, QString(), legend(c), QStringLiteral("Funktionstaste (gruppenabhängig)")};
    case KeyClass::GroupSelect:
        return {classQColour(c), label, QString(), legend(c), QStringLiteral("Gruppen-Wahltaste")};
    // Disabled falls through to the return after the switch, the only case with a panel caption
    // (offCaption); a value outside the listed enumerators ends there too.
    case KeyClass::Disabled: break;
    }
    return {classQColour(c), label, QString::fromUtf8(offCaption), legend(c), QStringLiteral("Taste ist deaktiviert")};
}

QColor classQColour(KeyClass c)
{
    const auto rgb = classColour(c);
    // The platform's own button face.
    return rgb ? QColor::fromRgb(*rgb) : QGuiApplication::palette().color(QPalette::Button);
}

} // namespace morvi::ui
