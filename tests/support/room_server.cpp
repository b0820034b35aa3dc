// The server is started through a pipe on its standard output: its first line names the port.
#include "support/room_server.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

extern char** environ;

namespace session {

namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace net = boost::asio;
using tcp = net::ip::tcp;

bool StartRoomServer(RoomServer& s, const std::string& rooms, int port, const std::vector<std::string>& more) {
  int out[2];
  if (pipe(out) != 0) return false;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  // The child's standard output becomes the pipe's write end, and the read end stays with the
  // parent alone.
  posix_spawn_file_actions_adddup2(&fa, out[1], 1);
  posix_spawn_file_actions_addclose(&fa, out[0]);
  std::string tool = std::string(ANSIMAL_BINARY_DIR) + "/ansimal-server";
  std::string listen = "127.0.0.1:" + std::to_string(port);
  // The array only points into tool, listen, rooms and more, so these must stay unchanged until
  // the spawn returns.
  std::vector<const char*> argv = {tool.c_str(), "--listen", listen.c_str(), "--rooms", rooms.c_str()};
  for (auto& m : more) argv.push_back(m.c_str());
  argv.push_back(nullptr);
  int e = posix_spawn(&s.pid, tool.c_str(), &fa, nullptr, const_cast<char**>(argv.data()), environ);
  posix_spawn_file_actions_destroy(&fa);
  // With the parent's write end gone, a server that dies before printing gives fgets an end of
  // file instead of blocking it for good.
  close(out[1]);
  if (e != 0) {
    close(out[0]);
    return false;
  }
  FILE* f = fdopen(out[0], "r");
  char line[512] = {};
  bool got = std::fgets(line, sizeof line, f) != nullptr;
  std::fclose(f);
  const char* at = got ? std::strstr(line, "127.0.0.1:") : nullptr;
  if (!at) {
    // The process was spawned even though no port came from it, so it is ended and reaped here.
    StopRoomServer(s, SIGKILL);
    return false;
  }
  s.port = std::atoi(at + std::strlen("127.0.0.1:"));
  s.rooms = rooms;
  return true;
}

void StopRoomServer(RoomServer& s, int signal) {
  // A pid of -1 would make kill signal every process it may reach, and 0 the whole process group.
  if (s.pid <= 0) return;
  kill(s.pid, signal);
  int status;
  waitpid(s.pid, &status, 0);
  s.pid = -1;
}

RoomClient::RoomClient() : ws_(io_) {}

bool RoomClient::Connect(int port, const std::string& room) {
  beast::error_code ec;
  tcp::resolver resolver(io_);
  auto found = resolver.resolve("127.0.0.1", std::to_string(port), ec);
  if (ec) return false;
  beast::get_lowest_layer(ws_).connect(found, ec);
  if (ec) return false;
  ws_.handshake("127.0.0.1:" + std::to_string(port), "/" + room, ec);
  ws_.text(true);
  return !ec;
}

void RoomClient::Send(const std::string& text) {
  beast::error_code ec;
  ws_.write(net::buffer(text), ec);
}

bool RoomClient::Next(std::string& text, std::chrono::milliseconds wait) {
  // Lines left from an earlier frame come first, even after the connection has ended.
  if (!lines_.empty()) {
    text = lines_.front();
    lines_.erase(lines_.begin());
    return true;
  }
  if (ended_) return false;
  bool done = false;
  beast::error_code result;
  // The handler writes to locals of this call, so it must have run before the function returns.
  ws_.async_read(buffer_, [&](beast::error_code ec, size_t) {
    done = true;
    result = ec;
  });
  // An io_context that ran out of work stays stopped; without restart the next run would return at
  // once.
  io_.restart();
  io_.run_for(wait);
  if (!done) {
    // On a timeout the pending read is cancelled and run to its end, so that no handler is left
    // with dangling references.
    beast::get_lowest_layer(ws_).cancel();
    io_.restart();
    io_.run();
    buffer_.consume(buffer_.size());
    return false;
  }
  if (result) {
    ended_ = true;
    reason_ = std::string(ws_.reason().reason.c_str());
    return false;
  }
  std::string frame = beast::buffers_to_string(buffer_.data());
  buffer_.consume(buffer_.size());
  // "a\nb" gives "a" and "b". At least one line is stored, if only an empty one, so front() below
  // is valid.
  for (size_t at = 0;;) {
    size_t end = frame.find('\n', at);
    lines_.push_back(frame.substr(at, end - at));
    if (end == std::string::npos) break;
    at = end + 1;
  }
  text = lines_.front();
  lines_.erase(lines_.begin());
  return true;
}

bool RoomClient::NextOf(const std::string& word, std::string& text) {
  while (Next(text))
    if (text.compare(0, word.size() + 1, word + " ") == 0) return true;
  return false;
}

std::string RoomClient::WaitForEnd() {
  std::string text;
  for (int i = 0; i < 1000 && !ended_; i++) Next(text);
  return reason_;
}

}  // namespace session
