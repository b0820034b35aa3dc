// ansimal-server's network side on Boost.Beast and Asio: one thread, many rooms, each editor a
// WebSocket connection whose request path names its room. Changes are acknowledged (sent back in
// the room's order) only after the log holding them is on disk.
#pragma once
#include <cstdint>
#include <string>

namespace server {

struct Options {
  std::string host = "127.0.0.1";  // the address to listen on: loopback unless told otherwise
  uint16_t port = 8750;
  std::string rooms;               // the folder of the rooms
  std::string certFile, keyFile;   // both given: wss:// (TLS) instead of ws://
  double messagesPerSecond = 200;  // an editor's sustained rate; more ends its connection
  double burstMessages = 400;      // what it may send at once
};

// Runs until SIGINT or SIGTERM, then saves every room; false with a reason when it cannot start.
bool RunServer(const Options& options, std::string& reason);

}  // namespace server
