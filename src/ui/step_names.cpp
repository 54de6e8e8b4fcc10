/*
 * Maps each editable field, flag box and key change to the caption that the undo and redo entries
 * show for that step. The fields and boxes of the system dialog all give systemStepName, so an
 * edit made in that dialog is undone as one step. Anything the switches do not list falls back to
 * fieldName or flagBoxName. Key steps are built from the key's number.
 */
#include "step_names.h"

namespace morvi::ui {

std::string fieldStepName(Field field)
{
    switch (field) {
    case Field::codelength: return "Codierlänge";
    case Field::Grundadresse: return "Grundadresse";
    case Field::BlitzTime: return "LED-Blitzdauer";
    case Field::minAnz: return "min-TX-Anzahl";
    case Field::maxAnz: return "max-TX-Anzahl";
    case Field::TastMess: return "min-Drückdauer";
    case Field::minTasten: return "min-Tasten";
    case Field::maxTasten: return "max-Tasten";
    case Field::Intervall: return "Intervallpause";
    case Field::checkanz: return "Bitanzahl";
    case Field::timerself: return "Haltezeit";
    case Field::SelfTaste: return "simulierte Taste";
    case Field::Battschwelle: return "Schwellenwert";
    // The system dialog's fields are one step with the dialog.
    case Field::BitLength:
    case Field::StringPause:
    case Field::PrAnzahl:
    case Field::PrLength:
    case Field::PostP:
    case Field::PostL: return systemStepName;
    }
    return fieldName(field);
}

std::string boxStepName(FlagBox box)
{
    switch (box) {
    case FlagBox::CBziffernmode: return "letzte Taste blau";
    case FlagBox::CBvorwahl: return "Ziffernvorwahl speichern";
    case FlagBox::CBclear: return "clear bei Gruppentaste 0";
    case FlagBox::CBzyk: return "zykl. Sendung";
    case FlagBox::CBchecksumme: return "mit Checksumme";
    case FlagBox::press: return "gleichzeitiges Drücken";
    case FlagBox::CBself: return "Selbst-Haltezeit";
    case FlagBox::CBbatt: return "BatterieTest";
    // These three boxes belong to the system dialog as well, so they share its step name.
    case FlagBox::CBpraeambel:
    case FlagBox::CBnoref:
    case FlagBox::CBpostambel: return systemStepName;
    }
    return flagBoxName(box);
}

std::string keyStepName(int key, bool classChanged, bool addressChanged)
{
    std::string name = "Taste " + std::to_string(key);
    // For key 6, a change of only the class gives "Taste 6 Klasse" and a change of only the
    // address gives "Taste 6 Adresse"; a change of both, or of neither, leaves the plain "Taste
    // 6".
    if (classChanged != addressChanged) name += classChanged ? " Klasse" : " Adresse";
    return name;
}

} // namespace morvi::ui
