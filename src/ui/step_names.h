#pragma once

#include "parameter_rules.h"

#include <string>

namespace morvi::ui {

// The names the "Bearbeiten" menu gives the steps it undoes and redoes
// ("Rückgängig: Codierlänge"), after the captions the person sees.
std::string fieldStepName(Field field);
std::string boxStepName(FlagBox box);
// "Taste 6 Klasse", "Taste 6 Adresse"; a change of both is "Taste 6".
std::string keyStepName(int key, bool classChanged, bool addressChanged);

inline constexpr const char *timeoutStepName = "Tasten-Timeout";
inline constexpr const char *sendLimitStepName = "max-TX-Anz";
inline constexpr const char *typeStepName = "Typ";
inline constexpr const char *systemStepName = "Systemparameter";
inline constexpr const char *loadStepName = "Laden";
inline constexpr const char *readStepName = "Auslesen";

} // namespace morvi::ui
