// The spawn points of one zone scene, set with the scene.
#pragma once

#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/engine.h"

namespace Zelvo::Project::Scripts::Core {

struct SpawnPoint {
    glm::vec3 position{0};
    glm::quat rotation{1, 0, 0, 0};
};

class SpawnPointsHolder : public Expo::Platform::Component {
public:
    std::vector<SpawnPoint> spawnPosList;
};

}  // namespace Zelvo::Project::Scripts::Core
