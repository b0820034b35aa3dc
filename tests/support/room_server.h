// ansimal-server as the tests run it: a child process on the loopback address, on a port of the
// system's choosing, its rooms in a given folder; and a plain WebSocket client that speaks the
// rooms' messages, with bounded waits, so that no test can hang on the network.
#pragma once
#include <sys/types.h>

#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <string>
#include <vector>

namespace session {

struct RoomServer {
  pid_t pid = -1;
  int port = 0;
  std::string rooms;  // the folder of the rooms
};

// Starts the server on 127.0.0.1 (port from `port`, 0 for any), with more arguments if given
// (--cert FILE --key FILE), and waits until it listens.
bool StartRoomServer(RoomServer& s, const std::string& rooms, int port = 0, const std::vector<std::string>& more = {});
// Ends it with the signal (SIGTERM: it saves and ends; SIGKILL: it has no say) and reaps it.
void StopRoomServer(RoomServer& s, int signal);

class RoomClient {
 public:
  RoomClient();
  bool Connect(int port, const std::string& room);
  void Send(const std::string& text);
  // The next message within the wait (a frame of several lines gives them one by one); false when the connection ended (see CloseReason) or
  // nothing came.
  bool Next(std::string& text, std::chrono::milliseconds wait = std::chrono::milliseconds(5000));
  // Reads until a message starting with the word comes; false as Next.
  bool NextOf(const std::string& word, std::string& text);
  // Reads until the connection ends; its reason.
  std::string WaitForEnd();
  bool Ended() const { return ended_; }
  std::string CloseReason() const { return reason_; }

 private:
  boost::asio::io_context io_;
  boost::beast::websocket::stream<boost::beast::tcp_stream> ws_;
  boost::beast::flat_buffer buffer_;
  std::vector<std::string> lines_;  // messages of a frame not yet taken
  bool ended_ = false;
  std::string reason_;
};

}  // namespace session
