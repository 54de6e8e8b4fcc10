/*
 * Emulates the transmitter's side of the byte protocol. hear assembles reads (command, address)
 * and writes (command, address, data) one byte at a time and passes each complete request to
 * request, which updates memory and builds the answers. Faults set through fault are keyed by
 * request number or by address.
 */
#include "transmitter_model.h"

#include <utility>

namespace morvi::tools {

namespace {

constexpr std::uint8_t readCommand = 0xD0;
constexpr std::uint8_t writeCommand = 0xD5;
// How far a "late" byte trails the answer before it: two byte times at 9600 baud.
constexpr std::chrono::microseconds lateBy{2000};

} // namespace

std::vector<TransmitterModel::Answer> TransmitterModel::hear(std::uint8_t byte)
{
    // While a command is awaited, any byte other than the two commands is dropped.
    switch (expect_) {
    case Expect::command:
        if (byte == readCommand) expect_ = Expect::readAddress;
        if (byte == writeCommand) expect_ = Expect::writeAddress;
        return {};
    case Expect::readAddress: expect_ = Expect::command; return request(false, byte, 0);
    case Expect::writeAddress:
        address_ = byte;
        expect_ = Expect::writeData;
        return {};
    case Expect::writeData: expect_ = Expect::command; return request(true, address_, byte);
    }
    return {};
}

std::vector<TransmitterModel::Answer> TransmitterModel::request(bool write, std::uint8_t address, std::uint8_t data)
{
    // A request is counted even when silenced, so later fault numbers stay aligned.
    const int n = requests_++;
    if (silentFrom_ >= 0 && n >= silentFrom_) return {};
    // Addresses wrap, so address 130 reaches cell 2.
    const std::size_t cell = address % memory_.size();
    const int key = static_cast<int>(cell);
    std::uint8_t echo = data;
    if (write) {
        // A stuck address takes precedence over a fading one; both ignore the written data.
        if (const auto it = stuck_.find(key); it != stuck_.end())
            memory_[cell] = it->second;
        else if (const auto fade = fading_.find(key); fade != fading_.end())
            memory_[cell] = fade->second;
        else
            memory_[cell] = data;
        // A fading address echoes the written data, while a stuck one echoes its kept value.
        if (fading_.count(key) == 0) echo = memory_[cell];
        wroteLast_ = cell == 125;
    } else if (lagArmed_) {
        // The read-back after a whole write phase trails; a read phase that starts over does not.
        if (wroteLast_) {
            // The first lagged read answers lagFirst_.
            lagging_ = true;
            pending_ = lagFirst_;
        } else if (cell == 0) {
            lagging_ = false;
        }
        wroteLast_ = false;
    }
    std::uint8_t answer = write ? echo : memory_[cell];
    // The swap answers the previous read's byte and keeps this one. With lagFirst_ 7 and cells 0
    // and 1 holding a and b, reads of 0 and 1 answer 7 and then a.
    if (!write && lagging_) std::swap(answer, pending_);
    // Corruption overrides even a lagged answer and leaves memory untouched.
    if (const auto it = corrupt_.find(n); it != corrupt_.end()) answer = it->second;
    std::vector<Answer> answers{{answer, delay_}};
    if (const auto it = extra_.find(n); it != extra_.end()) answers.push_back({it->second, delay_});
    if (const auto it = late_.find(n); it != late_.end()) answers.push_back({it->second, delay_ + lateBy});
    return answers;
}

bool TransmitterModel::fault(const std::string &kind, int n, std::uint8_t value)
{
    if (kind == "silent")
        silentFrom_ = n;
    else if (kind == "corrupt")
        corrupt_[n] = value;
    else if (kind == "extra")
        extra_[n] = value;
    else if (kind == "late")
        late_[n] = value;
    else if (kind == "stuck") {
        stuck_[n] = value;
        // The value is stored at once, so reads see it before any write.
        memory_[static_cast<std::size_t>(n) % memory_.size()] = value;
    } else if (kind == "fade")
        fading_[n] = value;
    else if (kind == "lag") {
        lagArmed_ = true;
        lagFirst_ = value;
    } else
        return false;
    return true;
}

} // namespace morvi::tools
