#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::server {

struct ServerUser {
    std::string name;
    std::string passwordHash; ///< as PasswordHash writes it; the password itself is never kept
    bool mayTransmit = false;
};

struct ServerConfig {
    std::string listenAddress = "0.0.0.0";
    std::uint16_t controlPort = 50001;
    std::uint16_t civPort = 50002;
    std::uint16_t audioPort = 50003;
    std::string serialPort;
    int baudRate = 115200;
    /// The name given to clients in the capabilities packet.
    std::string radioName = "IC-7300";
    /// The radio's sound device in PulseAudio: the source its receive audio is captured from
    /// and the sink a transmitting client's audio is played to. Empty: none (silence).
    std::string audioInput;
    std::string audioOutput;
    /// Clients at once: the first to log in controls the radio, the others listen.
    int clients = 1;
    /// How long a client that fell silent keeps the radio before it is released.
    int holdSeconds = 60;
    std::vector<ServerUser> users;

    const ServerUser *user(std::string_view name) const;
};

struct ConfigProblem {
    int line = 0; ///< from 1
    std::string message;
};

struct ParsedConfig {
    ServerConfig config;
    std::vector<ConfigProblem> problems;
};

/// Reads the server's configuration: one `key = value` a line, `#` begins a comment line, blank
/// lines are ignored. A line that cannot be read is reported with its number and left out; the
/// rest still counts. A configuration with problems is not served (the caller decides).
ParsedConfig parseServerConfig(std::string_view text);

/// Whether a user name or password can be carried by the login packet unchanged: 1 to 16
/// printable ASCII characters (the packet's field is 16 bytes, and its encoding keeps nothing
/// else apart). A user name also has no spaces, as a config line separates by them.
bool isValidUserName(std::string_view name);
bool isValidPassword(std::string_view password);

/// The config line for `user`.
std::string userLine(const ServerUser &user);
/// `text` with the user of that name put in: its line replaced in place, or appended.
std::string withUser(std::string_view text, const ServerUser &user);

} // namespace orvane::server
