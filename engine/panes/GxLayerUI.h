#pragma once
#include <cstdint>

#include "engine/core/containers/Map.h"
#include "engine/core/text/TavWString.h"
#include "engine/graphics/camera/GxCamera3D.h"
#include "engine/graphics/camera/GxCamera3DData.h"
#include "engine/graphics/core/GxLayer.h"

class GxActorUI;
class GxUIResource;

// The layer of one pane layout: selected on a layout of a ".arc" archive, it owns the layout's
// panes by id (the controller's root pane among them, under "RootPane"), updates them every
// frame in ascending id order and hands them out by id. It draws nothing itself: drawing a pane
// layout is the pane runtime's, which this platform does not have (the archive handle stays
// null).
//
// Ownership: a pane stored by addActor belongs to the layer, which deletes it in clearPanes, in
// reset and when it is destroyed. A pane that addActor refuses stays the caller's.
class GxLayerUI : public GxLayer {
public:
  TAV_CLASS_NAME(GxLayerUI)
  using PaneMap = TavMap<GxActorUI*, TavWString>;

  GxLayerUI();
  ~GxLayerUI() override;

  int32_t getType() const override { return kTypeUI; }
  void reset() override;
  void update(float dt) override;
  void render() override {}

  // False for a null resource; otherwise logs the layout's name and succeeds (the resource is
  // not kept).
  bool setLayout(GxUIResource* resource, const TavWString& layoutName);
  // Stores the pane under id and takes it over. An id already present keeps its pane: the
  // refusal is logged and false comes back, and the pane stays the caller's to delete.
  bool addActor(GxActorUI* pane, const TavWString& id);
  GxActorUI* findPane(const TavWString& id) const;
  void hidePaneById(const TavWString& id);
  void showPaneById(const TavWString& id);
  const PaneMap& getPanes() const { return m_panes; }
  PaneMap& getPanes() { return m_panes; }
  void* getArchiveHandle() const { return m_pArchive; }
  void show() { m_bVisible = true; }
  void hide() { m_bVisible = false; }
  bool isVisible() const { return m_bVisible; }
  // Deletes every pane.
  void clearPanes();
  // A camera on the layer's default camera data.
  GxCamera3D getCamera() { return GxCamera3D(&m_cameraData); }

private:
  PaneMap m_panes;
  char* m_pArchive;  // the pane runtime's selected layout (owned); null on this platform
  bool m_bVisible;
  GxCamera3DData m_cameraData;
};
