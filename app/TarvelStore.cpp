/*
 * Holds the rig's state behind setters that compare, assign and then signal, with user actions
 * layered on top. Selecting a cue or adding a stack pair goes through the setters, plays a sound,
 * writes the banner and, while sync is on, saves and broadcasts the rig. Voice commands end in
 * those same actions. Blueprints coming in use the plain setters instead, so a received rig is not
 * sent out again. Slider writes and direct property writes do not broadcast either.
 */
#include "TarvelStore.h"

#include <QCoreApplication>
#include <QPointer>
#include <QQmlEngine>
#include <QThreadPool>
#include <algorithm>
#include <cmath>
#include <string>

#include "core/FrameTime.h"
#include "foley/OrvaneSoundFab3Foley.h"
#include "livesync/OrvaneBonjourBridge.h"
#include "portfolio/OrvaneAppID.h"
#include "ui/KitMetaTypes.h"

namespace {

// Equal values notify nobody; for these reals a not-a-number on either side is a change.
bool differs(double a, double b) {
    return std::isnan(a) || std::isnan(b) || a != b;
}

// min then max, so a not-a-number gives the upper bound.
double clampNaNHigh(double v, double lo, double hi) {
    const double upper = std::isnan(v) ? hi : std::min(v, hi);
    return std::max(upper, lo);
}

std::string plain(std::int64_t n) {
    return std::to_string(n);
}

QString fromStd(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

void playFoley(SoundFab3FoleyCue cue) {
    OrvaneSoundFab3Foley::shared().play(cue, OrvaneHapticSignature::beatPulse);
}

}  // namespace

// The bridge is a child object that Qt deletes with the store, while the workspace writer is owned
// through its unique_ptr.
TarvelStore::TarvelStore(QObject* parent)
    : QObject(parent),
      bridge_(new OrvaneBonjourBridge(this)),
      statusBanner_(fromStd(initialBanner)),
      workspace_(std::make_unique<OrvaneWorkspaceWriter>(OrvaneAppID::halvory)) {}

TarvelStore::~TarvelStore() = default;

TarvelStore& TarvelStore::shared() {
    // The application object is the parent and deletes the store at its end, so the pointer held
    // here never deletes it. CppOwnership is set because a QML engine may otherwise claim and
    // delete an object handed to it.
    static TarvelStore* const store = [] {
        auto* made = new TarvelStore(QCoreApplication::instance());
        QQmlEngine::setObjectOwnership(made, QQmlEngine::CppOwnership);
        // The sound effects are synthesised once per process, some 20 ms of work: done now on a
        // pool thread, the first key or click that plays one does not wait for it on the GUI
        // thread (it waits only if it comes before the work is done).
        QThreadPool::globalInstance()->start([] { (void)OrvaneSoundFab3Foley::shared(); });
        return made;
    }();
    return *store;
}

// Every engine gets the same object, so QML and C++ work on one rig.
TarvelStore* TarvelStore::create(QQmlEngine*, QJSEngine*) {
    return &shared();
}

QString TarvelStore::cueName() const {
    return fromStd(StageLightingCues::rawValue(cue_));
}

void TarvelStore::setCue(StageLightingCue cue) {
    if (cue == cue_) return;
    cue_ = cue;
    emit cueChanged();
}

void TarvelStore::setSubStackPairs(std::int64_t pairs) {
    if (pairs == subStackPairs_) return;
    subStackPairs_ = pairs;
    emit subStackPairsChanged();
}

// The pulse is computed from bpm_ as well as simTime_, so its bindings have to be told here too.
void TarvelStore::setBpm(double bpm) {
    if (!differs(bpm, bpm_)) return;
    bpm_ = bpm;
    emit bpmChanged();
    emit beatPulse01Changed();
}

void TarvelStore::setHazeDensity(double haze) {
    if (!differs(haze, hazeDensity_)) return;
    hazeDensity_ = haze;
    emit hazeDensityChanged();
}

void TarvelStore::setBonjourSyncActive(bool active) {
    if (active == bonjourSyncActive_) return;
    bonjourSyncActive_ = active;
    emit bonjourSyncActiveChanged();
}

void TarvelStore::setSimTime(float time) {
    if (!differs(time, simTime_)) return;
    simTime_ = time;
    emit simTimeChanged();
    emit beatPulse01Changed();
}

void TarvelStore::setStatusBanner(const QString& banner) {
    if (banner == statusBanner_) return;
    statusBanner_ = banner;
    emit statusBannerChanged();
}

// Two pairs give 114 dB and four give 122. The banner in spawnSubStackPair() repeats this formula
// and has to change with it.
int TarvelStore::estimatedSPLdB() const {
    return static_cast<int>(106 + 4 * subStackPairs_);
}

int TarvelStore::totalFixtures() const {
    return static_cast<int>(6 + 2 * subStackPairs_);
}

// At 120 BPM f is 2: the sine rises to 1 at 0.25 s, is back at 0 at 0.5 s and is negative until 1
// s, where the pulse stays 0. Without that cut the even power would turn the negative half into a
// second pulse. The fourth power narrows the peak, so a sine of 0.5 gives only 0.0625.
float TarvelStore::beatPulse01() const {
    constexpr float pi = 3.1415925f;  // the largest single-precision value below pi
    const auto f = static_cast<float>(bpm_ / 60.0);
    const float s = std::sin(f * simTime_ * pi);
    if (std::isnan(s) || s <= 0.0f) return 0.0f;
    return s * s * s * s;
}

// Rounding comes before the clamp: 127.6 becomes 128 and 200 becomes 175.
void TarvelStore::slideTempo(double bpm) {
    setBpm(std::clamp(std::round(bpm), tempoMin, tempoMax));
}

// A haze of 0.63 is 12.6 twentieths, rounded to 13 and stored as 0.65; 0.05 is one twentieth,
// raised to the lower bound of four and stored as 0.2. The bounds are rounded as well so that the
// result stays a whole number of twentieths.
void TarvelStore::slideHaze(double haze) {
    // Twentieths divided out, not steps added up: 0.2 + 9 x 0.05 is 0.6499999999999999, which
    // the dock would show as 64 %.
    setHazeDensity(std::clamp(std::round(haze * hazeStepsPerUnit),
                              std::round(hazeSliderMin * hazeStepsPerUnit),
                              std::round(hazeMax * hazeStepsPerUnit)) /
                   hazeStepsPerUnit);
}

float TarvelStore::boundedFrameStep(float dt) {
    return orvane::boundedFrameTime(dt, minFrameStep, maxFrameStep, maxFrameStep);
}

QStringList TarvelStore::cueTitles() const {
    QStringList titles;
    for (const auto cue : StageLightingCues::allCases)
        titles.append(fromStd(StageLightingCues::dockTitle(cue)));
    return titles;
}

// frameTick() passes a step that is already bounded, which a second bounding leaves as it is; the
// bound here covers direct calls from QML.
void TarvelStore::step(float dt) {
    simTime_ += boundedFrameStep(dt);
    emit simTimeChanged();
    emit beatPulse01Changed();
}

// The cue is set first because the banner and the broadcast both read it back. Choosing the
// current cue again sends no cueChanged but still plays the sound, writes the banner and
// broadcasts. The banner cuts the tempo to whole beats, so 128.9 shows as 128.
void TarvelStore::selectCue(StageLightingCue cue) {
    setCue(cue);
    playFoley(SoundFab3FoleyCue::uiGlassConfirm);
    setStatusBanner(QStringLiteral("Cue Active: ") + cueName() + QStringLiteral(" · ") +
                    fromStd(plain(static_cast<std::int64_t>(std::trunc(bpm_)))) +
                    QStringLiteral(" BPM"));
    broadcastIfLive();
}

void TarvelStore::selectCueAt(int index) {
    if (index < 0 || index >= static_cast<int>(StageLightingCues::allCases.size())) return;
    selectCue(StageLightingCues::allCases[static_cast<std::size_t>(index)]);
}

void TarvelStore::spawnSubStackPair() {
    // The count cycles 1, 2, 3, 4 and back to 1; a larger count set directly also returns to 1.
    const std::int64_t pairs = subStackPairs_ >= 4 ? 1 : subStackPairs_ + 1;
    setSubStackPairs(pairs);
    OrvaneSoundFab3Foley::shared().setAcousticSpace(SoundFabAcousticSpace::concertArena);
    playFoley(SoundFab3FoleyCue::subBassThump);
    setStatusBanner(fromStd("WYSIWYG Spawned " + plain(2 * pairs) + " Dual-18\" Sub Stacks · " +
                            plain(106 + 4 * pairs) + " dB SPL"));
    broadcastIfLive();
}

// The bridge is started and stopped only here; setBonjourSyncActive() changes just the flag.
// Turning sync on also saves the rig, since makeBlueprint() does both, and sends it at once so
// that peers need not wait for the next change.
void TarvelStore::toggleBonjourSync() {
    setBonjourSyncActive(!bonjourSyncActive_);
    if (bonjourSyncActive_) {
        // A peer's blueprint may arrive after this store is gone; then it is dropped.
        bridge_->startHost(QStringLiteral("Tarvel-Rig"),
                           [store = QPointer<TarvelStore>(this)](const Orvane3DBlueprint& bp) {
                               if (store) store->applyBlueprint(bp);
                           });
        const auto package = bridge_->broadcastBlueprint(makeBlueprint());
        setStatusBanner(
            fromStd("Bonjour Wi-Fi Live · " + plain(package.compressedBytes) + " B Rig Broadcast"));
    } else {
        bridge_->stop();
        setStatusBanner(QStringLiteral("Local Wi-Fi Hot-Reload Paused"));
    }
}

// An action name not listed here is ignored without a sound or a banner.
void TarvelStore::handleVoice(const VoiceCommandResolution& command) {
    const std::string& id = command.actionID;
    if (id == "mood_golden")
        selectCue(StageLightingCue::goldenSpot);
    else if (id == "mood_strobe")
        selectCue(StageLightingCue::cyanStrobe);
    else if (id == "add_sub_stack")
        spawnSubStackPair();
    else if (id == "toggle_bonjour")
        toggleBonjourSync();
}

// The parameter names and the preset are what applyBlueprint() looks up, so both sides must use
// the same spelling. The bonjour flag is written but not read back there: applying a rig leaves
// the receiver's own sync setting alone.
Orvane3DBlueprint TarvelStore::currentBlueprint() const {
    const std::string preset(StageLightingCues::rawValue(cue_));
    return Orvane3DBlueprint(
        1, BlueprintSceneKind::defenseArena, "Tarvel · " + preset, preset,
        {{"subPairs", static_cast<double>(subStackPairs_)}, {"bpm", bpm_}, {"haze", hazeDensity_}},
        {{"bonjour", bonjourSyncActive_}}, {});
}

void TarvelStore::saveLatestBlueprint(const Orvane3DBlueprint& blueprint) {
    workspace_->saveBlueprint("stage_latest", blueprint);
}

// Each save uses the same name, stage_latest, whatever the cue.
Orvane3DBlueprint TarvelStore::makeBlueprint() {
    auto blueprint = currentBlueprint();
    saveLatestBlueprint(blueprint);
    return blueprint;
}

// A blueprint may be partial: an unknown preset or a missing parameter leaves the current value in
// place, and the banner is written in any case.
void TarvelStore::applyBlueprint(const Orvane3DBlueprint& blueprint) {
    if (const auto cue = StageLightingCues::fromRawValue(blueprint.presetID())) setCue(*cue);
    const auto& parameters = blueprint.parameters();
    if (const auto it = parameters.find("subPairs"); it != parameters.end()) {
        // Truncation of a not-a-number or of a value beyond 64 bits has no meaning; comparing
        // before converting clamps such values to the nearer bound (not-a-number to the lower).
        const double v = std::trunc(it->second);
        // For example 2.9 gives 2 pairs, 7 gives 4, and -3 or a not-a-number gives 1.
        setSubStackPairs(v >= 4.0 ? 4 : v >= 1.0 ? static_cast<std::int64_t>(v) : 1);
    }
    // Here a not-a-number becomes the upper bound, 175 BPM, so an unusable value never reaches the
    // pulse.
    if (const auto it = parameters.find("bpm"); it != parameters.end())
        setBpm(clampNaNHigh(it->second, tempoMin, tempoMax));
    // Blueprints have their own lower bound for haze, separate from the slider's, and the value is
    // not rounded to the slider's steps.
    if (const auto it = parameters.find("haze"); it != parameters.end())
        setHazeDensity(clampNaNHigh(it->second, hazeBlueprintMin, hazeMax));
    setStatusBanner(QStringLiteral("Synced Stage Rig: ") + fromStd(blueprint.title()));
}

QVariant TarvelStore::blueprint() {
    return QVariant::fromValue(makeBlueprint());
}

void TarvelStore::applyBlueprintValue(const QVariant& blueprint) {
    if (const auto value = orvane::ui::blueprintFromVariant(blueprint)) applyBlueprint(*value);
}

void TarvelStore::handleVoiceValue(const QVariant& command) {
    if (const auto value = orvane::ui::voiceCommandFromVariant(command)) handleVoice(*value);
}

// With sync off no blueprint is made, so cue and stack changes are not saved to the workspace
// either.
void TarvelStore::broadcastIfLive() {
    if (bonjourSyncActive_) (void)bridge_->broadcastBlueprint(makeBlueprint());
}
