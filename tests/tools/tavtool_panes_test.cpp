// tavtool panes: the sample engine strings and pane layout as the pane module reads them.
#include <gtest/gtest.h>

#include <string>

#include "tests/tools/ToolRunner.h"

TEST(TavtoolPanes, PrintsTheSampleStringsAndLayout) {
  ToolResult panes = runTavtool({"panes", TAV_SOURCE_DIR "/data", "Framework/Panes/MainMenu.arc"});
  ASSERT_EQ(panes.exitCode, 0) << panes.err;
  EXPECT_EQ(panes.err, "");
  EXPECT_NE(panes.out.find("strings: 8\n"), std::string::npos) << panes.out;
  // Line breaks converted (shown as backslash-n again) and the "Menu" group read after the first.
  EXPECT_NE(panes.out.find("  LOADING = Lighting the lanterns...\\nPlease wait\n"), std::string::npos) << panes.out;
  EXPECT_NE(panes.out.find("  MENU_QUIT = Quit\n"), std::string::npos) << panes.out;
  EXPECT_NE(panes.out.find("ITEMS_LEFT(1) = 1 item left to find\n"), std::string::npos) << panes.out;
  EXPECT_NE(panes.out.find("ITEMS_LEFT(3) = 3 items left to find\n"), std::string::npos) << panes.out;
  EXPECT_NE(panes.out.find("layout Framework/Panes/MainMenu.arc: 237 bytes, layer type 4, selected\n"),
            std::string::npos) << panes.out;
  EXPECT_NE(panes.out.find("  pane RootPane (GxActorUIText), 1 animation(s), text \"Lantern Hollow\"\n"),
            std::string::npos) << panes.out;
}

TEST(TavtoolPanes, RefusesWhatIsNotALayout) {
  ToolResult notLayout = runTavtool({"panes", TAV_SOURCE_DIR "/data", "Common/common.xml"});
  EXPECT_EQ(notLayout.exitCode, 1);
  EXPECT_NE(notLayout.err.find("is not a pane layout"), std::string::npos) << notLayout.err;
  EXPECT_EQ(runTavtool({"panes", TAV_SOURCE_DIR "/data"}).exitCode, 2);
}
