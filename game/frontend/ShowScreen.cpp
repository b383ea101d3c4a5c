#include "game/frontend/ShowScreen.h"

ShowScreen::ShowScreen() {
  setGameLayerName(TavWString("GameLayer"));
  setMainLayerName(TavWString("CursorLayer"));
  setLoadingLayerName(TavWString("LoadingLayer"));
}

void ShowScreen::initState() {
  GameState::initFromXML(m_xmlPath);
  GameState::addLayers();
}
