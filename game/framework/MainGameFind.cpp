// MainGame: the find list, its labels and strike marks, the stylus, the click test and what a
// found item causes.
#include <cmath>
#include <cstdio>

#include "engine/core/math/Random.h"
#include "engine/core/object/Assert.h"
#include "engine/core/text/TavWStringToChar.h"
#include "engine/files/ResourceManager.h"
#include "engine/files/StringManager.h"
#include "engine/graphics/anim/GxAnim2DAttribute.h"
#include "engine/graphics/sprite/GxSpriteResource.h"
#include "engine/ui/UIActorButton.h"
#include "engine/ui/UIActorEffect.h"
#include "engine/ui/UIActorText.h"
#include "engine/ui/UILayer.h"
#include "engine/ui/UIManager.h"
#include "game/framework/GameManager.h"
#include "game/framework/ItemPicture.h"
#include "game/framework/MainGame.h"
#include "game/framework/MainGameMenu.h"
#include "game/framework/ProfileManager.h"
#include "game/framework/ScreenDataFailure.h"
#include "game/framework/UIHelpers.h"

namespace {

const TavRect kLabelBorder(0.0f, 0.0f, 170.0f, 20.0f);
const TavRect kSwappedLabelBorder(0.0f, 0.0f, 166.0f, 20.0f);
constexpr uint8_t kLabelTextFlags = 3;
const TavVector2D kStrikeScale(0.8f, 0.5f);
// Added to a label's position to place its strike mark: a label at (100, 200) gets its mark at
// (70, 184).
const TavVector2D kStrikeOffset(-30.0f, -16.0f);
constexpr uint8_t kStrikeAlpha = 100;
constexpr uint8_t kDoneLabelAlpha = 100;
constexpr float kStrikeRestoreDrop = 5.0f;
constexpr float kFlightLabelPause = 0.25f;  // after a flight, before the label's animations
constexpr float kSwapWithoutFade = 1.0f;
constexpr float kPointsTopMargin = 100.0f;  // points texts of presses above this drop lower
constexpr int32_t kMaxComboSound = 5;
// The negative x also serves as a signal: testClick reads a tap point with x below 0 as "no tap"
// and falls back to the press point.
const TavVector2D kOffScreen(-100.0f, -100.0f);

// The difficulty word of an item, or kUnset.
int32_t parseDifficulty(const TavWString& word) {
  if (word == "easy") return CategoryItem::kEasy;
  if (word == "medium") return CategoryItem::kMedium;
  if (word == "hard") return CategoryItem::kHard;
  return CategoryItem::kUnset;
}

void splitCommas(const TavWString& text, TavArray<TavWString>& out) {
  // An empty list must give no names at all, because buildFindList takes a non-empty result as an
  // exclusive list and would then reject the scene's other categories.
  if (text.isEmptyString()) return;
  const int32_t n = text.countFields(',');
  for (int32_t i = 0; i < n; ++i) out.add(text.getField(i, ','));
}

// The comma goes in only between names, so countFields(',') on the list equals the number of names
// added: "key" and then "coin" give "key,coin", two fields. completeEntry relies on this count.
void appendListed(TavWString& list, const TavWString& item) {
  if (!list.isEmptyString()) list += ",";
  list += item;
}

// A draw in 0..i, truncated.
uint32_t drawIndex(TavRandom& random, uint32_t i) {
  return static_cast<uint32_t>(random.range(0.0f, static_cast<float>(i)));
}

// "x,y" as two numbers; false when it does not hold two.
bool readPair(UIStyle* style, const char* name, TavVector2D& out) {
  // On failure the output keeps its old value, which is why readHudLayout zeroes its vectors
  // first. A missing style, a missing attribute and a wrong number of values are all reported the
  // same way.
  UIAttribute* attribute = style ? style->getAttribute(name) : nullptr;
  if (!attribute) return false;
  TavArray<float> values;
  attribute->asRealArray(values);
  if (values.size() != 2) return false;
  out.set(values[0], values[1]);
  return true;
}

// A null actor or animation is accepted and does nothing, so callers can pass the result of
// findAnim directly. The pause, rewind and delay are set on the attribute the actor holds after
// setAnim, hence the order.
void playAnimDelayed(UIActor* actor, const GxAnim* anim, float delay) {
  if (!actor || !anim) return;
  actor->setAnim(anim);
  if (GxAnim2DAttribute* own = actor->getAnim()) {
    own->setPaused(false);
    own->rewind();
    own->setDelay(delay);
  }
}

// Moves a label (stopping and restarting its scroll, whose base is its position).
void placeLabel(UIActorText* label, const TavVector2D& position, bool scroll) {
  label->stopScroll();
  label->setUIPosition(position);
  if (scroll) label->startScroll(MainGame::kLabelScrollSpeed, MainGame::kLabelClipWidth, MainGame::kLabelClipHeight);
}

void setClickable(ActorCategoryList* actors) {
  // A null list is a normal case here: completeEntry clears the actor list of a queued swap when
  // the entry that owns it is finished.
  if (!actors) return;
  for (auto* n = actors->begin(); n != actors->end(); n = actors->next(n)) n->value->setEnabled(true);
}

}  // namespace

// List build

void MainGame::computeQuotas(int32_t length, float easyRatio, float mediumRatio, int32_t& easy, int32_t& medium,
                             int32_t& hard) {
  // Adding 0.5 before the floor rounds to the nearest whole number. With length 10 and both ratios
  // 0.5 this gives 5 easy and 5 medium, and the length above 9 adds 1 hard.
  easy = static_cast<int32_t>(std::floor(static_cast<double>(length) * easyRatio + 0.5));
  medium = static_cast<int32_t>(std::floor(static_cast<double>(length) * mediumRatio + 0.5));
  hard = length > 9 ? 1 : 0;
  if (easy < 0) easy = 0;
  if (medium < 0) medium = 0;
  // Rounding and the hard item can push the sum past the length. Easy gives way first, then
  // medium, then hard: 5 + 5 + 1 for a length of 10 becomes 4 + 5 + 1. A sum below the length is
  // left as it is.
  while (easy + medium + hard > length && easy + medium + hard > 0) {
    if (easy >= 1) {
      --easy;
    } else if (medium >= 1) {
      --medium;
    } else {
      --hard;
    }
  }
}

// Orders the list in three stages: a seeded shuffle, a swap that brings the key item among the
// shown entries, and a selection by difficulty. The same seed gives the same result only if the
// entries arrive in the same order with the same options, which is what lets a saved game rebuild
// its list. Nothing is removed here; the caller cuts the list to length.
void MainGame::arrangeFindList(TavArray<CategoryItem*>& list, uint32_t seed, const ArrangeOptions& options) {
  const uint32_t size = list.size();
  if (size == 0) return;
  TavRandom random(seed);

  // Shuffle.
  for (uint32_t i = size - 1; i >= 1; --i) list.swap(i, drawIndex(random, i));

  // The key item goes among the shown entries.
  const uint32_t length = options.length > 0 ? static_cast<uint32_t>(options.length) : 0;
  const uint32_t listed = length < size ? length : size;
  uint32_t keyIndex = 0;
  // Without a key item, or when the list does not hold it, keyIndex stays 0 and the swap below
  // simply moves the first entry to a drawn shown place.
  for (uint32_t i = 0; i < size; ++i) {
    if (!options.keyItem.isEmptyString() && list[i]->name == options.keyItem) keyIndex = i;
  }
  const uint32_t shownMax = options.shown > 0 ? static_cast<uint32_t>(options.shown) : 0;
  const uint32_t shown = shownMax < listed ? shownMax : listed;
  if (shown > 1) list.swap(keyIndex, drawIndex(random, shown - 1));

  // Selection by the quotas: each position takes the first entry from it onward (up to end) that
  // qualifies.
  auto select = [&](uint32_t positions, uint32_t end) {
    // The quotas are local to each call, so the second selection starts with full quotas instead
    // of what the first one left over. Without ratios they are all 0 and only a key item can
    // qualify.
    int32_t quota[3] = {0, 0, 0};
    if (options.hasRatios) {
      computeQuotas(options.length, options.easyRatio, options.mediumRatio, quota[0], quota[1], quota[2]);
    }
    for (uint32_t position = 0; position < positions; ++position) {
      for (uint32_t k = position; k < end; ++k) {
        CategoryItem* entry = list[k];
        bool qualifies = false;
        // The key item qualifies without using up a quota. With an exclusive list the difficulty
        // branch is shut off, so apart from the key item the shuffled order stands.
        if (options.useKeyItem && !options.keyItem.isEmptyString() && entry->name == options.keyItem) {
          qualifies = true;
        } else if (!options.exclusive && entry->difficulty >= 0 && entry->difficulty <= 2 &&
                   quota[entry->difficulty] > 0) {
          --quota[entry->difficulty];
          qualifies = true;
        }
        if (qualifies) {
          // Swapping keeps every entry in the list, and the entry pushed out can still be taken
          // for a later position. When nothing qualifies, the position keeps the entry it has.
          list.swap(position, k);
          break;
        }
      }
    }
  };
  // The first pass decides which entries fall within the list length, drawing on all of them. The
  // second only reorders inside that group, so it can change which entries are shown first but not
  // which are listed.
  select(listed, size);
  // The shown part again, from the listed entries only.
  if (shownMax < length) select(shown, listed);
}

void MainGame::readHudLayout() {
  m_listStart.set(0.0f, 0.0f);
  m_listStep.set(0.0f, 0.0f);
  m_iListMax = 0;
  m_iListColumns = 0;
  UIStyle* hud = m_pHudProperties;
  const bool start = readPair(hud, "hidden_object_start_location", m_listStart);
  const bool step = readPair(hud, "hidden_object_size", m_listStep);
  UIAttribute* max = hud ? hud->getAttribute("hidden_object_max") : nullptr;
  UIAttribute* columns = hud ? hud->getAttribute("hidden_object_columns") : nullptr;
  if (max) m_iListMax = max->asInt();
  if (columns) m_iListColumns = columns->asInt();
  if (!start || !step || !max || !columns) {
    logMessage("WARNING: MainGame: \"hud_properties\" lacks a list layout attribute - Missing ones are 0");
  }
  // buildFindList casts this value to unsigned, where a negative number would turn into a huge
  // count and show every label.
  if (m_iListMax < 0) m_iListMax = 0;
}

int32_t MainGame::getListLength() {
  const int32_t length = m_pProfileManager->getInt(m_sceneId + ".itemsToFind");
  return length > 0 ? length : kDefaultListLength;
}

// Builds the list in a fixed order: read the layout, group the scene's actors into entries by
// category, arrange them by seed, enable the shown ones, cut the list to length, then create
// labels and strike marks. The layout must come first because m_iListMax sets how many entries are
// shown.
void MainGame::buildFindList() {
  UILayer* game = gameLayer();
  UILayer* hud = hudLayer();
  if (!game || !hud) return;

  readHudLayout();
  ArrangeOptions options;
  options.length = getListLength();
  options.shown = m_iListMax;
  if (m_globalProperties) {
    options.hasRatios = true;
    TavArray<float> ratios;
    if (UIAttribute* a = m_globalProperties->getAttribute("easy_to_medium_item_ratio")) a->asRealArray(ratios);
    if (ratios.size() >= 1) options.easyRatio = ratios[0];
    if (ratios.size() >= 2) options.mediumRatio = ratios[1];
  }

  clearFindList();
  // Stays 0 until the list has been arranged and cut, so a return before that point, for a missing
  // picture or an empty list, leaves it at 0.
  m_iListBuilt = 0;
  TavArray<TavWString> exclusive, avoid;
  splitCommas(m_pProfileManager->getString(m_sceneId + ".findItemsList"), exclusive);
  splitCommas(GameManager::getInstance()->getValue(m_sceneId + ".avoidList"), avoid);
  options.exclusive = !exclusive.isEmpty();
  options.keyItem = m_pProfileManager->getString(m_sceneId + ".keyItem");
  options.useKeyItem = !GameManager::getInstance()->getValue(TavWString("useKeyItem")).isEmptyString();

  // Collect the items by category, in layer order.
  const UILayer::ActorList& actors = game->getActorList();
  TavArray<TavWString> held;  // every category the scene holds
  for (auto* n = actors.begin(); n != actors.end(); n = actors.next(n)) {
    UIActor* actor = n->value;
    actor->show();
    // Items start disabled and are enabled later, when their entry is shown. The first actor of
    // the layer and those with a "background" attribute are enabled from the start.
    actor->setEnabled(n == actors.begin() || actor->getAttribute("background") != nullptr);
    const TavWString& id = actor->getId();
    if (id.startsWith(TavWString("STATIC"))) {
      actor->setEnabled(true);
      continue;
    }
    UIAttribute* category = actor->getAttribute("category");
    UIAttribute* difficultyWord = actor->getAttribute("difficulty");
    if (!category || !difficultyWord || id.startsWith(TavWString("EFFECT"))) continue;
    const int32_t difficulty = parseDifficulty(difficultyWord->m_value);
    if (difficulty == CategoryItem::kUnset) continue;
    const TavWString& name = category->m_value;
    // An item the player cannot see cannot be found: the scene is not played without its pictures.
    if (!hasItemPicture(actor)) return;
    // Recorded before the accept test, so a category that is merely avoided still counts as
    // present in the scene when the exclusive list is checked below.
    if (!gameui::listHolds(held, name)) held.add(name);
    // An exclusive list takes over completely: when it holds names, the avoid list is not
    // consulted.
    const bool accepted = options.exclusive ? gameui::listHolds(exclusive, name) : !gameui::listHolds(avoid, name);
    if (!accepted) continue;
    CategoryItem* entry = nullptr;
    for (uint32_t i = 0; i < m_findList.size() && !entry; ++i) {
      if (m_findList[i]->name == name) entry = m_findList[i];
    }
    if (!entry) {
      entry = new CategoryItem();
      entry->name = name;
      entry->actors = new ActorCategoryList();
      entry->difficulty = difficulty;
      m_findList.add(entry);
    } else if (entry->difficulty == CategoryItem::kEasy) {
      // An entry ends up with the hardest difficulty among its accepted actors, whatever their
      // order: easy, hard, medium gives hard, since a hard entry matches neither branch.
      entry->difficulty = difficulty;
    } else if (entry->difficulty == CategoryItem::kMedium && difficulty == CategoryItem::kHard) {
      entry->difficulty = CategoryItem::kHard;
    }
    entry->actors->pushBack(actor);
  }
  // Names of the list that the scene does not hold are the data's fault: named, and left out.
  TavWString unknown;
  for (uint32_t i = 0; i < exclusive.size(); ++i) {
    if (exclusive[i].isEmptyString() || gameui::listHolds(held, exclusive[i])) continue;
    unknown += unknown.isEmptyString() ? exclusive[i] : TavWString(", ") + exclusive[i];
  }
  if (!unknown.isEmptyString()) {
    logMessage("ERROR: MainGame: the item list for the scene \"%s\" names items it does not hold: %s",
               TavWStringToChar(getScenePath()).c_str(), TavWStringToChar(unknown).c_str());
  }
  // A scene with nothing to find could never be won.
  if (m_findList.isEmpty()) {
    reportScreenDataFailure(getScenePath(), options.exclusive ? "holds none of the items its list names"
                                                              : "holds no item to find");
    return;
  }

  uint32_t seed;
  if (m_bHasSavedGame) {
    seed = static_cast<uint32_t>(m_pProfileManager->getInt(m_sceneId + ".seed"));
  } else {
    // The mask keeps the seed within 0 to 16777215, so it survives being stored as a signed
    // integer and cast back when a saved game is loaded.
    seed = gameRandom.nextInt() & 0xFFFFFFu;
    m_pProfileManager->setInt(m_sceneId + ".seed", static_cast<int32_t>(seed));
  }
  arrangeFindList(m_findList, seed, options);

  // The shown entries are clickable; entries beyond the list length go.
  const uint32_t length = static_cast<uint32_t>(options.length);
  const uint32_t shownMax = static_cast<uint32_t>(m_iListMax);
  // Three limits apply: the entries there are, the places on the hud and the list length. Entries
  // past the hud's places stay disabled until completeEntry brings them in.
  for (uint32_t i = 0; i < m_findList.size() && i < shownMax && i < length; ++i) setClickable(m_findList[i]->actors);
  while (m_findList.size() > length) delete m_findList.popBack();
  m_iListBuilt = static_cast<int32_t>(m_findList.size());

  // Labels and strike marks.
  UIActorText* labelTemplate = dynamic_cast<UIActorText*>(hud->findActor(TavWString("tempHiddenObj")));
  UIActorButton* strikeTemplate = dynamic_cast<UIActorButton*>(hud->findActor(TavWString("tempStrikeThrough")));
  TAV_ASSERT(labelTemplate && strikeTemplate);
  if (!labelTemplate || !strikeTemplate) return;
  TavVector2D position = m_listStart;
  for (uint32_t k = 0; k < m_findList.size(); ++k) {
    CategoryItem* entry = m_findList[k];
    // Fixed now, while all actors are still in the list. onItemFound removes them one by one and
    // needs the starting count for the "found/total" label.
    entry->actors->total = static_cast<int32_t>(entry->actors->count());
    // Entries past shownMax get a hidden label and a grid position too. That position is
    // temporary, as a replacement takes over the place of the label it replaces.
    createLabel(entry, k, position, k < shownMax, labelTemplate, strikeTemplate);
    position.x += m_listStep.x;
    // A column count of 0 or less keeps every label on one row.
    if (m_iListColumns > 0 && (k + 1) % static_cast<uint32_t>(m_iListColumns) == 0) {
      // With 3 columns, a start of (10, 500) and a step of (150, 20), the labels sit at x 10, 160
      // and 310, and the fourth starts the next row at (10, 520).
      position.x = m_listStart.x;
      position.y += m_listStep.y;
    }
  }
}

// Returns true when the item can be drawn. Otherwise it reports the fault itself and returns
// false, upon which buildFindList gives up the whole list.
bool MainGame::hasItemPicture(UIActor* item) {
  UIActorButton* button = dynamic_cast<UIActorButton*>(item);
  if (!button) return true;  // drawn another way
  const TavWString& file = button->getSpriteResourceId();
  const GxSpriteResource* sprites =
      file.isEmptyString() ? nullptr : dynamic_cast<GxSpriteResource*>(ResourceManager::getInstance()->getResource(file));
  const ItemPictureFault fault = itemPictureFault(file, button->getSpriteAnim(), sprites, heldPictureProblem);
  if (fault.isNone()) return true;
  const TavWStringToChar id(item->getId());
  const TavWStringToChar problem(fault.problem);
  char cause[512];
  if (fault.picture) {
    std::snprintf(cause, sizeof cause, "%s, so the item \"%s\" has no picture", problem.c_str(), id.c_str());
  } else {
    std::snprintf(cause, sizeof cause, "gives no picture for the item \"%s\"", id.c_str());
  }
  // The player knows the item by the name the list shows, not by its id.
  const UIAttribute* category = item->getAttribute("category");
  const TavWString label = formatItemLabel(category ? category->m_value : item->getId(), 1, 1);
  // formatItemLabel puts a "$" in front of its result, and substring(1) drops it for the message.
  // The counts 1 and 1 passed above keep a "found/total" suffix out of the name.
  reportItemPictureFailure(fault.file, cause, fault.picture ? problem.c_str() : "gives no picture", label.substring(1));
  return false;
}

void MainGame::createLabel(CategoryItem* entry, uint32_t index, const TavVector2D& position, bool shown,
                           UIActorText* labelTemplate, UIActorButton* strikeTemplate) {
  UILayer* hud = hudLayer();
  UIActorText* label = new UIActorText();
  label->setUIManager(m_pUIManager);
  UIAttribute font(TavWString("textFont"), labelTemplate->getFontId());
  label->setAttribute(&font);
  // A label the layer refuses is still owned here and must be deleted. entry->label is set only
  // after the layer has accepted it, so users of the entry test it for null; the same goes for the
  // strike mark.
  if (!hud->addActor(label, TavWString("HidnObj") + TavWString::fromUnsigned(index))) {
    delete label;
    return;
  }
  label->setUIPosition(position);
  label->setBorder(kLabelBorder);
  // Visibility is more than looks: completeEntry treats an entry whose label is not visible as
  // waiting and free to be brought in.
  label->setVisible(shown);
  label->startScroll(kLabelScrollSpeed, kLabelClipWidth, kLabelClipHeight);
  const int32_t total = static_cast<int32_t>(entry->actors->count());
  label->setText(formatItemLabel(entry->name, total, total));
  label->setColor(labelTemplate->getTextColor());
  label->setTextFlags(kLabelTextFlags);
  entry->label = label;

  UIActorButton* strike = new UIActorButton();
  strike->setUIManager(m_pUIManager);
  UIAttribute sprite(TavWString("spriteResource"), strikeTemplate->getSpriteResourceId());
  strike->setAttribute(&sprite);
  if (!strikeTemplate->getSpriteAnim().isEmptyString()) strike->setSpriteAnim(strikeTemplate->getSpriteAnim());
  if (!hud->addActor(strike, TavWString("strike_") + TavWString::fromUnsigned(index))) {
    delete strike;
    return;
  }
  strike->setScale(kStrikeScale);
  strike->setUIPosition(position + kStrikeOffset);
  strike->setSpriteAlpha(kStrikeAlpha);
  strike->hide();
  entry->strike = strike;
}

// The result starts with "$". A name that starts with "$" is used as literal text; other names are
// looked up, and a failed lookup gives the name between "#" signs. The counter appears only for
// more than one item: "$Key" with 2 of 3 remaining gives "$Key 1/3".
TavWString MainGame::formatItemLabel(const TavWString& name, int32_t remaining, int32_t total) {
  TavWString text;
  if (name.startsWith(TavWString("$"))) {
    text = name.substring(1);
  } else if (StringManager* strings = StringManager::peekInstance()) {
    if (!strings->getString(name, text)) text = TavWString("#") + name + "#";
  } else {
    text = TavWString("#") + name + "#";
  }
  if (total > 1) {
    text += " ";
    text += TavWString::fromInt(total - remaining) + "/" + TavWString::fromInt(total);
  }
  return TavWString("$") + text;
}

// Stylus

void MainGame::onStylusDown(StylusEvent event) {
  if (event.getButton() == kButtonRight) {
    if (m_pProfileManager->getInt(TavWString("haveTorch")) > 0) m_fTorchSwitch = 1.0f;
  }
  if (event.getButton() != kButtonLeft) return;
  GameState::onStylusDown(event);
  UILayer* main = m_pMainLayer ? m_pMainLayer->m_pLayer : nullptr;
  if (main && main->isActive()) {
    m_pressPoint.set(event.getX(), event.getY());
    // Forgets the tap of an earlier click. Unless the release comes close to this press, testClick
    // uses the press point.
    m_tapPoint = kOffScreen;
    if (m_pNotFoundItEffect) {
      m_pNotFoundItEffect->setUIPosition(kOffScreen);
      m_pNotFoundItEffect->restart();
      m_pNotFoundItEffect->show();
    }
  }
}

void MainGame::onStylusUp(StylusEvent event) {
  GameState::onStylusUp(event);
  if (event.getButton() == kButtonRight) m_fTorchSwitch = 0.0f;
  const TavVector2D release(event.getX(), event.getY());
  // A release counts as a tap only when it is less than kTapHalfSide away on both axes. A drag
  // leaves m_tapPoint as it was, off the screen after a left press.
  if (std::fabs(m_pressPoint.x - release.x) < kTapHalfSide && std::fabs(m_pressPoint.y - release.y) < kTapHalfSide) {
    m_tapPoint = release;
  }
}

void MainGame::onStylusMove(StylusEvent event) {
  GameState::onStylusMove(event);
  const TavVector2D point(event.getX(), event.getY());
  for (uint32_t i = 0; i < m_findList.size(); ++i) {
    if (UIActorText* label = m_findList[i]->label) label->setScrollHold(label->isPointInside(point));
  }
}

// The click test

void MainGame::testClick(const UIEvent& event) {
  if (m_pPopupLayer || m_spamGuard.isBlocked()) return;
  const TavVector2D click = m_tapPoint.x >= 0.0f ? m_tapPoint : m_pressPoint;
  // Four corners of a square around the click, so an item is hit even when the click lands
  // slightly beside it.
  const TavVector2D probes[4] = {
      TavVector2D(click.x - kClickProbe, click.y - kClickProbe), TavVector2D(click.x + kClickProbe, click.y - kClickProbe),
      TavVector2D(click.x - kClickProbe, click.y + kClickProbe), TavVector2D(click.x + kClickProbe, click.y + kClickProbe)};
  UIActor* taken = nullptr;
  // The pending flag allows one find at a time: once it is set, this loop finds nothing until the
  // flag is cleared.
  for (uint32_t i = 0; i < m_findList.size() && !taken && !m_bItemFoundPending; ++i) {
    ActorCategoryList* actors = m_findList[i]->actors;
    for (auto* n = actors->begin(); n != actors->end() && !taken; n = actors->next(n)) {
      UIActor* actor = n->value;
      // The actor named by the event is taken directly, without a look at the probes. Any other
      // actor must be enabled and contain at least one probe.
      if (actor->getId() == event.m_target) {
        taken = actor;
        break;
      }
      if (!actor->isEnabled()) continue;
      for (const TavVector2D& probe : probes) {
        if (actor->isPointInside(probe)) {
          taken = actor;
          break;
        }
      }
    }
  }
  if (!taken) {
    m_spamGuard.recordClick();
    return;
  }
  m_bItemFoundPending = true;
  // Called only after the loops have ended, because it removes the actor from the list they walk
  // and may delete the entry itself.
  onItemFound(taken, false);
  if (m_pFoundItEffect) {
    m_pFoundItEffect->setUIPosition(click);
    m_pFoundItEffect->restart();
    m_pFoundItEffect->show();
  }
  if (m_pNotFoundItEffect) m_pNotFoundItEffect->hide();
}

// A found item

void MainGame::addPointsText(const TavWString& templateId, const TavWString& format, int32_t value,
                             const TavWString& id) {
  UILayer* hud = hudLayer();
  const GxAnim* anim = m_pUIManager->findAnim(TavWString("fadeOutPoints"));
  UIActorText* source = hud ? dynamic_cast<UIActorText*>(hud->findActor(templateId)) : nullptr;
  if (!anim || !source) return;
  UIActorText* text = new UIActorText();
  text->setUIManager(m_pUIManager);
  UIAttribute font(TavWString("textFont"), source->getFontId());
  text->setAttribute(&font);
  if (source->getTextFlagsIndex() >= 0) {
    UIAttribute flags(TavWString("textFlags"), TavWString::fromInt(source->getTextFlagsIndex()));
    text->setAttribute(&flags);
  }
  if (!hud->addActor(text, id)) {
    delete text;
    return;
  }
  TavVector2D position = m_pressPoint + source->getPosition();
  // The template's own position serves as an offset from the press. With an offset of -20, a press
  // at y 300 puts the text at 280, while a press at y 60 gives 60 - 20 + 100 = 140, away from the
  // top edge.
  if (m_pressPoint.y < kPointsTopMargin) position.y += kPointsTopMargin;
  text->setUIPosition(position);
  playAnimDelayed(text, anim, 0.0f);
  text->show();
  text->setColor(source->getTextColor());
  text->setText(TavWString("$") + formatString(format, {value}));
}

// Serves both a live find and the replay of an earlier one. When restoring, the actor is just
// hidden: no points, sounds or flight, and nothing is added to the lists of found things.
void MainGame::onItemFound(UIActor* actor, bool restoring) {
  if (!actor) return;
  uint32_t index = 0;
  CategoryItem* entry = nullptr;
  for (uint32_t i = 0; i < m_findList.size() && !entry; ++i) {
    if (m_findList[i]->actors->find(actor) != m_findList[i]->actors->end()) {
      entry = m_findList[i];
      index = i;
    }
  }
  if (!entry) return;

  // The effects that belong to the item go with it.
  if (UILayer* game = gameLayer()) {
    const UILayer::ActorList& actors = game->getActorList();
    for (auto* n = actors.begin(); n != actors.end(); n = actors.next(n)) {
      const TavWString& id = n->value->getId();
      if (!id.startsWith(TavWString("EFFECT"))) continue;
      const int32_t separator = id.find(TavWString("_"));
      // An effect belongs to the item whose id follows the underscore: "EFFECT1_lamp" goes with
      // "lamp". An effect id without an underscore belongs to no item.
      if (separator < 0 || id.substring(separator + 1) != actor->getId()) continue;
      n->value->setEnabled(false);
      n->value->hide();
    }
  }

  float labelDelay = 0.0f;
  if (restoring) {
    actor->hide();
  } else {
    appendListed(m_foundActorIds, actor->getId());
    addPointsText(TavWString("tempPoints"), TavWString("points_format"), static_cast<int32_t>(m_fPoints),
                  TavWString("PointsObj") + actor->getId());
    if (m_iComboCount > 0) {
      // The bonus comes on top of the normal points: a combo count of 3 with 100 points shows a
      // second text of 300.
      addPointsText(TavWString("tempBonusPoints"), TavWString("speed_bonus_format"),
                    static_cast<int32_t>(static_cast<float>(m_iComboCount) * m_fPoints),
                    TavWString("BonusPtsObj") + actor->getId());
    }
    // Keeps the sound name within the numbered range: a combo count of 7 still plays
    // Object_Select_Success5.wav.
    const int32_t combo = m_iComboCount < kMaxComboSound ? m_iComboCount : kMaxComboSound;
    playSceneSound(TavWString("Sound/Object_Select_Success") + TavWString::fromInt(combo) + ".wav", 0);
    // The returned delay is handed on to completeEntry, so the label's own animations wait for the
    // flight. It stays 0 without a label or when restoring.
    if (entry->label) labelDelay = startFoundFlight(actor, entry->label->getUIPosition());
    playSceneSound(TavWString("Sound/Object_Text_Fade.wav"), 0);
    hideHintSparkSoon();
  }

  // The actor must leave the list before the label is written, since the count is what remains:
  // the first find of three leaves 2 and the label reads 1/3.
  entry->actors->remove(actor);
  actor->setEnabled(false);
  if (entry->label) {
    entry->label->setText(formatItemLabel(entry->name, static_cast<int32_t>(entry->actors->count()), entry->actors->total));
  }
  // Has to stay the last step, as completeEntry deletes the entry.
  if (entry->actors->isEmpty()) completeEntry(entry, index, labelDelay, restoring);
}

// Finishes an entry whose last actor was found: takes it off the list, brings in a waiting entry
// if there is one, and deletes it. A live find animates the change and counts toward unlocking
// scenes; a restored one puts the labels straight into their final state.
void MainGame::completeEntry(CategoryItem* entry, uint32_t index, float labelDelay, bool restoring) {
  // The torch comes with the first lantern.
  if (entry->name == "lantern" && m_pProfileManager->getInt(TavWString("haveTorch")) == 0) {
    showProgressScreen(TavWString("OptionsLayer"));
    if (UILayer* game = gameLayer()) {
      game->setActive(false);
      game->setVisible(true);
    }
    showClockArrows();
    m_pProfileManager->setInt(TavWString("haveTorch"), 1);
    m_pProfileManager->setInt(TavWString("firstHint"), 1);
  }

  // Removed before the search below, so the finished entry cannot be picked as its own
  // replacement. The index must still be the one onItemFound found.
  m_findList.remove(index);
  if (entry->label) entry->label->setAlpha(kDoneLabelAlpha);

  // The replacement: a waiting entry of the same difficulty, else any waiting one (the last).
  CategoryItem* replacement = nullptr;
  // The test comes before the decrement, so the unsigned index runs from the last entry down to 0
  // without wrapping: size 3 visits 2, 1, 0.
  for (uint32_t i = m_findList.size(); i-- > 0 && !replacement;) {
    CategoryItem* other = m_findList[i];
    if (other->label && !other->label->isVisible() && other->difficulty == entry->difficulty) replacement = other;
  }
  for (uint32_t i = m_findList.size(); i-- > 0 && !replacement;) {
    CategoryItem* other = m_findList[i];
    if (other->label && !other->label->isVisible()) replacement = other;
  }

  if (!restoring) {
    if (entry->strike) entry->strike->show();
    if (replacement) {
      queueLabelSwap(entry, replacement, labelDelay);
    } else {
      if (entry->label) playAnimDelayed(entry->label, m_pUIManager->findAnim(TavWString("crossedText")), labelDelay);
      playAnimDelayed(entry->strike, m_pUIManager->findAnim(TavWString("strikeAnim")), labelDelay);
    }
  } else if (replacement) {
    // The replacement takes over the finished label's place at once, with no queue or fade, so
    // that the next restored item already sees the final layout.
    if (entry->label) entry->label->hide();
    if (replacement->label && entry->label) {
      placeLabel(replacement->label, entry->label->getUIPosition(), false);
    }
    if (replacement->strike && entry->strike) replacement->strike->setUIPosition(entry->strike->getUIPosition());
    if (replacement->label) {
      replacement->label->show();
      replacement->label->startScroll(kLabelScrollSpeed, kLabelClipWidth, kLabelClipHeight);
    }
    setClickable(replacement->actors);
  } else {
    if (entry->label) entry->label->setAlpha(kDoneLabelAlpha);
    if (entry->strike) {
      entry->strike->show();
      entry->strike->setUIPosition(entry->strike->getUIPosition() + TavVector2D(0.0f, kStrikeRestoreDrop));
    }
  }

  if (!restoring) {
    // Must come before the count below, which includes this entry through countFields.
    appendListed(m_itemsFound, entry->name);
    // The scene's saved count is replaced by the names in m_itemsFound so they are not counted
    // twice: 40 found overall, 5 of them saved for this scene, and 7 names now give 42.
    const int32_t count = MainGameMenu::getCurrentLocationItemsFound() -
                          m_pProfileManager->getInt(m_sceneId + ".iTotalFound") + m_itemsFound.countFields(',');
    if (MainGameMenu::isUnlockThreshold(count)) {
      if (UILayer* hud = hudLayer()) {
        if (UIActor* unlocked = hud->findActor(TavWString("scenes_unlocked"))) {
          unlocked->show();
          playAnimDelayed(unlocked, m_pUIManager->findAnim(TavWString("textFlyFromRight")), 0.0f);
        }
      }
    }
  }
  // A queued swap must not reach the actor list of an entry that is gone.
  for (LabelSwap* swap = m_pLabelQueueHead; swap; swap = swap->next) {
    if (swap->newActors == entry->actors) swap->newActors = nullptr;
  }
  delete entry;
}

// Fades the old label and strike out and queues the moment when the new ones take their place.
// Each queued delay counts from the swap before it, and m_fLabelQueueTime holds the time left
// until the last one.
void MainGame::queueLabelSwap(CategoryItem* entry, CategoryItem* replacement, float labelDelay) {
  const GxAnim* fadeOutText = m_pUIManager->findAnim(TavWString("fadeOutText"));
  playAnimDelayed(entry->strike, m_pUIManager->findAnim(TavWString("fadeOutSwipe")), labelDelay);
  if (entry->label) playAnimDelayed(entry->label, fadeOutText, labelDelay);
  LabelSwap* swap = takeLabelSwap();
  if (swap) {
    swap->oldLabel = entry->label;
    swap->oldStrike = entry->strike;
    swap->newLabel = replacement->label;
    swap->newStrike = replacement->strike;
    swap->newActors = replacement->actors;
    // Turns the wait from now into a wait after the last queued swap. With a fade of 1.0 and a
    // label delay of 0.5, the first swap waits 1.5. A second find 0.25 later also needs 1.5, but
    // 1.25 is already queued, so it stores 0.25.
    float delay = labelDelay + (fadeOutText ? fadeOutText->getDuration() : kSwapWithoutFade) - m_fLabelQueueTime;
    // A swap that would be due before the last queued one runs together with it instead, which
    // keeps the queue in order.
    if (delay < 0.0f) delay = 0.0f;
    swap->delay = delay;
    m_fLabelQueueTime += delay;
    if (m_pLabelQueueTail) {
      m_pLabelQueueTail->next = swap;
    } else {
      m_pLabelQueueHead = swap;
    }
    m_pLabelQueueTail = swap;
  } else {
    // Every pooled swap is pending: the replacement comes in at once.
    logMessage("WARNING: MainGame: no free label swap - Label replaced at once");
    if (entry->label) entry->label->hide();
    if (entry->strike) entry->strike->hide();
    if (replacement->label && entry->label) placeLabel(replacement->label, entry->label->getUIPosition(), true);
    if (replacement->strike && entry->strike) replacement->strike->setUIPosition(entry->strike->getUIPosition());
    if (replacement->label) replacement->label->show();
    setClickable(replacement->actors);
    return;
  }
  if (replacement->label) {
    // Shown but fully transparent: being visible marks the entry as taken, so another completed
    // entry cannot choose it too, while the player sees nothing until the swap is due.
    replacement->label->setAlpha(0);
    replacement->label->show();
  }
}

// Runs every swap that has come due in this time step. With delays 0.1, 0.05 and 0.3 and a step of
// 0.2, the first two run, 0.05 is left over, and the third then waits 0.25.
void MainGame::updateLabelQueue(float seconds) {
  if (!m_pLabelQueueHead) return;
  m_fLabelQueueTime -= seconds;
  float t = seconds;
  const GxAnim* fadeIn = m_pUIManager->findAnim(TavWString("fadeInText"));
  while (m_pLabelQueueHead && m_pLabelQueueHead->delay <= t) {
    LabelSwap* swap = m_pLabelQueueHead;
    t -= swap->delay;
    TavVector2D labelPosition, strikePosition;
    if (swap->oldLabel) {
      // Read when the swap is due, not when it was queued: the old label may itself have been
      // moved into place by an earlier swap in the queue.
      labelPosition = swap->oldLabel->getUIPosition();
      swap->oldLabel->hide();
    }
    if (swap->oldStrike) {
      strikePosition = swap->oldStrike->getUIPosition();
      swap->oldStrike->hide();
    }
    if (swap->newLabel) {
      // Scrolling is left off here and started below, once the label has its new border and is
      // shown.
      placeLabel(swap->newLabel, labelPosition, false);
      if (fadeIn) {
        swap->newLabel->setAlpha(0);
        playAnimDelayed(swap->newLabel, fadeIn, 0.0f);
      }
      swap->newLabel->setBorder(kSwappedLabelBorder);
      swap->newLabel->show();
      swap->newLabel->startScroll(kLabelScrollSpeed, kLabelClipWidth, kLabelClipHeight);
    }
    if (swap->newStrike) swap->newStrike->setUIPosition(strikePosition);
    // The new items become clickable only now, together with their label. The list is null if its
    // entry has been finished in the meantime.
    setClickable(swap->newActors);
    // The next link is read before the swap goes back to the pool, after which it may be reused.
    m_pLabelQueueHead = swap->next;
    returnLabelSwap(swap);
  }
  if (!m_pLabelQueueHead) {
    // A tail left pointing at a returned swap would make the next queueLabelSwap append to it and
    // lose the new one. The time is reset because the last step may have taken it below 0.
    m_pLabelQueueTail = nullptr;
    m_fLabelQueueTime = 0.0f;
    return;
  }
  // The time left over after the finished swaps counts toward the new head. Later delays need no
  // change, as each is relative to the one before.
  m_pLabelQueueHead->delay -= t;
}
