#pragma once

// The adapter a suite runs against: the fake vendor library's, or (with
// MORVI_ADAPTER_BACKEND=chip) an FT232R emulated below the real libftdi1 and
// libusb, its purge requests read as MORVI_PURGE_READING says.
#include "adapter_backend.h"
#include "emulated_adapter.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace morvi::test {

inline tools::PurgeReading purgeReading()
{
    return qEnvironmentVariable("MORVI_PURGE_READING") == QLatin1String("swapped") ? tools::PurgeReading::swapped
                                                                                   : tools::PurgeReading::header;
}

class AdapterSide {
public:
    using Memory = std::array<std::uint8_t, 128>;

    explicit AdapterSide(FakeAdapter &fake) : fake_(fake) {}

    // A fresh adapter with this serial number, plugged in, with a transmitter holding memory.
    void begin(const std::string &serial, const Memory &memory, int lineSpeed = 0)
    {
        serial_ = serial;
        if (backend() != Backend::chip) {
            fake_.reset();
            fake_.add(serial.c_str());
            fake_.attach(memory.data());
            return;
        }
        emulated_.reset();
        emulated_ = std::make_unique<tools::EmulatedAdapter>(purgeReading(), serial);
        emulated_->chip().setLineSpeed(lineSpeed);
        emulated_->chip().attach(memory);
    }
    // A transmitter with this memory and no faults.
    void reattach(const Memory &memory)
    {
        if (emulated_) {
            emulated_->chip().attach(memory);
            emulated_->chip().setAnswerDelay(std::chrono::milliseconds(0));
        } else {
            fake_.attach(memory.data());
            fake_.timing(0, 0);
        }
    }
    void fault(const char *kind, int n, std::uint8_t value)
    {
        if (emulated_)
            emulated_->chip().fault(kind, n, value);
        else
            fake_.fault(kind, n, value);
    }
    void delay(int ms)
    {
        if (emulated_)
            emulated_->chip().setAnswerDelay(std::chrono::milliseconds(ms));
        else
            fake_.timing(ms, 0);
    }
    Memory transmitter() const { return emulated_ ? emulated_->chip().memory() : fake_.transmitter(); }
    int requests() const { return emulated_ ? emulated_->chip().requests() : fake_.requests(); }
    void unplug()
    {
        if (emulated_)
            emulated_->unplug();
        else
            fake_.remove(serial_.c_str());
    }
    void plugIn()
    {
        if (emulated_)
            emulated_->plugIn();
        else
            fake_.add(serial_.c_str());
    }
    // The vendor calls made so far; the emulated chip sees USB requests, not calls.
    QStringList calls() const { return emulated_ ? QStringList{} : fake_.calls(); }
    tools::EmulatedAdapter *emulated() const { return emulated_.get(); }

private:
    FakeAdapter &fake_;
    std::string serial_;
    std::unique_ptr<tools::EmulatedAdapter> emulated_;
};

} // namespace morvi::test
