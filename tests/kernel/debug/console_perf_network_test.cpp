/*
 * Checks the debug console's pages and frame rate, the performance counters and the network
 * manager by comparing what they report with worked-out values. TextPage turns the drawing calls
 * into strings, so a page's layout can be compared as text, and its event list shows which hooks
 * ran. NetRecorder does the same for network events, which are queued first and reach listeners
 * during the next kernel update. Both fixtures build on KernelTest but differ in teardown order:
 * the console one lets the kernel go before the performance monitor, while the network one ends
 * its module before the kernel.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/object/FactoryManager.h"
#include "engine/kernel/debug/ConsoleLayer.h"
#include "engine/kernel/debug/ConsoleManager.h"
#include "engine/kernel/debug/PerfMonitor.h"
#include "engine/kernel/net/Network.h"
#include "tests/kernel/KernelFixture.h"
#include "tests/support/AssertCapture.h"
#include "tests/support/ManualClock.h"

namespace {

std::string utf8(const TavWString& s) {
  std::string out;
  for (uint32_t i = 0; i < s.length(); ++i) out += static_cast<char>(s.charAt(i));  // ASCII here
  return out;
}

// A page that keeps the lines it lays out.
class TextPage : public ConsoleLayerBase {
public:
  explicit TextPage(const char* title) : ConsoleLayerBase(TavWString(title)) {}
  std::vector<std::string> lines;
  std::vector<std::string> events;
  // Reads isActive() at the moment of the call, so the layer's flag must already be updated when
  // this hook runs for the entry to say "on".
  void onActivated() override { events.push_back(isActive() ? "on" : "off"); }
  void onValueChanged(Tweakable*) override { events.push_back("changed"); }

protected:
  void drawText(int32_t x, int32_t y, const TavWString& text) override {
    // Position and text share one string, so one comparison checks both: the text "5" drawn at x
    // 165, y 130 becomes "165,130 5".
    lines.push_back(std::to_string(x) + "," + std::to_string(y) + " " + utf8(text));
  }
  void drawText(int32_t x, int32_t y, const char* text) override {
    lines.push_back(std::to_string(x) + "," + std::to_string(y) + " " + text);
  }
};

class ConsoleTest : public KernelTest {
protected:
  void TearDown() override {
    // The console manager rolls the monitor once a frame, so the kernel and its managers are ended
    // before the monitor's data goes.
    KernelTest::TearDown();
    destroyPerfMonitor();
  }
};

}  // namespace

TEST_F(ConsoleTest, DrawScrollsToTheCursor) {
  TextPage page("Physics");
  EXPECT_EQ(page.getPageCount(), 1u);
  EXPECT_EQ(page.getRowCount(), 0u);
  // No pages: the title and status lines only.
  EXPECT_EQ(page.draw(0, 0, 10), 20);
  // The cursor starts on the title, hence its [<>] mark. The status line is drawn at y 10 with no
  // text, and draw() returns 20, the y of the first line below the page.
  EXPECT_EQ(page.lines, (std::vector<std::string>{"0,0 [<>]  Physics", "0,10 "}));

  int32_t values[30];
  for (int i = 0; i < 30; ++i) {
    values[i] = i;
    page.addTweakable(TavWString(("row" + std::to_string(i)).c_str()), 0, &values[i], kTweakInt32, 0, 100, 1);
  }
  // Cursor rows 0 and 1 are the title and status lines, so a tweakable's cursor row is its index
  // plus 2.
  page.setCursor(27);  // tweakable 25
  page.lines.clear();
  const int32_t end = page.draw(5, 100, 10);
  // The window holds 21 rows. With tweakable 25 as its last row, the first one shown is 25 - 20 =
  // 5.
  EXPECT_EQ(page.getScroll(), 5);
  // Title and status lines, the upper arrows, a name and a value for each of 21 rows, and the
  // lower arrows: 46 calls in all.
  ASSERT_EQ(page.lines.size(), 2u + 1u + 2u * 21u + 1u);
  EXPECT_EQ(page.lines[0], "5,100 Physics");
  EXPECT_EQ(page.lines[2], "5,120           ^ ^ ^ ^");
  EXPECT_EQ(page.lines[3], "5,130 row5");
  EXPECT_EQ(page.lines[4], "165,130 5");  // the value column
  // Each row adds two entries after the three header lines, so the twenty-first row's name is at
  // index 43, and its y is 130 + 20 * 10 = 330.
  EXPECT_EQ(page.lines[3 + 2 * 20], "5,330 [<>]  row25");
  EXPECT_EQ(page.lines.back(), "5,340           v v v v");
  EXPECT_EQ(end, 350);
  // Moving the cursor back above the window scrolls up to it.
  page.setCursor(3);
  page.lines.clear();
  page.draw(0, 0, 10);
  // Cursor row 3 is tweakable 1, which lies above the old scroll of 5, so the window moves up just
  // far enough to show it first.
  EXPECT_EQ(page.getScroll(), 1);
}

TEST_F(ConsoleTest, StepAndClampTable) {
  TextPage page("T");
  int8_t s8 = 120;
  uint8_t u8 = 3;
  int16_t s16 = -31500;
  uint16_t u16 = 65530;
  int32_t s32 = 5;
  int32_t s32Edge = 0;
  uint32_t u32 = 7;
  float f = 0.95f;
  bool b = false;
  TavWString text("left alone");
  struct Case {
    void* value;
    int32_t type;
    // Limits and step are floats for the integer types too. 2147483520 is the largest float below
    // 2^31; writing 2147483647 as a float would round up to 2147483648, which an int32 can't hold.
    float min, max, step;
    // Picks the key, not the sign of the change: a negative step with the up key moves the value
    // down before clamping rules apply.
    bool up;
    std::string expected;  // formatted value after the step
  } cases[] = {
      {&s8, kTweakInt8, -128, 127, 10, true, "127"},
      {&u8, kTweakUInt8, 0, 255, 5, false, "0"},
      {&s16, kTweakInt16, -32000, 0, 1000, false, "-32000"},
      {&u16, kTweakUInt16, 0, 65535, 10, true, "65535"},
      {&s32, kTweakInt32, 0, 10, 2.9f, true, "7"},  // the step is truncated to 2
      {&u32, kTweakUInt32, 0, 100, 3, false, "4"},
      // Limits at the ends of the range: max - step wraps in 32 bits instead of overflowing.
      {&s32Edge, kTweakInt32, -2147483648.0f, 2147483520.0f, -256, true, "2147483520"},
      {&f, kTweakFloat, 0, 1, 0.1f, true, "1"},
      {&b, kTweakBool, 0, 1, 1, false, "true"},  // both keys toggle
      {&text, kTweakString, 0, 0, 0, true, "left alone"},
  };
  for (Case& c : cases) {
    page.addTweakable(TavWString("v"), 0, c.value, c.type, c.min, c.max, c.step);
    // Rows pile up on page 0, so the one just added is the last. The table's order therefore fixes
    // each row's index for the checks after the loop.
    Tweakable* t = page.getTweakable(0, page.getRowCount() - 1);
    page.events.clear();
    if (c.up)
      page.incrementValue(t);
    else
      page.decrementValue(t);
    EXPECT_EQ(utf8(t->formatValue()), c.expected) << c.type;
    // One step gives exactly one notification, even for the string row, whose value stays the
    // same.
    EXPECT_EQ(page.events, (std::vector<std::string>{"changed"})) << c.type;
  }
  EXPECT_TRUE(b);
  // Row 8 is the bool, the ninth case in the table. The down key set it to true, and the up key
  // now flips it back to false.
  page.incrementValue(page.getTweakable(0, 8));
  EXPECT_FALSE(b);
  // A name-only row changes nothing and reports nothing.
  page.addTweakable(TavWString("label"), 1, nullptr, kTweakInt32, 0, 1, 1);
  page.events.clear();
  page.incrementValue(page.getTweakable(1, 0));
  EXPECT_TRUE(page.events.empty());
  EXPECT_EQ(page.getPageCount(), 2u);
  page.clearPage(0);
  EXPECT_EQ(page.getRowCount(), 0u);
}

TEST_F(ConsoleTest, ActiveLayerPassesOn) {
  ConsoleManager* console = ConsoleManager::getInstance();
  auto* first = new TextPage("one");
  TextPage second("two");
  // The first registered layer is active (activated while still being constructed).
  EXPECT_EQ(console->getActiveLayer(), first);
  // Only the flag is checked for this layer: a virtual call made while the base class is being
  // constructed can't reach TextPage::onActivated, so its events can't record that activation.
  EXPECT_TRUE(first->isActive());
  EXPECT_FALSE(second.isActive());
  EXPECT_TRUE(second.events.empty());
  // Deleting the active layer must both unregister it and activate the next one, or the console
  // would keep a pointer to freed memory.
  delete first;
  EXPECT_EQ(console->getActiveLayer(), &second);
  EXPECT_EQ(second.events, (std::vector<std::string>{"on"}));
  EXPECT_TRUE(second.isActive());
  EXPECT_EQ(console->getLayerCount(), 1u);
}

TEST_F(ConsoleTest, FramesPerSecondOverTenFrames) {
  ConsoleManager* console = ConsoleManager::getInstance();
  for (int i = 0; i < 9; ++i) Kernel::getInstance()->update(20);
  EXPECT_FLOAT_EQ(console->getFramesPerSecond(), 0.0f);  // not before the tenth frame
  // Ten frames of 20 ms make 200 ms, so the rate is 10 / 0.2 = 50.
  Kernel::getInstance()->update(20);
  EXPECT_NEAR(console->getFramesPerSecond(), 50.0f, 0.01f);
  // Five frames of 10 ms and five of 30 ms also make 200 ms. The rate stays at 50 only if it comes
  // from the whole span and not from the last frame.
  for (int i = 0; i < 10; ++i) Kernel::getInstance()->update(i < 5 ? 10 : 30);
  EXPECT_NEAR(console->getFramesPerSecond(), 50.0f, 0.01f);
  // Zero elapsed time leaves the rate alone and restarts the count.
  for (int i = 0; i < 10; ++i) console->update(0);
  EXPECT_NEAR(console->getFramesPerSecond(), 50.0f, 0.01f);
  // Ten frames of 100 ms take one second, giving 10. This also depends on the zero-time frames
  // having restarted the count at a multiple of ten.
  for (int i = 0; i < 10; ++i) console->update(100);
  EXPECT_NEAR(console->getFramesPerSecond(), 10.0f, 0.01f);
  // The console rolls the performance monitor once a frame.
  const int32_t before = getPerfMonitorFrame();
  Kernel::getInstance()->update(16);
  EXPECT_EQ(getPerfMonitorFrame(), before + 1);
}

TEST_F(ConsoleTest, PerfCountersRollUpPerFrame) {
  ManualClock clock(5000);
  EXPECT_TRUE(getSortedPerfMonitorList(0).isEmpty());
  PerfMonitorData* draw = getOrCreatePerfMonitorData("draw");
  PerfMonitorData* load = getOrCreatePerfMonitorData("load");
  EXPECT_EQ(findPerfMonitorData("draw"), draw);
  EXPECT_EQ(findPerfMonitorData("nothing"), nullptr);
  {
    PerfMonitorSample sample(draw);
    clock.advance(3);
  }
  {
    PerfMonitorSample sample(draw);
    clock.advance(4);
    // Allocations inside a sample show in the heap statistics of the current heap.
    std::vector<int>* block = new std::vector<int>(64);
    delete block;
    block = new std::vector<int>(64);
    // Ends the sample ahead of its scope. The destructor still runs later and must not count it
    // again, since two calls are expected in total.
    sample.end();
    delete block;
  }
  EXPECT_EQ(draw->frameCalls, 2);
  EXPECT_EQ(draw->totalCalls, 2);
  // The clock moved by 3 and then 4 between start and end, and the time counter holds 1000 units
  // for each clock step.
  EXPECT_EQ(draw->frameTime, 7000);
  int32_t made = 0;
  for (int h = 0; h < kPerfHeapCount; ++h) made += draw->frameHeapMade[h];
  made += draw->frameSmallMade;
  // The sum covers the heaps and the small-block counter because either may serve a request. It is
  // a lower bound, as a vector object and its buffer are separate allocations.
  EXPECT_GE(made, 2);
  rollPerfMonitor();
  EXPECT_EQ(draw->frameCalls, 0);
  EXPECT_EQ(draw->frameTime, 0);
  // Calls enter the total when the sample is taken, so the roll must not add them again; that
  // would give 4.
  EXPECT_EQ(draw->totalCalls, 2);
  int32_t totalMade = draw->totalSmallMade;
  for (int h = 0; h < kPerfHeapCount; ++h) {
    totalMade += draw->totalHeapMade[h];
    EXPECT_EQ(draw->frameHeapMade[h], 0);
  }
  // The allocation totals, by contrast, are compared after the roll: one rolled frame must leave
  // them equal to that frame's counts.
  EXPECT_EQ(totalMade, made);

  // Sorting: descending, stable for equal values; column 15 gives 0 and keeps the order.
  PerfMonitorData* idle = getOrCreatePerfMonitorData("idle");
  { PerfMonitorSample s(load); }
  { PerfMonitorSample s(idle); }
  // This is a reference to the shared list, so later calls reorder what byCalls shows. Column 0
  // holds the total calls: 2 for draw and 1 each for load and idle, a tie that tests stability.
  TavArray<PerfMonitorData*>& byCalls = getSortedPerfMonitorList(0);
  ASSERT_EQ(byCalls.size(), 3u);
  EXPECT_EQ(byCalls[0], draw);
  const PerfMonitorData* secondBefore = byCalls[1];
  getSortedPerfMonitorList(0);
  EXPECT_EQ(byCalls[1], secondBefore);
  getSortedPerfMonitorList(15);
  EXPECT_EQ(byCalls[1], secondBefore);
  EXPECT_EQ(getPerfMonitorColumn(draw, 15), 0u);
  EXPECT_EQ(getPerfMonitorColumn(draw, 0), 2u);

  // Names fill the 64-byte field with at most 63 characters and a terminator.
  std::string longName(100, 'n');
  PerfMonitorData* named = getOrCreatePerfMonitorData(longName.c_str());
  EXPECT_EQ(std::strlen(named->name), 63u);
}

namespace {
struct HeardMessage {
  std::string op;
  int32_t code;
  // Kept for comparing addresses only; the connection may already be destroyed when a test reads
  // the entry.
  Connection* connection;
};
class NetRecorder : public NetworkListener {
public:
  std::vector<HeardMessage> heard;
  // The op string names the callback that was reached and the code comes from the event, so a test
  // can see whether a code went to the right callback.
  void onConnectionEvent(NetworkEvent e) override { heard.push_back({"connection", e.getCode(), e.getConnection()}); }
  void onSendEvent(NetworkEvent e) override { heard.push_back({"send", e.getCode(), e.getConnection()}); }
  void onReceiveEvent(NetworkEvent e) override { heard.push_back({"receive", e.getCode(), e.getConnection()}); }
};

// A transport that works, to show what the manager does with success codes.
class LoopConnection : public Connection {
public:
  // Called here and not left to the base destructor, because by then a virtual call to
  // disconnect() would no longer reach this class.
  ~LoopConnection() override { closeOnDestroy(); }
  int32_t getType() const override { return 99; }
  bool connect() override { return true; }
  bool send() override { return true; }
  bool receive() override { return true; }
  bool disconnect() override { return true; }
};

class NetworkTest : public KernelTest {
protected:
  void SetUp() override {
    KernelTest::SetUp();
    initNetworkModule();
  }
  void TearDown() override {
    // The network manager is listed in the EventManager, so its module is shut down while the
    // kernel singletons still exist.
    shutdownNetworkModule();
    StaticManager::destroyInstance();
    KernelTest::TearDown();
  }
};
}  // namespace

TEST_F(NetworkTest, EveryTransportFails) {
  NetworkManager* network = NetworkManager::getInstance();
  ASSERT_NE(network, nullptr);
  EXPECT_EQ(NetworkManager::getInstance(), network);
  EXPECT_TRUE(EventManager::getInstance()->containsManager(network));
  EXPECT_STREQ(network->getClassName(), "Task");
  for (int32_t type : {0, 1, 2, 3, 4, 5}) {
    EXPECT_FALSE(NetworkManager::isConnectionTypeSupported(type)) << type;
    EXPECT_EQ(network->createConnection(type), nullptr) << type;
  }
  EXPECT_EQ(network->getConnectionCount(), 0u);

  NetRecorder listener;
  // The cast fixes which base class address is stored, which matters when the list holds untyped
  // pointers and a listener has several bases.
  network->addListener(static_cast<NetworkListener*>(&listener));
  SocketConnection socket;
  BluetoothConnection bluetooth;
  EXPECT_EQ(socket.getType(), 1);
  EXPECT_EQ(bluetooth.getType(), 3);
  for (Connection* c : {static_cast<Connection*>(&socket), static_cast<Connection*>(&bluetooth)}) {
    c->requestConnect();
    c->requestSend();
    c->requestReceive();
    c->requestDisconnect();
    EXPECT_FALSE(c->isConnected());
  }
  Kernel::getInstance()->update(16);
  // Newest first: the bluetooth connection's four, then the socket's.
  std::vector<int32_t> codes;
  for (const HeardMessage& h : listener.heard) codes.push_back(h.code);
  // Read backwards, each group follows the request order: connect fails with 2, send with 7,
  // receive with 9 and disconnect with 4.
  EXPECT_EQ(codes, (std::vector<int32_t>{4, 9, 7, 2, 4, 9, 7, 2}));
  EXPECT_EQ(listener.heard[0].connection, &bluetooth);
  EXPECT_EQ(listener.heard[0].op, "connection");
  EXPECT_EQ(listener.heard[1].op, "receive");
  EXPECT_EQ(listener.heard[2].op, "send");
  EXPECT_EQ(network->getQueuedEventCount(), 0u);
}

TEST_F(NetworkTest, CodesReachTheirOperationAndDestroyDisconnects) {
  NetworkManager* network = NetworkManager::getInstance();
  NetRecorder listener;
  network->addListener(static_cast<NetworkListener*>(&listener));
  for (int32_t code : {0, 5, 10, 6, 8}) network->queueEvent(nullptr, code);
  Kernel::getInstance()->update(16);
  // Of the five codes, 0 and 10 reach no callback. The others arrive newest first: 8 as receive, 6
  // as send and 5 as connection.
  ASSERT_EQ(listener.heard.size(), 3u);
  EXPECT_EQ(listener.heard[0].op, "receive");
  EXPECT_EQ(listener.heard[1].op, "send");
  EXPECT_EQ(listener.heard[2].op, "connection");
  EXPECT_EQ(listener.heard[2].code, 5);

  listener.heard.clear();
  auto* loop = new LoopConnection();
  loop->requestConnect();
  EXPECT_TRUE(loop->isConnected());
  delete loop;  // a connected connection closes itself: one disconnect event, no dangling pointer
  Kernel::getInstance()->update(16);
  ASSERT_EQ(listener.heard.size(), 2u);
  EXPECT_EQ(listener.heard[0].code, 3);
  // The disconnect event was queued during destruction and is delivered after the object is gone,
  // so it carries null instead of the old address.
  EXPECT_EQ(listener.heard[0].connection, nullptr);
  EXPECT_EQ(listener.heard[1].code, 1);
}
