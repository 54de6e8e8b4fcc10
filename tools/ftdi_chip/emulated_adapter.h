#pragma once

// The USB programming adapter emulated below libusb: an FT232R on a
// umockdev test bed, whose usbdevfs node answers the kernel's ioctls (claim,
// the serial driver detached and bound again, URBs submitted, reaped and
// discarded, a device that is pulled out). Programs find it through the
// real libusb and libftdi1 when they run with libumockdev-preload and the
// test bed's UMOCKDEV_DIR, which the constructor sets in the environment:
// this process, and every process it starts from then on.

#include "ftdi_chip.h"

#include <atomic>
#include <memory>
#include <string>

namespace morvi::tools {

class EmulatedAdapter {
public:
    explicit EmulatedAdapter(PurgeReading reading = PurgeReading::header, std::string serial = "QZK00001");
    ~EmulatedAdapter();
    EmulatedAdapter(const EmulatedAdapter &) = delete;
    EmulatedAdapter &operator=(const EmulatedAdapter &) = delete;

    // Whether this process can reach the test bed (it runs with the preload library).
    static bool preloaded();
    // Puts umockdev's preload library before the others in LD_PRELOAD, for
    // the programs this process starts (or starts itself again as).
    static void preloadForChildren();

    void plugIn();
    // Pulled out: the node goes, a remove event is sent, every call on an
    // open handle fails with ENODEV.
    void unplug();
    bool pluggedIn() const;
    // The device node as udev leaves it without Morvi's rule: nobody may
    // open it (root only through its right to override file modes).
    void denyAccess();

    FtdiChip &chip();
    // The kernel's serial driver holds the interface (as it does whenever
    // no program has the adapter open).
    bool serialDriverBound() const;
    const std::string &serial() const;
    std::string rootDir() const;

    struct Usb;

private:
    std::unique_ptr<Usb> usb_;
};

} // namespace morvi::tools
