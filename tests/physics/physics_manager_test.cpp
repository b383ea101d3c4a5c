// The world's membership: adding in order of mass, numbering, refusals and removal.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/physics/PhysicsManager.h"
#include "tests/physics/PhysicsTestSupport.h"
#include "tests/support/LogCapture.h"

using namespace physics_test;

TEST(PhysicsManager, ListsBodiesByMassAndNumbersThem) {
  WorldHolder holder;
  PhysicsManager& world = *holder;
  EXPECT_EQ(world.getPriority(), 400);
  EXPECT_STREQ(world.getClassName(), "PhysicsManager");
  const float masses[] = {2.0f, 1.0f, 2.0f, 0.5f, 3.0f};
  std::vector<std::unique_ptr<PhysicsActor>> bodies;
  for (float m : masses) {
    bodies.emplace_back(new PhysicsActor());
    place(*bodies.back(), makeSphere(1.0f, m), TavVector3D());
    world.addActor(bodies.back().get());
  }
  const auto& list = world.getActors();
  ASSERT_EQ(list.size(), 5u);
  // Ascending mass; equal masses in the order added.
  const PhysicsActor* expected[] = {bodies[3].get(), bodies[1].get(), bodies[0].get(), bodies[2].get(), bodies[4].get()};
  for (uint32_t i = 0; i < 5; ++i) EXPECT_EQ(list[i], expected[i]) << i;
  for (uint16_t i = 0; i < 5; ++i) {
    EXPECT_EQ(bodies[i]->getId(), i);
    EXPECT_EQ(bodies[i]->getWorld(), &world);
    EXPECT_TRUE(world.getDetector()->holds(bodies[i].get()));
  }
  EXPECT_EQ(world.getNextId(), 5u);

  // Added again: left as it is.
  {
    LogCapture log;
    world.addActor(bodies[0].get());
    EXPECT_TRUE(log.contains("added twice"));
  }
  EXPECT_EQ(list.size(), 5u);
  EXPECT_EQ(bodies[0]->getId(), 0);

  world.removeActor(bodies[1].get());
  EXPECT_EQ(list.size(), 4u);
  EXPECT_EQ(bodies[1]->getWorld(), nullptr);
  EXPECT_FALSE(world.getDetector()->holds(bodies[1].get()));
  world.removeActor(bodies[1].get());  // not held: nothing
  EXPECT_EQ(list.size(), 4u);
  bodies[0]->setWorld(nullptr);
  EXPECT_EQ(list.size(), 3u);
  for (auto& b : bodies) b->setWorld(nullptr);
  EXPECT_EQ(list.size(), 0u);
}

TEST(PhysicsManager, RefusedBodyIsLinkedButNotListed) {
  WorldHolder holder;
  PhysicsManager& world = *holder;
  PhysicsActor bare;
  {
    LogCapture log;
    world.addActor(&bare);
    EXPECT_TRUE(log.contains("WARNING! unable to add physics actor to collision detector."));
  }
  EXPECT_EQ(bare.getWorld(), &world);
  EXPECT_EQ(world.getActors().size(), 0u);
  // Given a shape, the same body joins on a second try and stays held.
  place(bare, makeSphere(1.0f), TavVector3D());
  world.addActor(&bare);
  EXPECT_EQ(world.getActors().size(), 1u);
  EXPECT_TRUE(world.getDetector()->holds(&bare));
  EXPECT_EQ(bare.getWorld(), &world);
  bare.setWorld(nullptr);
}

TEST(PhysicsManager, The1025thBodyIsRefused) {
  WorldHolder holder;
  PhysicsManager& world = *holder;
  std::vector<std::unique_ptr<PhysicsActor>> bodies;
  for (int i = 0; i < 1025; ++i) {
    bodies.emplace_back(new PhysicsActor());
    place(*bodies.back(), makeSphere(1.0f), TavVector3D(0, 0, static_cast<float>(i)));
  }
  LogCapture log;
  for (auto& b : bodies) world.addActor(b.get());
  EXPECT_EQ(world.getActors().size(), 1024u);
  EXPECT_TRUE(log.contains("buffer is full"));
  EXPECT_TRUE(log.contains("unable to add physics actor"));
  world.removeActor(bodies[7].get());
  world.addActor(bodies[1024].get());
  EXPECT_EQ(world.getActors().size(), 1024u);
  EXPECT_TRUE(world.getDetector()->holds(bodies[1024].get()));
  for (auto& b : bodies) b->setWorld(nullptr);
}
