#pragma once

namespace morvi {

// The window designs name the classic Windows fonts; this maps them to their
// metric twins where those are missing, so texts fit as designed, on screen
// and on paper.
void installDesignFonts();

} // namespace morvi
