#include "models/GltfModelLoader.h"

#include <assimp/material.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <assimp/Importer.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <system_error>
#include <vector>

#include "core/JsonReader.h"
#include "scene/Geometry.h"
#include "scene/Material.h"

namespace orvane::platform {
namespace {

using orvane::scene::Color;
using orvane::scene::Geometry;
using orvane::scene::LightingModel;
using orvane::scene::Material;
using orvane::scene::Mesh;
using orvane::scene::Node;
using orvane::scene::Vec3;

constexpr char glbMagic[4] = {'g', 'l', 'T', 'F'};
constexpr std::size_t glbHeaderBytes = 12;
constexpr std::size_t glbChunkHeaderBytes = 8;
constexpr std::uint32_t glbVersion = 2;
constexpr std::uint32_t glbJsonChunk = 0x4E4F534A;  // "JSON"

std::uint32_t readLittleEndian32(std::span<const std::byte> bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
        value |= std::to_integer<std::uint32_t>(bytes[at + i]) << (8 * i);
    return value;
}

// Whether the container's own numbers agree with the bytes: version 2, a total length equal to
// the size, a JSON chunk first, and chunks that tile the rest exactly. assimp believes a chunk's
// length and allocates it before it reads, so a 27 kB file claiming a 1.2 GB chunk would cost
// that much memory (and seconds of zeroing) before failing; nothing well-formed is refused here.
bool glbContainerIsSound(std::span<const std::byte> bytes) {
    if (bytes.size() < glbHeaderBytes + glbChunkHeaderBytes) return false;
    if (!std::equal(
            std::begin(glbMagic), std::end(glbMagic), bytes.begin(),
            [](char expected, std::byte seen) { return static_cast<std::byte>(expected) == seen; }))
        return false;
    if (readLittleEndian32(bytes, 4) != glbVersion || readLittleEndian32(bytes, 8) != bytes.size())
        return false;
    if (readLittleEndian32(bytes, glbHeaderBytes + 4) != glbJsonChunk) return false;
    std::size_t at = glbHeaderBytes;
    while (at < bytes.size()) {
        if (bytes.size() - at < glbChunkHeaderBytes) return false;
        const std::size_t length = readLittleEndian32(bytes, at);
        at += glbChunkHeaderBytes;
        if (length > bytes.size() - at) return false;
        at += length;
    }
    return true;
}

// Whether every mesh primitive is a triangle list (mode 4, the default). Only triangles become
// scene meshes, and assimp's reader of line loops follows an index past its vertices without
// looking (a crash found by the model fuzzer), so a file with any other primitive is refused
// before assimp reads it rather than having those primitives dropped afterwards.
bool glbHasOnlyTriangles(std::span<const std::byte> bytes) {
    constexpr int triangles = 4;
    const std::size_t length = readLittleEndian32(bytes, glbHeaderBytes);
    const auto document = orvane::json::readJson(
        {reinterpret_cast<const char*>(bytes.data()) + glbHeaderBytes + glbChunkHeaderBytes,
         length});
    if (!document || !document->is_object()) return false;
    const auto meshes = document->find("meshes");
    if (meshes == document->end()) return true;
    if (!meshes->is_array()) return false;
    for (const auto& mesh : *meshes) {
        const auto primitives = mesh.is_object() ? mesh.find("primitives") : mesh.end();
        if (primitives == mesh.end() || !primitives->is_array()) return false;
        for (const auto& primitive : *primitives) {
            if (!primitive.is_object()) return false;
            const auto mode = primitive.find("mode");
            if (mode != primitive.end() && *mode != triangles) return false;
        }
    }
    return true;
}

constexpr unsigned importFlags =
    aiProcess_Triangulate | aiProcess_SortByPType | aiProcess_ValidateDataStructure;

// Euler angles (about x, y, z) of a rotation matrix R = Rx · Ry · Rz, the order in which
// applying z first, then y, then x about fixed axes composes.
Vec3 eulerAngles(const aiMatrix3x3& r) {
    const double sinY = std::clamp(static_cast<double>(r.a3), -1.0, 1.0);
    const double y = std::asin(sinY);
    double x = 0.0;
    double z = 0.0;
    if (std::abs(sinY) < 0.9999995) {
        x = std::atan2(-static_cast<double>(r.b3), static_cast<double>(r.c3));
        z = std::atan2(-static_cast<double>(r.a2), static_cast<double>(r.a1));
    } else {
        // Gimbal lock: only x + z (or x - z) is defined; put it all in x.
        x = std::atan2(static_cast<double>(r.c2), static_cast<double>(r.b2));
    }
    return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
}

std::shared_ptr<Material> materialOf(const aiMaterial* source) {
    auto material = Material::make(LightingModel::physicallyBased);
    if (!source) return material;
    aiColor4D color(1.0f, 1.0f, 1.0f, 1.0f);
    if (source->Get(AI_MATKEY_BASE_COLOR, color) != AI_SUCCESS)
        source->Get(AI_MATKEY_COLOR_DIFFUSE, color);
    material->baseColor = Color{color.r, color.g, color.b, color.a};
    float roughness = 1.0f;
    if (source->Get(AI_MATKEY_ROUGHNESS_FACTOR, roughness) == AI_SUCCESS)
        material->roughness = static_cast<double>(std::clamp(roughness, 0.0f, 1.0f));
    float metalness = 0.0f;
    if (source->Get(AI_MATKEY_METALLIC_FACTOR, metalness) == AI_SUCCESS)
        material->metalness = static_cast<double>(std::clamp(metalness, 0.0f, 1.0f));
    int twoSided = 0;
    if (source->Get(AI_MATKEY_TWOSIDED, twoSided) == AI_SUCCESS) material->doubleSided = twoSided;
    return material;
}

std::shared_ptr<Geometry> geometryOf(const aiMesh& source, const aiScene& scene, Vec3 scale) {
    if (!(source.mPrimitiveTypes & aiPrimitiveType_TRIANGLE) || source.mNumVertices == 0)
        return nullptr;
    Mesh mesh;
    mesh.positions.reserve(source.mNumVertices);
    for (unsigned i = 0; i < source.mNumVertices; ++i) {
        const aiVector3D& p = source.mVertices[i];
        mesh.positions.push_back({p.x * scale.x, p.y * scale.y, p.z * scale.z});
    }
    if (source.HasNormals()) {
        mesh.normals.reserve(source.mNumVertices);
        for (unsigned i = 0; i < source.mNumVertices; ++i) {
            // Normals follow the inverse scale so they stay perpendicular to scaled surfaces.
            aiVector3D n(source.mNormals[i].x / scale.x, source.mNormals[i].y / scale.y,
                         source.mNormals[i].z / scale.z);
            const float length = n.Length();
            if (length > 0.0f && std::isfinite(length)) n /= length;
            mesh.normals.push_back({n.x, n.y, n.z});
        }
    }
    if (source.HasTextureCoords(0)) {
        mesh.textureCoordinates.reserve(source.mNumVertices);
        for (unsigned i = 0; i < source.mNumVertices; ++i)
            mesh.textureCoordinates.push_back(
                {source.mTextureCoords[0][i].x, source.mTextureCoords[0][i].y});
    }
    mesh.indices.reserve(static_cast<std::size_t>(source.mNumFaces) * 3);
    for (unsigned f = 0; f < source.mNumFaces; ++f) {
        const aiFace& face = source.mFaces[f];
        if (face.mNumIndices != 3) continue;  // points and lines sorted into the same mesh
        mesh.indices.insert(mesh.indices.end(), face.mIndices, face.mIndices + 3);
    }
    if (mesh.indices.empty() || !mesh.isValid()) return nullptr;
    const aiMaterial* material = source.mMaterialIndex < scene.mNumMaterials
                                     ? scene.mMaterials[source.mMaterialIndex]
                                     : nullptr;
    return Geometry::make(std::move(mesh), materialOf(material));
}

std::shared_ptr<Node> convert(const aiNode& source, const aiScene& scene, Vec3 inheritedScale,
                              int depth) {
    aiVector3D scaling;
    aiQuaternion rotation;
    aiVector3D position;
    source.mTransformation.Decompose(scaling, rotation, position);
    auto node = Node::make();
    if (source.mName.length > 0) node->name = std::string(source.mName.C_Str());
    node->position = {position.x * inheritedScale.x, position.y * inheritedScale.y,
                      position.z * inheritedScale.z};
    node->eulerAngles = eulerAngles(rotation.GetMatrix());
    const Vec3 scale{inheritedScale.x * scaling.x, inheritedScale.y * scaling.y,
                     inheritedScale.z * scaling.z};

    std::vector<std::shared_ptr<Geometry>> geometries;
    for (unsigned i = 0; i < source.mNumMeshes; ++i) {
        const unsigned index = source.mMeshes[i];
        if (index >= scene.mNumMeshes) continue;
        if (auto geometry = geometryOf(*scene.mMeshes[index], scene, scale))
            geometries.push_back(std::move(geometry));
    }
    if (geometries.size() == 1) {
        node->geometry = std::move(geometries.front());
    } else {
        for (auto& geometry : geometries) {
            auto part = Node::make();
            part->geometry = std::move(geometry);
            node->addChild(std::move(part));
        }
    }
    // Assimp validated the hierarchy; the depth bound keeps a hostile one off the stack.
    constexpr int maxDepth = 256;
    if (depth < maxDepth) {
        for (unsigned i = 0; i < source.mNumChildren; ++i)
            node->addChild(convert(*source.mChildren[i], scene, scale, depth + 1));
    }
    return node;
}

std::shared_ptr<Node> convertScene(const aiScene* scene) {
    if (!scene || !scene->mRootNode || (scene->mFlags & AI_SCENE_FLAGS_INCOMPLETE)) return nullptr;
    auto model = Node::make();
    const aiNode& root = *scene->mRootNode;
    // The importer gathers several top-level nodes under a synthetic root of its own; a single
    // top-level node is the root itself and is kept whole.
    if (root.mNumMeshes == 0 && root.mTransformation.IsIdentity()) {
        for (unsigned i = 0; i < root.mNumChildren; ++i)
            model->addChild(convert(*root.mChildren[i], *scene, {1, 1, 1}, 1));
    } else {
        model->addChild(convert(root, *scene, {1, 1, 1}, 1));
    }
    return model;
}

}  // namespace

std::shared_ptr<Node> loadGltfModel(const std::filesystem::path& file) {
    std::error_code error;
    const auto size = std::filesystem::file_size(file, error);
    if (error || size == 0 || size > maxModelFileBytes) return nullptr;
    std::ifstream in(file, std::ios::binary);
    std::vector<std::byte> bytes(static_cast<std::size_t>(size));
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size)))
        return nullptr;
    return loadGltfModel(std::span<const std::byte>(bytes));
}

std::shared_ptr<Node> loadGltfModel(std::span<const std::byte> bytes) {
    if (bytes.size() > maxModelFileBytes) return nullptr;
    // Only glTF binary goes to assimp: left to itself it tries every format it knows on bytes
    // that are not, and its readers of those are not what this loader vouches for.
    if (!glbContainerIsSound(bytes) || !glbHasOnlyTriangles(bytes)) return nullptr;
    Assimp::Importer importer;
    // The bytes were read (and bounded) here, so the size bound holds whatever the path names.
    const aiScene* scene =
        importer.ReadFileFromMemory(bytes.data(), bytes.size(), importFlags, "glb");
    return convertScene(scene);
}

}  // namespace orvane::platform
