#pragma once

// The adapter suites run once per backend: CTest starts each of them again
// with MORVI_ADAPTER_BACKEND=libftdi1, and some with MORVI_ADAPTER_BACKEND=chip.
// With the vendor library and libftdi1 the fake vendor library holds the
// adapter (devices, transmitter, failures, the record of what reached it);
// with libftdi1 the program loads the fake libftdi1, which drives that same
// adapter through libftdi1's calls. With chip the program loads Debian's
// libftdi1, which reaches an FT232R emulated below libusb (adapter_side.h).
#include "fake_adapter.h"
#include "fake_libftdi1_control.h"

#include <QString>
#include <QtGlobal>

namespace morvi::test {

enum class Backend { vendor, libftdi1, chip };

inline Backend backend()
{
    const QString name = qEnvironmentVariable("MORVI_ADAPTER_BACKEND");
    if (name == QLatin1String("libftdi1")) return Backend::libftdi1;
    if (name == QLatin1String("chip")) return Backend::chip;
    return Backend::vendor;
}

inline const QString fakeVendorPath = QStringLiteral(MORVI_FAKE_FTD2XX_PATH);
inline const QString fakeLibftdiPath = QStringLiteral(MORVI_FAKE_LIBFTDI1_PATH);

// The library the program under test loads; for the emulated chip, Debian's libftdi1.
inline QString backendLibrary()
{
    switch (backend()) {
    case Backend::libftdi1: return fakeLibftdiPath;
    case Backend::chip: return QStringLiteral("libftdi1.so.2");
    default: return fakeVendorPath;
    }
}

} // namespace morvi::test

// For the few checks that only one backend can make.
#define MORVI_ONLY_FOR(which, why)                                                                                     \
    do {                                                                                                               \
        if (morvi::test::backend() != morvi::test::Backend::which) QSKIP(why);                                         \
    } while (false)
