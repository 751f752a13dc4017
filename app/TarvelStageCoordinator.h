#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "TarvelDmxPatch.h"
#include "TarvelHeadMotion.h"
#include "scene/Scene.h"

class TarvelStore;

// Builds the fixed stage on the kit scene graph and drives it from the store: the stacks rebuilt
// on a pair-count change, the beat pulse in beam opacity and wash intensity, the cue's colours,
// the beams' swing. While the store holds a DMX look, that look drives the heads, wash, backdrop
// and haze instead: colours and dimmers at once, pan and tilt through each head's yoke motion,
// starting from where the beam points. It never changes the rig; its only write into the store
// is the time step.
// Main thread only. Renderers mirror scene() and read nothing back.
class TarvelStageCoordinator final {
public:
    // Loads the named model as a subtree, or returns null when it is missing or unreadable.
    using ModelLoader = std::function<std::shared_ptr<orvane::scene::Node>(std::string_view name)>;

    // An empty loader loads nothing: the stage then has no models.
    TarvelStageCoordinator(TarvelStore& store, ModelLoader loadModel);

    // Builds the fixed graph into scene() and ends with one syncVisuals(). Call once.
    void buildScene();
    // Applies the store's current state to the animated nodes.
    void syncVisuals();
    // One rendered frame at renderer time `time` (seconds): the frame's duration (1/60 for the
    // first frame, then limited to 0.004...0.033), the store's step when `stepsStore` (only one
    // view advances the shared store, however many windows show it), then syncVisuals().
    void frameTick(double time, bool stepsStore);

    [[nodiscard]] orvane::scene::Scene& scene() { return scene_; }
    [[nodiscard]] const std::shared_ptr<orvane::scene::Node>& subStacksRoot() const {
        return subStacksRoot_;
    }
    [[nodiscard]] const std::vector<std::shared_ptr<orvane::scene::Node>>& beamNodes() const {
        return beamNodes_;
    }
    [[nodiscard]] const std::vector<std::shared_ptr<orvane::scene::Material>>& beamMats() const {
        return beamMats_;
    }
    [[nodiscard]] const std::shared_ptr<orvane::scene::Light>& stageWashLight() const {
        return stageWashLight_;
    }
    [[nodiscard]] const std::shared_ptr<orvane::scene::Material>& backdropMat() const {
        return backdropMat_;
    }
    [[nodiscard]] const std::shared_ptr<orvane::scene::Node>& cameraNode() const {
        return cameraNode_;
    }

private:
    void rebuildSubStacks();
    void syncCueLook();
    void syncDmxLook(const TarvelDmxRigLook& look);

    TarvelStore& store_;
    ModelLoader loadModel_;
    orvane::scene::Scene scene_;
    std::shared_ptr<orvane::scene::Node> subStacksRoot_;
    std::vector<std::shared_ptr<orvane::scene::Node>> beamNodes_;
    std::vector<std::shared_ptr<orvane::scene::Material>> beamMats_;
    std::shared_ptr<orvane::scene::Light> stageWashLight_;
    std::shared_ptr<orvane::scene::Material> backdropMat_;
    std::shared_ptr<orvane::scene::Node> cameraNode_;
    std::array<TarvelHeadMotion, 6> headMotion_;
    bool followingDmx_ = false;
    std::int64_t lastSubPairs_ = -1;
    double lastTime_ = 0.0;
};
