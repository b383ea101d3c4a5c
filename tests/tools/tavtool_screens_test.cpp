// tavtool screens: the sample screen flow walked as the screen-flow manager runs it.
#include <gtest/gtest.h>

#include <string>

#include "tests/tools/ToolRunner.h"

TEST(TavtoolScreens, WalksTheSampleFlow) {
  ToolResult flow = runTavtool({"screens", TAV_SOURCE_DIR "/data", "Framework/Panes/ScreenFlow.xml"});
  ASSERT_EQ(flow.exitCode, 0) << flow.err;
  EXPECT_EQ(flow.err, "");
  const std::string& out = flow.out;
  EXPECT_NE(out.find("flow Framework/Panes/ScreenFlow.xml: 3 screen(s), first Title\n"), std::string::npos) << out;
  // Each screen is entered in turn; leaving one pops it, so the stack stays at the root and one screen.
  const size_t title = out.find("  enter Title\nscreen Title (stack 2)\n");
  const size_t options = out.find("press MainMenu.Options\n  enter Options\nscreen Options (stack 2)\n");
  const size_t back = out.find("press OptionsMenu.Back\n  enter Title\nscreen Title (stack 2)\n");
  const size_t credits = out.find("press MainMenu.Credits\n  enter Credits\nscreen Credits (stack 2)\n");
  ASSERT_NE(title, std::string::npos) << out;
  ASSERT_NE(options, std::string::npos) << out;
  ASSERT_NE(back, std::string::npos) << out;
  ASSERT_NE(credits, std::string::npos) << out;
  EXPECT_LT(title, options);
  EXPECT_LT(options, back);
  EXPECT_LT(back, credits);
  // Layers with their own and the inherited loading layer, controllers with texts from Strings.xml.
  EXPECT_NE(out.find("  layer Menu: 5 pane(s)\n"), std::string::npos) << out;
  EXPECT_NE(out.find("  layer LoadingScreen: 2 pane(s)\n"), std::string::npos) << out;
  EXPECT_NE(out.find("  controller MainMenu, pointer pane for player 0\n    Title = \"Lantern Hollow\"\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("    LoadingText = \"Lighting the lanterns...\\nPlease wait\"\n"), std::string::npos) << out;
  EXPECT_NE(out.find("    Heading = \"Options\"\n"), std::string::npos) << out;
}

TEST(TavtoolScreens, RefusesWhatIsNotAFlow) {
  EXPECT_EQ(runTavtool({"screens", TAV_SOURCE_DIR "/data", "Framework/Panes/Missing.xml"}).exitCode, 1);
  EXPECT_EQ(runTavtool({"screens", TAV_SOURCE_DIR "/data"}).exitCode, 2);
}
