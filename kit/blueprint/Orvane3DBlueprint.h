#pragma once

#include <concepts>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "blueprint/BlueprintSceneKind.h"

// One object positioned in a blueprint's scene. `kind` is the producing application's asset or
// prefab name; the position is in scene units and the yaw in degrees about the vertical axis.
// An immutable value: equality is member-wise, so a NaN field never compares equal.
class BlueprintPlacedNode final {
public:
    // `kind` is anything a string is made from (a string, a view, a literal); the member is made
    // from it directly, so a reader that hands over a view into its document copies the name once.
    template <typename Kind>
    requires std::constructible_from<std::string, Kind&&> BlueprintPlacedNode(Kind&& kind, float x,
                                                                              float y, float z,
                                                                              float yawDeg,
                                                                              float scale)
        : kind_(std::forward<Kind>(kind)), x_(x), y_(y), z_(z), yawDeg_(yawDeg), scale_(scale) {}

    [[nodiscard]] const std::string& kind() const { return kind_; }
    [[nodiscard]] float x() const { return x_; }
    [[nodiscard]] float y() const { return y_; }
    [[nodiscard]] float z() const { return z_; }
    [[nodiscard]] float yawDeg() const { return yawDeg_; }
    [[nodiscard]] float scale() const { return scale_; }

    bool operator==(const BlueprintPlacedNode&) const = default;

private:
    std::string kind_;
    float x_, y_, z_, yawDeg_, scale_;
};

// The portable, application-neutral description of one 3D scene, exchanged by every application
// of the family through share codes, room links, the workspace and the live bridge. Applications
// read the parameters and flags they understand and ignore the rest.
//
// JSON form: one object with exactly the keys "flags", "kind", "nodes", "parameters", "presetID",
// "schemaVersion" and "title" (a node: "kind", "scale", "x", "y", "yawDeg", "z").
class Orvane3DBlueprint final {
public:
    Orvane3DBlueprint(std::int64_t schemaVersion, BlueprintSceneKind kind, std::string title,
                      std::string presetID, std::map<std::string, double> parameters,
                      std::map<std::string, bool> flags, std::vector<BlueprintPlacedNode> nodes)
        : schemaVersion_(schemaVersion),
          kind_(kind),
          title_(std::move(title)),
          presetID_(std::move(presetID)),
          parameters_(std::move(parameters)),
          flags_(std::move(flags)),
          nodes_(std::move(nodes)) {}

    [[nodiscard]] std::int64_t schemaVersion() const { return schemaVersion_; }
    [[nodiscard]] BlueprintSceneKind kind() const { return kind_; }
    [[nodiscard]] const std::string& title() const { return title_; }
    [[nodiscard]] const std::string& presetID() const { return presetID_; }
    [[nodiscard]] const std::map<std::string, double>& parameters() const { return parameters_; }
    [[nodiscard]] const std::map<std::string, bool>& flags() const { return flags_; }
    [[nodiscard]] const std::vector<BlueprintPlacedNode>& nodes() const { return nodes_; }

    bool operator==(const Orvane3DBlueprint&) const = default;

    // The canonical JSON text: compact, keys ascending by byte, 32-bit node fields written at
    // their own precision. Fails (nullopt) when a real is NaN or infinite or a text is not UTF-8.
    [[nodiscard]] std::optional<std::string> toJSON() const;

    // Reads a blueprint from untrusted JSON bytes. Every key must be present with the right JSON
    // type (integers for schemaVersion, numbers for reals, a known kind's raw value); keys the
    // record does not know are ignored. A number that does not fit a 32-bit node field fails.
    // No validation rule is applied. Gives nullopt on any failure.
    [[nodiscard]] static std::optional<Orvane3DBlueprint> fromJSON(std::string_view bytes);

private:
    std::int64_t schemaVersion_;
    BlueprintSceneKind kind_;
    std::string title_;
    std::string presetID_;
    std::map<std::string, double> parameters_;
    std::map<std::string, bool> flags_;
    std::vector<BlueprintPlacedNode> nodes_;
};
