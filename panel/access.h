// Who may use the panel's server, and how a tablet finds its way in.
//
// On a loopback address the server answers only this machine's own pages.
// Listening on the network (serve --lan, or --bind to another address) it
// lets in only a page that shows the pairing key: the key the server made at
// its start, 128 random bits, given once in the address it prints (?key=...)
// and then kept by the page as a cookie the page's scripts cannot read
// (HttpOnly, SameSite=Strict). Whoever cannot read the terminal where the
// server started cannot click the panel, loopback included.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace panel {

// A new key: 128 bits from the system's random source, in URL-safe base 64
// (22 characters). Throws std::runtime_error when the source fails.
std::string new_pairing_key();

// Whether the two keys are equal, in a time that does not tell how much of
// them matched.
bool same_key(std::string_view given, std::string_view key);

// The cookie that carries the key: its name, and the Set-Cookie value.
inline constexpr std::string_view KEY_COOKIE = "panel_key";
std::string key_cookie(std::string_view key);
// The value of a cookie in a Cookie header, or empty.
std::string cookie_value(std::string_view header, std::string_view name);

// The names this machine answers to on the network, in lower case: every
// address of its interfaces (IPv4 and IPv6, without a zone) and its host
// name, also as NAME.local.
std::vector<std::string> machine_names();
// The machine's IPv4 addresses other than loopback, for the address a
// tablet opens: the ones of the interfaces that are up first.
std::vector<std::string> network_addresses();

// The text as a QR code drawn with block characters, two rows of modules a
// line, with the quiet zone around it: dark modules dark on a light ground
// (`ansi`: the terminal's colours set so; else light modules drawn as
// blocks, for a terminal of light text on dark). Throws std::runtime_error
// when the text does not fit a QR code.
std::string qr_code(std::string_view text, bool ansi);

} // namespace panel
