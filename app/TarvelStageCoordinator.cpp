/*
 * Builds one stage graph and then, frame by frame, writes the store's state into the nodes,
 * materials and lights it kept pointers to. frameTick() optionally steps the store, advances the
 * heads' yoke motion and ends in syncVisuals(), which rebuilds the stacks if their count changed
 * and then applies either the DMX look or the cue's. Beams, their materials and their yoke motions
 * share one index from 0 to 5. followingDmx_ records which source posed the beams last, so a
 * change to DMX can take over their pose.
 */
#include "TarvelStageCoordinator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "TarvelStore.h"
#include "realism/OrvaneSceneKitRealism.h"

using namespace orvane::scene;

namespace {

struct CuePalette {
    Color beamA, beamB, backdrop, wash;
};

// cyanStrobe leaves the switch for the final return, which also serves a value outside the
// enumeration.
CuePalette paletteFor(StageLightingCue cue) {
    switch (cue) {
        case StageLightingCue::goldenSpot:
            return {{1.0, 0.78, 0.24}, {1.0, 0.94, 0.72}, {0.38, 0.24, 0.08}, {1.0, 0.8, 0.36}};
        case StageLightingCue::ultravioletClub:
            return {{0.58, 0.2, 1.0}, {0.12, 0.96, 0.72}, {0.22, 0.08, 0.42}, {0.65, 0.3, 1.0}};
        case StageLightingCue::cyanStrobe: break;
    }
    return {{0.08, 0.92, 1.0}, {1.0, 0.16, 0.78}, {0.1, 0.3, 0.56}, {0.2, 0.86, 1.0}};
}

std::shared_ptr<Node> addNode(Node& parent, Vec3 position) {
    auto node = Node::make();
    node->position = position;
    parent.addChild(node);
    return node;
}

std::shared_ptr<Node> addBox(Node& parent, Box box, std::shared_ptr<Material> material,
                             Vec3 position) {
    auto node = addNode(parent, position);
    node->geometry = Geometry::make(box, std::move(material));
    return node;
}

}  // namespace

// std::function throws when called empty, so an empty loader is replaced by one that returns null
// and the calls below need no test.
TarvelStageCoordinator::TarvelStageCoordinator(TarvelStore& store, ModelLoader loadModel)
    : store_(store),
      loadModel_(loadModel ? std::move(loadModel)
                           : [](std::string_view) { return std::shared_ptr<Node>(); }),
      subStacksRoot_(Node::make()),
      stageWashLight_(Light::make(LightType::omni)),
      backdropMat_(Material::make(LightingModel::physicallyBased)) {}

// subStacksRoot_ is still empty when attached; the closing syncVisuals() fills it. A second call
// would append six more beams and push the beam index past the six entries of headMotion_.
void TarvelStageCoordinator::buildScene() {
    Node& root = *scene_.rootNode();
    scene_.background = {0.03, 0.04, 0.09, 1.0};
    addCameraAndLights(root);
    addDeckAndBackdrop(root);
    addModels(root);
    root.addChild(subStacksRoot_);
    addBeams(root);
    syncVisuals();
}

void TarvelStageCoordinator::addCameraAndLights(Node& root) {
    auto camera = Camera::make();
    camera->fieldOfView = 46.0;
    camera->zNear = 0.1;
    camera->zFar = 140.0;
    camera->wantsHDR = false;
    camera->screenSpaceAmbientOcclusionIntensity = 0.0;
    cameraNode_ = addNode(root, {6.2f, 4.4f, 12.2f});
    cameraNode_->camera = std::move(camera);
    // TarvelSceneView gives the camera orbit this same point, so the two have to change together.
    cameraNode_->lookAt({0.0f, 2.0f, 0.0f});

    addNode(root, {0.0f, 4.4f, 1.8f})->light = stageWashLight_;

    auto key = Light::make(LightType::directional);
    key->intensity = 520.0;
    key->color = {0.9, 0.94, 1.0, 1.0};
    key->castsShadow = true;
    key->shadowMode = ShadowMode::forward;
    auto keyNode = addNode(root, {5.0f, 9.0f, 8.0f});
    keyNode->light = std::move(key);
    keyNode->lookAt({0.0f, 1.0f, 0.0f});

    OrvaneSceneKitRealism::attachNeuralRadianceBounceLight(
        scene_, {0.0f, 3.8f, 0.0f}, {0.24f, 0.78f, 1.0f}, {0.86f, 0.18f, 0.72f}, 260.0);
}

void TarvelStageCoordinator::addDeckAndBackdrop(Node& root) {
    // The heads are aimed at the deck and the backdrop: those two show where the beams land.
    auto deck = OrvaneSceneKitRealism::makeWeatheredMaterial(
        WeatheringMaterialPreset::carbonFiberWeave, 128);
    deck->catchesBeams = true;
    // A box 0.65 high centred at 0.325 stands on y = 0 with its top at 0.65, the height at which
    // the models are placed.
    addBox(root, {9.6f, 0.65f, 5.2f, 0.04f}, std::move(deck), {0.0f, 0.325f, 0.0f});

    auto strip = Material::make(LightingModel::constant);
    strip->baseColor = Color{0.1, 0.92, 1.0, 1.0};
    addBox(root, {9.5f, 0.06f, 0.06f, 0.01f}, std::move(strip), {0.0f, 0.62f, 2.61f});

    auto floor = Material::make(LightingModel::physicallyBased);
    floor->baseColor = Color{0.06, 0.07, 0.11, 1.0};
    floor->roughness = 0.25;
    // Half the thickness below zero puts the floor's top at y = 0, level with the deck's
    // underside.
    addBox(root, {24.0f, 0.1f, 24.0f, 0.0f}, std::move(floor), {0.0f, -0.05f, 0.0f});

    backdropMat_->lightingModel = LightingModel::constant;
    backdropMat_->catchesBeams = true;
    addBox(root, {6.4f, 3.1f, 0.12f, 0.03f}, backdropMat_, {0.0f, 2.55f, -2.05f});
}

// A model that fails to load is left out and the rest of the stage is still built.
void TarvelStageCoordinator::addModels(Node& root) {
    if (auto truss = loadModel_("fab_tl_truss_arch")) {
        truss->position = {0.0f, 0.65f, -0.25f};
        root.addChild(std::move(truss));
    }
    if (auto booth = loadModel_("fab_tl_dj_booth")) {
        booth->position = {0.0f, 0.65f, 0.85f};
        root.addChild(std::move(booth));
    }
}

void TarvelStageCoordinator::addBeams(Node& root) {
    for (int i = 0; i < 6; ++i) {
        auto head = Node::make();
        // The heads stand one unit apart, from x = -2.5 to 2.5, centred on the stage.
        head->position = {static_cast<float>(i) - 2.5f, 4.55f, -0.25f};
        auto material = Material::make(LightingModel::constant);
        // Additive blending without depth writes lets crossing beams brighten each other instead
        // of one cutting the other off.
        material->blendMode = BlendMode::add;
        material->writesToDepthBuffer = false;
        material->doubleSided = true;
        // The cone is 5.4 long, so moving it down by half of that puts its narrow end at the
        // head's origin. Rotating the head then swings the beam from the lamp, not about its
        // middle.
        auto cone = addNode(*head, {0.0f, -2.7f, 0.0f});
        cone->geometry = Geometry::make(Cone{0.07f, 0.85f, 5.4f}, material);
        root.addChild(head);
        // This reference keeps a beam alive while TarvelSceneView has it detached from the graph.
        beamNodes_.push_back(std::move(head));
        beamMats_.push_back(std::move(material));
    }
}

void TarvelStageCoordinator::rebuildSubStacks() {
    subStacksRoot_->removeAllChildren();
    const std::int64_t pairs = store_.subStackPairs();
    for (std::int64_t i = 0; i < pairs; ++i) {
        const auto fi = static_cast<float>(i);
        // Further pairs stand wider and further back: pair 0 at x = 2.65, z = 0.65 and pair 1 at x
        // = 3.77, z = 0.20, mirrored on the left with the opposite yaw.
        const float x = 2.65f + 1.12f * fi;
        const float z = 0.65f - 0.45f * fi;
        // Each side loads its own copy: nodes have one parent.
        if (auto left = loadModel_("fab_tl_line_array")) {
            left->position = {-x, 0.65f, z};
            left->eulerAngles = {0.0f, 0.18f, 0.0f};
            subStacksRoot_->addChild(std::move(left));
        }
        if (auto right = loadModel_("fab_tl_line_array")) {
            right->position = {x, 0.65f, z};
            right->eulerAngles = {0.0f, -0.18f, 0.0f};
            subStacksRoot_->addChild(std::move(right));
        }
    }
}

void TarvelStageCoordinator::syncVisuals() {
    // lastSubPairs_ starts at -1, so the first sync loads the stacks; after that the models are
    // read again only when the count changes.
    if (lastSubPairs_ != store_.subStackPairs()) {
        lastSubPairs_ = store_.subStackPairs();
        rebuildSubStacks();
    }
    if (const auto& look = store_.dmxLook())
        syncDmxLook(*look);
    else
        syncCueLook();
}

void TarvelStageCoordinator::syncCueLook() {
    // Cleared on every cue frame, so the next DMX look starts its yokes from the swing's latest
    // pose.
    followingDmx_ = false;
    const float pulse = store_.beatPulse01();
    const double sum = 0.12 * static_cast<double>(pulse) + 0.34 * store_.hazeDensity();
    // With haze 0.68 the opacity runs from 0.231 between beats to 0.351 at the peak. Haze 1 at the
    // peak would give 0.46 and is held at 0.36. The explicit test is needed because min and max in
    // this argument order would let a not-a-number through.
    const double beamAlpha = std::isnan(sum) ? 0.36 : std::max(std::min(sum, 0.36), 0.14);

    const CuePalette palette = paletteFor(store_.cue());
    Color beamA = palette.beamA;
    Color beamB = palette.beamB;
    beamA.a = beamAlpha;
    beamB.a = beamAlpha;
    stageWashLight_->color = palette.wash;
    backdropMat_->baseColor = palette.backdrop;
    // The peak of the pulse gives 1200, the same as a DMX wash dimmer of 1.
    stageWashLight_->intensity = static_cast<double>(780.0f + 420.0f * pulse);

    for (std::size_t i = 0; i < beamNodes_.size(); ++i) {
        // Each head runs 0.65 radians ahead of the one before, which makes the swing travel along
        // the row. Taking the phase from the shared simTime keeps all windows in the same pose.
        const float t = 0.65f * static_cast<float>(i) + 1.45f * store_.simTime();
        beamNodes_[i]->eulerAngles = {0.32f + 0.18f * std::sin(t), 0.0f,
                                      0.34f * std::cos(0.8f * t)};
        beamMats_[i]->baseColor = i % 2 == 0 ? beamA : beamB;
    }
}

void TarvelStageCoordinator::syncDmxLook(const TarvelDmxRigLook& look) {
    if (!followingDmx_) {
        // The yokes start from where the beams point, so taking over from the cue is a move,
        // not a jump.
        for (std::size_t i = 0; i < beamNodes_.size(); ++i) {
            // A beam at rest points down, so the rotated down vector is its direction. Tilt is the
            // angle from straight down and pan the bearing from +z, the same convention as the
            // angles written below. A beam pointing above the horizontal starts at a tilt of 90
            // degrees.
            const Vec3 d = beamNodes_[i]->orientation().rotate({0.0f, -1.0f, 0.0f});
            const double tilt = std::atan2(std::hypot(d.x, d.z), -d.y);
            headMotion_[i].reset(std::atan2(d.x, d.z), std::min(tilt, std::numbers::pi / 2));
        }
        followingDmx_ = true;
    }
    // Dimmer 1 in thick haze is the brightest beam the cue draws; thinner haze shows less.
    const double beamAlpha = std::clamp(0.12 + 0.34 * look.haze, 0.14, 0.36);
    for (std::size_t i = 0; i < beamNodes_.size(); ++i) {
        const auto& head = look.heads[i];
        // Tilt swings the beam about the yoke's axis towards the audience (+z) at pan 0; pan
        // turns the yoke about the vertical.
        beamNodes_[i]->eulerAngles = {
            0.0f, static_cast<float>(headMotion_[i].pan() - std::numbers::pi / 2),
            static_cast<float>(headMotion_[i].tilt())};
        Color color = head.color;
        // The dimmer scales after the clamp, so a head at 0 goes fully dark instead of stopping at
        // 0.14. Haze 0.5 and dimmer 0.5 give 0.29 x 0.5 = 0.145.
        color.a = beamAlpha * head.dimmer;
        beamMats_[i]->baseColor = color;
    }
    stageWashLight_->color = look.washColor;
    stageWashLight_->intensity = 1200.0 * look.washDimmer;
    backdropMat_->baseColor = look.backdropColor;
}

void TarvelStageCoordinator::frameTick(double time, bool stepsStore) {
    float dt = 1.0f / 60.0f;
    // A lastTime_ of 0 marks the first frame, so callers must pass times other than 0. The
    // difference is taken in double before narrowing, which keeps short frames exact after long
    // running. A window back after ten seconds off screen moves on by 0.033 s only.
    if (lastTime_ != 0.0) dt = TarvelStore::boundedFrameStep(static_cast<float>(time - lastTime_));
    lastTime_ = time;
    // The store steps before anything is read from it, so this frame already draws the new time.
    if (stepsStore) store_.step(dt);
    // On a look's first frame followingDmx_ is still false and the yokes hold no starting pose;
    // syncVisuals() sets it, and motion begins with the next frame. Every view advances its own
    // yokes, whether or not it steps the store.
    if (const auto& look = store_.dmxLook(); look && followingDmx_)
        for (std::size_t i = 0; i < beamNodes_.size(); ++i)
            headMotion_[i].advance(look->heads[i].pan, look->heads[i].tilt, dt);
    syncVisuals();
}
