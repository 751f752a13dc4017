/*
 * Turns a model into an assimp scene and has assimp write it as binary glTF. The node tree is
 * walked depth first; meshes go into one flat list as they are met, and nodes refer to them by
 * index. Materials keep their order, so the material index of a mesh carries over unchanged. The
 * scene ends up owning the nodes, meshes and materials and frees them when it is destroyed, which
 * is why they are made with plain new.
 */
#include "GlbWriter.h"

#include <assimp/material.h>
#include <assimp/scene.h>
#include <assimp/Exporter.hpp>

#include <memory>
#include <vector>

namespace fabgen {
namespace {

aiMaterial* exportMaterial(const FabMaterial& source) {
    auto* material = new aiMaterial;
    const aiString name(source.name);
    material->AddProperty(&name, AI_MATKEY_NAME);
    const aiColor4D color(source.baseColor[0], source.baseColor[1], source.baseColor[2],
                          source.baseColor[3]);
    // The colour is stored under both keys, so it is found whether a reader looks for the base
    // colour or the older diffuse one.
    material->AddProperty(&color, 1, AI_MATKEY_BASE_COLOR);
    material->AddProperty(&color, 1, AI_MATKEY_COLOR_DIFFUSE);
    material->AddProperty(&source.metalness, 1, AI_MATKEY_METALLIC_FACTOR);
    material->AddProperty(&source.roughness, 1, AI_MATKEY_ROUGHNESS_FACTOR);
    return material;
}

aiMesh* exportMesh(const FabMesh& source) {
    auto* mesh = new aiMesh;
    mesh->mPrimitiveTypes = aiPrimitiveType_TRIANGLE;
    mesh->mMaterialIndex = source.material;
    // `normals` must hold an entry for each position, as the loop reads both with the same index.
    // assimp releases these arrays with delete[], so they must come from new[].
    mesh->mNumVertices = static_cast<unsigned>(source.positions.size());
    mesh->mVertices = new aiVector3D[mesh->mNumVertices];
    mesh->mNormals = new aiVector3D[mesh->mNumVertices];
    for (unsigned i = 0; i < mesh->mNumVertices; ++i) {
        const auto& p = source.positions[i];
        const auto& n = source.normals[i];
        mesh->mVertices[i] = aiVector3D(p[0], p[1], p[2]);
        mesh->mNormals[i] = aiVector3D(n[0], n[1], n[2]);
    }
    // Three indices make a face, so face 1 takes indices 3, 4 and 5; a remainder of one or two
    // would be dropped.
    mesh->mNumFaces = static_cast<unsigned>(source.indices.size() / 3);
    mesh->mFaces = new aiFace[mesh->mNumFaces];
    for (unsigned f = 0; f < mesh->mNumFaces; ++f) {
        aiFace& face = mesh->mFaces[f];
        face.mNumIndices = 3;
        face.mIndices = new unsigned[3];
        for (unsigned k = 0; k < 3; ++k)
            face.mIndices[k] = source.indices[3 * f + k];
    }
    return mesh;
}

// Translation · Rx · Ry · Rz: the z rotation applies first, then y, then x, about fixed axes.
aiMatrix4x4 transformOf(const FabNode& node) {
    aiMatrix4x4 translation;
    aiMatrix4x4 x;
    aiMatrix4x4 y;
    aiMatrix4x4 z;
    aiMatrix4x4::Translation(aiVector3D(node.position[0], node.position[1], node.position[2]),
                             translation);
    // Angles are in radians.
    aiMatrix4x4::RotationX(node.eulerAngles[0], x);
    aiMatrix4x4::RotationY(node.eulerAngles[1], y);
    aiMatrix4x4::RotationZ(node.eulerAngles[2], z);
    return translation * x * y * z;
}

aiNode* exportNode(const FabNode& source, std::vector<aiMesh*>& meshes) {
    auto* node = new aiNode(source.name);
    node->mTransformation = transformOf(source);
    node->mNumMeshes = static_cast<unsigned>(source.meshes.size());
    node->mMeshes = new unsigned[node->mNumMeshes];
    for (unsigned i = 0; i < node->mNumMeshes; ++i) {
        // The list's size before the push is the new mesh's index. In the truss arch the left leg
        // gets 0 and 1, the right leg 2 and 3, and the span 4.
        node->mMeshes[i] = static_cast<unsigned>(meshes.size());
        meshes.push_back(exportMesh(source.meshes[i]));
    }
    std::vector<aiNode*> children;
    for (const FabNode& child : source.children)
        children.push_back(exportNode(child, meshes));
    // addChildren copies the pointers into the node's own array and sets each child's parent, so
    // the local vector may go.
    if (!children.empty())
        node->addChildren(static_cast<unsigned>(children.size()), children.data());
    return node;
}

}  // namespace

bool writeGlb(const FabModel& model, const std::filesystem::path& file) {
    auto scene = std::make_unique<aiScene>();
    // An assimp scene has a single root, so the top-level nodes are gathered under this extra one.
    scene->mRootNode = new aiNode("model");
    std::vector<aiMesh*> meshes;
    std::vector<aiNode*> nodes;
    for (const FabNode& node : model.nodes)
        nodes.push_back(exportNode(node, meshes));
    scene->mRootNode->addChildren(static_cast<unsigned>(nodes.size()), nodes.data());

    scene->mNumMeshes = static_cast<unsigned>(meshes.size());
    scene->mMeshes = new aiMesh*[scene->mNumMeshes];
    std::copy(meshes.begin(), meshes.end(), scene->mMeshes);
    scene->mNumMaterials = static_cast<unsigned>(model.materials.size());
    scene->mMaterials = new aiMaterial*[scene->mNumMaterials];
    for (unsigned i = 0; i < scene->mNumMaterials; ++i)
        scene->mMaterials[i] = exportMaterial(model.materials[i]);

    Assimp::Exporter exporter;
    return exporter.Export(scene.get(), "glb2", file.string()) == aiReturn_SUCCESS;
}

}  // namespace fabgen
