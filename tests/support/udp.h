// A datagram to a port on loopback, as FlightGear sends its packets; true
// when all of it went out.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

inline bool send_udp(int port, const std::string& text) {
    int sender = socket(AF_INET, SOCK_DGRAM, 0);
    if (sender < 0) return false;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    const ssize_t sent = sendto(sender, text.data(), text.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    close(sender);
    return sent == static_cast<ssize_t>(text.size());
}
