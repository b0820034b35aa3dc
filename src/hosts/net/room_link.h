// The desktop's connection to a room of ansimal-server (Boost.Beast on a thread of its own): it
// connects, tells the program through pc::HostNetEvent, carries its messages both ways, and when
// the connection drops tries again with growing pauses until the program leaves.
#pragma once
#include <cstdint>
#include <string>

namespace pc::net {

struct RoomUrl {
  bool tls = false;   // wss://
  std::string host;   // a name or an address ([...] removed from IPv6 ones)
  uint16_t port = 0;  // 80 or 443 unless given
  std::string room;   // the path without its first slash
};

// ws://HOST[:PORT]/ROOM or wss://...; false with a one-line reason.
bool ParseRoomUrl(const std::string& url, RoomUrl& out, std::string& error);

// Starts connecting and adds NetSend and NetLeave to the installed host; wake, if given, is
// called from the connection's thread after each report, to end the host's idle wait.
void StartRoomLink(const RoomUrl& url, void (*wake)());
void StopRoomLink();

}  // namespace pc::net
