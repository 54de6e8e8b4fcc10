/*
 * Emulates a USB serial adapter for programs running under umockdev: a testbed holds one USB
 * device record, and an ioctl handler on its device node answers the usbfs requests that libusb
 * issues. Control transfers are answered when submitted, by standardRequest for standard requests
 * and by FtdiChip::control otherwise. Bulk transfers go to FtdiChip, which gives each one a due
 * time, and reap returns finished URBs earliest-due first. The flags present, driverBound and
 * claimed, guarded by one mutex, model plugging, the kernel serial driver and the interface claim.
 * The preload helpers check for, or add, umockdev's preload library in LD_PRELOAD, which a process
 * needs for its ioctls on the node to reach this handler.
 */
#include "emulated_adapter.h"

#include <umockdev.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <linux/ioctl.h>
#include <linux/usbdevice_fs.h>
#include <mutex>
#include <stdexcept>
#include <sys/stat.h>
#include <thread>

namespace morvi::tools {

namespace {

using Clock = FtdiChip::Clock;

// The device's sysfs path, used to add and remove the device record; plugIn drops its "/sys"
// prefix for the P: line.
constexpr const char *devicePath = "/sys/devices/pci0000:00/0000:00:14.0/usb1/1-1";
// The handler is attached at this node, the record's N: and DEVNAME name it, and denyAccess
// changes its mode under the testbed root.
constexpr const char *nodePath = "/dev/bus/usb/001/002";
// submit routes bulk URBs by these two endpoint addresses and rejects any other bulk endpoint with
// EINVAL.
constexpr std::uint8_t bulkIn = 0x81;
constexpr std::uint8_t bulkOut = 0x02;
// The longest a reap waits in here for a URB that is about to complete: the
// node always polls ready, so this keeps libusb from spinning meanwhile.
constexpr auto reapWait = std::chrono::milliseconds(2);

// FT232R: device, configuration, interface and the two bulk endpoints of 64 bytes.
constexpr const char *descriptors = "12010002000000080304016000060102030109022000010100a02d"
                                    "0904000002ffffff02"
                                    "07058102400000"
                                    "07050202400000";

// Builds a string descriptor: a length byte, type 3, then each character as a low byte with a zero
// high byte. For example, "FTDI" gives 10 bytes: 10, 3, 'F', 0, 'T', 0, ...
std::vector<std::uint8_t> stringDescriptor(const std::string &text)
{
    std::vector<std::uint8_t> d{static_cast<std::uint8_t>(2 + 2 * text.size()), 3};
    for (const char c : text) {
        d.push_back(static_cast<std::uint8_t>(c));
        d.push_back(0);
    }
    return d;
}

// The fields of the 8-byte setup packet that starts every control URB's buffer.
struct Setup {
    std::uint8_t requestType;
    std::uint8_t request;
    std::uint16_t value;
    std::uint16_t index;
    std::uint16_t length;
};

Setup readSetup(const std::uint8_t *b)
{
    // The 16-bit fields are little-endian, so bytes 2 and 3 of 0x00 and 0x03 give value 0x0300.
    // The caller must supply 8 bytes, which submit checks.
    return {b[0], b[1], static_cast<std::uint16_t>(b[2] | b[3] << 8), static_cast<std::uint16_t>(b[4] | b[5] << 8),
            static_cast<std::uint16_t>(b[6] | b[7] << 8)};
}

// A URB the host has submitted and not yet reaped.
struct Flight {
    // urb and buffer are references into the client's memory, taken in submit and released at reap
    // or by dropFlights. due is when the URB counts as complete. A control answer, or a stall in
    // status, is fixed when the URB is submitted.
    UMockdevIoctlData *urb = nullptr;
    UMockdevIoctlData *buffer = nullptr;
    Clock::time_point due;
    bool in = false;
    bool discarded = false;
    int status = 0;
    std::vector<std::uint8_t> answer; // control answers, known at once
    bool answered = false;
};

} // namespace

struct EmulatedAdapter::Usb {
    FtdiChip chip;
    std::string serial;
    UMockdevTestbed *testbed = nullptr;
    UMockdevIoctlBase *handler = nullptr;

    // Guards present, driverBound, claimed and flights. handle locks it for every request except
    // reaping, which locks it itself.
    mutable std::mutex mutex;
    bool present = false;
    bool driverBound = true;
    bool claimed = false;
    std::deque<Flight> flights;

    Usb(PurgeReading reading, std::string s) : chip(reading), serial(std::move(s)) {}

    // Every request is completed inside handle, so the signal always reports it as handled.
    static gboolean onIoctl(UMockdevIoctlBase *, UMockdevIoctlClient *client, gpointer self)
    {
        static_cast<Usb *>(self)->handle(client);
        return TRUE;
    }
    static void onVanished(UMockdevIoctlBase *, UMockdevIoctlClient *, gpointer self)
    {
        // The kernel lets go of the interface when the file is closed; the
        // serial driver stays detached until someone binds it again.
        auto *usb = static_cast<Usb *>(self);
        const std::lock_guard lock(usb->mutex);
        usb->claimed = false;
        // Pending URBs are dropped and their references released, since no client is left to reap
        // them.
        usb->dropFlights();
    }

    // Callers must hold the mutex. This releases both references that submit took for each URB.
    void dropFlights()
    {
        for (Flight &f : flights) {
            if (f.buffer) umockdev_ioctl_data_unref(f.buffer);
            umockdev_ioctl_data_unref(f.urb);
        }
        flights.clear();
    }

    void handle(UMockdevIoctlClient *client);
    void submit(UMockdevIoctlClient *client, UMockdevIoctlData *arg);
    void reap(UMockdevIoctlClient *client, UMockdevIoctlData *arg);
    void discard(UMockdevIoctlClient *client, UMockdevIoctlData *arg);
    void usbIoctl(UMockdevIoctlClient *client, UMockdevIoctlData *arg);
    bool standardRequest(const Setup &setup, std::vector<std::uint8_t> &answer) const;
};

void EmulatedAdapter::Usb::handle(UMockdevIoctlClient *client)
{
    const unsigned long request = umockdev_ioctl_client_get_request(client);
    UMockdevIoctlData *arg = umockdev_ioctl_client_get_arg(client);
    auto done = [client](int result, int error = 0) { umockdev_ioctl_client_complete(client, result, error); };

    // Reaping bypasses both the lock below and the presence check, because reap locks for itself
    // and sleeps with the lock released, and because URBs under way must still come back after an
    // unplug.
    if (request == USBDEVFS_REAPURBNDELAY || request == USBDEVFS_REAPURB) return reap(client, arg);
    std::unique_lock lock(mutex);
    // A device that is gone answers nothing but the reaping of what was under way.
    if (!present) return done(-1, ENODEV);
    switch (request) {
    case USBDEVFS_GET_CAPABILITIES: {
        UMockdevIoctlData *caps = umockdev_ioctl_data_resolve(arg, 0, sizeof(guint32), nullptr);
        *reinterpret_cast<guint32 *>(caps->data) =
            USBDEVFS_CAP_BULK_CONTINUATION | USBDEVFS_CAP_NO_PACKET_SIZE_LIM | USBDEVFS_CAP_REAP_AFTER_DISCONNECT;
        umockdev_ioctl_data_unref(caps);
        return done(0);
    }
    case USBDEVFS_GETDRIVER: {
        UMockdevIoctlData *d = umockdev_ioctl_data_resolve(arg, 0, sizeof(usbdevfs_getdriver), nullptr);
        auto *getDriver = reinterpret_cast<usbdevfs_getdriver *>(d->data);
        // Reports usbfs while claimed and the serial driver while bound. With neither, or for any
        // interface but 0, the request fails with ENODATA.
        const char *name = claimed ? "usbfs" : driverBound ? "ftdi_sio" : nullptr;
        if (getDriver->interface != 0 || !name) {
            umockdev_ioctl_data_unref(d);
            return done(-1, ENODATA);
        }
        std::strncpy(getDriver->driver, name, sizeof getDriver->driver - 1);
        umockdev_ioctl_data_unref(d);
        return done(0);
    }
    case USBDEVFS_IOCTL: return usbIoctl(client, arg);
    case USBDEVFS_CLAIMINTERFACE:
        // The kernel refuses while a driver holds the interface.
        if (driverBound) return done(-1, EBUSY);
        claimed = true;
        return done(0);
    // No check is made of which interface is released.
    case USBDEVFS_RELEASEINTERFACE: claimed = false; return done(0);
    case USBDEVFS_SUBMITURB: return submit(client, arg);
    case USBDEVFS_DISCARDURB: return discard(client, arg);
    // These are accepted and have no effect on the emulated device.
    case USBDEVFS_SETCONFIGURATION:
    case USBDEVFS_SETINTERFACE:
    case USBDEVFS_CLEAR_HALT:
    case USBDEVFS_RESETEP:
    case USBDEVFS_RESET: return done(0);
    default: return done(-1, ENOTTY);
    }
}

// Called with the mutex held. Only interface 0 exists, and disconnect and connect are the only
// wrapped requests answered.
void EmulatedAdapter::Usb::usbIoctl(UMockdevIoctlClient *client, UMockdevIoctlData *arg)
{
    UMockdevIoctlData *d = umockdev_ioctl_data_resolve(arg, 0, sizeof(usbdevfs_ioctl), nullptr);
    const usbdevfs_ioctl command = *reinterpret_cast<usbdevfs_ioctl *>(d->data);
    umockdev_ioctl_data_unref(d);
    int result = 0;
    int error = 0;
    if (command.ifno != 0) {
        result = -1;
        error = EINVAL;
    } else if (command.ioctl_code == USBDEVFS_DISCONNECT) {
        // Disconnecting a driver that is not bound reports ENODATA, but it still leaves the driver
        // unbound.
        if (!driverBound) result = -1, error = ENODATA;
        driverBound = false;
    } else if (command.ioctl_code == USBDEVFS_CONNECT) {
        // A claimed interface keeps the driver from binding again.
        if (claimed)
            result = -1, error = EBUSY;
        else
            driverBound = true;
    } else {
        result = -1;
        error = ENOTTY;
    }
    umockdev_ioctl_client_complete(client, result, error);
}

// Returning false makes submit stall the URB with -EPIPE. Configuration requests always answer 1;
// descriptor requests are answered only for strings.
bool EmulatedAdapter::Usb::standardRequest(const Setup &setup, std::vector<std::uint8_t> &answer) const
{
    constexpr std::uint8_t getDescriptor = 6;
    constexpr std::uint8_t getConfiguration = 8;
    constexpr std::uint8_t stringType = 3;
    if (setup.request == getConfiguration) {
        answer = {1};
        return true;
    }
    // The high byte of value is the descriptor type and the low byte is its index: 0x0303 asks for
    // string 3, the serial number.
    if (setup.request != getDescriptor || setup.value >> 8 != stringType) return false;
    switch (setup.value & 0xFF) {
    // String 0 lists the supported languages; strings 1 to 3 match the manufacturer, product and
    // serial attributes in plugIn's record.
    case 0: answer = {4, 3, 0x09, 0x04}; return true; // English (US)
    case 1: answer = stringDescriptor("FTDI"); return true;
    case 2: answer = stringDescriptor("FT232R USB UART"); return true;
    case 3: answer = stringDescriptor(serial); return true;
    default: return false;
    }
}

void EmulatedAdapter::Usb::submit(UMockdevIoctlClient *client, UMockdevIoctlData *arg)
{
    Flight f;
    // Called with the mutex held. Both references taken here are kept in the Flight until it is
    // reaped or dropped.
    f.urb = umockdev_ioctl_data_resolve(arg, 0, sizeof(usbdevfs_urb), nullptr);
    auto *urb = reinterpret_cast<usbdevfs_urb *>(f.urb->data);
    const auto length = static_cast<std::size_t>(urb->buffer_length);
    if (length > 0)
        f.buffer = umockdev_ioctl_data_resolve(f.urb, G_STRUCT_OFFSET(usbdevfs_urb, buffer), length, nullptr);
    const std::uint8_t *bytes = f.buffer ? f.buffer->data : nullptr;
    const Clock::time_point now = Clock::now();
    f.due = now;
    if (urb->type == USBDEVFS_URB_TYPE_CONTROL && length >= 8) {
        const Setup setup = readSetup(bytes);
        f.in = setup.requestType & 0x80;
        // Bit 0x80 of requestType marks data flowing to the host. Bits 0x60 at zero mark a
        // standard request; all other types go to the chip.
        const bool ok = (setup.requestType & 0x60) == 0 ? standardRequest(setup, f.answer)
                                                        : chip.control(setup.requestType, setup.request, setup.value,
                                                                       setup.index, setup.length, f.answer);
        if (!ok) f.status = -EPIPE;
        // An answer longer than wLength is trimmed to it. For example, an 18-byte answer to
        // wLength 9, with 8+9 bytes of buffer, keeps 9 bytes.
        if (f.answer.size() > std::min<std::size_t>(setup.length, length - 8)) f.answer.resize(setup.length);
        f.answered = true;
    } else if (urb->type == USBDEVFS_URB_TYPE_BULK && urb->endpoint == bulkOut) {
        // The chip takes OUT bytes at once; the URB then completes when the chip says it would
        // finish sending.
        f.due = chip.bulkOut(bytes, length);
    } else if (urb->type == USBDEVFS_URB_TYPE_BULK && urb->endpoint == bulkIn) {
        f.in = true;
        // IN data is not taken now but at reap, from the chip, for the due time it gives here.
        f.due = chip.inDue();
    } else {
        if (f.buffer) umockdev_ioctl_data_unref(f.buffer);
        umockdev_ioctl_data_unref(f.urb);
        return umockdev_ioctl_client_complete(client, -1, EINVAL);
    }
    // Queued in submission order; the ioctl succeeds once the URB is queued, before it completes.
    flights.push_back(f);
    umockdev_ioctl_client_complete(client, 0, 0);
}

void EmulatedAdapter::Usb::discard(UMockdevIoctlClient *client, UMockdevIoctlData *arg)
{
    // The argument is the URB's address in the program.
    const gulong address = *reinterpret_cast<const gulong *>(arg->data);
    for (Flight &f : flights) {
        if (f.urb->client_addr != address || f.discarded) continue;
        // A URB already due is not marked, so discard fails with EINVAL and the URB is later
        // reaped with its normal result.
        if (f.due <= Clock::now()) break; // complete already: reaped as such
        f.discarded = true;
        return umockdev_ioctl_client_complete(client, 0, 0);
    }
    umockdev_ioctl_client_complete(client, -1, EINVAL);
}

void EmulatedAdapter::Usb::reap(UMockdevIoctlClient *client, UMockdevIoctlData *arg)
{
    std::unique_lock lock(mutex);
    // The first pass looks for a ready URB. If none is ready, reap sleeps until the earliest due
    // time, or at most reapWait, with the lock released, then looks once more.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const Clock::time_point now = Clock::now();
        auto ready = flights.end();
        for (auto it = flights.begin(); it != flights.end(); ++it)
            if ((it->discarded || it->due <= now || !present) && (ready == flights.end() || it->due < ready->due))
                ready = it;
        if (ready != flights.end()) {
            Flight f = *ready;
            flights.erase(ready);
            auto *urb = reinterpret_cast<usbdevfs_urb *>(f.urb->data);
            urb->actual_length = 0;
            urb->status = f.discarded ? -ENOENT : !present ? -ESHUTDOWN : f.status;
            if (urb->status == 0 && f.in) {
                const std::vector<std::uint8_t> data =
                    f.answered ? f.answer : chip.bulkIn(static_cast<std::size_t>(urb->buffer_length), f.due);
                // A control answer goes after the 8-byte setup packet; bulk-in data starts the
                // buffer.
                const std::size_t offset = f.answered ? 8 : 0;
                std::memcpy(f.buffer->data + offset, data.data(), data.size());
                urb->actual_length = static_cast<int>(data.size());
            } else if (urb->status == 0) {
                // OUT control transfers report no data, since the setup bytes are not counted; a
                // bulk OUT reports its whole buffer as sent.
                urb->actual_length = f.answered ? 0 : urb->buffer_length;
            }
            UMockdevIoctlData *slot = umockdev_ioctl_data_resolve(arg, 0, sizeof(gpointer), nullptr);
            // The client's own URB pointer is written into the reap argument, so libusb finds
            // which of its URBs finished.
            umockdev_ioctl_data_set_ptr(slot, 0, f.urb);
            umockdev_ioctl_data_unref(slot);
            if (f.buffer) umockdev_ioctl_data_unref(f.buffer);
            umockdev_ioctl_data_unref(f.urb);
            return umockdev_ioctl_client_complete(client, 0, 0);
        }
        if (flights.empty() || attempt > 0) break;
        Clock::time_point next = flights.front().due;
        for (const Flight &f : flights)
            next = std::min(next, f.due);
        const Clock::time_point until = std::min<Clock::time_point>(next, now + reapWait);
        lock.unlock();
        std::this_thread::sleep_until(until);
        lock.lock();
    }
    // With nothing ready, a present device reports EAGAIN and an unplugged one ENODEV.
    umockdev_ioctl_client_complete(client, -1, present ? EAGAIN : ENODEV);
}

EmulatedAdapter::EmulatedAdapter(PurgeReading reading, std::string serial)
    : usb_(std::make_unique<Usb>(reading, std::move(serial)))
{
    usb_->testbed = umockdev_testbed_new();
    usb_->handler = umockdev_ioctl_base_new();
    // usb_.get() is fixed for the adapter's lifetime, because Usb lives behind unique_ptr.
    g_signal_connect(usb_->handler, "handle-ioctl", G_CALLBACK(&Usb::onIoctl), usb_.get());
    g_signal_connect(usb_->handler, "client-vanished", G_CALLBACK(&Usb::onVanished), usb_.get());
    GError *error = nullptr;
    if (!umockdev_testbed_attach_ioctl(usb_->testbed, nodePath, usb_->handler, &error)) {
        const std::string why = error ? error->message : "unknown";
        g_clear_error(&error);
        throw std::runtime_error("emulated adapter: " + why);
    }
    // The device appears last, after the handler is attached, with the serial driver bound.
    plugIn();
}

EmulatedAdapter::~EmulatedAdapter()
{
    // The device record exists only while plugged in, so only then is it removed.
    if (pluggedIn()) umockdev_testbed_remove_device(usb_->testbed, devicePath);
    umockdev_testbed_detach_ioctl(usb_->testbed, nodePath, nullptr);
    g_object_unref(usb_->handler);
    g_object_unref(usb_->testbed);
    const std::lock_guard lock(usb_->mutex);
    // URBs that were never reaped still hold references into the client's memory, and these are
    // released here.
    usb_->dropFlights();
}

bool EmulatedAdapter::preloaded()
{
    const char *preload = std::getenv("LD_PRELOAD");
    // A substring test, so any path or version of the preload library counts.
    return preload && std::strstr(preload, "libumockdev-preload");
}

void EmulatedAdapter::preloadForChildren()
{
    const char *before = std::getenv("LD_PRELOAD");
    std::string value = "libumockdev-preload.so.0";
    // Existing entries are kept after a colon. setenv changes this process's environment, which
    // children started afterwards inherit.
    if (before && *before) value += std::string(":") + before;
    setenv("LD_PRELOAD", value.c_str(), 1);
}

void EmulatedAdapter::plugIn()
{
    {
        // The flags are reset under the lock before the record is added, so the first ioctls on
        // the new device see it present, with the driver bound and nothing claimed. A second
        // plugIn does nothing.
        const std::lock_guard lock(usb_->mutex);
        if (usb_->present) return;
        usb_->present = true;
        usb_->driverBound = true;
        usb_->claimed = false;
    }
    GError *error = nullptr;
    // umockdev's record text: P: is the path without "/sys", N: the node, E: properties, A:
    // attributes, and H: an attribute given in hex.
    const std::string record = std::string("P: ") + (devicePath + 4) +
                               "\nN: bus/usb/001/002\nE: SUBSYSTEM=usb\nE: DEVTYPE=usb_device\nE: DRIVER=usb\n"
                               "E: BUSNUM=001\nE: DEVNUM=002\nE: DEVNAME=/dev/bus/usb/001/002\n"
                               "E: ID_VENDOR_ID=0403\nE: ID_MODEL_ID=6001\nE: ID_SERIAL_SHORT=" +
                               usb_->serial +
                               "\nA: busnum=1\\n\nA: devnum=2\\n\nA: bConfigurationValue=1\\n\nA: speed=12\\n\n"
                               "A: idVendor=0403\\n\nA: idProduct=6001\\n\nA: bcdDevice=0600\\n\n"
                               "A: manufacturer=FTDI\\n\nA: product=FT232R USB UART\\n\nA: serial=" +
                               usb_->serial + "\\n\nH: descriptors=" + descriptors + "\n";
    if (!umockdev_testbed_add_from_string(usb_->testbed, record.c_str(), &error)) {
        const std::string why = error ? error->message : "unknown";
        g_clear_error(&error);
        throw std::runtime_error("emulated adapter: " + why);
    }
}

void EmulatedAdapter::unplug()
{
    {
        // present is cleared first, so concurrent and later ioctls see the device gone and pending
        // URBs reap with -ESHUTDOWN.
        const std::lock_guard lock(usb_->mutex);
        if (!usb_->present) return;
        usb_->present = false;
    }
    umockdev_testbed_uevent(usb_->testbed, devicePath, "remove");
    umockdev_testbed_remove_device(usb_->testbed, devicePath);
}

bool EmulatedAdapter::pluggedIn() const
{
    const std::lock_guard lock(usb_->mutex);
    return usb_->present;
}

void EmulatedAdapter::denyAccess()
{
    // The node is a file under the testbed root, so mode 0 makes opening it fail; a failed chmod
    // throws.
    const std::string node = rootDir() + nodePath;
    if (::chmod(node.c_str(), 0) != 0) throw std::runtime_error("emulated adapter: cannot change " + node);
}

// The same instance that submit and reap drive, so a test can steer it or inspect it.
FtdiChip &EmulatedAdapter::chip() { return usb_->chip; }

bool EmulatedAdapter::serialDriverBound() const
{
    const std::lock_guard lock(usb_->mutex);
    return usb_->driverBound;
}

const std::string &EmulatedAdapter::serial() const { return usb_->serial; }

std::string EmulatedAdapter::rootDir() const
{
    // The GLib string is copied into a std::string and then freed.
    gchar *dir = umockdev_testbed_get_root_dir(usb_->testbed);
    std::string root = dir;
    g_free(dir);
    return root;
}

} // namespace morvi::tools
