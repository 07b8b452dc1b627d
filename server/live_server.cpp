#include "server/live_server.h"

#include <cairo.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstring>
#include <future>
#include <random>

#include "server/live_designer.h"
#include "server/page_files.h"

namespace {

using Json = nlohmann::json;

// A person's page holds one stream; a few more (a second tab, a test) are fine. Each stream holds
// one of the server's threads, so there must be threads left for everything else.
constexpr int StreamLimit = 4;
constexpr int ServerThreads = 16;
// A stream says something at least this often, so that a closed page is noticed.
constexpr int StreamPingMs = 5000;
// A request body holds at most a burst of events.
constexpr std::size_t BodyLimit = 4 * 1024 * 1024;
// How long a request waits for the designer thread (a slide blocks it for ScrollTime).
constexpr auto DesignerWait = std::chrono::seconds(10);
constexpr const char* TokenHeader = "X-Trovix-Token";

std::string NewToken() {
  std::random_device device;
  std::string token;
  static constexpr char hex[] = "0123456789abcdef";
  for (int i = 0; i < 8; ++i) {
    std::uint32_t word = device();
    for (int j = 0; j < 8; ++j) token += hex[(word >> (4 * j)) & 0xF];
  }
  return token;
}

// Compares in a time that does not depend on where the two differ.
bool SameSecret(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  unsigned difference = 0;
  for (std::size_t i = 0; i < a.size(); ++i) difference |= static_cast<unsigned char>(a[i] ^ b[i]);
  return difference == 0;
}

void Refuse(httplib::Response& response, int status, const std::string& why) {
  response.status = status;
  response.set_content(Json{{"error", why}}.dump(), "application/json");
}

}  // namespace

std::string Base64(const std::string& bytes) {
  static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    std::uint32_t n = static_cast<std::uint8_t>(bytes[i]) << 16 | static_cast<std::uint8_t>(bytes[i + 1]) << 8 |
                      static_cast<std::uint8_t>(bytes[i + 2]);
    out += alphabet[n >> 18];
    out += alphabet[(n >> 12) & 63];
    out += alphabet[(n >> 6) & 63];
    out += alphabet[n & 63];
  }
  if (i < bytes.size()) {
    std::uint32_t n = static_cast<std::uint8_t>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) n |= static_cast<std::uint8_t>(bytes[i + 1]) << 8;
    out += alphabet[n >> 18];
    out += alphabet[(n >> 12) & 63];
    out += i + 1 < bytes.size() ? alphabet[(n >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

std::string EncodePng(const FramePatch& patch) {
  std::string png;
  if (patch.Place.Width() <= 0 || patch.Place.Height() <= 0) return png;
  // The pixels are only read; cairo takes them as they are (the same format the renderer draws).
  auto* data = reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(patch.Pixels.data()));
  cairo_surface_t* surface = cairo_image_surface_create_for_data(data, CAIRO_FORMAT_ARGB32, patch.Place.Width(),
                                                                 patch.Place.Height(), patch.Place.Width() * 4);
  cairo_surface_write_to_png_stream(
      surface,
      [](void* closure, const unsigned char* bytes, unsigned int length) {
        static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(bytes), length);
        return CAIRO_STATUS_SUCCESS;
      },
      &png);
  cairo_surface_destroy(surface);
  return png;
}

LiveServer::LiveServer(LiveDesigner& designer, FrameChannel& channel, DesignerQueue& queue,
                       std::function<std::string()> state)
    : FDesigner(designer),
      FChannel(channel),
      FQueue(queue),
      FState(std::move(state)),
      FServer(std::make_unique<httplib::Server>()),
      FToken(NewToken()) {
  Routes();
}

LiveServer::~LiveServer() { Stop(); }

std::string LiveServer::Url() const {
  bool v6 = FHost.find(':') != std::string::npos;
  return "http://" + (v6 ? "[" + FHost + "]" : FHost) + ":" + std::to_string(FPort) + "/";
}

bool LiveServer::Start(const std::string& host, int port, std::string& error) {
  FHost = host;
  FServer->new_task_queue = [] { return new httplib::ThreadPool(ServerThreads); };
  FServer->set_payload_max_length(BodyLimit);
  FServer->set_keep_alive_timeout(2);
  FServer->set_keep_alive_max_count(1000);
  // A response goes out as two writes (head and body); without this the second one waits for
  // the client's delayed acknowledgement of the first, some 40 ms a request.
  FServer->set_tcp_nodelay(true);
  if (port == 0) {
    FPort = FServer->bind_to_any_port(host);
  } else {
    FPort = FServer->bind_to_port(host, port) ? port : -1;
  }
  if (FPort <= 0) {
    error = "cannot listen on " + host + " port " + std::to_string(port) +
            (errno ? std::string(": ") + std::strerror(errno) : std::string());
    FPort = 0;
    return false;
  }
  FThread = std::thread([this] { FServer->listen_after_bind(); });
  return true;
}

void LiveServer::Stop() {
  FChannel.Close();
  if (FServer) FServer->stop();
  if (FThread.joinable()) FThread.join();
}

bool LiveServer::AllowedHost(const std::string& host) const {
  std::string port = ":" + std::to_string(FPort);
  for (const std::string& name : {std::string("127.0.0.1"), std::string("localhost"), std::string("[::1]"),
                                  FHost.find(':') != std::string::npos ? "[" + FHost + "]" : FHost})
    if (host == name + port) return true;
  return false;
}

std::string LiveServer::Refusal(const httplib::Request& request, int& status) const {
  status = 403;
  if (!AllowedHost(request.get_header_value("Host"))) return "this server answers only for its own address";
  if (request.has_header("Origin")) {
    std::string origin = request.get_header_value("Origin");
    if (origin.rfind("http://", 0) != 0 || !AllowedHost(origin.substr(7)))
      return "requests from other sites are refused";
  }
  if (request.get_header_value("Sec-Fetch-Site") == "cross-site") return "requests from other sites are refused";
  if (request.method == "GET" || request.method == "HEAD") return "";
  if (request.method != "POST") {
    status = 405;
    return "only GET and POST are served";
  }
  if (!SameSecret(request.get_header_value(TokenHeader), FToken)) return "a change needs the page's token";
  if (request.get_header_value("Content-Type").rfind("application/json", 0) != 0) {
    status = 415;
    return "the body must be application/json";
  }
  return "";
}

void LiveServer::Routes() {
  httplib::Server& s = *FServer;
  s.set_pre_routing_handler([this](const httplib::Request& request, httplib::Response& response) {
    response.set_header("X-Content-Type-Options", "nosniff");
    response.set_header("Cache-Control", "no-store");
    response.set_header("X-Frame-Options", "DENY");
    response.set_header("Referrer-Policy", "no-referrer");
    response.set_header("Content-Security-Policy",
                        "default-src 'self'; img-src 'self' data: blob:; frame-ancestors 'none'; form-action 'none'");
    int status = 0;
    std::string why = Refusal(request, status);
    if (why.empty()) return httplib::Server::HandlerResponse::Unhandled;
    Refuse(response, status, why);
    return httplib::Server::HandlerResponse::Handled;
  });
  s.Get("/events", [this](const httplib::Request& q, httplib::Response& r) { Events(q, r); });
  s.Get("/state", [this](const httplib::Request&, httplib::Response& r) { State(r); });
  s.Get("/frame.png", [this](const httplib::Request&, httplib::Response& r) {
    FramePatch picture = FChannel.Picture();
    if (picture.Pixels.empty()) return Refuse(r, 503, "no picture yet");
    r.set_content(EncodePng(picture), "image/png");
  });
  s.Get("/design", [this](const httplib::Request&, httplib::Response& r) {
    if (!FServices.Design) return Refuse(r, 404, "no such file");
    AnswerFromDesigner(r, FServices.Design);
  });
  s.Get("/palette", [this](const httplib::Request&, httplib::Response& r) {
    if (!FServices.Palette) return Refuse(r, 404, "no such file");
    AnswerFromDesigner(r, FServices.Palette);
  });
  s.Get(R"(/palette/([A-Za-z_][A-Za-z0-9_]{0,254})\.png)", [this](const httplib::Request& q, httplib::Response& r) {
    if (!FServices.PalettePicture) return Refuse(r, 404, "no such file");
    auto png = std::make_shared<std::string>();
    std::string name = q.matches[1];
    if (!OnDesigner([this, png, name] { *png = FServices.PalettePicture(name); }))
      return Refuse(r, 503, "the designer is stopping");
    if (png->empty()) return Refuse(r, 404, "no palette picture of that class");
    r.set_content(*png, "image/png");
  });
  s.Get(R"(/.*)", [this](const httplib::Request& q, httplib::Response& r) {
    const PageFile* file = FindPageFile(q.path);
    if (!file) return Refuse(r, 404, "no such file");
    std::string bytes(file->Bytes);
    if (q.path == "/") {
      std::size_t at = bytes.find("{{TOKEN}}");
      if (at != std::string::npos) bytes.replace(at, 9, FToken);
    }
    r.set_content(bytes, std::string(file->ContentType).c_str());
  });
  s.Post("/action", [this](const httplib::Request& q, httplib::Response& r) { Act(q, r); });
  s.Post("/input", [this](const httplib::Request& q, httplib::Response& r) { Input(q, r); });
  s.Post("/answer", [this](const httplib::Request& q, httplib::Response& r) { AnswerModal(q, r); });
  s.set_error_handler([](const httplib::Request&, httplib::Response& r) {
    if (r.body.empty()) Refuse(r, r.status, r.status == 404 ? "no such file" : "the request cannot be served");
  });
}

bool LiveServer::OnDesigner(const std::function<void()>& job) {
  auto done = std::make_shared<std::promise<void>>();
  std::future<void> finished = done->get_future();
  if (!FQueue.Push([job, done] {
        struct Signal {
          std::promise<void>& Done;
          ~Signal() { Done.set_value(); }
        } signal{*done};
        job();
      }))
    return false;
  if (finished.wait_for(DesignerWait) != std::future_status::ready) return false;
  try {
    finished.get();
  } catch (const std::future_error&) {
    return false;  // dropped: the designer stopped
  }
  return true;
}

void LiveServer::State(httplib::Response& response) {
  auto text = std::make_shared<std::string>();
  if (!OnDesigner([this, text] { *text = FState(); })) return Refuse(response, 503, "the designer is stopping");
  response.set_content(*text, "application/json");
}

void LiveServer::AnswerFromDesigner(httplib::Response& response, const std::function<std::string()>& ask) {
  auto text = std::make_shared<std::string>();
  if (!OnDesigner([text, ask] { *text = ask(); })) return Refuse(response, 503, "the designer is stopping");
  response.set_content(*text, "application/json");
}

void LiveServer::Act(const httplib::Request& request, httplib::Response& response) {
  if (!FServices.Act) return Refuse(response, 404, "no such file");
  Json action = Json::parse(request.body, nullptr, false, true);
  if (action.is_discarded() || !action.is_object()) return Refuse(response, 400, "the body must be a JSON object");
  auto answer = std::make_shared<std::promise<std::string>>();
  std::future<std::string> result = answer->get_future();
  std::string body = request.body;
  if (!FQueue.Push([this, answer, body] {
        try {
          // An action waits for the menu or dialog on the page to be answered, as the designer does.
          if (FDesigner.InModal()) answer->set_value(Json{{"error", "a menu or dialog is open"}}.dump());
          else answer->set_value(FServices.Act(body));
        } catch (...) {
          answer->set_exception(std::current_exception());
        }
      }))
    return Refuse(response, 503, "the designer is stopping");
  // An action that opens a menu or dialog ends when the page answers it: the request does not wait
  // for that, so that the page can show it and answer.
  const auto end = std::chrono::steady_clock::now() + DesignerWait;
  while (result.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) {
    if (FChannel.ModalOpen()) {
      response.status = 202;
      response.set_content(Json{{"pending", true}}.dump(), "application/json");
      return;
    }
    if (FQueue.Stopped() || std::chrono::steady_clock::now() > end)
      return Refuse(response, 503, "the designer did not answer");
  }
  std::string text;
  try {
    text = result.get();
  } catch (const std::exception& e) {
    return Refuse(response, 500, e.what());
  }
  Json reply = Json::parse(text, nullptr, false);
  response.status = reply.is_object() && reply.contains("error") ? 422 : 200;
  response.set_content(text, "application/json");
}

void LiveServer::Input(const httplib::Request& request, httplib::Response& response) {
  std::string error;
  std::optional<std::vector<PageInput>> inputs = ParsePageInput(request.body, error);
  if (!inputs) return Refuse(response, 400, error);
  // One job per event: an event that opens a menu runs the menu's loop, and the events after it
  // must reach that loop in turn.
  for (const PageInput& input : *inputs)
    if (!FQueue.Push([this, input] { FDesigner.Input(input); }))
      return Refuse(response, 503, "the designer is stopping");
  response.status = 202;
  response.set_content(Json{{"accepted", inputs->size()}}.dump(), "application/json");
}

void LiveServer::AnswerModal(const httplib::Request& request, httplib::Response& response) {
  Json answer = Json::parse(request.body, nullptr, false, true);
  if (answer.is_discarded() || !answer.is_object()) return Refuse(response, 400, "the body must be a JSON object");
  auto id = answer.find("id");
  if (id == answer.end() || !id->is_number_unsigned())
    return Refuse(response, 400, "\"id\" must name the menu or dialog");
  auto error = std::make_shared<std::string>();
  std::uint64_t modal = id->get<std::uint64_t>();
  if (!OnDesigner([this, error, modal, answer] { *error = FDesigner.Answer(modal, answer); }))
    return Refuse(response, 503, "the designer is stopping");
  if (!error->empty()) return Refuse(response, 409, *error);
  response.set_content("{}", "application/json");
}

void LiveServer::Events(const httplib::Request&, httplib::Response& response) {
  if (++FStreams > StreamLimit) {
    --FStreams;
    return Refuse(response, 503, "too many event streams are open");
  }
  // A page that opens starts without the menu another page left open; so does the designer when
  // the last page has gone (a stream ends once a write to it fails, within StreamPingMs).
  OnDesigner([this] { FDesigner.CloseMenu(); });
  auto cursor = std::make_shared<FrameChannel::Cursor>();
  response.set_header("X-Accel-Buffering", "no");
  response.set_chunked_content_provider(
      "text/event-stream",
      [this, cursor](std::size_t, httplib::DataSink& sink) {
        FrameChannel::Update update = FChannel.Wait(*cursor, StreamPingMs);
        if (update.Closed) {
          sink.done();
          return true;
        }
        std::string text;
        if (update.HasStatus) text += "event: status\ndata: " + update.Status + "\n\n";
        if (update.HasFrame) {
          const FramePatch& f = update.Frame;
          Json frame = {{"seq", f.Sequence},     {"width", f.Width},           {"height", f.Height},
                        {"x", f.Place.Left},     {"y", f.Place.Top},           {"w", f.Place.Width()},
                        {"h", f.Place.Height()}, {"png", Base64(EncodePng(f))}};
          text += "event: frame\ndata: " + frame.dump() + "\n\n";
        }
        if (update.HasModal) text += "event: modal\ndata: " + (update.Modal.empty() ? "null" : update.Modal) + "\n\n";
        for (const std::string& line : update.Transcript) text += "event: transcript\ndata: " + line + "\n\n";
        if (text.empty()) text = ": still here\n\n";
        return sink.write(text.data(), text.size());
      },
      [this](bool) {
        if (--FStreams == 0) FQueue.Push([designer = &FDesigner] { designer->CloseMenu(); });
      });
}
