#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <condition_variable>
#include <future>
#include <mutex>
#include <sstream>
#include <thread>

#include "platform/controls/dialogs.h"
#include "platform/controls/menus.h"
#include "platform/designer/designer_session.h"
#include "render/form_renderer.h"
#include "server/live_designer.h"
#include "server/live_server.h"
#include "tools/trovix/session_runner.h"
#include "tools/trovix/tool_modules.h"

namespace {

using Json = nlohmann::json;

// A pad over the whole client area that counts the mouse moves it gets and keeps the last one.
class Pad : public TCustomControl {
 public:
  using TCustomControl::TCustomControl;
  int Moves = 0;
  TPoint Last;

 protected:
  void MouseMove(TShiftState shift, int x, int y) override {
    ++Moves;
    Last = {x, y};
    TCustomControl::MouseMove(shift, x, y);
  }
};

// A live designer of a new form of 320x200 with a pad on it, on a designer thread of its own,
// served on a free port of the loopback address. The state it serves tells the pad's count, the
// cursor and the value that the last dialog gave.
class LiveServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::promise<void> ready;
    std::future<void> started = ready.get_future();
    designerThread = std::thread([this, &ready] {
      std::ostringstream transcript, errors;
      SessionRunner runner(transcript, errors);
      runner.RunLine("form TForm1 Form1 320x200", "test", 1);
      TComponent* root = runner.CurrentRoot();
      auto* form = dynamic_cast<TWinControl*>(root);
      auto* pad = new Pad(root);
      pad->SetBounds(0, 0, 320, 200);
      pad->SetParent(form);
      TFormDesignerImpl* designer = runner.Session().DesignerOf(root);
      LiveDesigner live(*designer, runner.PictureFor(root)->Renderer(), channel, queue);
      LiveServer server(live, channel, queue, [this, pad] {
        TPoint cursor = WindowSystem::Current().CursorPos();
        return Json{{"moves", pad->Moves},
                    {"last", {pad->Last.X, pad->Last.Y}},
                    {"cursor", {cursor.X, cursor.Y}},
                    {"dialog", dialogResult}}
            .dump();
      });
      std::string error;
      server.Start("127.0.0.1", 0, error);
      port = server.Port();
      token = server.Token();
      ready.set_value();
      live.Run();
      server.Stop();
    });
    started.wait();
    ASSERT_GT(port, 0);
    client = std::make_unique<httplib::Client>("127.0.0.1", port);
    client->set_keep_alive(true);
    client->set_tcp_nodelay(true);
  }
  void TearDown() override {
    client.reset();  // a connection kept open would hold the server's stop until it times out
    queue.Stop();
    designerThread.join();
  }
  httplib::Headers Own() const { return {{"X-Trovix-Token", token}}; }
  httplib::Result Post(const std::string& path, const std::string& body) {
    return client->Post(path.c_str(), Own(), body, "application/json");
  }
  Json State() {
    auto reply = client->Get("/state");
    EXPECT_TRUE(reply && reply->status == 200);
    return reply ? Json::parse(reply->body) : Json();
  }

  FrameChannel channel;
  DesignerQueue queue;
  std::thread designerThread;
  int port = 0;
  std::string token;
  std::string dialogResult;  // designer thread only
  std::unique_ptr<httplib::Client> client;
};

// The events of the server's stream, read on a thread of their own.
class EventReader {
 public:
  explicit EventReader(int port) : FClient("127.0.0.1", port) {
    FThread = std::thread([this] {
      FClient.Get("/events", [this](const char* data, std::size_t length) {
        std::lock_guard lock(FMutex);
        FText.append(data, length);
        FArrived.notify_all();
        return !FDone;
      });
    });
  }
  ~EventReader() {
    {
      std::lock_guard lock(FMutex);
      FDone = true;
    }
    FClient.stop();
    FThread.join();
  }
  // The data of the next event of that name after those already taken; nothing after 5 s.
  std::optional<Json> Next(const std::string& name) {
    std::unique_lock lock(FMutex);
    std::optional<Json> found;
    FArrived.wait_for(lock, std::chrono::seconds(5), [&] {
      for (;;) {
        std::size_t end = FText.find("\n\n", FTaken);
        if (end == std::string::npos) return false;
        std::string event = FText.substr(FTaken, end - FTaken);
        FTaken = end + 2;
        if (event.rfind("event: " + name + "\n", 0) == 0) {
          found = Json::parse(event.substr(event.find("data: ") + 6));
          return true;
        }
      }
    });
    return found;
  }

 private:
  httplib::Client FClient;
  std::thread FThread;
  std::mutex FMutex;
  std::condition_variable FArrived;
  std::string FText;
  std::size_t FTaken = 0;
  bool FDone = false;
};

TEST_F(LiveServerTest, RequestsFromElsewhereWithoutTheTokenOrMalformedAreRefused) {
  std::string own = "127.0.0.1:" + std::to_string(port);
  std::string move = R"({"events":[{"type":"move","x":10,"y":40}]})";
  std::string wrong = token;
  wrong[0] = wrong[0] == '0' ? '1' : '0';
  struct Case {
    const char* Name;
    std::string Method, Path;
    httplib::Headers Headers;
    std::string Body, ContentType;
    int Status;
  } cases[] = {
      {"the page", "GET", "/", {}, "", "", 200},
      {"its script", "GET", "/live.js", {}, "", "", 200},
      {"the state", "GET", "/state", {}, "", "", 200},
      {"a file that is not the page's", "GET", "/server/live_server.cpp", {}, "", "", 404},
      {"a way out of the page's files", "GET", "/../../etc/passwd", {}, "", "", 404},
      {"a rebound name", "GET", "/state", {{"Host", "attacker.example:" + std::to_string(port)}}, "", "", 403},
      {"another site", "GET", "/state", {{"Origin", "http://attacker.example"}}, "", "", 403},
      {"the page's own origin", "GET", "/state", {{"Origin", "http://" + own}}, "", "", 200},
      {"a cross-site fetch", "GET", "/state", {{"Sec-Fetch-Site", "cross-site"}}, "", "", 403},
      {"input without the token", "POST", "/input", {}, move, "application/json", 403},
      {"input with a wrong token", "POST", "/input", {{"X-Trovix-Token", wrong}}, move, "application/json", 403},
      {"input as a form post", "POST", "/input", Own(), move, "text/plain", 415},
      {"input that is no JSON", "POST", "/input", Own(), "{\"events\":[", "application/json", 400},
      {"events that are no list", "POST", "/input", Own(), R"({"events":{}})", "application/json", 400},
      {"an unknown event", "POST", "/input", Own(), R"({"events":[{"type":"jump","x":1,"y":1}]})", "application/json",
       400},
      {"a move without y", "POST", "/input", Own(), R"({"events":[{"type":"move","x":1}]})", "application/json", 400},
      {"a move far outside", "POST", "/input", Own(), R"({"events":[{"type":"move","x":1,"y":99999999}]})",
       "application/json", 400},
      {"a press without its button", "POST", "/input", Own(), R"({"events":[{"type":"down","x":1,"y":1}]})",
       "application/json", 400},
      {"an answer when nothing is open", "POST", "/answer", Own(), R"({"id":1,"button":"OK"})", "application/json",
       409},
      {"an answer without an id", "POST", "/answer", Own(), R"({"button":"OK"})", "application/json", 400},
      {"a method the server has not", "DELETE", "/state", Own(), "", "", 405},
      {"an action without the token", "POST", "/action", {}, R"({"do":"save"})", "application/json", 403},
      {"an action where none are served", "POST", "/action", Own(), R"({"do":"save"})", "application/json", 404},
      {"the panels where none are served", "GET", "/design", {}, "", "", 404},
      {"a palette picture of no class name", "GET", "/palette/..%2Fx.png", {}, "", "", 404},
  };
  for (const Case& c : cases) {
    httplib::Request request;
    request.method = c.Method;
    request.path = c.Path;
    request.headers = c.Headers;
    request.body = c.Body;
    if (!c.ContentType.empty()) request.set_header("Content-Type", c.ContentType);
    httplib::Client one("127.0.0.1", port);
    auto reply = one.send(request);
    ASSERT_TRUE(reply) << c.Name;
    EXPECT_EQ(reply->status, c.Status) << c.Name << ": " << reply->body;
  }
  EXPECT_EQ(State()["moves"], 0) << "no refused request moved the mouse";
}

TEST_F(LiveServerTest, ABatchWithOneBadEventChangesNothing) {
  auto reply = Post("/input", R"({"events":[{"type":"move","x":10,"y":40},{"type":"move","x":"a","y":1}]})");
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->status, 400);
  EXPECT_EQ(State()["moves"], 0);
}

TEST_F(LiveServerTest, TenThousandMovesArriveAllAndInOrderWhileTheServerStaysResponsive) {
  std::atomic<bool> flooding = true;
  std::atomic<int> answered = 0;
  std::thread reader([this, &flooding, &answered] {
    httplib::Client other("127.0.0.1", port);
    other.set_keep_alive(true);
    other.set_tcp_nodelay(true);
    while (flooding) {
      if (auto reply = other.Get("/live.css"); reply && reply->status == 200) ++answered;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });
  for (int i = 0; i < 10000; ++i) {
    // The picture's client area starts at (4, 23): the pad's pixel (i % 300, i % 150).
    std::string body = R"({"events":[{"type":"move","x":)" + std::to_string(4 + i % 300) + R"(,"y":)" +
                       std::to_string(23 + i % 150) + "}]}";
    auto reply = Post("/input", body);
    ASSERT_TRUE(reply);
    ASSERT_EQ(reply->status, 202);
  }
  Json state = State();
  flooding = false;
  reader.join();
  EXPECT_EQ(state["moves"], 10000);
  EXPECT_EQ(state["last"], Json::array({9999 % 300, 9999 % 150}));
  EXPECT_GT(answered, 0) << "other requests were answered during the flood";
}

TEST_F(LiveServerTest, LeavingThePictureTakesTheCursorFarFromTheForm) {
  ASSERT_EQ(Post("/input", R"({"events":[{"type":"move","x":50,"y":60},{"type":"leave"}]})")->status, 202);
  Json cursor = State()["cursor"];
  EXPECT_LT(cursor[0].get<int>(), -10000);
  EXPECT_LT(cursor[1].get<int>(), -10000);
}

TEST_F(LiveServerTest, TheStreamStartsWithTheWholePictureAndTheStatus) {
  EventReader events(port);
  std::optional<Json> status = events.Next("status");
  ASSERT_TRUE(status);
  EXPECT_EQ((*status)["form"], "Form1");
  EXPECT_EQ((*status)["unsaved"], false);
  EventReader frames(port);
  std::optional<Json> frame = frames.Next("frame");
  ASSERT_TRUE(frame);
  EXPECT_EQ((*frame)["width"], 328);
  EXPECT_EQ((*frame)["height"], 227);
  EXPECT_EQ((*frame)["x"], 0);
  EXPECT_EQ((*frame)["w"], 328);
  EXPECT_EQ((*frame)["png"].get<std::string>().substr(0, 8), "iVBORw0K") << "a PNG file";
}

TEST_F(LiveServerTest, AMessageBoxWaitsInItsLoopForTheAnswerWhileTheServerServes) {
  EventReader events(port);
  queue.Push([this] {
    ShowMessage("Saved\rtwice");
    dialogResult = "closed";
  });
  std::optional<Json> modal = events.Next("modal");
  ASSERT_TRUE(modal);
  EXPECT_EQ((*modal)["kind"], "alert");
  EXPECT_EQ((*modal)["text"], "Saved\rtwice");
  EXPECT_EQ((*modal)["buttons"], Json::array({"OK"}));
  EXPECT_EQ(State()["dialog"], "") << "the state is served while the box is open";
  std::string id = std::to_string((*modal)["id"].get<int>());
  EXPECT_EQ(Post("/answer", R"({"id":)" + id + R"(,"button":"Cancel"})")->status, 409);
  EXPECT_EQ(Post("/answer", R"({"id":)" + id + "1" + R"(,"button":"OK"})")->status, 409);
  EXPECT_EQ(Post("/answer", R"({"id":)" + id + R"(,"button":"OK"})")->status, 200);
  std::optional<Json> closed = events.Next("modal");
  ASSERT_TRUE(closed);
  EXPECT_TRUE(closed->is_null());
  EXPECT_EQ(State()["dialog"], "closed");
}

TEST_F(LiveServerTest, AnInputDialogGivesTheEditedTextOnOkAndNothingOnCancel) {
  EventReader events(port);
  auto ask = [this] {
    queue.Push([this] {
      std::string value = "Table1";
      bool ok = InputQuery("Title of Table1", "Title", value);
      dialogResult = (ok ? "ok " : "cancel ") + value;
    });
  };
  struct Case {
    std::string Answer;
    std::string Expected;
  } cases[] = {{R"("button":"OK","value":"Orders")", "ok Orders"}, {R"("button":"Cancel")", "cancel Table1"}};
  for (const Case& c : cases) {
    ask();
    std::optional<Json> modal = events.Next("modal");
    ASSERT_TRUE(modal);
    EXPECT_EQ((*modal)["kind"], "input");
    EXPECT_EQ((*modal)["caption"], "Title of Table1");
    EXPECT_EQ((*modal)["prompt"], "Title");
    EXPECT_EQ((*modal)["value"], "Table1");
    std::string id = std::to_string((*modal)["id"].get<int>());
    EXPECT_EQ(Post("/answer", R"({"id":)" + id + R"(,"button":"OK"})")->status, 409) << "OK needs the text";
    EXPECT_EQ(Post("/answer", R"({"id":)" + id + "," + c.Answer + "}")->status, 200);
    ASSERT_TRUE(events.Next("modal"));
    EXPECT_EQ(State()["dialog"], c.Expected);
  }
}

TEST_F(LiveServerTest, APopupMenuIsAnsweredByThePositionOfAnEnabledCommand) {
  EventReader events(port);
  ASSERT_TRUE(events.Next("status")) << "the page is there before the menu opens";
  auto menu = std::make_shared<std::unique_ptr<TPopupMenu>>();
  queue.Push([this, menu] {
    *menu = std::make_unique<TPopupMenu>(nullptr);
    TMenuItem* items = (*menu)->Items();
    for (const char* caption : {"Open", "-", "Gone", "Move To"}) {
      auto* item = new TMenuItem(menu->get());
      item->SetCaption(caption);
      item->OnClick = [this, caption](TObject*) { dialogResult = std::string(caption) + " clicked"; };
      items->Add(item);
    }
    items->Items(2)->SetEnabled(false);
    auto* sub = new TMenuItem(menu->get());
    sub->SetCaption("Trovebar2");
    sub->OnClick = [this](TObject*) { dialogResult = "Trovebar2 clicked"; };
    items->Items(3)->Add(sub);
    (*menu)->Popup(100, 60);
  });
  std::optional<Json> modal = events.Next("modal");
  ASSERT_TRUE(modal);
  EXPECT_EQ((*modal)["kind"], "menu");
  EXPECT_EQ((*modal)["x"], 100) << "the form stands at the screen's top-left";
  EXPECT_EQ((*modal)["y"], 60);
  Json captions = Json::array();
  for (const Json& item : (*modal)["items"]) captions.push_back(item["caption"]);
  EXPECT_EQ(captions, Json::array({"Open", "-", "Gone", "Move To"}));
  EXPECT_EQ((*modal)["items"][1]["separator"], true);
  EXPECT_EQ((*modal)["items"][2]["enabled"], false);
  EXPECT_EQ((*modal)["items"][3]["items"][0]["caption"], "Trovebar2");
  std::string id = std::to_string((*modal)["id"].get<int>());
  struct Case {
    const char* Item;
    int Status;
  } cases[] = {{"[1]", 409}, {"[2]", 409}, {"[3]", 409}, {"[3,1]", 409}, {"[9]", 409}, {"\"x\"", 409}, {"[3,0]", 200}};
  for (const Case& c : cases)
    EXPECT_EQ(Post("/answer", R"({"id":)" + id + R"(,"item":)" + c.Item + "}")->status, c.Status) << c.Item;
  ASSERT_TRUE(events.Next("modal"));
  EXPECT_EQ(State()["dialog"], "Trovebar2 clicked") << "the sub-item's command ran once the menu closed";
  queue.Push([menu] { menu->reset(); });
}

// A popup menu belongs to the page that opened it: a page that comes later, or the last page
// going, closes it with nothing picked; a message box waits for its answer from the next page.
TEST_F(LiveServerTest, AMenuLeftOpenByAPageThatWentIsClosedAndADialogStays) {
  auto menu = std::make_shared<std::unique_ptr<TPopupMenu>>();
  auto popup = [this, menu] {
    queue.Push([this, menu] {
      *menu = std::make_unique<TPopupMenu>(nullptr);
      auto* item = new TMenuItem(menu->get());
      item->SetCaption("Open");
      item->OnClick = [this](TObject*) { dialogResult = "Open clicked"; };
      (*menu)->Items()->Add(item);
      (*menu)->Popup(100, 60);
    });
  };
  // Whether a menu or dialog comes to be open (or closed), within 10 s.
  auto settles = [this](bool open) {
    for (int i = 0; i < 500 && channel.ModalOpen() != open; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return channel.ModalOpen() == open;
  };
  {
    EventReader first(port);
    ASSERT_TRUE(first.Next("status")) << "the page is there before the menu opens";
    popup();
    ASSERT_TRUE(settles(true));
    EventReader second(port);
    EXPECT_TRUE(settles(false)) << "the page that came closed the menu";
  }
  {
    auto first = std::make_unique<EventReader>(port);
    ASSERT_TRUE(first->Next("status"));
    popup();
    ASSERT_TRUE(settles(true));
    first.reset();
    EXPECT_TRUE(settles(false)) << "the last page went";
  }
  EXPECT_EQ(State()["dialog"], "") << "nothing was picked";

  EventReader first(port);
  ASSERT_TRUE(first.Next("status"));
  queue.Push([] { ShowMessage("Saved"); });
  ASSERT_TRUE(settles(true));
  EventReader second(port);
  std::optional<Json> shown = second.Next("modal");
  ASSERT_TRUE(shown);
  EXPECT_EQ((*shown)["kind"], "alert") << "the next page gets the box";
  EXPECT_TRUE(channel.ModalOpen());
  std::string id = std::to_string((*shown)["id"].get<int>());
  EXPECT_EQ(Post("/answer", R"({"id":)" + id + R"(,"button":"OK"})")->status, 200);
  queue.Push([menu] { menu->reset(); });
}

}  // namespace
