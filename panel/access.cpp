/*
 * Makes and compares pairing keys, carries them in a cookie, lists this machine's names and
 * addresses, and draws text as a QR code. A key leaves through key_cookie and comes back through
 * cookie_value, whose result same_key can compare with the original. Both listing functions walk
 * the system's interface list, owned by a local guard for the length of the call. A failing random
 * source or QR encoder throws, while a failed interface or host name lookup only leaves entries
 * out.
 */
#include "panel/access.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <qrencode.h>
#include <sys/random.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace panel {

std::string new_pairing_key() {
    std::array<unsigned char, 16> bits{};
    size_t got = 0;
    // getrandom may deliver fewer bytes than asked or be interrupted by a signal, so the loop goes
    // on from what it already has.
    while (got < bits.size()) {
        ssize_t n = getrandom(bits.data() + got, bits.size() - got, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw std::runtime_error(std::string("cannot make a pairing key: ") + std::strerror(errno));
        got += size_t(n);
    }
    static constexpr char DIGITS[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string key;
    // Only the low `held` bits are still to be written, at most 13 of them; older bits shifted out
    // at the top have already become digits.
    uint32_t buffer = 0;
    int held = 0;
    for (unsigned char byte : bits) {
        buffer = buffer << 8 | byte;
        held += 8;
        while (held >= 6) {
            held -= 6;
            key += DIGITS[(buffer >> held) & 63];
        }
    }
    // 16 bytes are 128 bits: 21 digits take 126, and the last 2 bits, filled with four zeros, make
    // the 22nd.
    if (held > 0) key += DIGITS[(buffer << (6 - held)) & 63];
    return key;
}

bool same_key(std::string_view given, std::string_view key) {
    // An empty key matches nothing, so the empty string cookie_value returns for a missing cookie
    // cannot pass.
    if (key.empty() || given.size() != key.size()) return false;
    unsigned char differ = 0;
    // Differences are gathered over the whole length; leaving at the first one would let the
    // timing show where it was.
    for (size_t i = 0; i < key.size(); ++i) differ |= static_cast<unsigned char>(given[i] ^ key[i]);
    return differ == 0;
}

std::string key_cookie(std::string_view key) {
    // Kept while the browser closes and opens again (a tablet left beside
    // the simulator); it is worth nothing once the server makes a new key.
    return std::string(KEY_COOKIE) + "=" + std::string(key) + "; Path=/; Max-Age=31536000; HttpOnly; SameSite=Strict";
}

std::string cookie_value(std::string_view header, std::string_view name) {
    while (!header.empty()) {
        const size_t end = std::min(header.find(';'), header.size());
        std::string_view pair = header.substr(0, end);
        header = end == header.size() ? std::string_view() : header.substr(end + 1);
        while (!pair.empty() && (pair.front() == ' ' || pair.front() == '\t')) pair.remove_prefix(1);
        while (!pair.empty() && (pair.back() == ' ' || pair.back() == '\t')) pair.remove_suffix(1);
        const size_t equals = pair.find('=');
        // Splits at the first '=', so a value may hold more of them: "a=1; b=x=y" gives "x=y" for
        // b. The first cookie of that name wins.
        if (equals != std::string_view::npos && pair.substr(0, equals) == name) return std::string(pair.substr(equals + 1));
    }
    return {};
}

namespace {

struct Interfaces {
    ifaddrs* list = nullptr;
    Interfaces() {
        // A null list makes the callers' loops run zero times and the destructor skip the release.
        if (getifaddrs(&list) != 0) list = nullptr;
    }
    ~Interfaces() {
        if (list) freeifaddrs(list);
    }
    // A copy would free the same list twice.
    Interfaces(const Interfaces&) = delete;
    Interfaces& operator=(const Interfaces&) = delete;
};

// Families other than IPv4 and IPv6 give empty text, which machine_names drops.
std::string address_text(const sockaddr* address) {
    char text[INET6_ADDRSTRLEN] = "";
    if (address->sa_family == AF_INET)
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, text, sizeof text);
    else if (address->sa_family == AF_INET6)
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr, text, sizeof text);
    return text;
}

std::string lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

} // namespace

std::vector<std::string> machine_names() {
    std::vector<std::string> names;
    Interfaces interfaces;
    for (ifaddrs* i = interfaces.list; i != nullptr; i = i->ifa_next)
        if (i->ifa_addr != nullptr) {
            std::string text = address_text(i->ifa_addr);
            if (!text.empty()) names.push_back(lower(text));
        }
    // The last byte stays zero, so a truncated name is still terminated.
    char host[256] = "";
    if (gethostname(host, sizeof host - 1) == 0 && host[0] != '\0') {
        names.push_back(lower(host));
        names.push_back(lower(std::string(host) + ".local"));
    }
    // unique removes only neighbouring duplicates, hence the sort first.
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

std::vector<std::string> network_addresses() {
    std::vector<std::pair<bool, std::string>> found; // down first, so that up sorts first
    Interfaces interfaces;
    for (ifaddrs* i = interfaces.list; i != nullptr; i = i->ifa_next) {
        if (i->ifa_addr == nullptr || i->ifa_addr->sa_family != AF_INET || (i->ifa_flags & IFF_LOOPBACK)) continue;
        found.emplace_back((i->ifa_flags & IFF_UP) == 0, address_text(i->ifa_addr));
    }
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> addresses;
    // Repeats are dropped without sorting by text, which would lose the order with running
    // interfaces first.
    for (auto& [down, text] : found)
        if (std::find(addresses.begin(), addresses.end(), text) == addresses.end()) addresses.push_back(text);
    return addresses;
}

std::string qr_code(std::string_view text, bool ansi) {
    const std::string copy(text);
    // Version 0 lets the library choose the size; 8-bit mode keeps the text's case.
    std::unique_ptr<QRcode, decltype(&QRcode_free)> code(QRcode_encodeString8bit(copy.c_str(), 0, QR_ECLEVEL_L),
                                                         QRcode_free);
    if (!code) throw std::runtime_error("cannot draw " + copy + " as a QR code");
    constexpr int QUIET = 2; // modules of light around the code
    const int side = code->width, whole = side + 2 * QUIET;
    // Takes coordinates that include the quiet zone, where everything is light.
    auto dark = [&](int x, int y) {
        x -= QUIET, y -= QUIET;
        return x >= 0 && y >= 0 && x < side && y < side && (code->data[y * side + x] & 1) != 0;
    };
    // Each character shows two modules, one above the other: the upper half
    // block for the top one, the lower for the bottom one.
    static constexpr const char* BLOCKS[4] = {" ", "\u2580", "\u2584", "\u2588"}; // none, top, bottom, both
    std::string out;
    // A side of 21 gives 25 rows and so 13 lines; the last has no lower row, and its lower half is
    // left undrawn.
    for (int y = 0; y < whole; y += 2) {
        if (ansi) out += "\x1b[30;107m"; // black on bright white
        for (int x = 0; x < whole; ++x) {
            // What is drawn: the dark modules on a light ground, or the light
            // ones where the terminal's ground is dark.
            const bool top = dark(x, y) == ansi, bottom = (y + 1 < whole ? dark(x, y + 1) : !ansi) == ansi;
            out += BLOCKS[(top ? 1 : 0) | (bottom ? 2 : 0)];
        }
        if (ansi) out += "\x1b[0m";
        out += "\n";
    }
    return out;
}

} // namespace panel
