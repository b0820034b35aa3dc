// ansimal-load: many clients of ansimal-server in one process, speaking the rooms' protocol as
// the editors do, for the benchmarks. Each client sends changes of a few random cells at a
// steady rate, keeps the room's picture from the server's order as an editor does, and, when
// its connection drops, joins again and sends what the server had not ordered. At the end it
// waits until every change is ordered, then checks each client's picture against a fresh join's
// and prints one line of JSON: changes sent and ordered, acknowledged changes the server lost,
// whether all pictures agree, and how long a change took to reach the other clients.
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "joint/protocol.h"

namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

namespace {
constexpr const char* Usage =
    "usage: ansimal-load --port PORT [--rooms N] [--clients-per-room N] [--rate CHANGES_PER_S]\n"
    "                    [--seconds S] [--key KEY] [--prefix ROOM_PREFIX]\n";
constexpr auto RejoinPause = std::chrono::milliseconds(100);
// Added on top of the sending time, so a default 30 s run gives up after 90 s.
constexpr auto SettleLimit = std::chrono::seconds(60);

struct Options {
  int port = 8750;
  int rooms = 1, perRoom = 50;
  double rate = 20, seconds = 30;
  std::string key = "last", prefix = "load";
} O;

// Handlers run only inside Io.run_for, which main and its helpers call from one thread, so the
// globals and the clients need no locks.
asio::io_context Io;
std::mt19937 Random(1234);
Clock::time_point SendingEnds;
// When each change was sent, by "id number", for the others' delivery times.
std::map<std::string, Clock::time_point> SentAt;
// One sample for each client that receives another's change, in no useful order until Percentile
// sorts it.
std::vector<double> DeliveryMs;
uint64_t Sent = 0, LostAcked = 0, Rejoins = 0;

// Sixteen hex digits, which with the final null fill buf exactly: 0 gives 0000000000000001.
std::string IdOf(int n) {
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016x", n + 1);
  return buf;
}

// One simulated editor. Each pending handler holds a shared_ptr to its client, which keeps it
// alive until the handler has run, so a Client must be made with make_shared. Control goes
// Connect, Handshake, then Read repeating itself, while the tick timer makes changes whether or
// not the connection is up.
struct Client : std::enable_shared_from_this<Client> {
  std::string room, id;
  std::unique_ptr<websocket::stream<beast::tcp_stream>> ws;
  beast::flat_buffer buffer;
  std::deque<std::string> out;
  bool writing = false, open = false, welcomed = false;
  // Change numbers start at 1, so acked 0 means nothing acknowledged yet. seq is the place in the
  // server's order that picture has reached.
  uint64_t next = 1, acked = 0, seq = 0;
  // Own changes not yet seen in the server's order, by number. They outlive a connection, unlike
  // out, and Welcome sends them again.
  std::map<uint64_t, joint::Change> pending;
  uint32_t cols = 0, rows = 0;
  std::vector<joint::Cell> picture;
  asio::steady_timer tick{Io}, again{Io};

  void Connect() {
    // A new stream for each attempt. Replacing the old one ends its operations, and their handlers
    // see that ws has changed and leave the new connection's state alone.
    ws = std::make_unique<websocket::stream<beast::tcp_stream>>(Io);
    open = welcomed = writing = false;
    out.clear();
    beast::get_lowest_layer(*ws).async_connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), O.port),
                                               [self = shared_from_this()](beast::error_code ec) {
                                                 if (ec) return self->Dropped();
                                                 self->Handshake();
                                               });
  }

  void Handshake() {
    // Without this, small messages could be held back by the TCP stack and inflate the delivery
    // times.
    beast::get_lowest_layer(*ws).socket().set_option(tcp::no_delay(true));
    ws->read_message_max(joint::MaxWelcomeBytes);
    ws->async_handshake("127.0.0.1", "/" + room, [self = shared_from_this()](beast::error_code ec) {
      if (ec) return self->Dropped();
      // Must come before Send, which discards everything while open is false.
      self->open = true;
      self->ws->text(true);
      self->Send(joint::Encode(joint::Join{O.key, self->id, self->acked}));
      self->Read();
    });
  }

  // Reached directly when connecting or the handshake fails, and through Fail once the connection
  // was open. The pause keeps a refused connection from being retried in a tight loop.
  void Dropped() {
    open = welcomed = false;
    Rejoins++;
    again.expires_after(RejoinPause);
    again.async_wait([self = shared_from_this()](beast::error_code ec) {
      if (!ec) self->Connect();
    });
  }

  void Send(std::string text) {
    // Nothing is queued while disconnected. A change discarded here is still in pending and goes
    // out after the next Welcome.
    if (!open) return;
    out.push_back(std::move(text));
    if (!writing) WriteNext();
  }

  // A websocket stream allows one write at a time, so writing guards this chain and each
  // completion starts the next. The text stays at the front of out until its write ends, since the
  // buffer only points to it; push_back on a deque does not move it.
  void WriteNext() {
    writing = true;
    ws->async_write(asio::buffer(out.front()), [self = shared_from_this(), w = ws.get()](beast::error_code ec, size_t) {
      if (w != self->ws.get()) return;
      self->writing = false;
      if (ec) return self->Fail();
      self->out.pop_front();
      if (!self->out.empty()) self->WriteNext();
    });
  }

  void Fail() {
    // The read and the write can both fail on one broken connection. The first clears open and the
    // second stops here, so only one rejoin is scheduled.
    if (!open) return;
    open = false;
    beast::error_code ignored;
    beast::get_lowest_layer(*ws).socket().close(ignored);
    Dropped();
  }

  void Read() {
    ws->async_read(buffer, [self = shared_from_this(), w = ws.get()](beast::error_code ec, size_t) {
      if (w != self->ws.get()) return;
      if (ec) return self->Fail();
      std::string text = beast::buffers_to_string(self->buffer.data());
      self->buffer.consume(self->buffer.size());
      joint::EachMessage(text, [&](joint::Message m) { self->OnMessage(m); });
      self->Read();
    });
  }

  void OnMessage(joint::Message& m) {
    if (m.kind == joint::Kind::Welcome) {
      joint::Welcome& w = m.welcome;
      // If this client knew 10 as acknowledged and the server answers 7, 3 are counted as lost.
      if (w.acked < acked) LostAcked += acked - w.acked;  // the server forgot what it acknowledged
      acked = std::max(acked, w.acked);
      seq = w.seq;
      cols = w.cols;
      rows = w.rows;
      picture = std::move(w.cells);
      welcomed = true;
      // Drops everything up to and including acked: with 4, 5 and 6 pending and acked 5, only 6 is
      // sent again.
      pending.erase(pending.begin(), pending.upper_bound(acked));
      for (auto& [n, c] : pending) Send(joint::Encode(c));
    } else if (m.kind == joint::Kind::Ordered && welcomed && m.ordered.seq > seq) {
      joint::Ordered& o = m.ordered;
      // Orders at or below seq are already in the picture and were filtered out above: after a
      // Welcome at 40, 39 is ignored and 41 is painted. Own changes are painted here too, not when
      // made, so the picture follows the server's order.
      seq = o.seq;
      joint::StoreCells(picture, cols, rows, o.cells);
      if (o.clientId == id) {
        acked = std::max(acked, o.number);
        pending.erase(pending.begin(), pending.upper_bound(o.number));
      } else {
        // Sender and receiver share this process and its clock, so the difference is the true
        // delay. A change not sent from here has no entry and gives no sample.
        auto at = SentAt.find(o.clientId + " " + std::to_string(o.number));
        if (at != SentAt.end())
          DeliveryMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - at->second).count());
      }
    }
  }

  // Changes at a steady pace, from a random phase so the clients do not send in step.
  void Schedule() {
    auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / O.rate));
    // At 20 changes a second the period is 50 ms, and a draw of 250 delays the first one by 12.5
    // ms.
    tick.expires_after(std::chrono::duration_cast<Clock::duration>(period * (Random() % 1000) / 1000.0));
    Tock(period);
  }

  void Tock(Clock::duration period) {
    tick.async_wait([self = shared_from_this(), period](beast::error_code ec) {
      if (ec || Clock::now() >= SendingEnds) return;
      self->MakeChange();
      // Counted from the planned time, not from now, so a late handler does not lower the rate:
      // overdue ticks follow at once until the pace is caught up.
      self->tick.expires_at(self->tick.expiry() + period);
      self->Tock(period);
    });
  }

  void MakeChange() {
    joint::Change c{next++, {}};
    int n = 1 + Random() % 3;
    // One to three cells within 80 columns and 30 rows, with characters from 0x21 to 0x7E.
    for (int i = 0; i < n; i++)
      c.cells.push_back({static_cast<uint32_t>(Random() % 80), static_cast<uint32_t>(Random() % 30),
                         static_cast<uint8_t>(0x21 + Random() % 94), static_cast<uint8_t>(Random() % 8),
                         static_cast<uint8_t>(Random() % 8), 0});
    // Set once, so a change that had to be sent again is timed from its making, outage included.
    SentAt[id + " " + std::to_string(c.number)] = Clock::now();
    Sent++;
    // Recorded before sending, because Send may discard the text.
    pending[c.number] = c;
    Send(joint::Encode(c));
  }
};

bool ReadOptions(int argc, char** argv) {
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string a = argv[i], v = argv[i + 1];
    if (a == "--port") O.port = std::stoi(v);
    else if (a == "--rooms") O.rooms = std::stoi(v);
    else if (a == "--clients-per-room") O.perRoom = std::stoi(v);
    else if (a == "--rate") O.rate = std::stod(v);
    else if (a == "--seconds") O.seconds = std::stod(v);
    else if (a == "--key") O.key = v;
    else if (a == "--prefix") O.prefix = v;
    else return false;
  }
  // Names and values come in pairs after the program name, so an even argc means a name without
  // its value.
  return argc % 2 == 1;
}

double Percentile(std::vector<double>& v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  // With 150 samples and p 0.99 the index is 148; the min keeps p 1 inside the vector.
  return v[std::min(v.size() - 1, static_cast<size_t>(p * v.size()))];
}

// Runs the loop until everything sent is ordered, or the limit.
void Settle(const std::vector<std::shared_ptr<Client>>& clients) {
  auto limit = Clock::now() + std::chrono::seconds(static_cast<int>(O.seconds)) + SettleLimit;
  while (Clock::now() < limit) {
    Io.run_for(std::chrono::milliseconds(50));
    bool done = true;
    // An empty pending is not enough before SendingEnds, as the next tick may add to it.
    for (auto& c : clients) done &= Clock::now() >= SendingEnds && c->pending.empty() && c->welcomed;
    // Every client has seen every change of its room: the newest seq of a room is its own.
    std::map<std::string, uint64_t> newest;
    for (auto& c : clients) newest[c->room] = std::max(newest[c->room], c->seq);
    // With seqs 120, 120 and 118 in a room the third client still lacks orders, so the loop goes
    // on.
    for (auto& c : clients) done &= c->seq == newest[c->room];
    if (done) return;
  }
}

// A fresh join of each room: its picture must be every client's.
int Disagreeing(const std::vector<std::shared_ptr<Client>>& clients) {
  int differ = 0;
  std::map<std::string, std::shared_ptr<Client>> judges;
  for (auto& c : clients)
    if (!judges.count(c->room)) {
      auto j = std::make_shared<Client>();
      j->room = c->room;
      // The ffff prefix keeps a judge's id apart from the clients' ids, which start with zeros.
      j->id = "ffff" + IdOf(static_cast<int>(judges.size())).substr(4);
      judges[c->room] = j;
      j->Connect();
    }
  auto limit = Clock::now() + std::chrono::seconds(20);
  bool all = false;
  while (!all && Clock::now() < limit) {
    Io.run_for(std::chrono::milliseconds(20));
    all = true;
    for (auto& [r, j] : judges) all &= j->welcomed;
  }
  for (auto& c : clients) {
    auto& j = judges[c->room];
    // A judge that did not get its Welcome within the limit makes every client of its room count
    // as differing.
    if (!j->welcomed || j->seq != c->seq || j->picture != c->picture) differ++;
  }
  return differ;
}
}  // namespace

int main(int argc, char** argv) {
  if (!ReadOptions(argc, argv)) {
    std::fputs(Usage, stderr);
    return 2;
  }
  std::vector<std::shared_ptr<Client>> clients;
  for (int r = 0; r < O.rooms; r++)
    for (int k = 0; k < O.perRoom; k++) {
      auto c = std::make_shared<Client>();
      c->room = O.prefix + std::to_string(r);
      c->id = IdOf(static_cast<int>(clients.size()));
      clients.push_back(c);
    }
  auto joinStart = Clock::now();
  SendingEnds = Clock::now() + std::chrono::hours(1);
  for (auto& c : clients) c->Connect();
  // All joined before anyone sends, so every change has every other client to reach.
  while (true) {
    Io.run_for(std::chrono::milliseconds(20));
    bool all = true;
    for (auto& c : clients) all &= c->welcomed;
    // After 60 s the run goes on even if some clients have not joined.
    if (all || Clock::now() - joinStart > std::chrono::seconds(60)) break;
  }
  double joinSeconds = std::chrono::duration<double>(Clock::now() - joinStart).count();
  std::printf("{\"phase\": \"joined\", \"seconds\": %.3f}\n", joinSeconds);
  std::fflush(stdout);
  SendingEnds = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(O.seconds));
  for (auto& c : clients) c->Schedule();
  Settle(clients);
  // Counted before Disagreeing, which runs the loop again and could still bring in orders.
  uint64_t unordered = 0;
  for (auto& c : clients) unordered += c->pending.size();
  int differ = Disagreeing(clients);
  double median = Percentile(DeliveryMs, 0.5), p99 = Percentile(DeliveryMs, 0.99);
  std::printf("{\"phase\": \"done\", \"clients\": %zu, \"sent\": %llu, \"unordered\": %llu, \"lost_acked\": %llu, "
              "\"rejoins\": %llu, \"disagreeing\": %d, \"deliveries\": %zu, \"median_ms\": %.3f, \"p99_ms\": %.3f, "
              "\"join_seconds\": %.3f}\n",
              clients.size(), static_cast<unsigned long long>(Sent), static_cast<unsigned long long>(unordered),
              static_cast<unsigned long long>(LostAcked), static_cast<unsigned long long>(Rejoins), differ,
              DeliveryMs.size(), median, p99, joinSeconds);
  // Rejoins alone do not fail the run; 2 is kept for wrong usage.
  return unordered == 0 && differ == 0 && LostAcked == 0 ? 0 : 1;
}
