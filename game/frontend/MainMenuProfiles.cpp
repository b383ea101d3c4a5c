// MainMenu: the profile popup ("ProfileLayer", its delete dialog "ProfileDeleteLayer"), the
// options popup ("OptionsLayer"), the language choice ("LanguageSelectLayer") and the tips
// ("HelpfulTipsLayer").
//
// Profile slots are the five text fields whose ids the popup's actor "Defaults" lists in
// "editFields" (slot order); its "positions" gives the y of the delete button for each slot.
// Slider knobs of the options carry "bounds" = x0, y0, width, height: the option is
// (knob x - x0) / width. Every option lives in the profile store and reaches the audio and the
// display through applyProfileOptions; the full-screen switch is requested when a popup closes.
#include <cmath>

#include "engine/core/text/TavWStringToChar.h"
#include "engine/files/ResourceManager.h"
#include "engine/files/StringManager.h"
#include "engine/graphics/core/GraphicsManager.h"
#include "engine/kernel/ShellServices.h"
#include "engine/ui/UIActor.h"
#include "engine/ui/UIActorText.h"
#include "engine/ui/UIActorTextField.h"
#include "engine/ui/UILayer.h"
#include "engine/ui/UIManager.h"
#include "engine/ui/UIParsers.h"
#include "game/framework/GameManager.h"
#include "game/framework/LanguageFolder.h"
#include "game/framework/ProfileManager.h"
#include "game/framework/ProfileOptions.h"
#include "game/framework/UIHelpers.h"
#include "game/frontend/MainMenu.h"
#include "game/frontend/StoryBook.h"

namespace {

const char* const kProfileLayer = "ProfileLayer";
const char* const kDeleteLayer = "ProfileDeleteLayer";
const char* const kOptionsLayer = "OptionsLayer";
const char* const kTipsLayer = "HelpfulTipsLayer";
// Told once after a first run's language choice when the load kept an unreadable profile file
// aside ("profile_kept_title", "profile_kept_text" with "<file>" standing for the file's name).
const char* const kProfileKeptLayer = "ProfileKeptLayer";
const char* const kLanguageLayer = "LanguageSelectLayer";
const char* const kProfileDifficultyKey = "profile.difficulty";

// Bracket glide speed (pixels per second) and spacing of the slots.
constexpr float kBracketSpeed = 500.0f;
constexpr float kSlotSpacing = 42.0f;
// The delete dialog: glide speed (pixels per second), the distance over which it grows, its
// start scale, and the alpha its texts gain per update.
constexpr float kDialogSpeed = 600.0f;
constexpr float kDialogGrowDistance = 80.0f;
constexpr float kDialogStartScale = 0.1f;
constexpr int32_t kDialogTextFade = 20;
constexpr float kNearZero = 0.001f;

const char* const kDialogTexts[] = {"delete_profile_heading", "menuBtn_YES_label", "menuBtn_NO_label"};

bool isLayerLive(UILayer* layer) { return layer && layer->isActive(); }

// The numbers of an actor's attribute (none when it lacks it).
void readNumbers(UIActor* actor, const char* name, TavArray<float>& out) {
  out.clear();
  if (UIAttribute* attribute = actor ? actor->getAttribute(name) : nullptr) attribute->asRealArray(out);
}

// x0, y0 and width of a slider knob's "bounds"; false (logged) when they are missing or the
// width is not positive.
bool readSliderBounds(UIActor* knob, float& x0, float& y0, float& width) {
  TavArray<float> bounds;
  readNumbers(knob, "bounds", bounds);
  if (bounds.size() < 3 || !(bounds[2] > 0.0f)) {
    logMessage("WARNING: MainMenu: Slider \"%s\" has no usable \"bounds\" - Ignored",
               knob ? TavWStringToChar(knob->getId()).c_str() : "");
    return false;
  }
  x0 = bounds[0];
  y0 = bounds[1];
  width = bounds[2];
  return true;
}


void setActorAlpha(UILayer* layer, const char* id, int32_t alpha) {
  if (UIActor* actor = layer ? layer->findActor(TavWString(id)) : nullptr) {
    actor->setAlpha(static_cast<uint8_t>(alpha < 0 ? 0 : (alpha > 255 ? 255 : alpha)));
  }
}

void setActorEnabled(UILayer* layer, const char* id, bool enabled) {
  if (UIActor* actor = layer ? layer->findActor(TavWString(id)) : nullptr) actor->setEnabled(enabled);
}

}  // namespace

// Pure rules of the popups

float MainMenu::snapRenderQuality(float value) {
  const int32_t step = static_cast<int32_t>(value * 3.0f + 0.5f);
  return static_cast<float>(step) / 3.0f;
}

float MainMenu::snapGamma(float value, float stored) {
  const bool nearMiddle = std::fabs(value - 0.5f) <= 0.05f;
  const bool storedMiddle = stored == 0.5f || std::fabs(stored - value) <= 0.01f;
  return nearMiddle && storedMiddle ? 0.5f : value;
}

float MainMenu::stepBracketY(float y, float target, float seconds) {
  const float distance = target - y;
  const float step = kBracketSpeed * seconds;
  if (std::fabs(distance) > kBracketSpeed || std::fabs(distance) <= kNearZero || std::fabs(distance) <= step) return target;
  return distance > 0.0f ? y + step : y - step;
}

// Profile slots

UIActorTextField* MainMenu::getProfileSlotField(int32_t slot) {
  UILayer* layer = m_pUIManager ? m_pUIManager->getLayer(TavWString(kProfileLayer)) : nullptr;
  UIActor* defaults = layer ? layer->findActor(TavWString("Defaults")) : nullptr;
  UIAttribute* fields = defaults ? defaults->getAttribute("editFields") : nullptr;
  if (!fields || slot < 0) return nullptr;
  TavArray<TavWString> ids;
  parseStringArray(TavWStringToChar(fields->m_value).c_str(), ids);
  if (static_cast<uint32_t>(slot) >= ids.size()) return nullptr;
  return dynamic_cast<UIActorTextField*>(layer->findActor(ids[static_cast<uint32_t>(slot)]));
}

void MainMenu::selectProfileSlot(int32_t slot) {
  UIActorTextField* field = getProfileSlotField(slot);
  if (!field) {
    logMessage("WARNING: MainMenu: Profile slot %d has no text field in \"editFields\" - Not selected", slot + 1);
    return;
  }
  for (int32_t i = 0; i < static_cast<int32_t>(kProfileSlots); ++i) {
    if (UIActorTextField* other = getProfileSlotField(i)) other->setSelection(-1, -1);
  }
  m_pProfile->setCurrentProfileIndex(slot);
  if (UILayer* layer = m_pUIManager->getLayer(TavWString(kProfileLayer))) layer->setFocus(field->getId());
  updateProfileLayer();
  applyProfileOptions();
}

void MainMenu::updateProfileLayer() {
  UILayer* layer = m_pUIManager ? m_pUIManager->getLayer(TavWString(kProfileLayer)) : nullptr;
  if (!layer) return;
  TavArray<float> positions;
  readNumbers(layer->findActor(TavWString("Defaults")), "positions", positions);
  const int32_t slot = m_pProfile->getCurrentProfileIndex();
  const bool used = m_pProfile->getBool(TavWString("live")) || !m_pProfile->getProfileName().isEmptyString();
  for (const char* id : {"deleteText", "deleteButton"}) {
    UIActor* actor = layer->findActor(TavWString(id));
    if (!actor) continue;
    if (slot >= 0 && static_cast<uint32_t>(slot) < positions.size()) {
      actor->setUIPosition(TavVector2D(actor->getUIPosition().x, positions[static_cast<uint32_t>(slot)]));
    }
    actor->setVisible(used);
    if (TavWString(id) == "deleteButton") actor->setEnabled(used);
  }
}

// Reads "setProfile=N": the slot N - 1, or -1 (logged) when N is not a slot the popup has.
int32_t MainMenu::parseProfileSlotEvent(const TavWString& name) {
  const TavWString number = name.substring(static_cast<int32_t>(TavWString("setProfile=").length()));
  const int32_t slot = number.toInt() - 1;
  bool digits = !number.isEmptyString();
  for (uint32_t i = 0; i < number.length(); ++i) digits = digits && number.charAt(i) >= '0' && number.charAt(i) <= '9';
  if (!digits || slot < 0 || slot >= static_cast<int32_t>(kProfileSlots) || !getProfileSlotField(slot)) {
    logMessage("WARNING: MainMenu: \"%s\" names no profile slot of the popup - Ignored", TavWStringToChar(name).c_str());
    return -1;
  }
  return slot;
}

void MainMenu::showProfiles() {
  showProgressScreen(TavWString(kProfileLayer));
  setOverlayFade(0.0f, 2.0f);
  if (UILayer* game = gameui::layerOf(m_pGameLayer)) {
    game->setActive(false);
    game->setVisible(true);
  }
  const int32_t current = m_pProfile->getCurrentProfileIndex();
  for (int32_t slot = 0; slot < static_cast<int32_t>(kProfileSlots); ++slot) {
    UIActorTextField* field = getProfileSlotField(slot);
    if (!field) continue;
    m_pProfile->setCurrentProfileIndex(slot);
    field->setText(m_pProfile->getProfileName());
  }
  m_pProfile->setCurrentProfileIndex(current);
  updateProfileLayer();
}

void MainMenu::storeTypedProfileName() {
  if (UIActorTextField* field = getProfileSlotField(m_pProfile->getCurrentProfileIndex())) {
    m_pProfile->setProfileName(field->getText());
  }
}

void MainMenu::switchProfileSlot(int32_t slot) {
  if (slot < 0 || slot == m_pProfile->getCurrentProfileIndex()) return;
  storeTypedProfileName();
  selectProfileSlot(slot);
}

void MainMenu::deleteCurrentProfile() {
  const int32_t slot = m_pProfile->getCurrentProfileIndex();
  m_pProfile->resetProfile();
  m_pProfile->setProfileName(TavWString());
  if (UIActorTextField* field = getProfileSlotField(slot)) {
    field->setReadOnly(false);
    field->setText(TavWString());
  }
  applyProfileOptions();
  selectProfileSlot(slot);
}

void MainMenu::closeProfiles() {
  hideTooltip();
  storeTypedProfileName();
  // The current chapter of the profile now current.
  const TavWString stored = m_pProfile->getString(TavWString("currentChapter"));
  m_pCurrentChapter = m_chapters.isEmpty() ? nullptr : m_chapters[0];
  for (uint32_t i = m_chapters.size(); i-- > 0;) {
    if (m_chapters[i]->id == stored) {
      m_pCurrentChapter = m_chapters[i];
      break;
    }
  }
  if (!m_pProfile->getBool(TavWString("started"))) startNewGame();
  fadeOutPopup();
}

void MainMenu::animateProfilePopup(float seconds) {
  UILayer* dialog = m_pUIManager->getLayer(TavWString(kDeleteLayer));
  if (isLayerLive(dialog)) {
    animateDeleteDialog(seconds);
    return;
  }
  UILayer* layer = m_pUIManager->getLayer(TavWString(kProfileLayer));
  if (!layer) return;
  const int32_t slot = m_pProfile->getCurrentProfileIndex();
  const float target = m_fProfileSelectBaseY + kSlotSpacing * static_cast<float>(slot);
  UIActor* left = layer->findActor(TavWString("profileselect_parenth_left"));
  if (left) {
    const TavVector2D p = left->getUIPosition();
    const float y = stepBracketY(p.y, target, seconds);
    left->setUIPosition(TavVector2D(p.x, y));
    if (UIActor* right = layer->findActor(TavWString("profileselect_parenth_right"))) {
      right->setUIPosition(TavVector2D(right->getUIPosition().x, y));
    }
  }
  if (auto* name = dynamic_cast<UIActorText*>(layer->findActor(TavWString("currprofile_name")))) {
    UIActorTextField* field = getProfileSlotField(slot);
    const TavWString typed = field ? field->getText() : TavWString();
    const TavWString key = typed.isEmptyString() ? TavWString("empty profile") : TavWString("$") + typed;
    if (name->getTextKey() != key) name->setText(key);
  }
}

// The delete dialog

void MainMenu::openProfileDeleteDialog(float x, float y) {
  UILayer* layer = m_pUIManager->getLayer(TavWString(kDeleteLayer));
  UIActor* dialog = layer ? layer->findActor(TavWString("profile_delete_dialog")) : nullptr;
  if (!dialog) {
    logMessage("WARNING: MainMenu: \"%s\" has no \"profile_delete_dialog\" - Not opened", kDeleteLayer);
    return;
  }
  GraphicsManager* g = GraphicsManager::peekInstance();
  if (g) {
    // Over the profile popup, under the cursor.
    g->removeLayer(layer);
    g->addLayer(layer);
    if (UILayer* main = gameui::layerOf(m_pMainLayer)) g->moveLayerToTop(main);
  }
  dialog->setPosition(TavVector2D(x, y) - dialog->getUIPosition());
  dialog->setScale(TavVector2D(kDialogStartScale, kDialogStartScale));
  for (const char* id : kDialogTexts) setActorAlpha(layer, id, 0);
  setActorEnabled(layer, "menuBtn_YES", false);
  setActorEnabled(layer, "menuBtn_NO", false);
}

void MainMenu::animateDeleteDialog(float seconds) {
  UILayer* layer = m_pUIManager->getLayer(TavWString(kDeleteLayer));
  UIActor* dialog = layer ? layer->findActor(TavWString("profile_delete_dialog")) : nullptr;
  if (!dialog) return;
  TavVector2D offset = dialog->getPosition();
  const bool home = std::fabs(offset.x) <= kNearZero && std::fabs(offset.y) <= kNearZero;
  if (!home) {
    const float step = kDialogSpeed * seconds;
    offset.x = offset.x - step > 0.0f ? offset.x - step : 0.0f;
    offset.y = offset.y - step > 0.0f ? offset.y - step : 0.0f;
    dialog->setPosition(offset);
    const float t = offset.x <= kDialogGrowDistance ? 1.0f - offset.x / kDialogGrowDistance : 0.0f;
    const float scale = 0.9f * t + kDialogStartScale;
    dialog->setScale(TavVector2D(scale, scale));
    const int32_t alpha = scale <= 0.8f ? static_cast<int32_t>(scale * 1.25f * 199.0f + 55.0f) : 255;
    dialog->setAlpha(static_cast<uint8_t>(alpha > 255 ? 255 : alpha));
    for (const char* id : kDialogTexts) setActorAlpha(layer, id, 0);
    return;
  }
  dialog->setPosition(TavVector2D(0.0f, 0.0f));
  dialog->setScale(TavVector2D(1.0f, 1.0f));
  dialog->setAlpha(255);
  UIActor* heading = layer->findActor(TavWString(kDialogTexts[0]));
  if (heading && heading->getColor().a == 255) {
    for (const char* id : kDialogTexts) setActorAlpha(layer, id, 255);
    setActorEnabled(layer, "menuBtn_YES", true);
    setActorEnabled(layer, "menuBtn_NO", true);
    return;
  }
  for (const char* id : kDialogTexts) {
    UIActor* text = layer->findActor(TavWString(id));
    if (text) setActorAlpha(layer, id, text->getColor().a + kDialogTextFade);
  }
}

// The options popup

UIActor* MainMenu::findOptionsActor(const char* id) {
  UILayer* layer = m_pUIManager ? m_pUIManager->getLayer(TavWString(kOptionsLayer)) : nullptr;
  return layer ? layer->findActor(TavWString(id)) : nullptr;
}

void MainMenu::placeSliderKnob(const char* id, float value) {
  UIActor* knob = findOptionsActor(id);
  float x0 = 0.0f;
  float y0 = 0.0f;
  float width = 0.0f;
  if (!knob || !readSliderBounds(knob, x0, y0, width)) return;
  knob->setUIPosition(TavVector2D(x0 + width * value, y0));
}

void MainMenu::showTick(const char* id, bool shown) {
  if (UIActor* tick = findOptionsActor(id)) {
    tick->setVisible(shown);
    tick->setEnabled(false);
  }
}

void MainMenu::showOptions() {
  showProgressScreen(TavWString(kOptionsLayer));
  if (UILayer* game = gameui::layerOf(m_pGameLayer)) {
    game->setActive(false);
    game->setVisible(true);
  }
  setOverlayFade(0.0f, 2.0f);
  const bool hard = m_pProfile->getString(TavWString(kProfileDifficultyKey)) == "hard";
  if (UIActor* button = findOptionsActor(hard ? "menuBtn_Hard" : "menuBtn_Easy")) {
    UIEvent action(TavWString("action"), button->getId());
    button->handleUIEvent(&action);
  }
  placeSliderKnob("slider1", m_pProfile->getSfxVolume());
  placeSliderKnob("slider2", m_pProfile->getMusicVolume());
  placeSliderKnob("slider3", m_pProfile->getGamma());
  placeSliderKnob("slider4", m_pProfile->getRenderQuality());
  showTick("simplecursor_tick", m_pProfile->getCursor() > 0.5f);
  showTick("wm_tick", m_pProfile->getFullscreen() > 0.5f);
}

void MainMenu::onOptionSliderDragged() {
  UIActor* knob = m_pDragSlider;
  float x0 = 0.0f;
  float y0 = 0.0f;
  float width = 0.0f;
  if (!knob || !readSliderBounds(knob, x0, y0, width)) return;
  const TavVector2D p = knob->getUIPosition();
  float value = (p.x - x0) / width;
  const TavWString& id = knob->getId();
  if (id == "slider1") {
    m_pProfile->setSfxVolume(value);
  } else if (id == "slider2") {
    m_pProfile->setMusicVolume(value);
  } else if (id == "slider3") {
    const float snapped = snapGamma(value, m_pProfile->getGamma());
    if (snapped != value) knob->setUIPosition(TavVector2D(x0 + width * snapped, p.y));
    value = snapped;
    m_pProfile->setGamma(value);
  } else if (id == "slider4") {
    value = snapRenderQuality(value);
    knob->setUIPosition(TavVector2D(x0 + width * value, p.y));
    m_pProfile->setRenderQuality(value);
  } else {
    return;
  }
  applyProfileOptions();
}

void MainMenu::toggleOptionCheck(const TavWString& buttonId) {
  if (buttonId == "simplecursor_but") {
    m_pProfile->setCursor(1.0f - m_pProfile->getCursor());
    showTick("simplecursor_tick", m_pProfile->getCursor() > 0.5f);
  } else if (buttonId == "wm_but") {
    m_pProfile->setFullscreen(1.0f - m_pProfile->getFullscreen());
    showTick("wm_tick", m_pProfile->getFullscreen() > 0.5f);
  }
}

void MainMenu::closePopup(bool negativeClick) {
  hideTooltip();
  if (negativeClick) m_bNegativeClick = true;
  animateLayer(m_pPopupLayer, TavWString("fadeOut"));
}

void MainMenu::removePopup() {
  // The player has read that the old profile was kept aside: the first run's tips follow.
  if (m_popupLayerName == kProfileKeptLayer) {
    hidePopupLayer();
    showProgressScreen(TavWString(kTipsLayer));
    if (m_pPopupLayer) {
      // The popup answers first, as the first one did.
      if (UILayer* game = gameui::layerOf(m_pGameLayer)) game->setActive(false);
      return;
    }
  }
  showTooltipAtStylus();
  hidePopupLayer();
  if (UILayer* game = gameui::layerOf(m_pGameLayer)) game->setActive(true);
  setOverlayFade(1.0f, 2.0f);
  requestFullScreen(m_pProfile->getFullscreen() > 0.5f);
}

// Language

void MainMenu::setLanguage(const TavWString& code) {
  const TavWString language = resolveLanguageCode(code);
  ResourceManager* resources = ResourceManager::getInstance();
  const TavWString previousFolder = resources->getLanguagePath();
  // The name a first run gives an unnamed player is the old language's word for one.
  const TavWString previousDefaultName = menuText("Tamsel");
  resources->unloadResource(TavWString("txt"));
  m_pProfile->setLanguage(language);
  resources->setLanguagePath(getLanguageFolder(language));
  const uint32_t level = resources->getResourceLevel();
  resources->setResourceLevel(0);
  resources->loadPackage(TavWString("txtUI"), false, false);
  resources->setResourceLevel(level);
  // What was loaded once for the run follows at once: the story book's text and layout, and any
  // other string table still loaded from the old language. (Laying the book out goes through a
  // book screen of its own, which saves the profile as every screen does when it goes: with the
  // new language's tables loaded, a failure is told in that language.)
  StoryBook::followLanguage(previousFolder);
  // A player still called by the old language's word (the first run names the profile before
  // it asks for the language) is called by the new one's.
  const TavWString defaultName = menuText("Tamsel");
  if (!previousDefaultName.isEmptyString() && !defaultName.isEmptyString() &&
      m_pProfile->getProfileName() == previousDefaultName && !(defaultName == previousDefaultName)) {
    m_pProfile->setProfileName(defaultName);
  }
  // Saved once the new language's tables are loaded, so that a save that fails is told in the
  // language just chosen.
  m_pProfile->save();
  applyUIIncludes(TavWString("States/MainMenuPart1.xml"));
  if (UILayer* select = m_pUIManager->getLayer(TavWString(kLanguageLayer))) {
    select->setActive(false);
    if (GraphicsManager* g = GraphicsManager::peekInstance()) g->removeLayer(select);
  }
  if (!m_bFirstRun) {
    if (UILayer* options = m_pUIManager->getLayer(TavWString(kOptionsLayer))) {
      options->setActive(true);
      options->setVisible(true);
    }
    return;
  }
  m_bFirstRun = false;
  if (!showProfileKept()) showProgressScreen(TavWString(kTipsLayer));
}

bool MainMenu::showProfileKept() {
  TavWString keptFolder;
  const TavWString kept = m_pProfile->takeKeptFileName(&keptFolder);
  if (kept.isEmptyString()) return false;
  showProgressScreen(TavWString(kProfileKeptLayer));
  UILayer* popup = gameui::layerOf(m_pPopupLayer);
  UIActorText* text = popup ? dynamic_cast<UIActorText*>(popup->findActor(TavWString("kept_text"))) : nullptr;
  if (!text) {
    logMessage("ERROR: MainMenu: the popup \"%s\" and its \"kept_text\" are missing; the player is not told that "
               "the profile was kept as \"%s\"",
               kProfileKeptLayer, TavWStringToChar(kept).c_str());
    return m_pPopupLayer != nullptr;
  }
  // The file's name in the language's sentence, where it puts "<file>" (else after it).
  TavWString sentence = menuText("profile_kept_text");
  const TavWString marker("<file>");
  const int32_t at = sentence.find(marker);
  sentence = at >= 0 ? sentence.substring(0, at) + kept + sentence.substring(at + static_cast<int32_t>(marker.length()))
                     : sentence + " " + kept;
  // Then the folder it lies in (the profile's, or that of the file a link there leads to), on a
  // line of its own, so that the player can find it.
  const TavWString folder = keptFolder;
  if (!folder.isEmptyString()) {
    TavWString where = menuText("profile_kept_folder");
    const TavWString folderMarker("<folder>");
    const int32_t folderAt = where.find(folderMarker);
    where = folderAt >= 0 ? where.substring(0, folderAt) + folder +
                                where.substring(folderAt + static_cast<int32_t>(folderMarker.length()))
                          : folder;
    sentence += TavWString("\n") + where;
  }
  text->setText(TavWString("$") + sentence);
  return true;
}

TavWString MainMenu::menuText(const char* key) {
  TavWString text;
  StringManager* strings = StringManager::peekInstance();
  if (strings && strings->getString(TavWString(key), text)) return text;
  if (!m_stringTable) return TavWString();
  return formatString(TavWString(key));
}

// The menu's events and commands of the popups

bool MainMenu::onProfileEvent(UIEvent* event) {
  const TavWString& name = event->m_event;
  if (name == "showProfiles") {
    showProfiles();
  } else if (name == "fadeInProfiles") {
    enableActors(m_pPopupLayer);
    showTooltipAtStylus();
    const int32_t current = m_pProfile->getCurrentProfileIndex();
    if (current == 0) selectProfileSlot(1);
    selectProfileSlot(current);
  } else if (name == "fadeInPopup") {
    enableActors(m_pPopupLayer);
  } else if (name == "removePopup") {
    removePopup();
  } else if (name == "closeProfile") {
    closeProfiles();
  } else if (name.startsWith(TavWString("setProfile="))) {
    switchProfileSlot(parseProfileSlotEvent(name));
  } else if (name == "deleteProfile") {
    deleteCurrentProfile();
  } else if (name == "textChanged" || name == "textCleared") {
    // Typing into the current slot names its profile as it goes, so the delete button shows as
    // soon as the new profile has a name (and goes when the name is erased).
    UIActorTextField* field = getProfileSlotField(m_pProfile->getCurrentProfileIndex());
    if (!field || field->getId() != event->m_target) return false;
    storeTypedProfileName();
    updateProfileLayer();
  } else if (name == "showOptions") {
    showOptions();
  } else if (name == "closeOptions") {
    closePopup(true);
  } else if (name == "closeTips") {
    closePopup(false);
  } else if (name == "dragSlider") {
    onOptionSliderDragged();
  } else {
    return false;
  }
  return true;
}

bool MainMenu::onOptionsCommand(UICommand* command) {
  const TavWString& name = command->m_command;
  if (name == "toggleCheck") {
    toggleOptionCheck(command->getParam());
    return true;
  }
  if (name == "setLanguage") {
    setLanguage(command->getParam());
    return true;
  }
  return false;
}

void MainMenu::afterProfileCommand(UICommand* command) {
  if (command->m_command != "enableLayer" || command->getParam() != kDeleteLayer) return;
  UILayer* profiles = m_pUIManager->getLayer(TavWString(kProfileLayer));
  UIActor* button = profiles ? profiles->findActor(TavWString("deleteButton")) : nullptr;
  if (!button) return;
  const TavVector2D p = button->getUIPosition();
  openProfileDeleteDialog(p.x, p.y);
}
