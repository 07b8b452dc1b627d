#pragma once
// The live designer's HTTP server. It serves the page's own files, the form's state, its picture
// and a stream of server-sent events (repaints, the open menu or dialog, the status), and takes
// the page's mouse and its answers as POSTs. Its threads never touch the platform: they hand
// jobs to the designer thread through the queue and read what the designer published.
//
// It answers only requests for its own address (Host, and Origin where a browser sends one), so
// that neither another site nor a rebound name can reach it, and every request that changes
// something must carry the token that the page got from the server.

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "server/designer_queue.h"
#include "server/frame_channel.h"

class LiveDesigner;
namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

// What the page asks of the designer beyond the mouse: each runs on the designer thread.
struct PageServices {
  // Runs an action of the page (a JSON object) and answers with a JSON object, {"error": why}
  // when it was refused.
  std::function<std::string(const std::string& action)> Act;
  // The designer's view for the page's panels: the components, the selection, the properties.
  std::function<std::string()> Design;
  // The palette's pages and classes, and the palette picture of a class as PNG (empty: none).
  std::function<std::string()> Palette;
  std::function<std::string(const std::string& className)> PalettePicture;
};

class LiveServer {
 public:
  // state gives the state as JSON text; it runs on the designer thread.
  LiveServer(LiveDesigner& designer, FrameChannel& channel, DesignerQueue& queue, std::function<std::string()> state);
  ~LiveServer();
  LiveServer(const LiveServer&) = delete;
  LiveServer& operator=(const LiveServer&) = delete;

  // Binds to the address and port (0: a free one) and serves from a thread of its own. False,
  // with the reason, when it cannot bind.
  bool Start(const std::string& host, int port, std::string& error);
  // What the page's panels ask for; set before Start. Without it those requests get 404.
  void SetServices(PageServices services) { FServices = std::move(services); }
  // Ends the event streams and stops serving; waits for the server's threads.
  void Stop();
  int Port() const { return FPort; }
  std::string Url() const;
  const std::string& Token() const { return FToken; }

 private:
  void Routes();
  // Why a request is refused (empty: it is not), with the status to answer.
  std::string Refusal(const httplib::Request& request, int& status) const;
  bool AllowedHost(const std::string& host) const;
  void Events(const httplib::Request& request, httplib::Response& response);
  void Input(const httplib::Request& request, httplib::Response& response);
  void AnswerModal(const httplib::Request& request, httplib::Response& response);
  void State(httplib::Response& response);
  void Act(const httplib::Request& request, httplib::Response& response);
  // Answers the text that ask gives on the designer thread, as JSON.
  void AnswerFromDesigner(httplib::Response& response, const std::function<std::string()>& ask);
  // Runs a job on the designer thread and waits for its answer; false when the designer did not
  // take it (the server is stopping).
  bool OnDesigner(const std::function<void()>& job);

  LiveDesigner& FDesigner;
  FrameChannel& FChannel;
  DesignerQueue& FQueue;
  std::function<std::string()> FState;
  PageServices FServices;
  std::unique_ptr<httplib::Server> FServer;
  std::thread FThread;
  std::string FHost;
  int FPort = 0;
  std::string FToken;
  std::atomic<int> FStreams{0};
};

// Base64 of bytes, as the page decodes pictures.
std::string Base64(const std::string& bytes);
// A PNG file of a part of the picture.
std::string EncodePng(const FramePatch& patch);
