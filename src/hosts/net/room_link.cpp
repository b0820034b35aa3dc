// One connection at a time, all of it on the link's own io_context thread: resolve, connect,
// (TLS,) WebSocket handshake, then one read after another, and writes from a queue that the
// program's thread fills through net::post. A drop reports the server's reason and waits
// 0.25 s, then twice as long each time up to 8 s, before it connects again.
#include "hosts/net/room_link.h"

#include <boost/asio/ssl/host_name_verification.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <atomic>
#include <chrono>
#include <deque>
#include <memory>
#include <optional>
#include <thread>

#include "joint/protocol.h"
#include "pc/host.h"

namespace pc::net {

namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace asio = boost::asio;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;

namespace {
constexpr auto FirstPause = std::chrono::milliseconds(250);
constexpr auto LongestPause = std::chrono::seconds(8);
constexpr auto ConnectTimeout = std::chrono::seconds(10);

// What the connection's streams do, whichever carries them.
struct Stream {
  virtual ~Stream() = default;
  virtual void Start() = 0;
  virtual void Write(const std::string& text) = 0;
  virtual void Close() = 0;
};

// The link's state, one per process, touched only on its thread once started.
struct Link {
  RoomUrl url;
  void (*wake)() = nullptr;
  asio::io_context io;
  std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work;
  std::optional<ssl::context> tls;
  std::thread thread;
  std::shared_ptr<Stream> stream;     // the connection being made or open
  bool open = false;                  // handshake done, messages flow
  bool leaving = false;
  std::chrono::milliseconds pause = FirstPause;
  std::optional<asio::steady_timer> retry;
  std::atomic<bool> left{false};      // leaving, and the connection's close is done
} L;

void Report(NetEventKind kind, std::string text) {
  HostNetEvent(kind, std::move(text));
  if (L.wake) L.wake();
}

void Connect();

void Dropped(const std::string& reason) {
  bool wasOpen = L.open;
  L.open = false;
  L.stream.reset();
  if (wasOpen) L.pause = FirstPause;
  Report(NetEventKind::Closed, reason);
  if (L.leaving) return;
  L.retry.emplace(L.io, L.pause);
  L.retry->async_wait([](beast::error_code ec) {
    if (!ec && !L.leaving) Connect();
  });
  L.pause = std::min<std::chrono::milliseconds>(L.pause * 2, LongestPause);
}

template <class Next>
class Connection : public Stream, public std::enable_shared_from_this<Connection<Next>> {
 public:
  explicit Connection(asio::io_context& io) : ws_(Make(io)), resolver_(io) {}

  void Start() override {
    resolver_.async_resolve(L.url.host, std::to_string(L.url.port),
                            [self = Self()](beast::error_code ec, tcp::resolver::results_type found) {
                              if (ec) return self->Fail(ec);
                              self->Connect(found);
                            });
  }

  void Write(const std::string& text) override {
    if (closing_) return;
    queue_.push_back(text);
    if (!writing_ && L.open) WriteNext();
  }

  // Leaving may be asked twice (the program's quit, then the host's stop): one close only, as
  // a WebSocket takes no second close while the first is under way; and it waits for the write
  // in flight, as the stream takes one write-side operation at a time.
  void Close() override {
    if (closing_) return;
    closing_ = true;
    if (!writing_) CloseNow();
  }

 private:
  static constexpr bool IsTls = !std::is_same_v<Next, beast::tcp_stream>;
  using Ws = websocket::stream<Next>;

  static Ws Make(asio::io_context& io) {
    if constexpr (IsTls)
      return Ws(io, *L.tls);
    else
      return Ws(io);
  }

  std::shared_ptr<Connection> Self() { return this->shared_from_this(); }
  bool Current() const { return L.stream.get() == this; }

  void Fail(beast::error_code ec) {
    if (!Current()) return;
    std::string reason = ws_.reason().reason.c_str();
    Dropped(reason.empty() ? ec.message() : reason);
  }

  void Connect(const tcp::resolver::results_type& found) {
    beast::get_lowest_layer(ws_).expires_after(ConnectTimeout);
    beast::get_lowest_layer(ws_).async_connect(found, [self = Self()](beast::error_code ec, tcp::endpoint) {
      if (ec) return self->Fail(ec);
      beast::error_code ignored;
      beast::get_lowest_layer(self->ws_).socket().set_option(tcp::no_delay(true), ignored);
      self->Secure();
    });
  }

  void Secure() {
    if constexpr (IsTls) {
      if (!SSL_set_tlsext_host_name(ws_.next_layer().native_handle(), L.url.host.c_str()))
        return Fail(beast::error_code(static_cast<int>(::ERR_get_error()), asio::error::get_ssl_category()));
      ws_.next_layer().set_verify_callback(ssl::host_name_verification(L.url.host));
      ws_.next_layer().async_handshake(ssl::stream_base::client, [self = Self()](beast::error_code ec) {
        if (ec) return self->Fail(ec);
        self->Handshake();
      });
    } else {
      Handshake();
    }
  }

  void Handshake() {
    beast::get_lowest_layer(ws_).expires_never();
    ws_.set_option(websocket::stream_base::timeout::suggested(beast::role_type::client));
    ws_.read_message_max(joint::MaxWelcomeBytes);
    std::string hostField = L.url.host + ":" + std::to_string(L.url.port);
    ws_.async_handshake(hostField, "/" + L.url.room, [self = Self()](beast::error_code ec) {
      if (ec) return self->Fail(ec);
      L.open = true;
      self->ws_.text(true);
      Report(NetEventKind::Opened, "");
      if (!self->queue_.empty() && !self->writing_) self->WriteNext();
      self->Read();
    });
  }

  void Read() {
    ws_.async_read(buffer_, [self = Self()](beast::error_code ec, size_t) {
      if (ec) return self->Fail(ec);
      Report(NetEventKind::Message, beast::buffers_to_string(self->buffer_.data()));
      self->buffer_.consume(self->buffer_.size());
      self->Read();
    });
  }

  void CloseNow() {
    ws_.async_close(websocket::close_code::normal, [self = Self()](beast::error_code) { L.left = true; });
  }

  void WriteNext() {
    writing_ = true;
    ws_.async_write(asio::buffer(queue_.front()), [self = Self()](beast::error_code ec, size_t) {
      self->writing_ = false;
      if (ec) {
        if (self->closing_) L.left = true;
        return self->Fail(ec);
      }
      self->queue_.pop_front();
      if (self->closing_) return self->CloseNow();
      if (!self->queue_.empty()) self->WriteNext();
    });
  }

  Ws ws_;
  tcp::resolver resolver_;
  beast::flat_buffer buffer_;
  std::deque<std::string> queue_;  // messages to write, the one being written first
  bool writing_ = false;           // an async_write is in flight
  bool closing_ = false;
};

void Connect() {
  if (L.url.tls)
    L.stream = std::make_shared<Connection<beast::ssl_stream<beast::tcp_stream>>>(L.io);
  else
    L.stream = std::make_shared<Connection<beast::tcp_stream>>(L.io);
  L.stream->Start();
}

// A message sent while the connection is down is dropped: the program sends its join and its
// waiting changes again once it hears the connection is open.
void Send(const std::string& text) {
  asio::post(L.io, [text] {
    if (L.stream && L.open) L.stream->Write(text);
  });
}

void Leave() {
  asio::post(L.io, [] {
    L.leaving = true;
    if (L.retry) L.retry->cancel();
    if (L.stream && L.open)
      L.stream->Close();
    else
      L.left = true;
    L.work.reset();
  });
}
}  // namespace

bool ParseRoomUrl(const std::string& url, RoomUrl& out, std::string& error) {
  std::string rest;
  if (url.rfind("ws://", 0) == 0) {
    out.tls = false;
    rest = url.substr(5);
  } else if (url.rfind("wss://", 0) == 0) {
    out.tls = true;
    rest = url.substr(6);
  } else {
    error = "a room is named ws://HOST:PORT/ROOM or wss://HOST:PORT/ROOM";
    return false;
  }
  size_t slash = rest.find('/');
  std::string authority = rest.substr(0, slash);
  out.room = slash == std::string::npos ? "" : rest.substr(slash + 1);
  if (!joint::ValidRoomName(out.room)) {
    error = "the room's name (after HOST:PORT/) is 1 to 64 letters, digits, '.', '_' or '-'";
    return false;
  }
  out.port = out.tls ? 443 : 80;
  size_t colon = authority.rfind(':');
  if (colon != std::string::npos && authority.find(']', colon) == std::string::npos) {
    char* end = nullptr;
    unsigned long port = std::strtoul(authority.c_str() + colon + 1, &end, 10);
    if (*end != '\0' || port == 0 || port > 65535) {
      error = "not a port: " + authority.substr(colon + 1);
      return false;
    }
    out.port = static_cast<uint16_t>(port);
    authority.resize(colon);
  }
  if (authority.size() >= 2 && authority.front() == '[' && authority.back() == ']')
    authority = authority.substr(1, authority.size() - 2);
  out.host = authority;
  if (out.host.empty()) {
    error = "no host in " + url;
    return false;
  }
  return true;
}

void StartRoomLink(const RoomUrl& url, void (*wake)()) {
  L.url = url;
  L.wake = wake;
  L.leaving = false;
  L.pause = FirstPause;
  if (url.tls) {
    L.tls.emplace(ssl::context::tls_client);
    L.tls->set_default_verify_paths();
    L.tls->set_verify_mode(ssl::verify_peer);
  }
  L.work.emplace(L.io.get_executor());
  Host h = CurrentHost();
  h.NetSend = Send;
  h.NetLeave = Leave;
  InstallHost(h);
  asio::post(L.io, Connect);
  L.thread = std::thread([] { L.io.run(); });
}

void StopRoomLink() {
  if (!L.thread.joinable()) return;
  Leave();
  // A close that the server does not answer is not waited for long.
  for (int i = 0; i < 200 && !L.left; i++) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  L.io.stop();
  L.thread.join();
  L.stream.reset();
  L.retry.reset();
}

}  // namespace pc::net
