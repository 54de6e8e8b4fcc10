/*
 * Registers Qt font substitutions so the Windows font names used by the designs fall back to
 * Liberation Sans or Mono.
 */
#include "design_fonts.h"

#include <QFont>
#include <QString>

namespace morvi {

void installDesignFonts()
{
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"));
}

} // namespace morvi
