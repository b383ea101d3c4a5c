TAVARC
# Placeholder pane-layout archive: the engine keeps these bytes whole and reads none of them.
layout MainMenu
pane RootPane
pane T_Title text TITLE
pane B_Play button MENU_PLAY
pane B_Quit button MENU_QUIT
anim B_Play_Glow B_Play
