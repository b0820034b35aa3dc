// Connections, rooms in memory and the flushing of their logs, all on one Asio thread. A change
// goes: read -> ApplyChange (the room's order) -> the room's log buffer; once the thread has read
// what is waiting, one flush per room writes and syncs the log, and only then is the change sent
// to every member of the room, its sender included, which takes it as the acknowledgement. The
// changes of one flush go out in one frame, a message a line.
#include "server/server.h"

#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <chrono>
#include <cstdio>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "joint/protocol.h"
#include "server/room.h"

namespace server {

namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
namespace net = boost::asio;
namespace ssl = net::ssl;
using tcp = net::ip::tcp;
using Clock = std::chrono::steady_clock;
using Text = std::shared_ptr<const std::string>;

namespace {
constexpr size_t ReadChunk = 64 * 1024;
constexpr size_t MaxQueuedBytes = 64 << 20;   // sent to one editor and not yet taken: too slow
constexpr size_t MaxMembers = 256;            // editors in one room
constexpr auto JoinTimeout = std::chrono::seconds(10);
constexpr auto HandshakeTimeout = std::chrono::seconds(30);
// Changes that come this close together share one flush of the log and one frame to each
// member: a busy room costs a send per member every few milliseconds, not one per change.
constexpr auto FlushWindow = std::chrono::milliseconds(4);

struct LiveRoom;

// One editor's connection, whichever stream carries it.
struct Peer : std::enable_shared_from_this<Peer> {
  virtual ~Peer() = default;
  virtual void Send(Text text) = 0;
  virtual void End(const std::string& reason) = 0;  // closes with the reason, after what is queued

  std::string roomName;        // from the request's path
  LiveRoom* room = nullptr;    // once joined
  std::string clientId;
  uint32_t member = 0;         // the room's number for this connection
  uint64_t joinedAt = 0;       // the room's seq in the picture this editor was given
  bool hasCursor = false;
  uint32_t cursorX = 0, cursorY = 0;
  double tokens = 0;           // messages it may still send at once
  Clock::time_point refilled;  // when tokens were last topped up
  bool ended = false;
};

struct LiveRoom {
  Room room;
  std::vector<std::shared_ptr<Peer>> members;
  std::vector<std::pair<uint64_t, Text>> toSend;  // ordered changes waiting for the log's flush
  uint32_t nextMember = 1;
  bool dirty = false;
};

// The whole server's state: one per process.
struct State {
  Options options;
  std::optional<ssl::context> tls;
  std::map<std::string, std::unique_ptr<LiveRoom>> rooms;
  std::vector<LiveRoom*> dirty;  // rooms with changes to flush
  bool flushPosted = false;
  net::io_context* io = nullptr;
  std::optional<net::steady_timer> flushTimer;
} S;

void Broadcast(LiveRoom& lr, const Text& text, const Peer* except) {
  for (auto& p : lr.members)
    if (p.get() != except) p->Send(text);
}

Text Shared(std::string s) { return std::make_shared<const std::string>(std::move(s)); }

void EndAll(LiveRoom& lr, const std::string& reason) {
  auto members = lr.members;
  for (auto& p : members) p->End(reason);
}

// The changes now on disk go to every member that was not given a picture holding them, all of
// them in one frame, a line each: one write per member and flush, however many came.
void SendFlushed(LiveRoom& lr) {
  if (lr.toSend.empty()) return;
  std::string all;
  for (auto& [seq, text] : lr.toSend) (all += *text) += '\n';
  all.pop_back();
  Text whole = Shared(std::move(all));
  uint64_t first = lr.toSend.front().first;
  for (auto& p : lr.members) {
    if (first > p->joinedAt) {
      p->Send(whole);
      continue;
    }
    for (auto& [seq, text] : lr.toSend)
      if (seq > p->joinedAt) p->Send(text);
  }
  lr.toSend.clear();
}

void ReportRoom(const LiveRoom& lr, const std::string& reason) {
  std::fprintf(stderr, "ansimal-server: room %s: %s\n", lr.room.name.c_str(), reason.c_str());
}

// Flushes every room with new changes and sends them on; a room whose disk refuses is closed
// for its editors, who keep their changes and come back when it works again.
void FlushRooms() {
  S.flushPosted = false;
  auto dirty = std::move(S.dirty);
  S.dirty.clear();
  for (LiveRoom* lr : dirty) {
    lr->dirty = false;
    std::string reason;
    if (!FlushLog(lr->room, reason)) {
      ReportRoom(*lr, reason);
      lr->toSend.clear();
      EndAll(*lr, "the server cannot store changes");
      continue;
    }
    SendFlushed(*lr);
    if (lr->room.seq - lr->room.savedSeq >= ChangesPerSnapshot && !SaveRoom(lr->room, reason)) ReportRoom(*lr, reason);
  }
}

void MarkDirty(LiveRoom& lr) {
  if (!lr.dirty) {
    lr.dirty = true;
    S.dirty.push_back(&lr);
  }
  if (!S.flushPosted) {
    S.flushPosted = true;
    S.flushTimer->expires_after(FlushWindow);
    S.flushTimer->async_wait([](beast::error_code ec) {
      if (!ec) FlushRooms();
    });
  }
}

// What a room holds in memory is on disk: its log flushed (its changes then sent) and saved.
void Settle(LiveRoom& lr) {
  if (lr.dirty) {
    std::erase(S.dirty, &lr);
    lr.dirty = false;
    std::string reason;
    if (FlushLog(lr.room, reason))
      SendFlushed(lr);
    else
      ReportRoom(lr, reason);
    lr.toSend.clear();
  }
  std::string reason;
  if (!SaveRoom(lr.room, reason)) ReportRoom(lr, reason);
}

void Leave(Peer& p) {
  LiveRoom* lr = p.room;
  if (!lr) return;
  p.room = nullptr;
  std::erase_if(lr->members, [&p](const std::shared_ptr<Peer>& m) { return m.get() == &p; });
  if (lr->members.empty()) {
    Settle(*lr);
    CloseRoom(lr->room);
    S.rooms.erase(lr->room.name);
    return;
  }
  Broadcast(*lr, Shared(joint::Encode(joint::OtherCursor{p.member, 0, 0, true})), nullptr);
  Broadcast(*lr, Shared(joint::Encode(joint::Members{static_cast<uint32_t>(lr->members.size())})), nullptr);
}

LiveRoom* FindOrOpen(Peer& p, const std::string& key) {
  auto it = S.rooms.find(p.roomName);
  if (it != S.rooms.end()) {
    if (KeyMatches(it->second->room, key)) return it->second.get();
    p.End(joint::EndWrongKey);
    return nullptr;
  }
  auto lr = std::make_unique<LiveRoom>();
  std::string reason;
  switch (OpenRoom(S.options.rooms, p.roomName, key, lr->room, reason)) {
    case OpenResult::WrongKey: p.End(joint::EndWrongKey); return nullptr;
    case OpenResult::Failed:
      std::fprintf(stderr, "ansimal-server: room %s: %s\n", p.roomName.c_str(), reason.c_str());
      p.End("the room cannot be opened");
      return nullptr;
    case OpenResult::Opened:
    case OpenResult::Created: break;
  }
  LiveRoom* raw = lr.get();
  S.rooms[p.roomName] = std::move(lr);
  return raw;
}

void OnJoin(Peer& p, const joint::Join& j) {
  LiveRoom* lr = FindOrOpen(p, j.key);
  if (!lr) return;
  if (lr->members.size() >= MaxMembers) return p.End(joint::EndRoomFull);
  p.room = lr;
  p.clientId = j.clientId;
  p.member = lr->nextMember++;
  p.joinedAt = UINT64_MAX;  // nothing before its picture
  lr->members.push_back(p.shared_from_this());
  // The same editor once more (a new connection before the old one was noticed gone): the old
  // connection ends, so no change comes through two.
  for (auto& m : std::vector(lr->members))
    if (m.get() != &p && m->clientId == j.clientId) m->End("joined again");
  // The picture given is what the disk holds, and so is the acknowledgement in it.
  if (lr->dirty) Settle(*lr);
  p.joinedAt = lr->room.seq;
  uint32_t count = static_cast<uint32_t>(lr->members.size());
  p.Send(Shared(joint::Encode(WelcomeOf(lr->room, j.clientId, count))));
  for (auto& m : lr->members)
    if (m.get() != &p && m->hasCursor) p.Send(Shared(joint::Encode(joint::OtherCursor{m->member, m->cursorX, m->cursorY, false})));
  Broadcast(*lr, Shared(joint::Encode(joint::Members{count})), &p);
}

bool WithinRate(Peer& p) {
  auto now = Clock::now();
  double seconds = std::chrono::duration<double>(now - p.refilled).count();
  p.refilled = now;
  p.tokens = std::min(S.options.burstMessages, p.tokens + seconds * S.options.messagesPerSecond);
  if (p.tokens < 1) return false;
  p.tokens -= 1;
  return true;
}

void OnMessage(Peer& p, std::string_view text) {
  if (!WithinRate(p)) return p.End("too many messages");
  joint::Message m = joint::Parse(text);
  if (!p.room) {
    if (m.kind != joint::Kind::Join) return p.End(m.kind == joint::Kind::Bad ? joint::EndUnparsable : "join first");
    return OnJoin(p, m.join);
  }
  switch (m.kind) {
    case joint::Kind::Change: {
      std::string record;
      if (!ApplyChange(p.room->room, p.clientId, m.change, record)) return;
      p.room->toSend.emplace_back(p.room->room.seq, Shared(std::move(record)));
      MarkDirty(*p.room);
      return;
    }
    case joint::Kind::Cursor:
      p.hasCursor = true;
      p.cursorX = m.cursor.x;
      p.cursorY = m.cursor.y;
      Broadcast(*p.room, Shared(joint::Encode(joint::OtherCursor{p.member, p.cursorX, p.cursorY, false})), &p);
      return;
    case joint::Kind::Bad: return p.End(joint::EndUnparsable);
    default: return p.End("not a message for the server");
  }
}

// --- Connections ---

template <class Next>
class Session : public Peer {
 public:
  Session(tcp::socket socket, ssl::context* tls) : ws_(MakeStream(std::move(socket), tls)), joinTimer_(*S.io) {}

  void Start() {
    refilled = Clock::now();
    tokens = S.options.burstMessages;
    beast::get_lowest_layer(ws_).expires_after(HandshakeTimeout);
    if constexpr (IsTls) {
      ws_.next_layer().async_handshake(ssl::stream_base::server,
                                       [self = Self()](beast::error_code ec) { if (!ec) self->ReadRequest(); });
    } else {
      ReadRequest();
    }
  }

  void Send(Text text) override {
    if (ended) return;
    queuedBytes_ += text->size();
    queue_.push_back(std::move(text));
    if (queuedBytes_ > MaxQueuedBytes) return End("too slow to take the room's changes");
    if (!writing_) Write();
  }

  void End(const std::string& reason) override {
    if (ended) return;
    ended = true;
    closeReason_ = reason;
    joinTimer_.cancel();
    Leave(*this);
    if (!writing_) Close();
  }

 private:
  static constexpr bool IsTls = !std::is_same_v<Next, beast::tcp_stream>;
  using Ws = websocket::stream<Next>;

  static Ws MakeStream(tcp::socket socket, ssl::context* tls) {
    if constexpr (IsTls)
      return Ws(std::move(socket), *tls);
    else
      return Ws(std::move(socket));
  }

  std::shared_ptr<Session> Self() { return std::static_pointer_cast<Session>(shared_from_this()); }

  void ReadRequest() {
    parser_.emplace();
    parser_->header_limit(8 * 1024);
    http::async_read(ws_.next_layer(), buffer_, *parser_, [self = Self()](beast::error_code ec, size_t) {
      if (!ec) self->Accept();
    });
  }

  void Accept() {
    auto req = parser_->release();
    if (!websocket::is_upgrade(req)) return Refuse(req);
    std::string target(req.target());
    roomName = target.substr(1, target.find_first_of("?#") - 1);
    beast::get_lowest_layer(ws_).expires_never();
    // The server pings an idle editor, so a connection that went away unnoticed ends in time;
    // the browser's page answers pings without a word of its own.
    auto timeouts = websocket::stream_base::timeout::suggested(beast::role_type::server);
    timeouts.keep_alive_pings = true;
    ws_.set_option(timeouts);
    ws_.read_message_max(joint::MaxMessageBytes + ReadChunk);
    ws_.async_accept(req, [self = Self()](beast::error_code ec) {
      if (ec) return;
      if (joint::ValidRoomName(self->roomName)) {
        self->WaitForJoin();
        self->Read();
      } else {
        self->End(joint::EndBadRoomName);
      }
    });
  }

  // A plain HTTP request gets a short answer, so a proxy's health check sees the server.
  void Refuse(const http::request<http::empty_body>& req) {
    auto res = std::make_shared<http::response<http::string_body>>(http::status::upgrade_required, req.version());
    res->set(http::field::content_type, "text/plain");
    res->set(http::field::upgrade, "websocket");
    res->body() = "ansimal-server: rooms are joined with a WebSocket\n";
    res->prepare_payload();
    res->keep_alive(false);
    http::async_write(ws_.next_layer(), *res, [self = Self(), res](beast::error_code, size_t) {
      beast::error_code ignored;
      beast::get_lowest_layer(self->ws_).socket().shutdown(tcp::socket::shutdown_both, ignored);
    });
  }

  void WaitForJoin() {
    joinTimer_.expires_after(JoinTimeout);
    joinTimer_.async_wait([self = Self()](beast::error_code ec) {
      if (!ec && !self->room) self->End("no join in time");
    });
  }

  void Read() {
    ws_.async_read_some(buffer_.prepare(ReadChunk), [self = Self()](beast::error_code ec, size_t n) { self->OnRead(ec, n); });
  }

  void OnRead(beast::error_code ec, size_t n) {
    if (ec) {
      ended = true;
      joinTimer_.cancel();
      Leave(*this);
      return;
    }
    if (ended) return;
    buffer_.commit(n);
    if (buffer_.size() > joint::MaxMessageBytes) return End(joint::EndTooLarge);
    if (!ws_.is_message_done()) return Read();
    if (!ws_.got_text()) return End(joint::EndUnparsable);
    std::string text = beast::buffers_to_string(buffer_.data());
    buffer_.consume(buffer_.size());
    OnMessage(*this, text);
    if (!ended) Read();
  }

  void Write() {
    writing_ = true;
    ws_.text(true);
    ws_.async_write(net::buffer(*queue_.front()), [self = Self()](beast::error_code ec, size_t) { self->OnWrite(ec); });
  }

  void OnWrite(beast::error_code ec) {
    writing_ = false;
    if (ec) {
      queue_.clear();
      if (!ended) End("");
      return;
    }
    queuedBytes_ -= queue_.front()->size();
    queue_.pop_front();
    if (ended) return Close();
    if (!queue_.empty()) Write();
  }

  void Close() {
    if (closing_) return;
    closing_ = true;
    queue_.clear();
    websocket::close_reason why(websocket::close_code::policy_error, closeReason_);
    if (closeReason_.empty()) why = websocket::close_reason(websocket::close_code::normal);
    ws_.async_close(why, [self = Self()](beast::error_code) {});
  }

  Ws ws_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::empty_body>> parser_;
  net::steady_timer joinTimer_;
  std::deque<Text> queue_;   // messages to send, the one being written first
  size_t queuedBytes_ = 0;
  bool writing_ = false, closing_ = false;
  std::string closeReason_;
};

void Listen(tcp::acceptor& acceptor) {
  acceptor.async_accept([&acceptor](beast::error_code ec, tcp::socket socket) {
    if (ec == net::error::operation_aborted) return;
    if (!ec) {
      beast::error_code ignored;
      socket.set_option(tcp::no_delay(true), ignored);  // a change is small and wanted at once
      if (S.tls)
        std::make_shared<Session<beast::ssl_stream<beast::tcp_stream>>>(std::move(socket), &*S.tls)->Start();
      else
        std::make_shared<Session<beast::tcp_stream>>(std::move(socket), nullptr)->Start();
    }
    Listen(acceptor);
  });
}

bool SetUpTls(std::string& reason) {
  if (S.options.certFile.empty() && S.options.keyFile.empty()) return true;
  if (S.options.certFile.empty() || S.options.keyFile.empty()) return reason = "--cert and --key go together", false;
  S.tls.emplace(ssl::context::tls_server);
  S.tls->set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 | ssl::context::no_sslv3 |
                     ssl::context::no_tlsv1 | ssl::context::no_tlsv1_1);
  beast::error_code ec;
  S.tls->use_certificate_chain_file(S.options.certFile, ec);
  if (!ec) S.tls->use_private_key_file(S.options.keyFile, ssl::context::pem, ec);
  if (ec) return reason = "the certificate or its key cannot be used: " + ec.message(), false;
  return true;
}

void SettleAll() {
  for (auto& [name, lr] : S.rooms) {
    Settle(*lr);
    CloseRoom(lr->room);
  }
}
}  // namespace

bool RunServer(const Options& options, std::string& reason) {
  S.options = options;
  if (!SetUpTls(reason)) return false;
  net::io_context io(1);
  S.io = &io;
  S.flushTimer.emplace(io);
  beast::error_code ec;
  auto address = net::ip::make_address(options.host, ec);
  if (ec) return reason = "not an address: " + options.host, false;
  tcp::acceptor acceptor(io);
  tcp::endpoint at(address, options.port);
  acceptor.open(at.protocol(), ec);
  if (!ec) acceptor.set_option(net::socket_base::reuse_address(true), ec);
  if (!ec) acceptor.bind(at, ec);
  if (!ec) acceptor.listen(net::socket_base::max_listen_connections, ec);
  if (ec) return reason = "cannot listen on " + options.host + ":" + std::to_string(options.port) + ": " + ec.message(), false;
  Listen(acceptor);
  net::signal_set ends(io, SIGINT, SIGTERM);
  ends.async_wait([&](beast::error_code, int) {
    acceptor.close();
    SettleAll();
    io.stop();
  });
  std::printf("ansimal-server: listening on %s://%s:%u, rooms in %s\n", S.tls ? "wss" : "ws", options.host.c_str(),
              unsigned{acceptor.local_endpoint().port()}, options.rooms.c_str());
  std::fflush(stdout);
  io.run();
  S.rooms.clear();
  S.flushTimer.reset();
  S.io = nullptr;
  return true;
}

}  // namespace server
