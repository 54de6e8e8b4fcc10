#pragma once

// The transmitter behind an emulated adapter: requests picked out of the
// byte stream it hears, answers with the delay after which each leaves, and
// the deterministic faults the tests ask for. It knows nothing of wires or
// chips; whoever carries the bytes adds their timing.

#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace morvi::tools {

class TransmitterModel {
public:
    using Memory = std::array<std::uint8_t, 128>;

    // One answer byte, leaving after its request is complete.
    struct Answer {
        std::uint8_t byte;
        std::chrono::microseconds after;
    };

    TransmitterModel() = default;
    explicit TransmitterModel(const Memory &memory) : memory_(memory) {}

    // One byte reaches the transmitter; the answers of the request it completes.
    std::vector<Answer> hear(std::uint8_t byte);

    // Faults; n counts requests from 0:
    // "silent"  from request n on nothing is heard or answered;
    // "corrupt" request n is answered with value (the memory is not changed);
    // "extra"   request n's answer is followed by one more byte, value;
    // "late"    request n's answer is followed 2 ms later by one more byte, value;
    // "stuck"   address n ignores writes and keeps value;
    // "fade"    address n echoes what is written, then holds value;
    // "lag"     from the first read after the write of address 125 on, every
    //           read answer trails by one request, the first of them being
    //           value, until a read of address 0 starts a read phase anew.
    // Returns false for a kind it does not know.
    bool fault(const std::string &kind, int n, std::uint8_t value);
    // Every answer leaves this long after its request is complete.
    void setDelay(std::chrono::microseconds delay) { delay_ = delay; }

    const Memory &memory() const { return memory_; }
    int requests() const { return requests_; }

private:
    std::vector<Answer> request(bool write, std::uint8_t address, std::uint8_t data);

    enum class Expect { command, readAddress, writeAddress, writeData };

    Memory memory_{};
    Expect expect_ = Expect::command;
    std::uint8_t address_ = 0;
    int requests_ = 0;
    int silentFrom_ = -1;
    std::map<int, std::uint8_t> corrupt_;
    std::map<int, std::uint8_t> extra_;
    std::map<int, std::uint8_t> late_;
    std::map<int, std::uint8_t> stuck_;
    std::map<int, std::uint8_t> fading_;
    bool lagArmed_ = false;
    std::uint8_t lagFirst_ = 0;
    bool wroteLast_ = false; // address 125 written, no read since
    bool lagging_ = false;
    std::uint8_t pending_ = 0;
    std::chrono::microseconds delay_{0};
};

} // namespace morvi::tools
