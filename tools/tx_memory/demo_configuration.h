#pragma once

#include "config_image.h"

namespace morvi::tools {

// A transmitter as a technician might find it: the normal type with its
// factory timing, a 24-bit code, four keys of each class with addresses and
// key 16 unused, firmware 2.20 and a checksum that matches. Completed by the
// program's own rules, so a read shows it without a warning and saving it
// again gives the same bytes.
ConfigImage demoConfiguration();

} // namespace morvi::tools
